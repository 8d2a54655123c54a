#include "bindings/game/script_helpers.h"

#include <cstdint>

#include "game/game_options.h"
#include "misc/date_time.h"
#include "misc/string_conversion.h"
#include "misc/string_format.h"

namespace game {

namespace {
// Truncation toward zero; the setters store any float, so NaN gives 0 and values beyond int's
// range stop at its ends instead of being undefined.
int TruncateVolume(float volume)
{
    if (!(volume == volume))
        return 0;
    if (volume >= 2147483647.0f)
        return INT32_MAX;
    if (volume <= -2147483648.0f)
        return INT32_MIN;
    return int(volume);
}

} // namespace

int CharToInt(char c)
{
    return int(int8_t(static_cast<unsigned char>(c)));
}

std::u16string CreateGUIDString()
{
    return qz::misc::AnsiToWide(qz::misc::CreateGUIDString());
}

std::u16string MyStringFormatW(const std::u16string& format, const std::u16string& text)
{
    return qz::misc::MyStringFormatW(format, text);
}

int GetDificultyLevel()
{
    return g_GameOptions::Instance().GetDificultyLevel();
}

void SetDificultyLevel(int level)
{
    g_GameOptions::Instance().SetDificultyLevel(level);
}

int GetSoundVolume()
{
    return TruncateVolume(g_GameOptions::Instance().GetSoundVolume());
}

int GetMusicVolume()
{
    return TruncateVolume(g_GameOptions::Instance().GetMusicVolume());
}

} // namespace game
