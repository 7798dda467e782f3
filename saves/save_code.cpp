/*
 * Turns a saved game into a single line of text and back. Encoding puts the store's compact JSON,
 * as base64, between a version prefix and a checksum. Decoding strips whitespace and checks those
 * layers from the outside in, so the target store is handed text only once the prefix, version,
 * checksum and alphabet have all matched. Installing decodes into a scratch store first, so a bad
 * code returns before the save file is opened.
 */
#include "saves/save_code.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/prefs.h"
#include "frame/pref_keys.h"
#include "saves/save_rules.h"

namespace saves {

namespace {

constexpr const char* kPrefix = "DWSAVE";
constexpr int kCodeVersion = 1;
constexpr const char* kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Cuts the bytes into 6-bit groups, highest bits first, without "=" padding. The 2 or 4 bits that
// may be left at the end are filled up with zeros: the single byte 0x41 gives 16 and 16, which is
// "QQ".
std::string toBase64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Bits pushed off the top of the buffer have already been written; at most 4 are still
        // pending here.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(buffer >> bits) & 63];
        }
    }
    if (bits > 0) out += kAlphabet[(buffer << (6 - bits)) & 63];
    return out;
}

bool fromBase64(const std::string& text, std::string& bytes) {
    std::array<int, 256> value;
    value.fill(-1);
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
    uint32_t buffer = 0;
    int bits = 0;
    bytes.clear();
    for (unsigned char c : text) {
        if (value[c] < 0) return false;
        buffer = (buffer << 6) | uint32_t(value[c]);
        bits += 6;
        // Bits left over after the last whole byte are the encoder's zero fill and are dropped:
        // "QQ" carries 12 bits, one byte and 4 spare.
        if (bits >= 8) {
            bits -= 8;
            bytes += char((buffer >> bits) & 0xff);
        }
    }
    return true;
}

// 64-bit FNV-1a, wrapping modulo 2^64, as 16 zero-padded hex digits; the 17th character of the
// buffer is the terminator.
std::string checksum(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

}  // namespace

std::string encodeSaveCode(const engine::PreferenceStore& store) {
    // The file's own text, without its layout.
    return codeOfText(nlohmann::json::parse(store.text()).dump());
}

std::string codeOfText(const std::string& text) {
    const std::string body = toBase64(text);
    return std::string(kPrefix) + std::to_string(kCodeVersion) + "." + body + "." + checksum(body);
}

bool decodeSaveCode(const std::string& code, engine::PreferenceStore& into, std::string& problem) {
    std::string text;
    for (char c : code)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') text += c;
    const std::string prefix = kPrefix;
    if (text.compare(0, prefix.size(), prefix) != 0) {
        problem = text.empty()
                      ? "the code is empty"
                      : "this is not a save code (it does not start with \"" + prefix + "\")";
        return false;
    }
    // The base64 alphabet has no ".", so the first and last dots bound the body. In "DWSAVE1.QQ."
    // the first dot is at 7, which leaves the one character at 6 as the version.
    const size_t firstDot = text.find('.');
    const size_t lastDot = text.rfind('.');
    const std::string version =
        text.substr(prefix.size(),
                    firstDot == std::string::npos ? std::string::npos : firstDot - prefix.size());
    if (version != std::to_string(kCodeVersion)) {
        problem = "a save code of version " + (version.empty() ? std::string("?") : version) +
                  "; this game reads version " + std::to_string(kCodeVersion);
        return false;
    }
    if (firstDot == std::string::npos || lastDot == firstDot) {
        problem = "the code is cut short (its checksum is missing): copy it again, whole";
        return false;
    }
    const std::string body = text.substr(firstDot + 1, lastDot - firstDot - 1);
    // The checksum covers the base64 text, not the bytes behind it, so it is compared before
    // anything is decoded.
    if (checksum(body) != text.substr(lastDot + 1)) {
        problem = "the code is damaged (its checksum does not match): copy it again, whole";
        return false;
    }
    std::string saveText;
    if (!fromBase64(body, saveText)) {
        problem = "the code is damaged (a character that does not belong in it)";
        return false;
    }
    std::string why;
    if (!into.readText(saveText, why)) {
        problem = "the code holds no saved game (" + why + ")";
        return false;
    }
    return true;
}

SaveCodeSummary summarize(const engine::PreferenceStore& store) {
    SaveCodeSummary s;
    // The stored level counts from 0, so a stored 0 or a missing key is shown as 1.
    s.level = store.getInt(frame::keys::LevelNo, 0) + 1;
    s.balance = double(store.getFloat(frame::keys::money, 0.0f));
    return s;
}

bool installSaveCode(const std::string& code, const std::filesystem::path& saveFile,
                     SaveCodeSummary& summary, std::string& problem) {
    engine::PreferenceStore incoming;
    declareSaveRules(incoming);
    if (!decodeSaveCode(code, incoming, problem)) return false;
    engine::PreferenceStore current;
    declareSaveRules(current);
    current.open(saveFile);
    // The game being replaced stays within reach.
    current.keepBackupNow();
    current.replaceWith(incoming);
    if (!current.save(true)) {
        problem = "the save " + saveFile.string() + " could not be written";
        return false;
    }
    // The moved game is backed up at once too (see SaveCodeManager).
    current.keepBackupNow();
    // Filled in only on success; after a failure the caller's summary is as it was.
    summary = summarize(incoming);
    return true;
}

}  // namespace saves
