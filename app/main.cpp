/*
 * Parses the command line before starting the game; a refused option prints one message and exits
 * with 2, otherwise runGame() supplies the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, error);
    if (!options) {
        std::cerr << "driftwood: " << error << "; driftwood --help lists the options\n";
        return 2;
    }
    return app::runGame(*options, std::cout, std::cerr);
}
