/*
 * Keeps a table of translated texts keyed by the source-language text, loads it from JSON, answers
 * lookups in the current language and fills numbered placeholders. Language 0 has no stored
 * entries because its texts are the keys, so the entry for language n sits in slot n - 1 of a
 * key's list. A lookup that finds nothing falls back to the key. Each change to the table, the
 * language or the scale raises one generation counter, which tells labels to redo their text.
 * Loading builds a separate table and takes it over only when it found no problem. Texts declared
 * by code register themselves in a list on the side.
 */
#include "engine/ui/text_table.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace engine::ui {

namespace fs = std::filesystem;

TextTable& TextTable::get() {
    static TextTable table;
    return table;
}

// Resets the texts and the scales but raises the generation instead of restarting it, so a label
// that remembers an earlier number still sees a change.
void TextTable::reset(Language source) {
    languages_.assign(1, std::move(source));
    entries_.clear();
    language_ = 0;
    textScale_ = 1.0f;
    largeTextScale_ = 1.2f;
    ++generation_;
}

// Every key's list must stay one shorter than the language list, since lookups index it without a
// further check. The slots added here are empty entries, which read as untranslated.
void TextTable::addLanguage(Language language) {
    languages_.push_back(std::move(language));
    for (auto& [key, texts] : entries_) texts.resize(languages_.size() - 1);
    ++generation_;
}

// Language 0 is refused because it has no slot. The whole entry is replaced, so a "one" form
// loaded earlier for this key is dropped.
void TextTable::set(int language, std::string_view key, std::string_view text) {
    if (language <= 0 || size_t(language) >= languages_.size()) return;
    auto it = entries_.find(key);
    if (it == entries_.end())
        it = entries_.emplace(std::string(key), std::vector<Entry>(languages_.size() - 1)).first;
    it->second[size_t(language) - 1] = Entry{std::string(text), {}};
    ++generation_;
}

// Cuts the locale at the first separator and lowercases it, so "en-US" and "EN_us" both look for
// "en". Stored codes are compared as written. An empty code gives -1.
int TextTable::findLanguage(std::string_view locale) const {
    const size_t cut = locale.find_first_of("-_.@");
    std::string code(locale.substr(0, cut));
    for (char& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (code.empty()) return -1;
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].code == code) return int(i);
    return -1;
}

void TextTable::setLanguage(int index) {
    if (index < 0 || size_t(index) >= languages_.size() || index == language_) return;
    language_ = index;
    ++generation_;
}

// The negated test also rejects NaN, for which every comparison is false.
void TextTable::setTextScale(float scale) {
    if (!(scale > 0.0f) || scale == textScale_) return;
    textScale_ = scale;
    ++generation_;
}

// An empty text counts as no entry, because slots are created empty for languages that lack the
// key. The pointer refers into the table, so it must not be kept across a change of the entries.
const std::string* TextTable::find(std::string_view key, int language) const {
    if (language <= 0 || size_t(language) >= languages_.size()) return nullptr;
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    const std::string& text = it->second[size_t(language) - 1].text;
    return text.empty() ? nullptr : &text;
}

// The result may view the caller's own key, so the key has to outlive it.
std::string_view TextTable::translate(std::string_view key) const {
    if (language_ == 0) return key;
    const std::string* text = find(key, language_);
    return text ? std::string_view(*text) : key;
}

// Language 0 leaves by the first line, which keeps the slot index below from going under zero. The
// comparison is on the exact text: "1" selects the "one" form, while "01" or "1.0" does not.
std::string_view TextTable::translate(std::string_view key, std::string_view firstValue) const {
    if (language_ == 0 || firstValue != "1") return translate(key);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return key;
    const Entry& entry = it->second[size_t(language_) - 1];
    if (entry.text.empty()) return key;
    return entry.one.empty() ? std::string_view(entry.text) : std::string_view(entry.one);
}

