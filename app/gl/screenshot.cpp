/*
 * Encodes an RGBA buffer as a PNG through a file-local copy of stb_image_write.
 */
#include "app/gl/screenshot.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace app::gl {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              bool topRowFirst) {
    // Widening to size_t before multiplying keeps large dimensions from overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        return false;
    const int stride = width * 4;
    if (topRowFirst)
        return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), stride) != 0;
    // Starting at the last row with a negative stride makes the encoder walk backwards through
    // memory, flipping the image without a copy.
    const uint8_t* last = rgba.data() + size_t(height - 1) * size_t(stride);
    return stbi_write_png(path.c_str(), width, height, 4, last, -stride) != 0;
}

}  // namespace app::gl
