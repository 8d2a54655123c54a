/*
 * Shared behaviour of every scene object: flag bookkeeping, script slots, parent links, and the
 * draw paths for the game and the editor. Both draw paths rotate about the object's position and
 * translate to it before calling the subclass's Draw. The game path also multiplies in the
 * object's color and fade. Save and Load handle the common attributes, which subclasses write and
 * read first. In a state-only pass, Save writes only the object flags, id, hint and user data, and
 * Load reads only these.
 */
#include "qe/base_scene_object.h"

#include <algorithm>

#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "misc/float_matrix.h"
#include "misc/xml_writer.h"
#include "qe/area.h"
#include "qe/scene.h"
#include "qe/scene_group.h"

namespace qe {

using qz::graphics::Color;
using qz::misc::Vector;

namespace {
// Returned by reference for unknown script indices, so it lives as long as the program.
const std::string kEmpty;
}

void CBaseSceneObject::SetSelected(bool on)
{
    if (on) RaiseFlag(FlagSelected);
    else ClearFlag(FlagSelected);
}

void CBaseSceneObject::RaiseFlag(int bits)
{
    if (!ReadFlag(bits)) m_EditorFlags |= bits;
}

void CBaseSceneObject::ClearFlag(int bits)
{
    if (ReadFlag(bits)) m_EditorFlags &= ~bits;
}

void CBaseSceneObject::RaiseObjectFlag(int bits)
{
    if (!ReadObjectFlag(bits)) m_ObjectFlags |= bits;
}

void CBaseSceneObject::ClearObjectFlag(int bits)
{
    if (ReadObjectFlag(bits)) m_ObjectFlags &= ~bits;
}

bool CBaseSceneObject::IsParentGroupVisible() const
{
    // An object outside any group counts as being in a visible group.
    const CSceneGroup* group = m_ParentGroup.Get();
    return !(group && group->ReadFlag(FlagInvisible));
}

const std::string& CBaseSceneObject::GetLuaScript(int index) const
{
    if (index >= 0 && index < ScriptCount) return m_Scripts[index];
    if (index == ScriptCount) return m_UserData;
    return kEmpty;
}

void CBaseSceneObject::SetLuaScript(const std::string& text, int index)
{
    if (index >= 0 && index < ScriptCount) m_Scripts[index] = text;
    else if (index == ScriptCount) m_UserData = text;
}

// The user data does not count as a script.
bool CBaseSceneObject::HasScript() const
{
    for (const auto& s : m_Scripts)
        if (!s.empty()) return true;
    return false;
}

void CBaseSceneObject::SetParentScene(CScene* scene)
{
    m_ParentScene.Reset(scene, scene);
}

void CBaseSceneObject::SetParentGroup(CSceneGroup* group)
{
    m_ParentGroup.Reset(group, group);
}

std::string CBaseSceneObject::GetFullId() const
{
    const CScene* scene = m_ParentScene.Get();
    // Example: object "door" in scene "hall" gives "hall/door".
    if (!scene) return std::string(m_Id.View());
    std::string id(scene->GetId().View());
    id += '/';
    id += m_Id.View();
    return id;
}

qz::misc::Poly<4> CBaseSceneObject::GetPoly() const
{
    // A rectangle centred on the position, rotated about that centre: a 10 by 4 object at (50,50)
    // spans 45 to 55 by 48 to 52 before it is turned.
    Vector<float> p = GetPos();
    Vector<float> half = GetSize() * 0.5f;
    qz::misc::Rect<float> r(p - half, p + half);
    return qz::misc::Poly4FromRect(r) * qz::misc::MatrixRotation(GetAngle(), p.x, p.y);
}

void CBaseSceneObject::DrawTransformed(qz::graphics::CRenderer* renderer) const
{
    Vector<float> p = GetPos();
    renderer->PushMatrix();
    // Same rotation-then-translation order as the editor path, so both views place the object
    // alike.
    renderer->ApplyMatrix(qz::misc::MatrixRotation(GetAngle(), p.x, p.y));
    renderer->ApplyMatrix(qz::misc::MatrixTranslation(p.x, p.y));
    Draw(renderer);
    renderer->PopMatrix();
}

void CBaseSceneObject::DrawGame(qz::graphics::CRenderer* renderer) const
{
    renderer->PushColor();
    Color c = GetColor();
    // Any value above -1 scales the alpha: alpha 255 at 0.5 gives 127 after the cast.
    if (m_Transparency > -1.0f) {
        // Scripts may set any transparency: keep the product inside the channel's range.
        float alpha = std::clamp(float(c.Alpha) * m_Transparency, -32768.0f, 32767.0f);
        c.Alpha = static_cast<int16_t>(alpha);
    }
    // Multiplied into the renderer's current color, so a tint already set by the caller still
    // applies; PopColor restores that color.
    renderer->SetColor(renderer->GetColor() * c);
    DrawTransformed(renderer);
    renderer->PopColor();
}

void CBaseSceneObject::DoDrawForEditor(qz::graphics::CRenderer* renderer) const
{
    renderer->PushState();
    Color c = GetColor();
    Vector<float> p = GetPos();
    // An object hidden by its own flag or by its group is still drawn while selected, at alpha
    // 100.
    bool visible = !ReadFlag(FlagInvisible) && IsParentGroupVisible();
    if (visible || ReadFlag(FlagSelected)) {
        if (!visible) c.Alpha = 100;
        renderer->PushState();
        renderer->SetColor(c);
        renderer->ApplyMatrix(qz::misc::MatrixRotation(GetAngle(), p.x, p.y));
        renderer->ApplyMatrix(qz::misc::MatrixTranslation(p.x, p.y));
        Draw(renderer);
        renderer->PopState();
    }
    // Areas draw their own corners and edges, so only other objects get the white frame: the size
    // box around the position, rotated by the object's angle.
    if (ReadFlag(FlagSelected) && !dynamic_cast<const CArea*>(this)) {
        Color white(255, 255, 255, 255);
        renderer->SetColor(white);
        renderer->ApplyMatrix(qz::misc::MatrixRotation(GetAngle(), p.x, p.y));
        Vector<float> s = GetSize();
        Vector<float> q = p - s * 0.5f;
        Vector<float> corners[4] = {q, q + Vector<float>(s.x, 0), q + s, q + Vector<float>(0, s.y)};
        for (int i = 0; i < 4; ++i) renderer->RenderLine(corners[i], corners[(i + 1) % 4], white);
    }
    renderer->PopState();
}

void CBaseSceneObject::Save(qz::misc::CXmlElement& element, bool stateOnly)
{
    // A state-only save writes these attributes only when they hold something; a full save writes
    // each one.
    if (m_ObjectFlags != 0 || !stateOnly) element.Attr("object_flags", m_ObjectFlags);
    WriteQuestId(element, "id", m_Id);
    if (!m_Hint.empty() || !stateOnly) element.Attr("hint", m_Hint);
    if (!m_UserData.empty() || !stateOnly) WriteQuestScript(element, "ud", m_UserData);
    if (stateOnly) return;
    // Selection is never stored, and Load masks it out too.
    element.Attr("editor_flags", m_EditorFlags & ~FlagSelected);
    static const char* const kKeys[ScriptCount] = {"s1", "s2", "s3", "s4"};
    for (int i = 0; i < ScriptCount; ++i) WriteQuestScript(element, kKeys[i], m_Scripts[i]);
}

void CBaseSceneObject::Load(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    if (!node) return;
    // Missing attributes read as the settings' defaults; only the user data keeps its previous
    // value when "ud" is absent.
    m_ObjectFlags = node->GetValue<int>("object_flags");
    m_Id = ReadQuestId(*node, "id");
    // User data comes back as the file's UTF-8 bytes.
    if (node->IsValue("ud")) m_UserData = node->GetValue("ud");
    m_Hint = node->GetValue<std::u16string>("hint");
    if (stateOnly) return;
    m_EditorFlags = node->GetValue<int>("editor_flags") & ~FlagSelected;
    static const char* const kKeys[ScriptCount] = {"s1", "s2", "s3", "s4"};
    for (int i = 0; i < ScriptCount; ++i) m_Scripts[i] = ReadQuestScript(*node, kKeys[i]);
}

} // namespace qe
