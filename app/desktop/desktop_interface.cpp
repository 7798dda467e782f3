#include "app/desktop/desktop_interface.h"

#include "engine/scene/world.h"

namespace app {

void setInterfaceResources(engine::render::SpriteRegistry*, const engine::render::TextMeasurer*) {}

void drawInterface(engine::World&, engine::render::UiDrawList&) {}

}  // namespace app
