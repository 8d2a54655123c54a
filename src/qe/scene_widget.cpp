/*
 * Shows one scene inside a widget and turns mouse input into level calls and Lua calls. A position
 * is mapped back through the inverted transformation and the scene origin, and FindObjectAt picks
 * the object under it. A move updates the level's focused object, and a press runs the click flow:
 * the object's script wrapped into a Lua function in the "qe_level" state, then started in the
 * thread manager's state. Most handlers hold a reference to the widget and the scene, because the
 * scripts may close or drop either one. The template supplies the optional frame: background,
 * insets and a close button whose press closes the widget.
 */
#include "qe/scene_widget.h"

#include <cmath>
#include <strings.h>

#include "core/settings_group.h"
#include "diag/log.h"
#include "graphics/renderer.h"
#include "gui/button_widget.h"
#include "gui/cursor.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/widget_factory.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "misc/poly.h"
#include "qe/cursor.h"
#include "qe/level.h"
#include "qe/lua_thread_manager.h"
#include "qe/scene_group.h"

namespace qe {

using qz::misc::Vector;

namespace {

// A scene object carrying any of these flags is skipped by hit tests, and so is an object whose
// group carries one.
constexpr int kHiddenFlags =
    CBaseSceneObject::ObjectFlagDisable | CBaseSceneObject::ObjectFlagHidden | CBaseSceneObject::ObjectFlagRemoved;

// Returned when there is no scene; it is static so the returned reference stays valid.
const ObjectId& EmptyId()
{
    static const ObjectId empty;
    return empty;
}

// The level's state; without it the flow makes no calls and says so once per event.
qz::lua::CLua* LevelLua(const char* what)
{
    qz::lua::CLua* lua = qz::lua::GetLua("qe_level");
    if (!lua)
        qz::diag::CLog::Instance().Write("quest", qz::diag::LogWarning, "CSceneWidget: no Lua state \"qe_level\" for %s",
                                         what);
    return lua;
}

// False when the call fails as well as when the function returns false.
bool LuaBool(qz::lua::CLua& lua, const char* name)
{
    bool result = false;
    return qz::luabind::CallLuaFunction(lua, name, result) && result;
}

} // namespace

qz::gui::CWidget* CreateSceneWidget()
{
    return new CSceneWidget();
}

// Only the enter and leave hooks are replaced; the level's other focus hooks stay as they were.
void RegisterSceneWidget()
{
    qz::gui::WidgetFactory::Instance().Register("scene_widget", qz::gui::WidgetFactory::Creator(&CreateSceneWidget));
    CLevel::FocusHooks hooks = CLevel::GetFocusHooks();
    hooks.runMouseEnter = &CSceneWidget::RunMouseEnterScript;
    hooks.runMouseLeave = &CSceneWidget::RunMouseLeaveScript;
    CLevel::SetFocusHooks(hooks);
}

CSceneWidget::CSceneWidget() : CWidget(qz::gui::WidgetId(), 0, 0) {}

CSceneWidget::CSceneWidget(const std::string& templateId, bool showBorder, const qz::core::CSettingsGroup& templates)
    : CWidget(qz::gui::WidgetId(), showBorder ? 10 : 0, 0), m_ShowBorder(showBorder)
{
    LoadTemplate(templateId, templates);
}

CSceneWidget::~CSceneWidget() = default;

// show_border is read before the template because LoadTemplate builds the frame only when a border
// is shown.
void CSceneWidget::Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates)
{
    if (node.IsValue("show_border"))
        node.ReadValue("show_border", m_ShowBorder);
    LoadTemplate(node.GetValue("scene_widget_template"), templates);
    CWidget::Load(node, templates);
}

