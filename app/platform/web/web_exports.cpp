// Functions the browser page calls (exported from the module): the page hides and shows, and
// the phone's back gesture.
#include <emscripten.h>

#include "app/game_app.h"

extern "C" {

/// The page is hidden (or being left): the game runs its application-pause path, which saves.
EMSCRIPTEN_KEEPALIVE void driftwood_pause() {
    app::setApplicationPaused(true);
}

/// The page is shown again.
EMSCRIPTEN_KEEPALIVE void driftwood_resume() {
    app::setApplicationPaused(false);
}

/// The browser's back (a back gesture or button the page caught): the top-most open window
/// closes, as Escape does on a desktop.
EMSCRIPTEN_KEEPALIVE void driftwood_back() {
    app::pressBack();
}

/// The page's home-screen hint: the game's save code is downloaded, as "导出存档" does.
EMSCRIPTEN_KEEPALIVE void driftwood_export_save() {
    app::exportSaveCode();
}

/// Another tab takes the game over: after the pause (which saved) no frame runs here again.
EMSCRIPTEN_KEEPALIVE void driftwood_stop() {
    emscripten_pause_main_loop();
}
}
