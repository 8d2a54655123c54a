/*
 * Declares the image clip object, which holds a texture pointer with its location, colour, blend,
 * flip flags and animation time. Its setters mark the object dirty and Draw caches the transformed
 * polygon.
 */
#pragma once
#include "misc/anim/clip_object.h"

namespace qz::graphics {
class CTexture;
}

namespace qz::misc::anim {

// An image of the texture manager, animated or not, on a four-point polygon.
class CImageObject : public CClipObject {
public:
    CImageObject() = default;
    explicit CImageObject(const char* imageId);
    CImageObject(const CImageObject& other) = default;

    void Draw(graphics::CRenderer& renderer) override;
    void Update() override;
    std::string GetResourceId() const override { return GetImageId(); }
    Vector<float> GetPos() const override { return m_Location.Pos; }
    void SetPoly(const Poly<4>& poly) override;
    Poly<4> GetPoly() const override { return m_Location.Contour; }
    void ResetPoly() override;
    void SetAngle(float angle) override;
    float GetAngle() const override { return m_Location.Angle; }
    void SetColor(const graphics::Color& color) override { m_Color = color; }
    graphics::Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool on) override { m_AdditiveBlend = on; }
    bool IsAdditiveBlend() const override { return m_AdditiveBlend; }
    int GetFlipFlags() const override { return m_FlipFlags; }
    void SetFlipFlags(int flags) override;
    // Custom flags have no effect on images: reads give 0 and writes are dropped.
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    Location GetLocation() const override { return m_Location; }
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "image"; }
    // The default copy keeps the same texture pointer and the cached state, dirty flag included.
    CClipObject* Clone() const override { return new CImageObject(*this); }
    void Play() override;
    void SetPosition(const Vector<float>& pos) override;

    void SetImage(const char* id);
    std::string GetImageId() const;
    const graphics::CTexture* GetTexture() const { return m_Texture; }
    const char* GetClassType() const { return "image"; }
    // Frame time accumulated since the last Play, used to pick the frame of an animated texture.
    int GetAnimationTime() const { return m_AnimationTime; }
    // The polygon last drawn, flips applied.
    const Poly<4>& GetScreenPoly() const { return m_ScreenPoly; }

private:
    // Comes from the texture manager; null when no image id was given.
    graphics::CTexture* m_Texture = nullptr;
    Location m_Location;
    graphics::Color m_Color;
    int m_AnimationTime = 0;
    Poly<4> m_ScreenPoly;
    // Only the low eight bits of the flags passed to SetFlipFlags are kept.
    uint8_t m_FlipFlags = 0;
    bool m_AdditiveBlend = false;
    // Set by SetImage and by every setter that changes something; Draw clears it after rebuilding
    // m_ScreenPoly.
    bool m_Dirty = true;
};

} // namespace qz::misc::anim
