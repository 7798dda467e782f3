// The game application: parses nothing itself; given options it loads content, opens the save,
// runs frames on a front end and quits through the normal quit path.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace app {

/// Runs the game and returns the process exit code. Messages go to `out` / `err`.
int runGame(const Options& options, std::ostream& out, std::ostream& err);
/// The running game's application-pause path, for a platform that reports it from outside the
/// front end (the browser page when it is hidden or shown). Does nothing without a running game.
void setApplicationPaused(bool paused);
/// The running game's back action, for a platform that reports it from outside the front end
/// (the browser page's back gesture): the top-most open window closes. Does nothing without a
/// running game.
void pressBack();
/// The running game's save code handed to the player (the page's home-screen hint exports).
void exportSaveCode();
/// Registers every engine and game type with the content registry (idempotent).
void registerAllTypes();
/// The shipped content folder.
std::string shippedContentDir();

}  // namespace app
