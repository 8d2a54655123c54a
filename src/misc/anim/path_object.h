/*
 * Declares the clip object that holds a path curve. Its position, polygon and angle live in the
 * curve's location, so moving, scaling or turning the object moves every point the curve maps
 * through that location. The colour, blend and flag members of the clip interface are no-ops with
 * fixed answers.
 */
#pragma once
#include "misc/anim/clip_object.h"
#include "misc/anim/path_curve.h"

namespace qz::misc::anim {

// A clip's path: never drawn by the clip, followed by the objects snapped to it. Its own key
// points move, scale and turn the whole curve.
class CPathObject : public CClipObject {
public:
    CPathObject() = default;
    CPathObject(const CPathObject& other) = default;

    void Draw(graphics::CRenderer& renderer) override;
    Vector<float> GetPos() const override { return m_Curve.GetLocation().Pos; }
    void SetPoly(const Poly<4>& poly) override { m_Curve.GetLocationRef().Contour = poly; }
    Poly<4> GetPoly() const override { return m_Curve.GetLocation().Contour; }
    // A no-op: the polygon keeps whatever SetPoly last gave it.
    void ResetPoly() override {}
    void SetAngle(float angle) override { m_Curve.GetLocationRef().Angle = angle; }
    float GetAngle() const override { return m_Curve.GetLocation().Angle; }
    // Paths carry no colour of their own; Draw picks its colour itself.
    void SetColor(const graphics::Color&) override {}
    graphics::Color GetColor() const override { return graphics::Color(); }
    void SetAdditiveBlend(bool) override {}
    bool IsAdditiveBlend() const override { return false; }
    int GetFlipFlags() const override { return 0; }
    void SetFlipFlags(int) override {}
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    Location GetLocation() const override { return m_Curve.GetLocation(); }
    bool IsContains(const Vector<float>& point) const override;
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "path"; }
    // The defaulted copy constructor copies m_Curve through CPathCurve's declared copy
    // constructor.
    CClipObject* Clone() const override { return new CPathObject(*this); }
    void SetPosition(const Vector<float>& pos) override { m_Curve.GetLocationRef().Pos = pos; }

    CPathCurve& GetCurve() { return m_Curve; }
    const CPathCurve& GetCurve() const { return m_Curve; }
    // Goes straight to the curve; the object keeps no closed state of its own.
    void SetClosed(bool closed) { m_Curve.SetClosed(closed); }
    bool IsClosed() const { return m_Curve.IsClosed(); }

private:
    CPathCurve m_Curve;
};

} // namespace qz::misc::anim
