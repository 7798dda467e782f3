/*
 * Checks line wrapping at two levels: the wrapping function alone, over a table of inputs with
 * exact expected lines, and a label drawn through the UI with wrapping and size fitting on. Both
 * use a measurer with fixed character widths, so the expected breaks can be worked out by hand and
 * do not depend on a font.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/render_frame.h"
#include "engine/render/text_measure.h"
#include "engine/ui/graphics.h"
#include "tests/engine/ui_test_world.h"

using namespace uitest;

namespace {

/// Every narrow character (spaces too) is 10 px wide, every wide one 20 px, at size 10.
class GridMeasurer final : public engine::render::TextMeasurer {
  public:
    float measureWidth(std::string_view utf8, float size) const override {
        float widest = 0, line = 0;
        for (size_t i = 0; i < utf8.size();) {
            // Decoding moves i past the character, which is why the loop has no increment of its
            // own.
            const uint32_t cp = engine::render::decodeUtf8(utf8, i);
            if (cp == '\n') {
                widest = std::max(widest, line);
                line = 0;
            } else {
                line += (engine::render::isWideCodePoint(cp) ? 2.0f : 1.0f) * size;
            }
        }
        return std::max(widest, line);
    }
};

// The name appears in the failure trace; lines holds the expected output with breaks written as
// newlines.
struct WrapCase {
    const char* name;
    const char* text;
    float width;
    const char* lines;
};

// Widths are for size 10. In "砍树木，然后" at 60, three characters fit, but the comma would start the
// next line, so 木 moves down with it. In "去码《头》" the bracket would fit as third character, yet it
// moves down so as not to end the line.
const WrapCase kWrapCases[] = {
    {"fits on one line", "grab the logs", 130, "grab the logs"},
    {"breaks at the last space that fits", "grab the logs now", 100, "grab the\nlogs now"},
    {"a line may end exactly at the width", "ab cd", 20, "ab\ncd"},
    {"runs of spaces vanish at the break", "one   two", 40, "one\ntwo"},
    {"a word longer than the line is cut", "driftwood isle", 40, "drif\ntwoo\nd\nisle"},
    {"a narrow box still takes one character a line", "abc", 5, "a\nb\nc"},
    {"Chinese breaks between any characters", "走到树旁边自动砍树", 80, "走到树旁\n边自动砍\n树"},
    {"closing punctuation never starts a line", "砍树木，然后", 60, "砍树\n木，然\n后"},
    {"opening punctuation never ends a line", "去码《头》", 60, "去码\n《头》"},
    {"Latin word inside Chinese is not split", "点击build按钮", 70, "点击\nbuild按\n钮"},
    {"the text's own newlines are kept", "a b\nc d", 10, "a\nb\nc\nd"},
    {"an empty paragraph stays empty", "ab\n\ncd", 100, "ab\n\ncd"},
};

TEST(TextWrap, BreaksLinesWithinTheWidth) {
    const GridMeasurer m;
    // Shared by all cases, so wrapText has to replace the old contents, not append to them.
    std::string out;
    for (const WrapCase& c : kWrapCases) {
        SCOPED_TRACE(c.name);
        engine::ui::wrapText(m, c.text, 10, c.width, out);
        EXPECT_EQ(out, c.lines);
    }
}

TEST(TextWrap, WrappedLabelIsDrawnOnLinesThatFitItsBox) {
    UiWorld w;
    const GridMeasurer m;
    w.ui->setTextMeasurer(&m);
    SceneObject* canvas = w.canvas();
    SceneObject* label = UiWorld::box(canvas, "Card", {0, 0}, {200, 80});
    auto* text = label->addComponent<engine::ui::Text>();
    text->text = "走到树旁边，自动砍树，把木头背到工厂";
    text->fontSize = 20;
    text->wrap = true;
    w.idle();

    engine::render::UiDrawList list;
    w.ui->draw(list);
    ASSERT_EQ(list.commands().size(), 1u);
    const std::string_view drawn = list.textOf(list.commands()[0]);
    // At size 20 a wide character takes 40 px, five to a line. The first line has only four,
    // because 边 goes down with the comma that follows it.
    EXPECT_EQ(drawn, "走到树旁\n边，自动砍\n树，把木头\n背到工厂");
    EXPECT_LE(m.measureWidth(drawn, list.commands()[0].fontSize), 200.0f);

    // bestFit shrinks until the wrapped lines fit the box's height too.
    text->bestFit = true;
    text->minFontSize = 8;
    // Drops the previous commands, so that index 0 below is the newly drawn label.
    list.clear();
    w.ui->draw(list);
    const auto& fitted = list.commands()[0];
    const std::string_view lines = list.textOf(fitted);
    const int count = 1 + int(std::count(lines.begin(), lines.end(), '\n'));
    EXPECT_LT(fitted.fontSize, 20.0f);
    EXPECT_LE(m.lineHeight(fitted.fontSize) * float(count), 80.0f);
    EXPECT_LE(m.measureWidth(lines, fitted.fontSize), 200.0f);

    // A new text is wrapped anew.
    text->bestFit = false;
    // Changed between draws of the same component: a wrapped result kept from the old text would
    // show up here.
    text->text = "ok";
    list.clear();
    w.ui->draw(list);
    EXPECT_EQ(list.textOf(list.commands()[0]), "ok");
}

}  // namespace
