// Base of the interface components. Interface elements are components on scene objects under a
// Canvas; the UiSystem lays them out, routes the pointer to them and draws them each frame.
//
// Canvas space: canvas pixels, origin at the top left, +x right, +y down. Anchors and pivots use
// the same orientation: (0, 0) is the top-left corner of the parent rectangle, (1, 1) the
// bottom-right one.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"

namespace engine::ui {

/// What the UiSystem needs to know about a component while it walks an interface tree.
enum class UiKind : uint8_t {
    Other,
    RectTransform,
    Canvas,
    Image,
    Text,
    Selectable,
    ScrollView,
    VerticalLayout,
    Joystick,
    Window,
    Overlay,
};

class UiComponent : public Component {
  public:
    UiKind uiKind() const { return kind_; }

  protected:
    explicit UiComponent(UiKind kind) : kind_(kind) { markInterface(); }

  private:
    UiKind kind_;
};

/// Registers every interface type with the content registry (called by registerEngineTypes).
void registerUiTypes();

}  // namespace engine::ui
