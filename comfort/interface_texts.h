// The interface texts of the shipped game: the check that every text the player can see has
// an entry in every language, and the launch's choice of language and text size.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class PreferenceStore;
namespace ui {
class TextTable;
}
}  // namespace engine

namespace comfort {

/// The text table's folder inside a content folder.
std::filesystem::path textFolder(const std::filesystem::path& contentRoot);

/// Every text the player can see lacks no language: each string of the content (scenes,
/// templates, assets) written in the content's own language (one with Chinese or other wide
/// characters), each text the code builds (`engine::ui::codeTexts()`) and each text of the web
/// page (text/page.json, a list of keys) needs an entry in every further language of `table`.
/// Adds one problem per missing entry: "templates/ui/SettingsWindow.json: Panel/Title: "设置":
/// no English (en) text in text/en.json".
void checkInterfaceTexts(const std::filesystem::path& contentRoot,
                         const engine::ui::TextTable& table, std::vector<std::string>& problems);

/// The language a launch shows: `requested` (`--lang`, `?lang=`) when the table speaks it, else
/// the saved choice ("language"), else the first of the system's or browser's `locales` that
/// the table speaks, else the content's own language. A requested language is saved as the
/// player's choice. Returns false (and names it in `error`) when `requested` is not spoken.
bool chooseLanguage(engine::ui::TextTable& table, engine::PreferenceStore* prefs,
                    const std::string& requested, const std::vector<std::string>& locales,
                    std::string& error);

}  // namespace comfort
