/*
 * Reads and writes the placement part of visible objects. Full saves carry offset, angle and size;
 * state saves carry only the offset, and only for objects with the save-position flag.
 */
#include "qe/object.h"

#include "core/settings_group.h"
#include "misc/xml_writer.h"

namespace qe {

void CObject::Save(qz::misc::CXmlElement& element, bool stateOnly)
{
    CSceneObject::Save(element, stateOnly);
    if (!stateOnly || ReadObjectFlag(ObjectFlagSavePos)) element.Attr("offset", GetPos());
    if (stateOnly) return;
    element.Attr("angle", GetAngle());
    element.Attr("size", m_Size);
}

void CObject::Load(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    if (!node) return;
    CSceneObject::Load(node, stateOnly);
    qz::misc::Vector<float> pos = GetPos();
    if ((!stateOnly || ReadObjectFlag(ObjectFlagSavePos)) && node->ReadValue("offset", pos))
        static_cast<CBaseSceneObject*>(this)->SetPos(pos);
    if (stateOnly) return;
    float angle = GetAngle();
    if (node->ReadValue("angle", angle)) SetAngle(angle);
    qz::misc::Vector<float> size = m_Size;
    if (node->ReadValue("size", size)) SetSize(size);
}

void CObject::LoadColor(const qz::core::CSettingsGroup& node)
{
    m_Color = qz::graphics::Color(255, 255, 255, 255);
    node.ReadValue("color", m_Color);
}

void CObject::SaveColor(qz::misc::CXmlElement& element, bool stateOnly) const
{
    // State saves leave out the default opaque white.
    if (!stateOnly || m_Color != qz::graphics::Color(255, 255, 255, 255)) element.Attr("color", m_Color);
}

} // namespace qe
