#pragma once
#include <cmath>

namespace qz::misc {

// The value held between two bounds given in either order.
inline int Clamp(int value, int a, int b)
{
    const int low = a < b ? a : b, high = a < b ? b : a;
    return value < low ? low : (value > high ? high : value);
}

inline float Clamp(float value, float a, float b)
{
    const float low = a < b ? a : b, high = a < b ? b : a;
    return value < low ? low : (value > high ? high : value);
}

// Toward zero like a cast, but a value beyond the int range is held at its end and NaN gives 0, so
// sizes and positions read from data never make an undefined conversion.
inline int TruncateToInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

// Single precision, as the geometry is computed.
inline float Sqrt(float v) { return std::sqrt(v); }
inline float Acos(float v) { return std::acos(v); }

} // namespace qz::misc
