#include "app/desktop/desktop_frontend.h"

namespace app {

std::unique_ptr<Frontend> makeDesktopFrontend(const Options&, const InputScript*) { return nullptr; }

}  // namespace app
