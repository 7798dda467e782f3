// The preference store keys of the whole game (the saved-file format). Keys with an index take
// the item's 0-based catalogue index appended in decimal ("build_count" + "0").
#pragma once

#include <string>

namespace frame::keys {

inline constexpr const char* HasPlayed = "HasPlayed";
inline constexpr const char* worldLevel = "worldLevel";
inline constexpr const char* money = "money";
inline constexpr const char* farmValue = "farmValue";
inline constexpr const char* randomRewardCount = "randomRewardCount";
inline constexpr const char* gameSpeed = "gameSpeed";
/// The remaining seconds of the boost running when the game was saved (0: none ran).
inline constexpr const char* boostTime = "boostTime";
inline constexpr const char* build_count = "build_count";
inline constexpr const char* build_price = "build_price";
inline constexpr const char* researchStatus = "researchStatus";
inline constexpr const char* researchPrice = "researchPrice";
inline constexpr const char* PlayerMaxCapacity = "PlayerMaxCapacity";
inline constexpr const char* LevelNo = "LevelNo";
inline constexpr const char* Tutorial = "Tutorial";
/// The wall-clock time of the last save, in seconds since the Unix epoch (a 64-bit float).
inline constexpr const char* lastSeenUtc = "lastSeenUtc";
/// The idle money by source and by kind since the save was made (64-bit floats): "earned" or
/// "spent" followed by the name ("earnedIncome", "spentBuild", ...).
inline constexpr const char* earnedPrefix = "earned";
inline constexpr const char* spentPrefix = "spent";
/// The settings window's switches, 0 or 1 (missing: 1).
inline constexpr const char* musicOn = "musicOn";
inline constexpr const char* soundOn = "soundOn";
inline constexpr const char* vibrationOn = "vibrationOn";
/// The current goal's place in the goal chain (0: the first) and its progress.
inline constexpr const char* goalIndex = "goalIndex";
inline constexpr const char* goalCount = "goalCount";
/// The current goal's money reward, fixed when the goal starts (it follows the income).
inline constexpr const char* goalReward = "goalReward";

/// The highest world bought (missing: the saved "worldLevel"); every world up to it is owned.
inline constexpr const char* worldOwned = "worldOwned";
/// The carried counters, by kind index ("carried" + 0 .. 6); the stack is rebuilt from them.
inline constexpr const char* carried = "carried";
/// The level as the player left it: "level.number" is the "LevelNo" it belongs to, and each
/// station's values are ints under "level." + field + "." + the station's scene path
/// ("level.bought.Stations/Debarker A Point").
inline constexpr const char* levelPrefix = "level.";
inline constexpr const char* levelNumber = "level.number";
/// The interface language: its index in the content's text/languages.json (0 = 中文,
/// 1 = English; a new language is added at the end, so saved choices keep their meaning).
inline constexpr const char* language = "language";
/// The text size setting: 0 normal, 1 large.
inline constexpr const char* textSize = "textSize";

/// "build_count" + 12 -> "build_count12".
inline std::string indexed(const char* key, int index) {
    return key + std::to_string(index);
}

}  // namespace frame::keys
