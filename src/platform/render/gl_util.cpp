/*
 * Compiles and links shader programs, looks up extensions and drains pending GL errors.
 * BuildProgram runs both sources through Compile; on failure it deletes the objects made so far
 * and returns 0 with a message, on success the caller owns the program.
 */
#include "platform/render/gl_util.h"

#include <cstring>

namespace engine::gl {
namespace {

// Writes *error only on failure, without a null check, so callers must pass a valid string.
GLuint Compile(GLenum kind, const std::string& source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    // Longer logs are cut to fit the buffer, terminator included.
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
             " shader does not compile: " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

bool HasExtension(std::string_view name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A failed query gives null and counts as not listed.
  if (!all) return false;
  std::string_view list(all);
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find(' ', at);
    if (end == std::string_view::npos) end = list.size();
    // Compares whole space-separated names; a plain substring search would find
    // "GL_OES_texture_float" inside "GL_OES_texture_float_linear".
    if (list.substr(at, end - at) == name) return true;
    at = end + 1;
  }
  return false;
}

GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    const std::vector<std::pair<GLuint, const char*>>& attributes,
                    std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Bindings take effect at the next link, so they must be set before glLinkProgram.
  for (const auto& [location, name] : attributes) glBindAttribLocation(program, location, name);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; they go when the program is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    *error = std::string("shader program does not link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

std::string TakeError() {
  std::string first;
  // Bounded because a lost context can keep answering with an error, and waiting for GL_NO_ERROR
  // might never end.
  for (int i = 0; i < 16; ++i) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    // What a lost WebGL context answers until it is back; the backend reports the loss.
    constexpr GLenum kContextLostWebGl = 0x9242;
    // Keeps reading after the first error is named, so that later ones do not show up in the next
    // call.
    if (e == kContextLostWebGl || !first.empty()) continue;
    switch (e) {
      case GL_INVALID_ENUM:
        first = "GL_INVALID_ENUM";
        break;
      case GL_INVALID_VALUE:
        first = "GL_INVALID_VALUE";
        break;
      case GL_INVALID_OPERATION:
        first = "GL_INVALID_OPERATION";
        break;
      case GL_INVALID_FRAMEBUFFER_OPERATION:
        first = "GL_INVALID_FRAMEBUFFER_OPERATION";
        break;
      case GL_OUT_OF_MEMORY:
        first = "GL_OUT_OF_MEMORY";
        break;
      default:
        first = "GL error " + std::to_string(e);
        break;
    }
  }
  return first;
}

}  // namespace engine::gl
