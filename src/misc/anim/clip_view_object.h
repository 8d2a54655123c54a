/*
 * Declares the clip-view object, a CClipObject that owns one CClip named by m_ClipId. It hands its
 * transform, colour, blend, flip, reload and update calls straight to that clip. Custom flags are
 * not kept: reading them gives 0 and setting them does nothing.
 */
#pragma once
#include "misc/anim/clip.h"
#include "misc/anim/clip_object.h"

namespace qz::misc::anim {

// A whole clip inside another one, placed, sized, turned, coloured and flipped by the view's
// own key points.
class CClipViewObject : public CClipObject {
public:
    CClipViewObject() = default;
    explicit CClipViewObject(const StringA88& clipId);
    CClipViewObject(const CClipViewObject& other) = default;

    void Draw(graphics::CRenderer& renderer) override;
    void Update() override { m_Clip.Update(); }
    // Reports the requested id, which SetClip stores whether or not the load succeeded.
    std::string GetResourceId() const override { return std::string(m_ClipId.View()); }
    Vector<float> GetPos() const override { return m_Clip.GetPos(); }
    void SetPoly(const Poly<4>& poly) override;
    Poly<4> GetPoly() const override;
    void ResetPoly() override;
    void SetAngle(float angle) override { m_Clip.SetAngle(angle); }
    float GetAngle() const override { return m_Clip.GetAngle(); }
    void SetColor(const graphics::Color& color) override { m_Clip.SetColor(color); }
    graphics::Color GetColor() const override { return m_Clip.GetColor(); }
    void SetAdditiveBlend(bool on) override { m_Clip.SetAdditiveBlend(on); }
    bool IsAdditiveBlend() const override { return m_Clip.IsAdditiveBlend(); }
    int GetFlipFlags() const override { return m_Clip.GetFlipFlags(); }
    void SetFlipFlags(int flags) override { m_Clip.SetFlipFlags(flags); }
    void AddFlipFlags(int flags) override { m_Clip.AddFlipFlags(flags); }
    void RemFlipFlags(int flags) override { m_Clip.RemFlipFlags(flags); }
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    void Reload() override { m_Clip.Reload(); }
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "clip"; }
    // Returns a new heap copy made by the defaulted copy constructor, so the CClip member and the
    // id are copied along with the base.
    CClipObject* Clone() const override { return new CClipViewObject(*this); }
    void DisableSounds(bool disable) override;
    void StopAllSounds() override;
    void SetTime(int ms, bool apply) override;
    void MoveTime(int ms, bool apply) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void SetPosition(const Vector<float>& pos) override { m_Clip.SetPos(pos); }

    bool SetClip(const StringA88& id);
    const StringA88& GetClipId() const { return m_ClipId; }
    const char* GetClassType() const { return "clip"; }
    // Changes made through this reference do not update m_ClipId, so after reloading the clip
    // through it, GetClipId can name a different clip than the one shown.
    CClip& GetClip() { return m_Clip; }

private:
    // Kept apart from the clip, so the id survives a failed load and is what GetResourceId and
    // GetClipId return.
    StringA88 m_ClipId;
    CClip m_Clip;
};

} // namespace qz::misc::anim
