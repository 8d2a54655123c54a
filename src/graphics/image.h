/*
 * Declares CImage. A default image has no texture, an identity matrix, scale 1, opaque white and
 * no flags. Copies clone the source rectangle and the timer state, so a copy animates on its own.
 */
#pragma once
#include <cstdint>
#include <memory>

#include "core/timer_wrapper.h"
#include "misc/color.h"
#include "misc/float_matrix.h"
#include "misc/rect.h"

namespace qz::graphics {

class CRenderer;
class CTexture;

// A sprite for scripts and widgets: a texture with a destination rectangle, an optional source
// rectangle, a transformation, a scale, a colour, flags and, while animated, a timer.
class CImage {
public:
    // FlagBoxImage switches drawing to RenderTextureBox. FlagIntDest truncates the destination
    // rectangle before rendering.
    enum Flags { FlagBoxImage = 1, FlagIntDest = 2 };

    CImage() = default;
    explicit CImage(const char* id);
    explicit CImage(CTexture* texture);
    CImage(const CImage& other);
    CImage& operator=(const CImage& other);
    ~CImage();

    // Resets the timer for the current texture and, only when a texture is set, restores the
    // geometry defaults.
    void Init();
    // With init set to false, the geometry is kept and only a missing timer is attached for an
    // animated texture.
    void SetTexture(CTexture* texture, bool init = true);
    void SetTexture(const char* id, bool init = true);
    CTexture* GetTexture() const { return m_Texture; }
    misc::Vector<int> GetTextureSize() const;
    void SetRect(const misc::Rect<float>& rect);
    const misc::Rect<float>& GetRect() const { return m_Rect; }
    // A width or height of -1 clears the rectangle. The call is ignored while the image is
    // animated.
    void SetSourceRect(const misc::Rect<int>& rect);
    // Returns the explicit rectangle, or else the pixel area of the texture's surface rectangle,
    // or an empty rectangle without a surface.
    misc::Rect<short> GetSourceRect() const;
    void SetTransformationMatrix(const misc::FloatMatrix& m) { m_Matrix = m; }
    const misc::FloatMatrix& GetTransformationMatrix() const { return m_Matrix; }
    void SetScale(float scale) { m_Scale = scale; }
    float GetScale() const { return m_Scale; }
    void SetColor(const Color& c) { m_Color = c; }
    const Color& GetColor() const { return m_Color; }
    void SetFlags(int flags) { m_Flags = flags; }
    int GetFlags() const { return m_Flags; }
    void SetTime(int time);
    int GetTime() const;
    void SetFrame(unsigned position);
    void PauseAnimation(bool pause);
    void SetAnimationK(float k);
    float GetAnimationK() const;
    bool IsAnimated() const;
    int GetFrameCount() const;
    // True only after a timer was attached for an animated texture.
    bool HasTimer() const { return m_Timer.Get() != nullptr; }

    void Draw(CRenderer* renderer) const;
    void Draw(CRenderer* renderer, float x, float y) const;
    void Draw(CRenderer* renderer, const misc::Rect<float>& rect) const;
    void DrawTransformed(CRenderer* renderer, const misc::FloatMatrix& m) const;
    void DrawTransformed(CRenderer* renderer, const misc::Rect<float>& rect, const misc::FloatMatrix& m) const;

private:
    void DrawCommon(CRenderer* renderer, misc::Rect<float> rect, const misc::FloatMatrix& m) const;
    void AttachTimer();

    // Holds a timer only while an animated texture needs one. The time, pause and speed calls do
    // nothing without it.
    core::CTimerWrapper m_Timer;
    CTexture* m_Texture = nullptr;
    misc::Rect<float> m_Rect;
    // Null means the region comes from the current frame or the whole surface rectangle.
    std::unique_ptr<misc::Rect<short>> m_SourceRect;
    misc::FloatMatrix m_Matrix = misc::MatrixIdentity();
    float m_Scale = 1.f;
    Color m_Color = Color(255, 255, 255, 255);
    int m_Flags = 0;
};

} // namespace qz::graphics
