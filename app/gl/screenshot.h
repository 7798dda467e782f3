// PNG screenshots of the renderer's output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app::gl {

/// Writes RGBA pixels to a PNG file. `topRowFirst` false means the rows are bottom to top (as
/// glReadPixels gives them) and are flipped. Returns false if the file cannot be written or the
/// size does not match the pixel count.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              bool topRowFirst = true);

}  // namespace app::gl