// The template is looked up even without a border. Calling this again removes the old close button
// and builds a new one with the stored text; its final place is set by UpdateCloseButtonPos on the
// next SetSize.
void CSceneWidget::LoadTemplate(const std::string& templateId, const qz::core::CSettingsGroup& templates)
{
    const qz::core::CSettingsGroup& tmpl =
        templates.GetChildByAttribute("scene_widget_template", "id", templateId, false);
    if (!m_ShowBorder)
        return;
    if (m_CloseButton)
        RemoveWidget(m_CloseButton.get());
    m_CloseButton = new qz::gui::CButtonWidget(qz::graphics::CImage(), nullptr, qz::gui::WidgetId(), 0, 0);
    m_CloseButton->Load(tmpl, templates);
    m_CloseButton->SetOffset(40.f, 40.f);
    m_CloseButton->SetText(m_CloseButtonText);
    const Vector<float> preferred = m_CloseButton->GetPreferredSize();
    m_CloseButton->SetSize(preferred.x, preferred.y);
    AddWidget(m_CloseButton);

    m_Background = new qz::gui::CImageWidget(qz::gui::WidgetId(tmpl.GetValue("background").c_str()),
                                              qz::gui::WidgetId(), 0, 0);
    // This is sized to the widget's current size; SetScene sizes it again once the scene is known.
    m_Background->SetSize(m_Size.x, m_Size.y);
    qz::graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | qz::graphics::CImage::FlagBoxImage | qz::graphics::CImage::FlagIntDest);

    const qz::core::CSettingsGroup& insets = tmpl.GetChild("insets");
    qz::gui::Insets<float> in;
    in.left = insets.GetValue<float>("left");
    in.top = insets.GetValue<float>("top");
    in.right = insets.GetValue<float>("right");
    in.bottom = insets.GetValue<float>("bottom");
    SetInsets(in);
}

// The widget grows by the scene plus the insets. Example: insets 20 left, 20 right, 10 top and 30
// bottom with an 800x600 scene give 840x640 and origin (20,10). A null scene leaves only the
// insets and keeps the old origin.
void CSceneWidget::SetScene(CScene* scene)
{
    const qz::gui::Insets<float>& in = GetInsets();
    Vector<float> size(in.left + in.right, in.top + in.bottom);
    m_Scene = scene;
    if (scene) {
        m_SceneOrigin = Vector<float>(in.left, in.top);
        size += scene->GetSize();
        if (scene->ReadFlag(CScene::FlagSceneInNewWindow)) {
            // A scene in a new window is placed so that its top-left, past the origin, lands at
            // the scene's own offset.
            const Vector<float> offset = scene->GetOffset() - m_SceneOrigin;
            SetOffset(offset.x, offset.y);
        }
    }
    SetSize(size.x, size.y);
    if (m_Background)
        m_Background->SetSize(m_Size.x, m_Size.y);
}

const ObjectId& CSceneWidget::GetSceneId() const
{
    return m_Scene ? m_Scene->GetId() : EmptyId();
}

void CSceneWidget::SetSize(float w, float h)
{
    // Every resize also recentres the close button.
    CWidget::SetSize(w, h);
    UpdateCloseButtonPos();
}

void CSceneWidget::UpdateCloseButtonPos()
{
    if (!m_CloseButton)
        return;
    const Vector<float>& b = m_CloseButton->GetSize();
    // The button is centred along the bottom edge. Example: a 840x640 widget and a 100x40 button
    // give offset (370,600).
    m_CloseButton->SetOffset(m_Size.x / 2.f - b.x / 2.f, m_Size.y - b.y);
}

void CSceneWidget::SetCloseButtonText(const std::u16string& text)
{
    // The text is stored so that a button rebuilt later by LoadTemplate gets it too.
    m_CloseButtonText = text;
    if (!m_CloseButton)
        return;
    m_CloseButton->SetText(text);
    const Vector<float> preferred = m_CloseButton->GetPreferredSize();
    m_CloseButton->SetSize(preferred.x, preferred.y);
    UpdateCloseButtonPos();
}

void CSceneWidget::DisableCloseButton(bool disable)
{
    if (!m_CloseButton)
        return;
    if (disable)
        m_CloseButton->AddFlags(FlagDisabled);
    else
        m_CloseButton->RemFlags(FlagDisabled);
}

