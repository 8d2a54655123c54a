#pragma once
#include <cstdint>

namespace qz::graphics {

// Four signed 16-bit channels so arithmetic may leave 0..255 until it is clamped; packs to the
// 0xAARRGGBB word vertices carry.
class Color {
public:
    int16_t Red = 255;
    int16_t Green = 255;
    int16_t Blue = 255;
    int16_t Alpha = 255;

    Color() = default;
    explicit Color(uint32_t argb)
        : Red(int16_t((argb >> 16) & 0xFF)), Green(int16_t((argb >> 8) & 0xFF)), Blue(int16_t(argb & 0xFF)),
          Alpha(int16_t((argb >> 24) & 0xFF))
    {
    }
    Color(int16_t red, int16_t green, int16_t blue) : Red(red), Green(green), Blue(blue), Alpha(255) {}
    Color(int16_t alpha, int16_t red, int16_t green, int16_t blue) : Red(red), Green(green), Blue(blue), Alpha(alpha)
    {
    }

    static Color FromARGB(uint32_t argb) { return Color(argb); }

    // Channels are widened with their sign and not masked: values outside 0..255 spill over.
    uint32_t ToARGB() const
    {
        return (uint32_t(int32_t(Alpha)) << 24) | (uint32_t(int32_t(Red)) << 16) | (uint32_t(int32_t(Green)) << 8) |
               uint32_t(int32_t(Blue));
    }

    void Clamp();
    bool IsWhite() const { return Red >= 255 && Green >= 255 && Blue >= 255 && Alpha >= 255; }

    Color& operator*=(const Color& o);
    Color& operator*=(float f);
    Color& operator+=(const Color& o);
    Color& operator-=(const Color& o);
    Color operator*(const Color& o) const { return Color(*this) *= o; }
    Color operator*(float f) const { return Color(*this) *= f; }
    Color operator+(const Color& o) const { return Color(*this) += o; }
    Color operator-(const Color& o) const { return Color(*this) -= o; }
    bool operator==(const Color& o) const { return ToARGB() == o.ToARGB(); }
};

} // namespace qz::graphics
