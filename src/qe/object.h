#pragma once
#include "qe/scene_object.h"

namespace qe {

// A visible scene object: position (the centre), displayed size, angle and colour.
class CObject : public CSceneObject {
public:
    qz::misc::Vector<float> GetSize() const override { return m_Size; }
    qz::graphics::Color GetColor() const override { return m_Color; }
    // The rectangle test on a cached outline: turning the rectangle costs more than testing it.
    bool IsContains(const qz::misc::Vector<float>& point) const override
    {
        if (!m_PolyValid) {
            m_Poly = GetPoly();
            m_PolyValid = true;
        }
        return qz::misc::IsContains(m_Poly, point);
    }
    void SetSize(const qz::misc::Vector<float>& size) override
    {
        m_Size = size;
        m_PolyValid = false;
    }
    void SetColor(const qz::graphics::Color& color) override { m_Color = color; }
    void Save(qz::misc::CXmlElement& element, bool stateOnly) override;
    void Load(const qz::core::CSettingsGroup* node, bool stateOnly) override;
    void SetPos(qz::misc::Vector<float> pos) { Place(pos); }
    using CSceneObject::SetPos;

    qz::misc::Vector<float> GetSourceSize() const { return m_SourceSize; }

protected:
    // The placement fields of the kinds that have one (images and clips); writing them drops the
    // cached outline.
    void Place(const qz::misc::Vector<float>& pos)
    {
        m_Position = pos;
        m_PolyValid = false;
    }
    void Turn(float angle)
    {
        m_Angle = angle;
        m_PolyValid = false;
    }

    // Colour after the rest of the object part: opaque white when missing.
    void LoadColor(const qz::core::CSettingsGroup& node);
    void SaveColor(qz::misc::CXmlElement& element, bool stateOnly) const;

    qz::misc::Vector<float> m_SourceSize;
    qz::misc::Vector<float> m_Position;
    float m_Angle = 0;
    qz::misc::Vector<float> m_Size;
    qz::graphics::Color m_Color = qz::graphics::Color(255, 255, 255, 255);

private:
    mutable qz::misc::Poly<4> m_Poly;
    mutable bool m_PolyValid = false;
};

} // namespace qe
