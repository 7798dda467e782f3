#include "comfort/comfort_types.h"

#include "comfort/language_window.h"

namespace comfort {

void registerTypes() {
    registerLanguageWindow();
}

}  // namespace comfort