void CSceneWidget::DoDraw(qz::graphics::CRenderer* renderer)
{
    if (m_Background)
        m_Background->Draw(renderer);
    if (m_Scene) {
        renderer->PushState();
        renderer->ApplyMatrix(m_Transformation * qz::misc::MatrixTranslation(m_SceneOrigin.x, m_SceneOrigin.y));
        if (m_ShowBorder) {
            const Vector<float> s = m_Scene->GetSize();
            renderer->SetClipPoly(qz::misc::Poly4FromRect(qz::misc::Rect<float>(0.f, 0.f, s.x, s.y)));
        }
        m_Scene->DrawGame(renderer);
        renderer->PopState();
    }
    CWidget::DoDraw(renderer);
}

void CSceneWidget::DoUpdate()
{
    if (m_Scene)
        m_Scene->UpdateGame();
}

bool CSceneWidget::MapToScene(const Vector<int>& pos, Vector<int>& scene) const
{
    qz::misc::FloatMatrix inverse;
    // A transformation that flattens the scene has no way back: no point maps.
    if (!qz::misc::MatrixInvert(m_Transformation, inverse))
        return false;
    // The origin is cut to whole units before the inverse is applied. Example: origin (20,10),
    // identity transform, pos (120,60) gives (100,50).
    const Vector<float> d(float(pos.x - int(m_SceneOrigin.x)), float(pos.y - int(m_SceneOrigin.y)));
    const Vector<float> s = d * inverse;
    // Values at or beyond 2e9, and NaN (which fails every comparison), are rejected before the int
    // conversion.
    if (!(std::fabs(s.x) < 2e9f) || !(std::fabs(s.y) < 2e9f))
        return false;
    scene = Vector<int>(int(s.x), int(s.y));
    return true;
}

CBaseSceneObject* CSceneWidget::FindObjectAt(const Vector<float>& point) const
{
    if (!m_Scene)
        return nullptr;
    // Objects are tested in list order and the first hit wins. Areas are tested only after every
    // object, and for them only the disable flag matters.
    for (const CBaseSceneObjectPtr& object : m_Scene->GetChildList()) {
        if (!object || object->ReadObjectFlag(kHiddenFlags))
            continue;
        if (const CSceneGroup* group = object->GetParentGroup(); group && group->ReadObjectFlag(kHiddenFlags))
            continue;
        if (object->IsContains(point))
            return object.get();
    }
    for (const CBaseSceneObjectPtr& area : m_Scene->GetAreaList())
        if (area && !area->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable) && area->IsContains(point))
            return area.get();
    return nullptr;
}

bool CSceneWidget::OnMouseMove(const Vector<int>& pos, int modifiers, bool pass)
{
    // Child widgets, such as the close button, get the move first.
    if (CWidget::OnMouseMove(pos, modifiers, pass))
        return true;
    if (pass)
        return false;
    // The level may drop the scene or this widget from its scripts: hold both until the end.
    const CSceneWidgetPtr self(this);
    const CScenePtr scene = m_Scene;
    Vector<int> q;
    if (scene && MapToScene(pos, q)) {
        if (const CBaseSceneObjectPtr hit = FindObjectAt(Vector<float>(q))) {
            if (CLevel* level = scene->GetParentLevel()) {
                level->UpdateFocusedObject(hit.get());
                return true;
            }
        }
    }
    // Past the right or bottom edge the move is taken but the level keeps its current focus.
    if (float(pos.x) > m_Size.x || float(pos.y) > m_Size.y)
        return true;
    if (scene)
        if (CLevel* level = scene->GetParentLevel())
            level->UpdateFocusedObject(nullptr);
    return true;
}

bool CSceneWidget::OnMouseDown(const Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (CWidget::OnMouseDown(pos, button, modifiers, pass))
        return true;
    // The scripts may close the scene, remove this widget or open a modal window: hold on.
    const CSceneWidgetPtr self(this);
    Vector<int> s;
    if (!MapToScene(pos, s))
        return true;
    // The origin is added back because OnSceneClick subtracts it again. Example: scene point
    // (100,50) with origin (20,10) is passed as (120,60).
    OnSceneClick(Vector<int>(int(float(s.x) + m_SceneOrigin.x), int(float(s.y) + m_SceneOrigin.y)));
    return true;
}

