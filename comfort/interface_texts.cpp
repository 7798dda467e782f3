/*
 * Reports interface texts that lack a translation, and picks the language the game starts in. The
 * check walks the JSON documents under the content root, treats strings holding a wide character
 * as texts to translate, then adds the texts listed by the code and by page.json. Its results are
 * appended to the caller's problem list. The choice goes from an explicit request to the saved
 * preference, then the locales in order, and ends at language 0. Both rely on a TextTable whose
 * languages are already loaded.
 */
#include "comfort/interface_texts.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/prefs.h"
#include "engine/render/text_measure.h"
#include "engine/ui/text_table.h"
#include "frame/pref_keys.h"

namespace comfort {

namespace fs = std::filesystem;
using engine::ui::TextTable;

fs::path textFolder(const fs::path& contentRoot) {
    return contentRoot / "text";
}

namespace {

/// A text of the content's own language: it holds a wide (Chinese …) character.
bool isSourceText(std::string_view s) {
    // The header has no increment: ASCII bytes step by one below, and decodeUtf8 moves `i` past
    // the sequence it reads.
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (engine::render::isWideCodePoint(engine::render::decodeUtf8(s, i))) return true;
    }
    return false;
}

// Holds references only, so the table and the problem list must outlive it.
struct Checker {
    const TextTable& table;
    std::vector<std::string>& problems;

    void need(const std::string& place, const std::string& text) {
        const auto& languages = table.languages();
        // Starts at 1 because language 0 is the content's own, whose text is itself the lookup
        // key. A text missing from two languages gives two problems.
        for (size_t l = 1; l < languages.size(); ++l) {
            if (table.find(text, int(l))) continue;
            problems.push_back(place + ": \"" + text + "\": no " + languages[l].name + " (" +
                               languages[l].code + ") text in text/" + languages[l].code + ".json");
        }
    }

    /// Walks a content document; `path` is the object path so far ("Panel/Title").
    void walk(const std::string& file, const nlohmann::json& value, const std::string& path) {
        if (value.is_string()) {
            const std::string& s = value.get_ref<const std::string&>();
            if (isSourceText(s)) need(file + ": " + (path.empty() ? "(root)" : path), s);
        } else if (value.is_array()) {
            for (const auto& v : value) walk(file, v, path);
        } else if (value.is_object()) {
            std::string here = path;
            // Only a string "name" extends the path; arrays and unnamed objects pass it on
            // unchanged. A wide text inside "Title" inside "Panel" is reported at "Panel/Title".
            if (const auto name = value.find("name"); name != value.end() && name->is_string()) {
                // A scene's top objects and a template's root start the path.
                here =
                    path.empty() ? name->get<std::string>() : path + "/" + name->get<std::string>();
            }
            for (const auto& [key, v] : value.items()) walk(file, v, here);
        }
    }
};

bool readJson(const fs::path& path, nlohmann::json& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions turned off, bad JSON gives a discarded value, which becomes the false
    // return; `out` is overwritten even then.
    out = nlohmann::json::parse(buffer.str(), nullptr, false);
    return !out.is_discarded();
}

}  // namespace

void checkInterfaceTexts(const fs::path& contentRoot, const TextTable& table,
                         std::vector<std::string>& problems) {
    Checker checker{table, problems};
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(contentRoot, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    // Directory iteration has no specified order; sorting keeps the problem list in the same order
    // from run to run.
    std::sort(files.begin(), files.end());
    const fs::path texts = textFolder(contentRoot);
    for (const fs::path& file : files) {
        const fs::path relative = file.lexically_relative(contentRoot);
        if (file.parent_path() == texts) continue;  // the table itself
        nlohmann::json document;
        if (!readJson(file, document)) continue;  // the content loader names a broken file
        // A file directly in the content root has an empty parent path and takes the general walk.
        // For "assets/items/a.json" the first component matches, so a text under key "Coin" is
        // reported at "Coin" or deeper.
        if (relative.parent_path().begin() != relative.parent_path().end() &&
            *relative.begin() == "assets") {
            // An asset file: each top-level key is an asset.
            if (document.is_object())
                for (const auto& [name, asset] : document.items())
                    checker.walk(relative.generic_string(), asset, name);
            continue;
        }
        checker.walk(relative.generic_string(), document, "");
    }
    // These go straight to `need`, without the wide-character test, so a plain ASCII key must have
    // its translations too.
    for (const engine::ui::CodeTextEntry& entry : engine::ui::codeTexts())
        checker.need(std::string("code ") + entry.where, entry.key);
    // The page's list is optional, and is read here because the loop above passes over the text
    // folder.
    if (nlohmann::json page; fs::exists(texts / "page.json")) {
        // The order of the tests matters: "texts" is indexed only once the page is known to be an
        // object containing it.
        if (!readJson(texts / "page.json", page) || !page.is_object() || !page.contains("texts") ||
            !page["texts"].is_array()) {
            problems.push_back("text/page.json: must be {\"texts\": [the web page's texts]}");
        } else {
            for (const auto& text : page["texts"]) {
                if (!text.is_string())
                    problems.push_back("text/page.json: texts: each text must be a string");
                else
                    checker.need("text/page.json: web page", text.get<std::string>());
            }
        }
    }
}

// Returns false only for a request that names no known language; the table and the preferences are
// then left untouched and `error` lists the choices.
bool chooseLanguage(TextTable& table, engine::PreferenceStore* prefs, const std::string& requested,
                    const std::vector<std::string>& locales, std::string& error) {
    if (!requested.empty()) {
        const int index = table.findLanguage(requested);
        if (index < 0) {
            error = "--lang " + requested + ": the game speaks ";
            for (size_t i = 0; i < table.languages().size(); ++i)
                error += (i ? ", " : "") + table.languages()[i].code + " (" +
                         table.languages()[i].name + ")";
            return false;
        }
        table.setLanguage(index);
        // Only an explicit request is saved. A language found through the locales is not, so the
        // next launch consults them again.
        if (prefs) prefs->setInt(frame::keys::language, index);
        return true;
    }
    if (prefs && prefs->hasKey(frame::keys::language)) {
        // The saved value is an index into `languages()`: with three languages, 0 to 2 are
        // accepted, while 3 or -1 moves on to the locales.
        const int saved = prefs->getInt(frame::keys::language, 0);
        // A choice of a language no longer in the content falls back as a first launch does.
        if (saved >= 0 && size_t(saved) < table.languages().size()) {
            table.setLanguage(saved);
            return true;
        }
    }
    for (const std::string& locale : locales) {
        if (const int index = table.findLanguage(locale); index >= 0) {
            table.setLanguage(index);
            return true;
        }
    }
    table.setLanguage(0);
    return true;
}

}  // namespace comfort
