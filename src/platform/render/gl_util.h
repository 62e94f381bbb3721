// Small helpers over OpenGL ES 2 (WebGL 1 level: GLSL ES 1.00, no vertex array objects, no
// buffer mapping). Everything here expects a current context.
#pragma once

#include <GLES2/gl2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::gl {

// True when the context lists the extension.
bool HasExtension(std::string_view name);

// A linked program with attributes bound to the given locations, or 0 with the compiler's
// message in *error.
GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    const std::vector<std::pair<GLuint, const char*>>& attributes,
                    std::string* error);

// Name of the first pending GL error ("GL_INVALID_ENUM"), empty when none; clears them.
std::string TakeError();

}  // namespace engine::gl