bool CSceneWidget::OnMouseUp(const Vector<int>& pos, int button, int modifiers, bool pass)
{
    return CWidget::OnMouseUp(pos, button, modifiers, pass);
}

void CSceneWidget::OnSceneClick(const Vector<int>& c)
{
    const CScenePtr scene = m_Scene;
    // The Lua click position is the widget's absolute position plus the scene point plus the
    // origin.
    const Vector<float> abs = GetAbsPos(false);
    const Vector<float> clickPos(abs.x + float(c.x), abs.y + float(c.y));
    if (scene) {
        const Vector<float> q(float(c.x - int(m_SceneOrigin.x)), float(c.y - int(m_SceneOrigin.y)));
        if (const CBaseSceneObjectPtr hit = FindObjectAt(q)) {
            RunMouseCickScript(hit.get(), clickPos);
            return;
        }
    }
    qz::lua::CLua* lua = LevelLua("a click");
    // A click that hits nothing runs wrong_click, unless IsClikThread reports true.
    if (!lua || LuaBool(*lua, "IsClikThread"))
        return;
    qz::luabind::CallLuaProcedure(*lua, "cursor_lua_widget.AllowChangeCursor");
    qz::luabind::CallLuaProcedure(*lua, "wrong_click", clickPos);
    qz::luabind::CallLuaProcedure(*lua, "clear_cursor");
}

void CSceneWidget::RunMouseCickScript(CBaseSceneObject* object, const Vector<float>& clickPos)
{
    // The click script may close this widget or drop its last reference: hold both until the end.
    const CSceneWidgetPtr self(this);
    const CBaseSceneObjectPtr hold(object);
    qz::lua::CLua* lua = LevelLua("a click");
    if (!lua || LuaBool(*lua, "IsClikThread"))
        return;
    // The order matters: the modify flag is reset, the click position is set and the object's
    // script runs. The flag the script leaves then chooses right_click or wrong_click.
    qz::luabind::CallLuaProcedure(*lua, "quest.SetModifyFlag", false);
    g_Cursor::Instance().SetIsDrag(false);
    qz::luabind::CallLuaProcedure(*lua, "quest.SetClickPos", clickPos);
    // Both events and the wrong-item call are on, so a script-less object still starts
    // "empty_script_function".
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, object, true, true);
    // The click script may have ended the level's state: look it up again.
    lua = LevelLua("a click");
    if (!lua)
        return;
    if (LuaBool(*lua, "quest.GetModifyFlag"))
        qz::luabind::CallLuaProcedure(*lua, "quest.right_click", clickPos);
    else
        qz::luabind::CallLuaProcedure(*lua, "wrong_click", clickPos);
    qz::luabind::CallLuaProcedure(*lua, "clear_cursor");
}

void CSceneWidget::RunIventoryClickScript(CBaseSceneObject* object)
{
    if (!LevelLua("an inventory click"))
        return;
    // Events are on but the wrong-item call is off, so an object with no script (and no group
    // script) runs nothing.
    RunObjectScript(CBaseSceneObject::ScriptInventoryClick, object, true, false);
}

void CSceneWidget::RunMouseEnterScript(CBaseSceneObject* object)
{
    // Unlike clicks, a missing level state does not stop hover scripts and logs nothing; only
    // IsClikThread returning true blocks them.
    qz::lua::CLua* lua = qz::lua::GetLua("qe_level");
    if (lua && LuaBool(*lua, "IsClikThread"))
        return;
    RunObjectScript(CBaseSceneObject::ScriptMouseEnter, object, false, false);
}

void CSceneWidget::RunMouseLeaveScript(CBaseSceneObject* object)
{
    qz::lua::CLua* lua = qz::lua::GetLua("qe_level");
    if (lua && LuaBool(*lua, "IsClikThread"))
        return;
    RunObjectScript(CBaseSceneObject::ScriptMouseLeave, object, false, false);
}

