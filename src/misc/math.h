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

// Single precision, as the geometry is computed.
inline float Sqrt(float v) { return std::sqrt(v); }
inline float Acos(float v) { return std::acos(v); }

} // namespace qz::misc