namespace {

bool readObject(const fs::path& path, const std::string& shown, nlohmann::json& out,
                std::vector<std::string>& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(shown + ": cannot be read");
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value, which is tested
    // next.
    out = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (out.is_discarded()) {
        problems.push_back(shown + ": not valid JSON");
        return false;
    }
    if (!out.is_object()) {
        problems.push_back(shown + ": must be a JSON object");
        return false;
    }
    return true;
}

/// The placeholders ("{0}" …) a text holds, for comparing a translation with its key.
std::multiset<std::string> placeholders(std::string_view text) {
    // A multiset makes repeats count: "{0} {0}" does not match "{0}", while "{1} {0}" matches "{0}
    // {1}".
    std::multiset<std::string> found;
    // The search resumes one character after the brace, not after the closing one, so "{{0}" still
    // yields "0".
    for (size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1)) {
        const size_t end = text.find('}', i);
        if (end == std::string_view::npos) break;
        const std::string_view inside = text.substr(i + 1, end - i - 1);
        if (!inside.empty() &&
            std::all_of(inside.begin(), inside.end(), [](char c) { return c >= '0' && c <= '9'; }))
            found.emplace(inside);
    }
    return found;
}

}  // namespace

bool TextTable::load(const fs::path& folder, std::vector<std::string>& problems) {
    // The caller's list may already hold messages, so success is judged by whether it grew.
    const size_t before = problems.size();
    TextTable loaded;
    loaded.textScale_ = textScale_;
    if (!fs::exists(folder / "languages.json")) {
        // Without a language list only the first language stays, with no entries; the text scale
        // is kept.
        languages_.resize(1);
        entries_.clear();
        language_ = 0;
        ++generation_;
        return true;
    }
    nlohmann::json list;
    if (readObject(folder / "languages.json", "text/languages.json", list, problems)) {
        const auto it = list.find("languages");
        if (it == list.end() || !it->is_array() || it->empty()) {
            problems.push_back("text/languages.json: \"languages\" must be a list of languages");
        } else {
            // A new table already holds a default language, which would otherwise take index 0
            // ahead of the listed ones.
            loaded.languages_.clear();
            for (size_t i = 0; i < it->size(); ++i) {
                const nlohmann::json& l = (*it)[i];
                const std::string where =
                    "text/languages.json: languages[" + std::to_string(i) + "]";
                if (!l.is_object() || !l.contains("code") || !l["code"].is_string() ||
                    !l.contains("name") || !l["name"].is_string() ||
                    l["code"].get<std::string>().empty() || l["name"].get<std::string>().empty()) {
                    problems.push_back(where + ": needs a \"code\" and a \"name\" (text)");
                    continue;
                }
                Language language{l["code"].get<std::string>(), l["name"].get<std::string>()};
                if (loaded.findLanguage(language.code) >= 0)
                    problems.push_back(where + ": \"" + language.code + "\" is listed twice");
                else
                    loaded.languages_.push_back(std::move(language));
            }
        }
    }
    // The list may have failed to parse or not be an object, hence the type test before the
    // iterator is used.
    if (const auto scale = list.find("largeTextScale"); list.is_object() && scale != list.end()) {
        if (!scale->is_number() || scale->get<double>() < 1.0 || scale->get<double>() > 2.0)
            problems.push_back(
                "text/languages.json: \"largeTextScale\" must be a number from 1 to 2");
        else
            loaded.largeTextScale_ = scale->get<float>();
    }
    // A file that cannot be read does not stop the loop, so one run reports the problems of all
    // languages.
    for (size_t i = 1; i < loaded.languages_.size(); ++i) {
        const std::string shown = "text/" + loaded.languages_[i].code + ".json";
        nlohmann::json file;
        if (!readObject(folder / (loaded.languages_[i].code + ".json"), shown, file, problems))
            continue;
        for (const auto& item : file.items()) {
            const std::string& key = item.key();
            const nlohmann::json& value = item.value();
            const std::string where = shown + ": \"" + key + "\"";
            // A text, or its two forms by count.
            Entry entry;
            bool good = true;
            // Checks one text and stores it in `out`. A failure also clears `good`, which keeps
            // the whole entry out of the table.
            const auto form = [&](const nlohmann::json& v, const std::string& named,
                                  std::string& out) {
                if (!v.is_string()) {
                    problems.push_back(where + named + ": the text must be a string");
                    return good = false;
                }
                out = v.get<std::string>();
                if (out.empty()) {
                    problems.push_back(where + named + ": the text is empty");
                    return good = false;
                }
                if (placeholders(key) != placeholders(out)) {
                    problems.push_back(where + named + ": \"" + out +
                                       "\" must hold the same placeholders ({0} …) as its key");
                    return good = false;
                }
                return true;
            };
            if (value.is_object()) {
                for (const auto& [name, v] : value.items())
                    if (name != "one" && name != "other") {
                        problems.push_back(where + ": \"" + name +
                                           "\" is not a form (\"one\" or \"other\")");
                        good = false;
                    }
                if (!value.contains("one") || !value.contains("other")) {
                    problems.push_back(where +
                                       ": the forms by count need both \"one\" and "
                                       "\"other\"");
                    continue;
                }
                // The "one" form is chosen by the value of {0}, so a key without it has nothing to
                // count by.
                if (placeholders(key).count("0") == 0) {
                    problems.push_back(where + ": forms by count need a {0} to count by");
                    continue;
                }
                if (form(value["one"], " (one)", entry.one))
                    form(value["other"], " (other)", entry.text);
            } else {
                form(value, "", entry.text);
            }
            if (!good) continue;
            auto found = loaded.entries_.find(key);
            if (found == loaded.entries_.end())
                found =
                    loaded.entries_.emplace(key, std::vector<Entry>(loaded.languages_.size() - 1))
                        .first;
            // Keys that only some files hold keep empty slots for the other languages and show the
            // key there.
            found->second[i - 1] = std::move(entry);
        }
    }
    // Up to here only `loaded` was filled, so returning now leaves the live table untouched.
    if (problems.size() != before) return false;
    // The current language is remembered by code because its index can move: with "zh, en"
    // reloaded as "zh, ja, en", "en" goes from 1 to 2. A language that is gone falls back to 0.
    const std::string current =
        size_t(language_) < languages_.size() ? languages_[size_t(language_)].code : "";
    // Must be read before the large scale is replaced, so a player on the large size gets the new
    // value, for example 1.5 instead of 1.2.
    const int size = textSize();
    languages_ = std::move(loaded.languages_);
    entries_ = std::move(loaded.entries_);
    largeTextScale_ = loaded.largeTextScale_;
    textScale_ = size == 1 ? largeTextScale_ : 1.0f;
    language_ = std::max(0, findLanguage(current));
    ++generation_;
    return true;
}