void CSceneWidget::RunObjectScript(int index, CBaseSceneObject* object, bool withEvents, bool wrongItem)
{
    qz::lua::CLua* threads = g_LuaThreadManager::Instance().GetLua();
    if (!threads || !object)
        return;
    CBaseSceneObjectPtr target(object);
    // A disabled group blocks its states' scripts. A state without its own script falls back to
    // its group's script, and the group then becomes the target.
    CSceneGroup* group = object->GetParentGroup();
    if (group && group->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable))
        return;
    std::string script = object->GetLuaScript(index);
    if (script.empty() && group) {
        script = group->GetLuaScript(index);
        target = group;
    }
    if (script.empty() && !wrongItem)
        return;
    const char* name = "empty_script_function";
    if (!script.empty()) {
        name = "__object_script";
        // Example: script "x()" with both flags set builds "function __object_script(self)",
        // "pre_click_event()", "x()", "wrone_item_click()", "post_click_event()" and "end" on
        // separate lines.
        std::string text = "function __object_script(self)\n";
        if (withEvents)
            text += "pre_click_event()\n";
        text += script;
        if (wrongItem)
            text += "\nwrone_item_click()";
        if (withEvents)
            text += "\npost_click_event()";
        text += "\nend";
        // Without the level's state there is no wrapped script for CreateScript to start.
        qz::lua::CLua* lua = LevelLua("an object script");
        if (!lua)
            return;
        // The wrapper is defined in the level's state, while CreateScript is called in the thread
        // manager's state.
        lua->Run(text);
    }
    if (withEvents)
        qz::luabind::CallLuaProcedure(*threads, "quest.SetScriptObject", target.get());
    // The first call may have ended the thread manager's state.
    if ((threads = g_LuaThreadManager::Instance().GetLua()))
        qz::luabind::CallLuaProcedure(*threads, "CreateScript", std::string(name), target.get());
}

void CSceneWidget::Close(bool flag)
{
    const CSceneWidgetPtr self(this);
    // The flag is set before any script runs, so IsDead is already true inside the close
    // callbacks.
    m_Closed = true;
    qz::lua::CLua* lua = LevelLua("closing a scene");
    if (!lua)
        return;
    qz::luabind::CallLuaProcedure(*lua, "quest._OnCloseScene", this, flag);
    // Each later step looks the state up again, because the previous callback may have ended it.
    if ((lua = qz::lua::GetLua("qe_level")))
        qz::luabind::CallLuaProcedure(*lua, "quest.OnCloseScene", this, flag);
    if ((lua = qz::lua::GetLua("qe_level")))
        qz::luabind::CallLuaProcedure(*lua, "quest.OnLevelChanged");
}

void CSceneWidget::CloseChildScenes()
{
    // The widgets are collected first because Close may remove them from m_Widgets; the held
    // pointers keep them alive until each call returns.
    std::vector<CSceneWidgetPtr> children;
    for (const auto& child : m_Widgets)
        if (auto* scene = dynamic_cast<CSceneWidget*>(child.get()))
            children.push_back(scene);
    for (const CSceneWidgetPtr& child : children)
        child->Close(false);
}

void CSceneWidget::CloseChildSceneById(const ObjectId& id, bool flag)
{
    std::vector<CSceneWidgetPtr> children;
    for (const auto& child : m_Widgets)
        if (auto* scene = dynamic_cast<CSceneWidget*>(child.get()); scene && scene->GetSceneId() == id)
            children.push_back(scene);
    for (const CSceneWidgetPtr& child : children)
        child->Close(flag);
}

void CSceneWidget::OnChildAction(const char* name, qz::gui::CWidget* sender)
{
    const CSceneWidgetPtr self(this);
    CWidget::OnChildAction(name, sender);
    // Only a "pressed" from the close button closes the widget, matched without regard to case.
    // The parent is told before Close runs.
    if (!m_CloseButton || sender != m_CloseButton.get() || strcasecmp(name, "pressed") != 0)
        return;
    if (m_Parent)
        m_Parent->OnChildAction("close_button_pressed", this);
    Close(false);
}

void CSceneWidget::UpdateFocusedObject()
{
    // Re-runs the hover handling at the cursor's position with no modifiers, refreshing the
    // level's focus without a mouse event.
    OnMouseMove(qz::gui::CCursor::Instance().GetPosition(), 0, false);
}

} // namespace qe
