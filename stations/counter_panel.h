// The small counter panel of a station: shown with a 0.5 s grow, hidden with a 0.5 s shrink
// after which it is switched off. Shared by givers and takers.
#pragma once

namespace engine {
class SceneObject;
}

namespace stations {

struct CounterPanel {
    static void show(engine::SceneObject* canvas);
    static void hide(engine::SceneObject* canvas);
};

}  // namespace stations
