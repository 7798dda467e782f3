// Registers the guide's types (the hint planner) and the check of the guide's content.
#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace guide {

void registerTypes();

/// The guide line's targets and the station hooks must line up: every target but the last has
/// a station that moves the guide on, no more hooks move it than targets follow the first, and
/// the last target's taker ends the guide (`tutorialDone` bound). Appends one problem per fault,
/// as "file: object: TutorialLineManager.field: message".
void checkGuide(engine::World& world, const std::string& file, std::vector<std::string>& problems);

}  // namespace guide
