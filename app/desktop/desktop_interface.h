// Connects the interface toolkit to the desktop renderer: sprites and text measuring for
// layout, and the interface draw list of each frame.
#pragma once

#include "engine/render/render_frame.h"
#include "engine/render/text_measure.h"

namespace engine {
class World;
}

namespace app {

void setInterfaceResources(engine::render::SpriteRegistry* sprites,
                           const engine::render::TextMeasurer* measurer);
/// Fills `list` with the world's interface for this frame.
void drawInterface(engine::World& world, engine::render::UiDrawList& list);

}  // namespace app
