#pragma once
#include "misc/anim/clip.h"
#include "qe/object.h"

namespace qe {

// A scene object showing an animation clip. Hit on its rectangle, or with use alpha only where
// one of the clip's visible pictures is not transparent.
class CClipObject : public CObject {
public:
    CClipObject() = default;
    CClipObject(const CClipObject&) = default;
    ~CClipObject() override = default;

    ObjectId GetSourceId() const override { return m_Clip.GetName(); }
    qz::misc::Vector<float> GetPos() const override { return m_Position; }
    float GetAngle() const override { return m_Angle; }
    void SetPos(const qz::misc::Vector<float>& pos) override { Place(pos); }
    void SetAngle(float angle) override { Turn(angle); }
    void Update() override;
    void Draw(qz::graphics::CRenderer* renderer) const override;
    bool IsContains(const qz::misc::Vector<float>& point) const override;
    void Save(qz::misc::CXmlElement& element, bool stateOnly) override;
    void Load(const qz::core::CSettingsGroup* node, bool stateOnly) override;
    CBaseSceneObject* Clone() override { return new CClipObject(*this); }

    void SetClipId(const ObjectId& id);
    qz::misc::anim::CClip& GetClip() { return m_Clip; }
    void Play() { m_Clip.Play(); }
    void Stop() { m_Clip.Stop(); }
    void Pause() { m_Clip.Pause(); }
    float GetClipTime() const;
    void UseAlpha(bool on) { m_UseAlpha = on; }
    bool IsUsingAlpha() const { return m_UseAlpha; }
    void DisableSounds(bool disable);

private:
    void SetClipSounds(bool off);

    mutable qz::misc::anim::CClip m_Clip;
    ObjectId m_ClipId;
    bool m_UseAlpha = false;
    bool m_SoundsDisabled = false;
    bool m_ClipSoundsOff = false; // what the clip was last told
};

// The pixel test of a clip at a point measured from its view's corner; clip views nest at most
// 16 deep, as the clip loader allows.
bool ClipHitTest(qz::misc::anim::CClip& clip, const qz::misc::Vector<float>& local, int depth = 0);

} // namespace qe
