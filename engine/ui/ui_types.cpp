/*
 * Describes the UI components to the shared registry: first the names and numbers of their
 * enumerations, then each component with its named fields and, for some, operations that can be
 * called by name. One function does the work through builder chains that pair a string with a
 * pointer to a member, and a helper template adds the block of fields that Button and Toggle have
 * in common. The strings stand apart from the C++ names, so renaming a member leaves its
 * registered name as it was, while editing a string changes the name the registry knows.
 */
#include "engine/content/registry.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_component.h"

namespace engine::ui {

namespace {

// T is deduced from the builder passed in, so one body serves both Button and Toggle. A type given
// to it must have all seven members with the types named in the casts, or the call does not
// compile.
template <class T>
void selectableFields(Registry::Builder<T>& b) {
    // For an inherited member, &T::interactable points into the base class that declares it, not
    // into T. The cast turns it into a pointer to a member of T, so the builder gets its own class
    // wherever the member is declared.
    b.field("interactable", static_cast<bool T::*>(&T::interactable))
        .field("targetGraphic", static_cast<Ref<Image> T::*>(&T::targetGraphic))
        .field("normalColor", static_cast<Color T::*>(&T::normalColor))
        .field("hoverColor", static_cast<Color T::*>(&T::hoverColor))
        .field("pressedColor", static_cast<Color T::*>(&T::pressedColor))
        .field("disabledColor", static_cast<Color T::*>(&T::disabledColor))
        .field("pressScale", static_cast<float T::*>(&T::pressScale));
}

}  // namespace

void registerUiTypes() {
    // Held by reference: registering into a copy would leave the shared registry without these
    // types.
    auto& r = Registry::get();
    // The numbers here and in the enumerations below are literals, not taken from the enumerators,
    // so renumbering a C++ enumeration means editing its list too.
    r.enumeration<ImageType>("ImageType", {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
    r.enumeration<ImageFillMethod>("ImageFillMethod",
                                   {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
    // Each number is row * 3 + column, counting rows from Upper and columns from Left: LowerCenter
    // is 2 * 3 + 1 = 7.
    r.enumeration<TextAlignment>("TextAlignment", {{"UpperLeft", 0},
                                                   {"UpperCenter", 1},
                                                   {"UpperRight", 2},
                                                   {"MiddleLeft", 3},
                                                   {"MiddleCenter", 4},
                                                   {"MiddleRight", 5},
                                                   {"LowerLeft", 6},
                                                   {"LowerCenter", 7},
                                                   {"LowerRight", 8}});
    // Horizontal is 1 here but 0 in ImageFillMethod, so the numbers of the two lists cannot be
    // exchanged.
    r.enumeration<AxisOptions>("AxisOptions", {{"Both", 0}, {"Horizontal", 1}, {"Vertical", 2}});
    r.enumeration<JoystickMode>("JoystickMode", {{"Floating", 0}, {"Fixed", 1}});

    r.component<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);

    r.component<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);

    // Two names differ from their members: "imageType" stands for type and "fillAmount" for
    // fillAmount_.
    r.component<Image>("Image")
        .field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("imageType", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount_)
        .field("fillClockwise", &Image::fillClockwise)
        .field("raycastTarget", &Image::raycastTarget)
        .field("preserveAspect", &Image::preserveAspect)
        .field("cornerRadius", &Image::cornerRadius)
        .field("shadow", &Image::shadow)
        .field("shadowOffset", &Image::shadowOffset)
        .field("shadowColor", &Image::shadowColor)
        .field("outlineWidth", &Image::outlineWidth)
        .field("outlineColor", &Image::outlineColor);
    // Names Image as the base instead of listing its fields again; Panel adds none of its own.
    r.component<Panel>("Panel").base<Image>();

    r.component<Text>("Text")
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("outlineWidth", &Text::outlineWidth)
        .field("outlineColor", &Text::outlineColor)
        .field("bestFit", &Text::bestFit)
        .field("minFontSize", &Text::minFontSize)
        .field("wrap", &Text::wrap)
        .field("raycastTarget", &Text::raycastTarget);

    // The builder is kept in a variable so that the helper can add the shared fields before the
    // component's own.
    auto button = r.component<Button>("Button");
    selectableFields(button);
    button.field("onClick", &Button::onClick);

    auto toggle = r.component<Toggle>("Toggle");
    selectableFields(toggle);
    // "isOn" is bound to the stored member itself, so a write through that pointer does not run
    // setIsOn; the operation "SetIsOn" does.
    toggle.field("isOn", &Toggle::isOn_)
        .field("onValueChanged", &Toggle::onValueChanged)
        .field("graphic", &Toggle::graphic)
        .op("SetIsOn", &Toggle::setIsOn);

    // "isOpen" is bound to open_ directly, while opening and closing by name go through the Open
    // and Close methods.
    r.component<Window>("Window")
        .field("isOpen", &Window::open_)
        .field("openDuration", &Window::openDuration)
        .field("closeDuration", &Window::closeDuration)
        .field("closedScale", &Window::closedScale)
        .field("closeButton", &Window::closeButton)
        .field("onOpened", &Window::onOpened)
        .field("onClosed", &Window::onClosed)
        .field("modal", &Window::modal)
        .field("sortingOrder", &Window::sortingOrder)
        .op("Open", &Window::Open)
        .op("Close", &Window::Close);

    r.component<Overlay>("Overlay")
        .field("modal", &Overlay::modal)
        .field("sortingOrder", &Overlay::sortingOrder)
        .field("dim", &Overlay::dim);

    r.component<ScrollView>("ScrollView")
        .field("content", &ScrollView::content)
        .field("inertia", &ScrollView::inertia)
        .field("decelerationRate", &ScrollView::decelerationRate)
        .field("dragThreshold", &ScrollView::dragThreshold);

    r.component<VerticalLayout>("VerticalLayout")
        .field("spacing", &VerticalLayout::spacing)
        .field("padding", &VerticalLayout::padding)
        .field("childHeight", &VerticalLayout::childHeight)
        .field("fitContentHeight", &VerticalLayout::fitContentHeight)
        .field("expandChildWidth", &VerticalLayout::expandChildWidth);

    // "progress" is the stored value behind setProgress; "fill" is a separate member.
    r.component<LoadingBar>("LoadingBar")
        .field("progress", &LoadingBar::progress_)
        .field("fill", &LoadingBar::fill)
        .op("SetProgress", &LoadingBar::setProgress);

    // Here "fill" is the stored value fill_, unlike the "fill" of LoadingBar, whose value is
    // registered as "progress".
    r.component<ProgressRing>("ProgressRing")
        .field("fill", &ProgressRing::fill_)
        .field("image", &ProgressRing::image)
        .op("SetFill", &ProgressRing::setFill);

    // "base" is an ordinary field of the joystick and has nothing to do with the base<Image>()
    // call that Panel uses.
    r.component<Joystick>("Joystick")
        .field("base", &Joystick::base)
        .field("handle", &Joystick::handle)
        .field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .field("axisOptions", &Joystick::axisOptions)
        .field("snapX", &Joystick::snapX)
        .field("snapY", &Joystick::snapY)
        .field("mode", &Joystick::mode)
        .field("radius", &Joystick::radius);
}

}  // namespace engine::ui
