/*
 * Implements Color's clamped arithmetic: each operator works per channel in a wider type, then
 * clamps every channel to 0..255.
 */
#include "misc/color.h"

namespace qz::graphics {

namespace {

int16_t ClampChannel(int16_t c)
{
    return c < 0 ? int16_t(0) : (c > 255 ? int16_t(255) : c);
}

// Float product truncated toward zero; saturates instead of overflowing the 16-bit channel.
int16_t TruncToChannel(float v)
{
    // NaN fails this test too and gives -32768, which Clamp then turns into 0.
    if (!(v > -32768.0f)) return -32768;
    if (v > 32767.0f) return 32767;
    return int16_t(v);
}

} // namespace

void Color::Clamp()
{
    Red = ClampChannel(Red);
    Green = ClampChannel(Green);
    Blue = ClampChannel(Blue);
    Alpha = ClampChannel(Alpha);
}

Color& Color::operator*=(const Color& o)
{
    // Products are scaled back by 255: 200 times 128 gives 100.39, truncated to 100.
    Red = TruncToChannel(float(Red) * float(o.Red) / 255.0f);
    Green = TruncToChannel(float(Green) * float(o.Green) / 255.0f);
    Blue = TruncToChannel(float(Blue) * float(o.Blue) / 255.0f);
    Alpha = TruncToChannel(float(Alpha) * float(o.Alpha) / 255.0f);
    Clamp();
    return *this;
}

Color& Color::operator*=(float f)
{
    // Scaling can overshoot: 200 times 1.5 gives 300, which is clamped to 255.
    Red = TruncToChannel(float(Red) * f);
    Green = TruncToChannel(float(Green) * f);
    Blue = TruncToChannel(float(Blue) * f);
    Alpha = TruncToChannel(float(Alpha) * f);
    Clamp();
    return *this;
}

Color& Color::operator+=(const Color& o)
{
    // The sum is computed as int before narrowing: 200 plus 100 gives 300, which is clamped to
    // 255.
    Red = int16_t(Red + o.Red);
    Green = int16_t(Green + o.Green);
    Blue = int16_t(Blue + o.Blue);
    Alpha = int16_t(Alpha + o.Alpha);
    Clamp();
    return *this;
}

Color& Color::operator-=(const Color& o)
{
    Red = int16_t(Red - o.Red);
    Green = int16_t(Green - o.Green);
    Blue = int16_t(Blue - o.Blue);
    Alpha = int16_t(Alpha - o.Alpha);
    Clamp();
    return *this;
}

} // namespace qz::graphics