// Inserted values are not scanned again, so a value containing "{1}" appears literally. With the
// single value "3", "Sell {0} of {2}" becomes "Sell 3 of {2}". `out` is cleared first, so it must
// not be the storage behind `pattern` or one of `values`.
void formatTextInto(std::string& out, std::string_view pattern, const std::string* values,
                    size_t count) {
    out.clear();
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '{') {
            size_t end = i + 1;
            size_t index = 0;
            while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9')
                index = index * 10 + size_t(pattern[end++] - '0');
            if (end > i + 1 && end < pattern.size() && pattern[end] == '}' && index < count) {
                out += values[index];
                i = end + 1;
                continue;
            }
        }
        // A brace that starts no usable placeholder is copied alone, and scanning goes on with the
        // character after it.
        out += pattern[i++];
    }
}

std::string formatText(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::vector<std::string> copies(values.begin(), values.end());
    std::string out;
    formatTextInto(out, pattern, copies.data(), copies.size());
    return out;
}

namespace {
// A local static is built on first use, so CodeText objects at namespace scope can register
// whatever order their source files are initialised in.
std::vector<CodeTextEntry>& codeTextList() {
    static std::vector<CodeTextEntry> list;
    return list;
}
}  // namespace

// Only the pointers are kept, so both strings must live as long as the list, as literals do.
// Entries are not removed when a CodeText is destroyed.
CodeText::CodeText(const char* key, const char* where) : key_(key) {
    codeTextList().push_back({key, where});
}

const std::vector<CodeTextEntry>& codeTexts() {
    return codeTextList();
}

}  // namespace engine::ui
