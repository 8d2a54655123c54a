#pragma once
#include <string>

// The small functions that exist only for the game's scripts (the widget-effect helpers are the
// window effects', game/window_effects.h).
namespace game {

// The byte as a signed 8-bit value: 0..127 stay, 128..255 give -128..-1 whatever the platform's
// `char` is.
int CharToInt(char c);

// A new GUID as wide lower-case hexadecimal text (32 characters, fields zero-padded).
std::u16string CreateGUIDString();

// Formats one text through a 2048-character buffer: "%s" (with a width) takes the text, "%%"
// gives '%', the result is cut at 2047 characters. A conversion of another kind never reads a
// missing argument.
std::u16string MyStringFormatW(const std::u16string& format, const std::u16string& text);

// The options singleton as the level states reach it; volumes truncated toward zero.
int GetDificultyLevel();
void SetDificultyLevel(int level);
int GetSoundVolume();
int GetMusicVolume();

} // namespace game
