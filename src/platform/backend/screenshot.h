// PNG files of finished pictures.
#pragma once

#include <string>

#include "platform/render/pixmap.h"

namespace engine {

// Writes the picture as a PNG; false with the reason in *error.
bool WritePng(const Pixmap& picture, const std::string& path, std::string* error);

}  // namespace engine
