// Drawn interface elements: Image (sprite or plain rounded rectangle), Panel and Text.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/render_frame.h"
#include "engine/render/sprite_registry.h"
#include "engine/render/text_measure.h"
#include "engine/ui/ui_component.h"

namespace engine::ui {

class UiSystem;
class Selectable;

enum class ImageType : uint8_t { Simple, Sliced, Filled };
enum class ImageFillMethod : uint8_t { Horizontal, Vertical, Radial360 };

/// A sprite from the sprite registry (by name), tinted by `color`, drawn over the element's
/// rectangle. Without a sprite (or when the name is not registered) it draws a plain rectangle
/// with `cornerRadius`, `shadow` (blur size in pixels, 0 = none) and an optional outline; those
/// options apply to the plain rectangle only.
///
/// In content the type field is "imageType" ("type" names the component).
///
/// Filled images show `fillAmount` of themselves: Horizontal (fillOrigin 0 = from the left,
/// 1 = from the right), Vertical (0 = from the bottom, 1 = from the top) or Radial360 (0 bottom,
/// 1 right, 2 top, 3 left: where the arc starts; fillClockwise picks the direction).
class Image : public UiComponent {
  public:
    Image() : UiComponent(UiKind::Image) {}

    std::string sprite;
    Color color{1, 1, 1, 1};
    ImageType type = ImageType::Simple;
    ImageFillMethod fillMethod = ImageFillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    /// Whether the element catches the pointer (blocks what is below it).
    bool raycastTarget = true;
    /// Draw the sprite at its own aspect ratio, centred in the rectangle (Simple and Filled).
    bool preserveAspect = false;
    float cornerRadius = 0.0f;
    float shadow = 0.0f;
    Vec2 shadowOffset{0, 4};
    Color shadowColor{0, 0, 0, 0.25f};
    float outlineWidth = 0.0f;
    Color outlineColor{0, 0, 0, 1};

    float fillAmount() const { return clamp01(fillAmount_); }
    void setFillAmount(float amount) { fillAmount_ = clamp01(amount); }
    /// Colour multiplier set by a Button or Toggle that uses this image as its target graphic.
    Color tint() const { return tint_; }

    /// The registered id of `sprite` in `sprites`, or kNoSprite (cached; re-resolved when the
    /// name, the registry or the registry's size changes).
    render::SpriteId resolveSprite(const render::SpriteRegistry* sprites);

  protected:
    /// A missing sprite draws the rounded rectangle without a warning (used by Panel).
    bool quietFallback_ = false;

  private:
    friend class UiSystem;
    friend class Selectable;
    friend void registerUiTypes();
    float fillAmount_ = 1.0f;
    Color tint_{1, 1, 1, 1};
    render::SpriteId spriteId_ = render::kNoSprite;
    const render::SpriteRegistry* resolvedIn_ = nullptr;
    size_t resolvedSize_ = 0;
    std::string resolvedName_;
    bool resolved_ = false;
    bool warned_ = false;
};

/// The standard window / card background: the "panel" sprite (nine-sliced), or a white rounded
/// rectangle with a soft shadow when that sprite is not registered.
class Panel : public Image {
  public:
    Panel() {
        sprite = "panel";
        type = ImageType::Sliced;
        cornerRadius = 24.0f;
        shadow = 16.0f;
        quietFallback_ = true;
    }
};

enum class TextAlignment : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// Breaks `utf8` into lines no wider than `width` at `pixelSize` and writes them to `out`
/// ('\n' between lines; the text's own '\n' are kept). Latin text breaks at spaces, which are
/// dropped at the break; Chinese and other wide text breaks between any two characters, except
/// before closing punctuation ("，。！？）" …) and after opening punctuation ("（《“" …). A word
/// longer than the line is cut between characters; every line holds at least one character.
void wrapText(const render::TextMeasurer& measurer, std::string_view utf8, float pixelSize,
              float width, std::string& out);

/// UTF-8 text in the element's rectangle ('\n' starts a new line). With wrap, lines break to
/// stay inside the rectangle's width. With bestFit the font size shrinks (down to minFontSize)
/// until the text (wrapped, with wrap) fits the rectangle.
class Text : public UiComponent {
  public:
    Text() : UiComponent(UiKind::Text) {}

    std::string text;
    float fontSize = 32.0f;
    Color color = Color::hex(0x323232);
    TextAlignment alignment = TextAlignment::MiddleCenter;
    float outlineWidth = 0.0f;
    Color outlineColor{0, 0, 0, 1};
    bool bestFit = false;
    float minFontSize = 10.0f;
    bool wrap = false;
    /// Labels let the pointer through by default.
    bool raycastTarget = false;

    /// Sets a text of the content's own language (a key of the text table, or a number …).
    void setText(std::string_view utf8) { text.assign(utf8); }
    /// Sets a text built from `pattern`, a key of the text table with placeholders ("{0}" …),
    /// and the values that fill them: `text` reads in the content's own language, and the
    /// shown text is the pattern's entry in the current language with the same values.
    void setFormatted(std::string_view pattern, std::initializer_list<std::string_view> values);
    /// The text as shown in the text table's current language (its entry, else `text`).
    std::string_view shown() const;
    /// The size drawn before any fitting: `fontSize` at the table's text scale.
    float scaledFontSize() const;
    /// The size the text is drawn at inside a `width` x `height` box.
    float fittedFontSize(const render::TextMeasurer& measurer, float width, float height) const;
    /// The lines drawn inside a `width` x `height` box and their size (`size` out). The wrapped
    /// lines are kept until the text, the box or the size changes, so a steady label costs no
    /// allocation per frame.
    std::string_view layout(const render::TextMeasurer& measurer, float width, float height,
                            float& size);
    render::HAlign hAlign() const;
    render::VAlign vAlign() const;

  private:
    std::string pattern_, formattedFrom_;
    std::vector<std::string> values_;
    mutable std::string shown_, shownFrom_;
    /// The values in the current language (a value that is a key of the table, such as a
    /// place's name, is shown translated; numbers have no entry and stay as they are).
    mutable std::vector<std::string> shownValues_;
    mutable uint32_t shownGeneration_ = 0;
    std::string wrapped_, wrappedFrom_;
    const render::TextMeasurer* wrappedBy_ = nullptr;
    float wrappedWidth_ = -1, wrappedHeight_ = -1, wrappedFontSize_ = -1, wrappedSize_ = 0;
    float wrappedMin_ = -1;
    bool wrappedBestFit_ = false;
};

}  // namespace engine::ui
