/*
 * Formats values into one thread-local 512-byte buffer that every text function here except
 * BoolToString returns, so a result lasts only until the next call on that thread. Floats use
 * std::to_chars in fixed notation, which ignores the locale, with SignificantDecimals picking 0 or
 * 3 places; vectors, rects and matrices become space-separated component lists.
 */
#include "misc/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "misc/number_parse.h"

namespace qz::misc {

namespace {

constexpr size_t kBufferSize = 512;

char* Buffer()
{
    thread_local char buffer[kBufferSize];
    return buffer;
}

// Appends one float ("%.*f" with the precision above) at out; returns the new end.
char* AppendFloat(char* out, char* end, float value)
{
    auto result = std::to_chars(out, end, value, std::chars_format::fixed, SignificantDecimals(value));
    // When the value no longer fits, nothing is written and out comes back unchanged, so a full
    // buffer ends the list early.
    if (result.ec != std::errc()) return out;
    return result.ptr;
}

const char* Floats(const float* values, int count)
{
    char* buffer = Buffer();
    char* out = buffer;
    // One byte is held back so the terminating zero always fits.
    char* end = buffer + kBufferSize - 1;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && out < end) *out++ = ' ';
        out = AppendFloat(out, end, values[i]);
    }
    *out = 0;
    return buffer;
}

} // namespace

int SignificantDecimals(float value)
{
    float fraction = value - std::trunc(value);
    // Example: 2.5 has fraction 0.5 and gets 3 decimals ("2.500"); -2.0 has fraction -0.0 and gets
    // 0 ("-2").
    return fraction * 1000.0f != 0.0f ? 3 : 0;
}

const char* FloatToString(float value)
{
    return Floats(&value, 1);
}

const char* IntToString(int value)
{
    char* buffer = Buffer();
    auto result = std::to_chars(buffer, buffer + kBufferSize - 1, value);
    *result.ptr = 0;
    return buffer;
}

const char* BoolToString(bool value)
{
    return value ? "true" : "false";
}

const char* FloatVectorToString(const Vector<float>& value)
{
    const float v[2] = {value.x, value.y};
    return Floats(v, 2);
}

const char* IntVectorToString(const Vector<int>& value)
{
    char* buffer = Buffer();
    std::snprintf(buffer, kBufferSize, "%i %i", value.x, value.y);
    return buffer;
}

const char* ShortVectorToString(const Vector<short>& value)
{
    char* buffer = Buffer();
    std::snprintf(buffer, kBufferSize, "%i %i", value.x, value.y);
    return buffer;
}

const char* FloatRectToString(const Rect<float>& value)
{
    const float v[4] = {value.x, value.y, value.width, value.height};
    return Floats(v, 4);
}

const char* Float4ToString(const Float4& value)
{
    const float v[4] = {value.x, value.y, value.z, value.w};
    return Floats(v, 4);
}

const char* FloatMatrixToString(const FloatMatrix& value)
{
    const float v[8] = {value.m00, value.m01, value.m02, value.m10, value.m11, value.m12, value.m20, value.m21};
    return Floats(v, 8);
}

const char* ColorToString(const graphics::Color& value)
{
    // The ARGB word is read as signed, so alpha above 0x7F prints negative: 0xFF000000 becomes
    // -16777216.
    return IntToString(static_cast<int>(static_cast<int32_t>(value.ToARGB())));
}

int AtoiClamped(const char* text)
{
    return ParseIntClamped(text);
}

} // namespace qz::misc
