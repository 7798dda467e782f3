// Save codes: a whole saved game as one line of text that survives a messenger, to move a game
// between devices. "DWSAVE1." (the format's version), the save's compact JSON in URL-safe
// base64, ".", and a checksum of the base64 (16 hex digits). Line breaks and spaces a messenger
// adds are ignored when it is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {
class PreferenceStore;
}

namespace saves {

/// The code of the game in `store` (its entries and sequence number as they stand).
std::string encodeSaveCode(const engine::PreferenceStore& store);
/// The code around any text (the save's compact JSON, for encodeSaveCode).
std::string codeOfText(const std::string& text);

/// What a good code holds, for the player's confirmation.
struct SaveCodeSummary {
    int32_t level = 1;     // as the HUD shows it (the first level is 1)
    double balance = 0.0;  // the money
};

/// Reads `code` into `into` (declare the game's rules on it first). False, with `problem` one
/// line naming what is wrong (not a code, another version, cut short or changed, not a save),
/// when the code is not good; `into` is then as it was.
bool decodeSaveCode(const std::string& code, engine::PreferenceStore& into, std::string& problem);
SaveCodeSummary summarize(const engine::PreferenceStore& store);

/// Makes the game of `code` the game of `saveFile`: the game there now is kept as a backup
/// first, then the code's game is saved in its place. False with `problem` when the code is
/// not good or the save could not be written (the current game is then untouched).
bool installSaveCode(const std::string& code, const std::filesystem::path& saveFile,
                     SaveCodeSummary& summary, std::string& problem);

}  // namespace saves
