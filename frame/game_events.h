// The player's deeds that other parts of the game keep count of (the goal chain): a sale, a
// purchase, a hire, a won level, a research level, a building, a world, an item delivered to a
// ship's store. Each place that traces one of these also tells the channel, which costs a call
// through an empty list when nobody listens and allocates nothing.
//
//   frame::GameEvents::note({"sale", -1, logs, {}});
#pragma once

#include <string_view>

#include "engine/scene/event.h"

namespace frame {

struct GameEvent {
    /// The trace event's name ("sale", "purchased", "delivered" …).
    std::string_view name;
    /// The item kind it concerns (frame::kindIndex), or -1.
    int kind = -1;
    /// How many it counts for (logs sold, items delivered; 1 for a purchase).
    int count = 1;
    /// The scene path of the station or helper it concerns, when there is one.
    std::string_view subject;
};

class GameEvents {
  public:
    static engine::Signal<const GameEvent&>& signal() {
        static engine::Signal<const GameEvent&> s;
        return s;
    }
    static void note(const GameEvent& e) {
        auto& s = signal();
        if (!s.empty()) s(e);
    }
};

}  // namespace frame
