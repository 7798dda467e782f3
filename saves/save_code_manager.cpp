/*
 * Runs the export and import dialogs and carries an import across a level reload. Export brings
 * the store up to date, encodes it and offers the code; Import only checks a pasted code and
 * remembers its text. ConfirmImport moves that text into a static slot and reloads the scene, and
 * the next instance's awake() decodes it again and replaces the store's contents. The running
 * store is therefore not touched between the paste and the reload. Each frame, update() also keeps
 * the line about browser storage in step with the answer received.
 */
#include "saves/save_code_manager.h"

#include <cstdio>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/text_table.h"
#include "frame/saved_game.h"
#include "saves/save_code.h"
#include "saves/save_rules.h"

namespace saves {

namespace {

// Rounds to whole units. The largest float has 39 digits before the point, so with "$" and the
// terminator it needs 41 of the 48 characters.
std::string money(double balance) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "$%.0f", balance);
    return buf;
}

}  // namespace

// Takes up an import confirmed before the reload. The slot is static because the component that
// filled it belongs to the scene being replaced.
void SaveCodeManager::awake() {
    if (!pendingImport_) return;
    const std::string code = std::move(*pendingImport_);
    // Moving the string out leaves the optional engaged, so it is reset here, ahead of the early
    // returns: a code is tried once and not again at every later level load.
    pendingImport_.reset();
    engine::PreferenceStore* store = world().services().prefs;
    if (!store) return;
    engine::PreferenceStore incoming;
    declareSaveRules(incoming);
    std::string problem;
    // Only the code's text crossed the reload, so it is decoded afresh; on failure the store keeps
    // the game it has.
    if (!decodeSaveCode(code, incoming, problem)) {
        engine::log::error("save code: " + problem);
        return;
    }
    // The game being replaced was saved as the level unloaded: it becomes a backup.
    store->keepBackupNow();
    store->replaceWith(incoming);
    // The moved game is backed up at once too: a save damaged in its first minutes falls back
    // to it, not to the game it replaced.
    if (store->save(true)) store->keepBackupNow();
    const SaveCodeSummary summary = summarize(incoming);
    engine::log::warning("save code: imported a game at level " + std::to_string(summary.level) +
                         " with a balance of " + money(summary.balance) +
                         "; the game it replaced is a backup");
    engine::traceEvent("save_imported", [&] {
        return nlohmann::json{{"level", summary.level}, {"balance", summary.balance}};
    });
}

void SaveCodeManager::start() {
    // The listeners hold a Ref rather than a bare pointer and test it at each click, so a click
    // that arrives when the component is gone does nothing.
    engine::Ref<SaveCodeManager> self(this);
    auto bind = [&](const engine::Ref<engine::ui::Button>& button, void (SaveCodeManager::*op)(),
                    const char* name) {
        // Each listener's id is kept beside its button, because onDestroy() needs both to take the
        // listener off again.
        if (auto* b = button.get())
            bindings_.emplace_back(button, b->onClick.addListener(
                                               [self, op] {
                                                   if (auto* m = self.get()) (m->*op)();
                                               },
                                               std::string("SaveCodeManager.") + name));
    };
    bind(exportButton, &SaveCodeManager::Export, "Export");
    bind(importButton, &SaveCodeManager::Import, "Import");
    bind(confirmButton, &SaveCodeManager::ConfirmImport, "ConfirmImport");
}

void SaveCodeManager::update() {
    // The browser answers the page's request whenever it likes; the line follows it.
    engine::SaveTransfer* transfer = world().services().transfer;
    const std::optional<bool> kept = transfer ? transfer->storageKept() : std::nullopt;
    // Folds the answer into one number: no transfer service or no answer yet is -1, false is 0,
    // true is 1. shownStorage_ starts at -2, which matches none of them, so the first update
    // always sets the line; after that the text is touched only when the answer changes.
    const int now = kept ? int(*kept) : -1;
    if (now == shownStorage_) return;
    shownStorage_ = now;
    if (auto* text = storageText.get())
        text->setText(now < 0 ? std::string() : now ? storageKeptText : storageNotKeptText);
}

void SaveCodeManager::onDestroy() {
    for (auto& [button, id] : bindings_)
        if (auto* b = button.get()) b->onClick.removeListener(id);
    bindings_.clear();
}

namespace {
// A text of the content in the player's language, for lines made of several texts (a label
// set to one text alone is translated as it is shown).
std::string tr(const std::string& text) {
    return std::string(engine::ui::TextTable::get().translate(text));
}
}  // namespace

// Translates the two labels separately, since the joined line would not match an entry of the text
// table. With the labels "Level" and "Balance", level 3 and 120 give "Level 3 · Balance $120".
std::string SaveCodeManager::summaryLine(int32_t level, double balance) const {
    return tr(levelText) + " " + std::to_string(level) + " · " + tr(balanceText) + " " +
           money(balance);
}

