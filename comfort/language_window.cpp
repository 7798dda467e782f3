/*
 * Fills a panel with one button row per language of the text table and keeps a check mark on the
 * one in use. start() builds the rows and hooks each button to Choose(), which switches the table,
 * saves the position and records a trace event. The table holds the current language;
 * shownLanguage_ is a copy of what the marks last showed, so update() can notice a change made
 * elsewhere.
 */
#include "comfort/language_window.h"

#include <nlohmann/json.hpp>

#include "engine/content/library.h"
#include "engine/content/registry.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_table.h"
#include "frame/pref_keys.h"

namespace comfort {

using engine::ui::TextTable;

// Without a content library, row template or row parent the window stays without rows and nothing
// is reported.
void LanguageWindow::start() {
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    engine::ui::RectTransform* parent = rows.get();
    if (!library || !rowTemplate || !parent) return;
    const auto& languages = TextTable::get().languages();
    for (size_t i = 0; i < languages.size(); ++i) {
        engine::SceneObject* row = library->instantiate(world(), *rowTemplate, parent->object());
        if (!row) continue;
        row->setName(row->name() + "_" + languages[i].code);  // one path per row
        if (auto* rt = row->getComponent<engine::ui::RectTransform>())
            rt->anchoredPosition.y = firstRowY + rowStep * float(i);
        if (engine::SceneObject* label = row->find("Label"))
            if (auto* text = label->getComponent<engine::ui::Text>())
                text->setText(languages[i].name);
        Row r;
        r.object = row;
        r.check = row->find("Check");
        r.button = row->getComponent<engine::ui::Button>();
        if (auto* button = r.button.get()) {
            // The listener holds a Ref and not a bare pointer, so a press that arrives after the
            // window is gone does nothing.
            engine::Ref<LanguageWindow> self(this);
            const int index = int(i);
            r.listener = button->onClick.addListener(
                [self, index] {
                    if (auto* window = self.get()) window->Choose(index);
                },
                "LanguageWindow.Choose");
        }
        rows_.push_back(r);
    }
    // With 3 languages and a rowStep of 100 the height grows by 200; a single language leaves it
    // as authored.
    if (auto* p = panel.get(); p && languages.size() > 1)
        p->sizeDelta.y += rowStep * float(languages.size() - 1);
    showChecks();
}

void LanguageWindow::update() {
    // A language set elsewhere (the command line, a test) moves the check mark too.
    if (TextTable::get().language() != shownLanguage_) showChecks();
}

// A button may be gone before the window, so each Ref is checked before its listener is removed.
void LanguageWindow::onDestroy() {
    for (auto& r : rows_)
        if (auto* button = r.button.get()) button->onClick.removeListener(r.listener);
    rows_.clear();
}

// An index outside the table is ignored. The table switches before showChecks(), which reads the
// language back from it. Without a preference store the choice still applies but is not saved.
void LanguageWindow::Choose(int index) {
    TextTable& table = TextTable::get();
    if (index < 0 || size_t(index) >= table.languages().size()) return;
    table.setLanguage(index);
    if (engine::PreferenceStore* prefs = world().services().prefs) {
        prefs->setInt(frame::keys::language, index);
        prefs->save();
    }
    engine::traceEvent("language", [&] {
        return nlohmann::json{{"code", table.languages()[size_t(index)].code}};
    });
    showChecks();
}

void LanguageWindow::showChecks() {
    shownLanguage_ = TextTable::get().language();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (engine::SceneObject* check = rows_[i].check.get())
            check->setActive(int(i) == shownLanguage_);
}

void registerLanguageWindow() {
    engine::Registry::get()
        .component<LanguageWindow>("LanguageWindow")
        .field("rowTemplate", &LanguageWindow::rowTemplate)
        .required()
        .field("rows", &LanguageWindow::rows)
        .required()
        .field("firstRowY", &LanguageWindow::firstRowY)
        .field("rowStep", &LanguageWindow::rowStep)
        .field("panel", &LanguageWindow::panel)
        .op("Choose", &LanguageWindow::Choose);
}

}  // namespace comfort
