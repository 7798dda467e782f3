/*
 * Keeps non-owning pointers to the sprites and text measurer, which drawInterface hands to the
 * world's UI system before drawing.
 */
#include "app/desktop/desktop_interface.h"

#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace app {

namespace {
engine::render::SpriteRegistry* g_sprites = nullptr;
const engine::render::TextMeasurer* g_measurer = nullptr;
}  // namespace

void setInterfaceResources(engine::render::SpriteRegistry* sprites,
                           const engine::render::TextMeasurer* measurer) {
    g_sprites = sprites;
    g_measurer = measurer;
}

void drawInterface(engine::World& world, engine::render::UiDrawList& list) {
    auto* ui = world.system<engine::ui::UiSystem>();
    if (!ui) return;
    // Set again on each draw, so any world passed in uses the current pointers, null included.
    ui->setSprites(g_sprites);
    ui->setTextMeasurer(g_measurer);
    ui->draw(list);
}

}  // namespace app
