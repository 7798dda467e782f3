// The publisher's host SDK, reached over the platform's native bridge.
#pragma once

#include <cstdint>
#include <functional>

namespace Pelko {

/// Result codes the host reports.
enum class AdState : int32_t { ERROR = 0, SUCC = 1, SHOW = 2, CLOSE = 3, CLICK = 4 };

using AdCallback = std::function<void(AdState)>;

/// Static operations only; each is one call of a static method of the host's native class.
class Sdk {
  public:
    Sdk() = delete;
    static void showVideo(AdCallback callback);
};

}  // namespace Pelko
