// The interface's texts in every language the game speaks, and the size they are drawn at.
//
// The first language is the one the content is written in: its texts are the keys. Every other
// language has one file of its own, a JSON object from each key to that language's text. A key
// may hold placeholders ("{0}", "{1}" …) for the values that code fills in; its translations
// hold the same placeholders, in whatever order the language needs. A Text shows its entry in
// the current language (itself when there is none), so switching the language changes every
// label at the next layout, without rebuilding anything.
//
// Layout of the folder (`text/` inside a content folder):
//   languages.json   {"languages": [{"code": "zh", "name": "中文"}, {"code": "en", "name":
//                    "English"}]}   (the first is the content's own language; names in their
//                    own language, as the language window lists them); optional
//                    "largeTextScale": 1.2 (the large text size setting)
//   <code>.json      {"<key>": "<text>", ...} for each language after the first; a text that
//                    counts something may give two forms, {"one": "Sell {0} log", "other":
//                    "Sell {0} logs"}: "one" is shown when the first value ({0}) is exactly
//                    "1" (the rule of every language the game speaks), "other" otherwise
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

struct Language {
    std::string code;  ///< "zh", "en" … (as a system or browser names it, before any "-")
    std::string name;  ///< in the language itself: "中文", "English"
};

class TextTable {
  public:
    /// The running game's table (a process has one interface).
    static TextTable& get();

    /// Reads `folder` (languages.json and one file per further language). Returns false with a
    /// message per problem ("text/en.json: ...") and leaves the table as it was; a content
    /// folder without a text folder is one language with no entries.
    bool load(const std::filesystem::path& folder, std::vector<std::string>& problems);
    /// One language (code, name), no entries; language 0; size normal.
    void reset(Language source = {"zh", "中文"});
    /// Adds or replaces the text of `key` in `language` (1 and up; tests and tools).
    void set(int language, std::string_view key, std::string_view text);
    void addLanguage(Language language);

    const std::vector<Language>& languages() const { return languages_; }
    /// The language named by a system or browser locale ("en", "en-US", "zh_CN", "zh-Hans"):
    /// its index, or -1 when the game does not speak it.
    int findLanguage(std::string_view locale) const;
    int language() const { return language_; }
    /// Switches every label to `index` (out of range: ignored) at the next layout.
    void setLanguage(int index);

    /// The text of `key` in `language` (null when it has no entry; language 0 is the key).
    const std::string* find(std::string_view key, int language) const;
    /// The text shown for `key` in the current language: its entry, else the key itself.
    std::string_view translate(std::string_view key) const;
    /// The same for a text whose first value is `firstValue`: the entry's "one" form when the
    /// value is "1" and the entry has one.
    std::string_view translate(std::string_view key, std::string_view firstValue) const;

    /// The scale of every interface text (1 = normal; the large setting is above 1) and of the
    /// buttons that hold them.
    float textScale() const { return textScale_; }
    void setTextScale(float scale);
    /// The text size setting: 0 normal, 1 large (at `largeTextScale`, from languages.json).
    int textSize() const { return textScale_ == 1.0f ? 0 : 1; }
    void setTextSize(int size) { setTextScale(size == 1 ? largeTextScale_ : 1.0f); }
    float largeTextScale() const { return largeTextScale_; }

    /// Changes whenever the language or the text scale changes (labels compare it to redo
    /// their shown text only then).
    uint32_t generation() const { return generation_; }

  private:
    std::vector<Language> languages_{{"zh", "中文"}};
    struct Entry {
        std::string text;  ///< "" = no entry
        std::string one;   ///< the form for a count of one; "" = the same as `text`
    };
    /// key -> entry per further language (index 0 = language 1).
    std::map<std::string, std::vector<Entry>, std::less<>> entries_;
    int language_ = 0;
    float textScale_ = 1.0f;
    float largeTextScale_ = 1.2f;
    uint32_t generation_ = 1;
};

/// `pattern` with each "{i}" replaced by `values[i]` (placeholders without a value stay).
std::string formatText(std::string_view pattern, std::initializer_list<std::string_view> values);
/// The same into `out`, reusing its storage.
void formatTextInto(std::string& out, std::string_view pattern, const std::string* values,
                    size_t count);

/// A text built by code (a key of the table, often with placeholders). Declared at namespace
/// scope, it is listed in `codeTexts()`, which the content check walks so that every text the
/// code can show has an entry in every language.
class CodeText {
  public:
    CodeText(const char* key, const char* where);
    const char* key() const { return key_; }
    operator std::string_view() const { return key_; }

  private:
    const char* key_;
};

struct CodeTextEntry {
    const char* key;
    const char* where;  ///< the code that shows it ("stack/player_collectable")
};
const std::vector<CodeTextEntry>& codeTexts();

}  // namespace engine::ui
