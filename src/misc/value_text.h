#pragma once
#include <cstdint>

#include "misc/color.h"
#include "misc/float_matrix.h"
#include "misc/rect.h"
#include "misc/vector.h"

namespace qz::misc {

// Value-to-text helpers: the forms the settings tree's typed getters read back. Floats get three
// decimals when they have a fraction and none otherwise ("2", "2.500", "-0.250"); numbers are
// written in the C locale. Each returns a buffer of its thread that the next call overwrites.
// The decimals FloatToString writes: 0 for a whole number (to three places), 3 otherwise.
int SignificantDecimals(float value);
const char* FloatToString(float value);
const char* IntToString(int value);
inline const char* IntToString(long value) { return IntToString(static_cast<int>(value)); }
inline const char* IntToString(unsigned value) { return IntToString(static_cast<int>(value)); }
inline const char* IntToString(short value) { return IntToString(static_cast<int>(value)); }
const char* BoolToString(bool value);
const char* FloatVectorToString(const Vector<float>& value);
const char* IntVectorToString(const Vector<int>& value);
const char* ShortVectorToString(const Vector<short>& value);
const char* FloatRectToString(const Rect<float>& value);

// A second four-float value type (x, y, z, w).
struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;
};
const char* Float4ToString(const Float4& value);
// The first eight floats of a matrix in field order.
const char* FloatMatrixToString(const FloatMatrix& value);
// The packed 0xAARRGGBB word as a signed decimal.
const char* ColorToString(const graphics::Color& value);

// atoi as the data files expect it: leading blanks, a sign and decimal digits; values beyond the
// int range are clamped to it; no number gives 0. The same as ParseIntClamped (number_parse.h).
int AtoiClamped(const char* text);

} // namespace qz::misc
