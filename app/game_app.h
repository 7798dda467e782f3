// The game application: parses nothing itself; given options it loads content, opens the save,
// runs frames on a front end and quits through the normal quit path.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace app {

/// Runs the game and returns the process exit code. Messages go to `out` / `err`.
int runGame(const Options& options, std::ostream& out, std::ostream& err);
/// Registers every engine and game type with the content registry (idempotent).
void registerAllTypes();
/// The shipped content folder.
std::string shippedContentDir();

}  // namespace app
