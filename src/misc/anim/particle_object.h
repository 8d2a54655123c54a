#pragma once
#include "graphics/particle_system.h"
#include "misc/anim/clip_object.h"

namespace qz::misc::anim {

// The clip object of type "particle": a particle system placed, turned, scaled, tinted and
// flipped by the clip's key points, whose custom flags start (1), restart (2) and stop (4) it.
// With fix emit the emitter itself moves in the scene (particles already out stay behind); in
// scale mode the object's size scales the particles instead of the emitter area and rate.
class CParticleObject : public CClipObject {
public:
    explicit CParticleObject(const StringA88& particleId = StringA88());
    CParticleObject(const CParticleObject& other) = default;
    ~CParticleObject() override = default;

    void Draw(graphics::CRenderer& renderer) override;
    void Update() override { m_System.Update(); }
    std::string GetResourceId() const override { return m_System.GetDescription().id.c_str(); }
    Vector<float> GetPos() const override { return m_Position; }
    void SetPoly(const Poly<4>& poly) override;
    Poly<4> GetPoly() const override;
    void ResetPoly() override;
    void SetAngle(float angle) override;
    float GetAngle() const override { return m_Angle; }
    void SetColor(const graphics::Color& color) override { m_Color = color; }
    graphics::Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool on) override;
    bool IsAdditiveBlend() const override;
    int GetFlipFlags() const override { return m_FlipFlags; }
    void SetFlipFlags(int flags) override { m_FlipFlags = flags; }
    int GetCustomFlags() const override { return m_CustomFlags; }
    void SetCustomFlags(int flags) override;
    void Reload() override;
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "particle"; }
    CClipObject* Clone() const override { return new CParticleObject(*this); }
    void Play() override;
    void Stop() override;
    void SetPosition(const Vector<float>& pos) override;

    void LoadParticle(const StringA88& particleId);
    void SetFixEmit(bool fixEmit);
    bool IsFixEmit() const { return m_FixEmit; }
    void SetScaleMode(bool scaleMode);
    bool GetScaleMode() const { return m_ScaleMode; }
    void SetAdvTime(int ms) { m_AdvTime = ms; }
    int GetAdvTime() const { return m_AdvTime; }

    graphics::CParticleSystem& GetSystem() { return m_System; }
    const graphics::CParticleSystem& GetSystem() const { return m_System; }
    const Vector<float>& GetScale() const { return m_Scale; }
    // The base emitter size raised to at least 50 in each direction.
    Vector<float> GetReferenceSize() const;

private:
    void PreSimulate();

    graphics::CParticleSystem m_System;
    float m_Angle = 0;
    graphics::Color m_Color{0xFFFFFFFFu};
    int m_AdvTime = 0;
    Vector<float> m_Scale{1.f, 1.f};
    Vector<float> m_BaseEmitterSize;
    float m_BaseEmission = 0;
    int m_FlipFlags = 0;
    int m_CustomFlags = 0;
    Vector<float> m_Position;
    bool m_ScaleMode = false;
    bool m_FixEmit = false;
};

} // namespace qz::misc::anim