void SaveCodeManager::show(const std::string& title, const std::string& body, bool confirm) {
    if (auto* text = titleText.get()) text->setText(title);
    if (auto* text = bodyText.get()) text->setText(body);
    // The window is shared by export, import and refusal, so the button is switched on every call;
    // otherwise it would keep the state of the last dialog.
    if (auto* button = confirmButton.get()) button->object()->setActive(confirm);
    if (auto* w = window.get()) w->Open();
}

void SaveCodeManager::Export() {
    engine::PreferenceStore* store = world().services().prefs;
    engine::SaveTransfer* transfer = world().services().transfer;
    if (!store || !transfer) return;
    // The code holds the game as it stands now, not as it was last saved.
    frame::Variables::SaveRunning();
    const std::string code = encodeSaveCode(*store);
    transfer->offer(code);
    const SaveCodeSummary summary = summarize(*store);
    engine::traceEvent("save_exported", [&] {
        return nlohmann::json{{"level", summary.level}, {"characters", code.size()}};
    });
    // Long codes are shown by their ends only: one of 100 characters appears as its first 28, an
    // ellipsis and its last 10, which come from the checksum. The full code is what was offered
    // above.
    const std::string shown =
        code.size() > 40 ? code.substr(0, 28) + "…" + code.substr(code.size() - 10) : code;
    show(exportTitle,
         tr(copiedText) + "\n" + summaryLine(summary.level, summary.balance) + "\n" + shown, false);
}

void SaveCodeManager::Import() {
    engine::SaveTransfer* transfer = world().services().transfer;
    if (!transfer) return;
    const std::string code = transfer->take();
    // A scratch store with the same rules, so checking a code leaves the running game alone and
    // the summary shows values as the import would repair them.
    engine::PreferenceStore incoming;
    declareSaveRules(incoming);
    std::string problem;
    if (!decodeSaveCode(code, incoming, problem)) {
        // Forgets a good code from an earlier paste, so that ConfirmImport() cannot install it
        // after this refusal.
        checkedCode_.clear();
        engine::log::warning("save code: " + problem);
        // The kind of refusal is read from the wording of decodeSaveCode()'s messages, so those
        // phrases and these searches must change together. "a save code of version 2; this game
        // reads version 1" contains "version" but not "not a save code", and so selects
        // otherVersionText.
        const bool noCode = problem.find("not a save code") != std::string::npos ||
                            problem.find("empty") != std::string::npos;
        const bool version = problem.find("version") != std::string::npos;
        show(importTitle, noCode ? notACodeText : version ? otherVersionText : damagedText, false);
        engine::traceEvent("save_code_refused");
        return;
    }
    checkedCode_ = code;
    const SaveCodeSummary summary = summarize(incoming);
    engine::traceEvent("save_code_checked", [&] {
        return nlohmann::json{{"level", summary.level}, {"balance", summary.balance}};
    });
    show(importTitle, summaryLine(summary.level, summary.balance) + "\n" + tr(replaceText), true);
}

void SaveCodeManager::ConfirmImport() {
    // Empty when nothing has passed the check or the code was already confirmed, so a second click
    // does not reload again.
    if (checkedCode_.empty()) return;
    pendingImport_ = std::move(checkedCode_);
    // A moved-from string has no guaranteed content, and the test above relies on it being empty.
    checkedCode_.clear();
    if (auto* w = window.get()) w->Close();
    // The level's values are saved as it unloads; the reloaded level starts from the new game.
    world().loadScene(world().activeSceneName());
}

// Called from registerTypes(). The three storage fields are the only ones not marked required;
// update() tests the text reference before it writes.
void registerCodeTypes() {
    engine::Registry::get()
        .component<SaveCodeManager>("SaveCodeManager")
        .field("exportButton", &SaveCodeManager::exportButton)
        .required()
        .field("importButton", &SaveCodeManager::importButton)
        .required()
        .field("window", &SaveCodeManager::window)
        .required()
        .field("titleText", &SaveCodeManager::titleText)
        .required()
        .field("bodyText", &SaveCodeManager::bodyText)
        .required()
        .field("confirmButton", &SaveCodeManager::confirmButton)
        .required()
        .field("exportTitle", &SaveCodeManager::exportTitle)
        .required()
        .field("importTitle", &SaveCodeManager::importTitle)
        .required()
        .field("copiedText", &SaveCodeManager::copiedText)
        .required()
        .field("replaceText", &SaveCodeManager::replaceText)
        .required()
        .field("levelText", &SaveCodeManager::levelText)
        .required()
        .field("balanceText", &SaveCodeManager::balanceText)
        .required()
        .field("damagedText", &SaveCodeManager::damagedText)
        .required()
        .field("notACodeText", &SaveCodeManager::notACodeText)
        .required()
        .field("otherVersionText", &SaveCodeManager::otherVersionText)
        .required()
        .field("storageText", &SaveCodeManager::storageText)
        .field("storageKeptText", &SaveCodeManager::storageKeptText)
        .field("storageNotKeptText", &SaveCodeManager::storageNotKeptText);
}

}  // namespace saves
