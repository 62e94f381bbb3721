#include "platform/backend/screenshot.h"

// Kept private to this file so that no other user of the library clashes with it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/core/files.h"

namespace engine {

bool WritePng(const Pixmap& picture, const std::string& path, std::string* error) {
  if (picture.Empty()) {
    *error = "the picture is empty";
    return false;
  }
  // Encoded in memory and written through a checked file: the library's own file writer
  // ignores write errors (a full disk gave a 0-byte picture reported as written).
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  // Pixels are R, G, B, A bytes in memory, rows from the top: what the writer wants.
  if (!stbi_write_png_to_func(append, &png, picture.width, picture.height, 4, picture.pixels.data(),
                              picture.width * 4)) {
    *error = path + ": cannot be written (the picture could not be encoded)";
    return false;
  }
  return WriteFileReplacing(path, png, error);
}

}  // namespace engine
