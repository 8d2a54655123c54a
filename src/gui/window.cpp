/*
 * A window widget with an optional stretched background image, Lua handlers that can override its
 * input and drawing, dragging by the mouse, a tool-tip label, and sounds and named effects on open
 * and close. Each input method first tries the matching Lua handler: if one ran, its boolean
 * result is returned and the base class is skipped, and otherwise CBaseWindow handles the event.
 * The Super* methods expose the base behaviour so that a Lua override can still call it. Load
 * reads the node and the window template it names, builds the background and tool tip, and sizes
 * the window to the background before the base class loads the children. One renderer, shared by
 * every window, sets the screen area that drags are clamped to.
 */
#include "gui/window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "gui/effect.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/lua_handlers_call.h"
#include "gui/widget_sound.h"
#include "gui/window_effect_registry.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"

namespace qz::gui {

namespace {

// Shared by every window; while null, drags are not clamped to the screen.
const graphics::CRenderer* g_DragRenderer = nullptr;

// The image widget of a background: no id, layer 0, no broadcasts.
boost::intrusive_ptr<CImageWidget> MakeBackground(const std::string& image)
{
    // No id, layer 0 and no broadcasts, as the comment above says.
    return new CImageWidget(WidgetId(image.c_str()), WidgetId(), 0, 0);
}

} // namespace

void CWindow::SetRenderer(const graphics::CRenderer* renderer)
{
    g_DragRenderer = renderer;
}

const graphics::CRenderer* CWindow::GetRenderer()
{
    return g_DragRenderer;
}

CWindow::CWindow() = default;

CWindow::CWindow(const graphics::CImage& background, const WidgetId& id) : CBaseWindow(id)
{
    m_Background = new CImageWidget(background, WidgetId(), 0, 0);
    AttachBackground();
}

CWindow::~CWindow() = default;

// The window takes the background's size, and the background stretches with the window.
void CWindow::AttachBackground()
{
    // The background is sized to m_Size, not to its own size, because SetSize may round the window
    // up to whole tile steps.
    const misc::Vector<float> size = m_Background->GetSize();
    SetSize(size.x, size.y);
    m_Background->SetSize(m_Size.x, m_Size.y);
    // The four anchors make the background follow every later resize of the window.
    m_Background->SetAnchors(CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom);
    graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    AddWidget(m_Background);
}

void CWindow::SetOverloadTable(const std::string& table)
{
    m_Handlers.SetTable(table);
}

void CWindow::SetLua(lua::CLua* lua)
{
    m_Handlers.SetLua(lua);
}

lua::CLua* CWindow::GetLua()
{
    return m_Handlers.GetLua();
}

bool CWindow::OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass)
{
    bool result = false;
    // Call reports whether a Lua handler ran; when it did, that handler's result stands and the
    // base handler is skipped.
    if (m_Handlers.Call(HandlerOnChar, result, this, int(ch), modifiers, int(keyData), pass))
        return result;
    return CBaseWindow::OnChar(ch, modifiers, keyData, pass);
}

bool CWindow::OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass)
{
    bool result = false;
    if (m_Handlers.Call(HandlerOnKeyDown, result, this, key, modifiers, int(keyData), pass))
        return result;
    return CBaseWindow::OnKeyDown(key, modifiers, keyData, pass);
}

bool CWindow::OnKeyUp(int key, int modifiers, intptr_t keyData, bool pass)
{
    bool result = false;
    if (m_Handlers.Call(HandlerOnKeyUp, result, this, key, modifiers, int(keyData), pass))
        return result;
    return CBaseWindow::OnKeyUp(key, modifiers, keyData, pass);
}

bool CWindow::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    // The move drags once: the broadcast pass brings the same position again, which for the
    // main window (whose positions the manager computes once per event) would move it twice.
    if (m_Dragging)
        return pass ? true : Drag(pos);
    bool result = false;
    if (m_Handlers.Call(HandlerOnMouseMove, result, this, pos, modifiers, pass))
        return result;
    return CBaseWindow::OnMouseMove(pos, modifiers, pass);
}

bool CWindow::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    bool result = false;
    // Unlike the other events, a Lua handler that ran and returned false still falls through to
    // the drag check below. The base handler runs only when no Lua handler exists.
    if (m_Handlers.Call(HandlerOnMouseDown, result, this, pos, button, modifiers, pass)) {
        if (result)
            return true;
    } else if (CBaseWindow::OnMouseDown(pos, button, modifiers, pass)) {
        return true;
    }
    // Only the hit-test pass can start a drag.
    if (pass)
        return false;
    // Any button starts a drag on a press nothing else took.
    m_Dragging = m_CanDrag && pos.x >= 0 && float(pos.x) < m_Size.x && pos.y >= 0 && float(pos.y) < m_Size.y;
    // The anchor is stored on every such press, even when no drag starts; Drag reads it later.
    m_DragAnchor = {float(pos.x), float(pos.y)};
    return m_Dragging;
}

bool CWindow::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // Any release ends the drag before any handler runs, so a Lua handler cannot keep a drag
    // going.
    m_Dragging = false;
    bool result = false;
    if (m_Handlers.Call(HandlerOnMouseUp, result, this, pos, button, modifiers, pass))
        return result;
    return CBaseWindow::OnMouseUp(pos, button, modifiers, pass);
}

bool CWindow::OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    bool result = false;
    if (m_Handlers.Call(HandlerOnDoubleClick, result, this, pos, modifiers, pass))
        return result;
    return CBaseWindow::OnDoubleClick(pos, modifiers, pass);
}

bool CWindow::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    bool result = false;
    if (m_Handlers.Call(HandlerOnMouseWheel, result, this, pos, steps, modifiers, pass))
        return result;
    return CBaseWindow::OnMouseWheel(pos, steps, modifiers, pass);
}

void CWindow::OnChildAction(const char* name, CWidget* sender)
{
    CBaseWidget::OnChildAction(name, sender);
    lua::CLua* lua = GetLua();
    if (!lua)
        return;
    // A window with a zero reference count is not held, so this local reference can never be the
    // one that takes the count back to zero.
    const boost::intrusive_ptr<CWindow> hold(GetRefCount() > 0 ? this : nullptr);
    if (!m_Handlers.GetTable().empty()) {
        // An overload table without the handler means no call at all, and the on_action_script
        // fallback is not tried.
        if (const char* handler = m_Handlers.Find(HandlerOnChildAction))
            luabind::CallLuaProcedure(*lua, handler, static_cast<CWindow*>(this), name, sender);
    } else if (!m_OnActionScript.empty()) {
        // Not looked up first: the state reports a missing function at each event.
        luabind::CallLuaProcedure(*lua, m_OnActionScript.c_str(), static_cast<CWindow*>(this), name, sender);
    }
}

// Base behaviour that a Lua overload can call without re-entering its own override.
bool CWindow::SuperOnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass)
{
    return CBaseWindow::OnChar(ch, modifiers, keyData, pass);
}
bool CWindow::SuperOnKeyDown(int key, int modifiers, intptr_t keyData, bool pass)
{
    return CBaseWindow::OnKeyDown(key, modifiers, keyData, pass);
}
bool CWindow::SuperOnKeyUp(int key, int modifiers, intptr_t keyData, bool pass)
{
    return CBaseWindow::OnKeyUp(key, modifiers, keyData, pass);
}
bool CWindow::SuperOnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    return CBaseWindow::OnMouseMove(pos, modifiers, pass);
}
bool CWindow::SuperOnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return CBaseWindow::OnMouseDown(pos, button, modifiers, pass);
}
bool CWindow::SuperOnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return CBaseWindow::OnMouseUp(pos, button, modifiers, pass);
}
bool CWindow::SuperOnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    return CBaseWindow::OnDoubleClick(pos, modifiers, pass);
}
bool CWindow::SuperOnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    return CBaseWindow::OnMouseWheel(pos, steps, modifiers, pass);
}
void CWindow::SuperOnChildAction(const char* name, CWidget* sender)
{
    CBaseWidget::OnChildAction(name, sender);
}

bool CWindow::Drag(const misc::Vector<int>& pos)
{
    // The offset terms cancel, so delta is the pointer position minus the anchor from the press.
    // The anchor is not moved while the drag lasts.
    const misc::Vector<float> delta = misc::Vector<float>(m_Offset.x + float(pos.x) - m_DragAnchor.x,
                                                          m_Offset.y + float(pos.y) - m_DragAnchor.y) - m_Offset;
    const misc::Vector<float> a = GetAbsPos(true);
    misc::Vector<float> moved(a.x + delta.x, a.y + delta.y);
    if (g_DragRenderer) {
        const misc::Vector<int> source = g_DragRenderer->GetSourceResolution();
        // Example: a source width of 1024 and a window 300 wide give limit 724, and x is kept in
        // 0..724. A window 1200 wide gives limit -176, and x is kept in -176..0.
        const misc::Vector<int> limit(int(float(source.x) - m_Size.x), int(float(source.y) - m_Size.y));
        auto clamp = [](float v, int limit) {
            return std::clamp(v, float(std::min(0, limit)), float(std::max(0, limit)));
        };
        moved = {clamp(moved.x, limit.x), clamp(moved.y, limit.y)};
    }
    // The offset changes by the clamped absolute move, so the limits apply to the window's screen
    // position whatever its parent.
    SetOffset(m_Offset.x + moved.x - a.x, m_Offset.y + moved.y - a.y);
    return true;
}

void CWindow::SetSize(float w, float h)
{
    CBaseWidget::SetSize(w, h);
    // With no tile step or no background the size is taken as given.
    if ((m_TileStep.x == 0 && m_TileStep.y == 0) || !m_Background)
        return;
    const misc::Vector<int> texture = m_Background->GetImage().GetTextureSize();
    // The texture is split into thirds: a corner on each side, with the middle tiled across the
    // inner span.
    const misc::Vector<int> corner(texture.x / 3, texture.y / 3);
    const misc::Vector<int> inner0(int(w - float(2 * corner.x)), int(h - float(2 * corner.y)));
    misc::Vector<int> inner = inner0;
    // Example: a 96 px texture gives 32 px corners. A width of 200 leaves 136 inside, and a step
    // of 20 rounds it up to 140.
    if (m_TileStep.x != 0 && inner.x % m_TileStep.x != 0)
        inner.x = (inner.x / m_TileStep.x + 1) * m_TileStep.x;
    if (m_TileStep.y != 0 && inner.y % m_TileStep.y != 0)
        inner.y = (inner.y / m_TileStep.y + 1) * m_TileStep.y;
    // The recursive call resizes to 140 + 64 = 204. Its inner span is already a multiple of the
    // step, so the recursion stops there.
    if (!(inner == inner0))
        SetSize(float(inner.x + 2 * corner.x), float(inner.y + 2 * corner.y));
}

misc::Vector<float> CWindow::GetPreferredSize() const
{
    // Without a background there is no preferred size.
    if (!m_Background)
        return {0.f, 0.f};
    const misc::Vector<int> t = m_Background->GetImage().GetTextureSize();
    return {float(t.x), float(t.y)};
}

void CWindow::ShowToolTip(const misc::Vector<int>& pos, const std::u16string& text)
{
    if (!m_ToolTipLabel)
        return;
    CLabelWidget& label = *m_ToolTipLabel;
    label.SetText(text);
    // Clearing the flags makes the label visible again after HideToolTip.
    label.SetFlags(0);
    label.ResizeToFitText(true);
    // The label is centred horizontally on the point, with its top edge at the point.
    label.SetOffset(float(pos.x) - label.GetSize().x / 2.f, float(pos.y));
    const Insets<int>& in = m_ToolTipBackgroundInsets;
    float x = label.GetOffset().x, y = label.GetOffset().y, w = label.GetSize().x, h = label.GetSize().y;
    // With a background the box kept inside the window is the label shrunk by the insets. That box
    // is clamped, then shifted back to the label's own origin.
    if (m_ToolTipBackground) {
        x += float(in.left);
        y += float(in.top);
        w -= float(in.left + in.right);
        h -= float(in.top + in.bottom);
    }
    if (x < 0.f)
        x = 0.f;
    else if (x + w > m_Size.x)
        x = m_Size.x - w;
    if (y < 0.f)
        y = 0.f;
    else if (y + h > m_Size.y)
        y = m_Size.y - h;
    if (m_ToolTipBackground) {
        x -= float(in.left);
        y -= float(in.top);
    }
    label.SetOffset(x, y);
}

void CWindow::HideToolTip()
{
    if (m_ToolTipLabel)
        m_ToolTipLabel->SetFlags(FlagHidden);
}

void CWindow::FitToolTipBackground()
{
    // A box over all four corners of the label's polygon bounds it even when the label is scaled
    // or rotated. The background covers that box shrunk by the insets, truncated to whole pixels.
    const misc::Poly<4> poly = m_ToolTipLabel->GetPoly();
    float left = poly.Points[0].x, right = left, top = poly.Points[0].y, bottom = top;
    for (const auto& p : poly.Points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const Insets<int>& in = m_ToolTipBackgroundInsets;
    const int x = int(left + float(in.left)), y = int(top + float(in.top));
    const int w = int(right - left - float(in.left + in.right)), h = int(bottom - top - float(in.top + in.bottom));
    m_ToolTipBackground->SetOffset(float(x), float(y));
    m_ToolTipBackground->SetSize(float(w), float(h));
}

void CWindow::DoDraw(graphics::CRenderer* renderer)
{
    // The Lua draw handler runs first, the base window draws next, and the tool tip is drawn last
    // so it lies on top. The tool tip is not a child, so it is drawn here by hand.
    if (const char* name = m_Handlers.Find(HandlerDoDraw)) {
        const boost::intrusive_ptr<CWindow> hold(GetRefCount() > 0 ? this : nullptr);
        luabind::CallLuaProcedure(*m_Handlers.GetLua(), name, static_cast<CWindow*>(this), renderer);
    }
    CBaseWindow::DoDraw(renderer);
    if (m_ToolTipLabel && !m_ToolTipLabel->HasFlags(FlagHidden)) {
        if (m_ToolTipBackground)
            m_ToolTipBackground->Draw(renderer);
        m_ToolTipLabel->Draw(renderer);
    }
}

void CWindow::DoUpdate()
{
    if (const char* name = m_Handlers.Find(HandlerDoUpdate)) {
        const boost::intrusive_ptr<CWindow> hold(GetRefCount() > 0 ? this : nullptr);
        luabind::CallLuaProcedure(*m_Handlers.GetLua(), name, static_cast<CWindow*>(this));
    }
    // The tool-tip background is fitted to the label each frame, before the base update.
    if (m_ToolTipLabel && m_ToolTipBackground)
        FitToolTipBackground();
    CBaseWindow::DoUpdate();
}

void CWindow::AddChildWindow(const boost::intrusive_ptr<CBaseWindow>& window)
{
    CBaseWindow::AddChildWindow(window);
}

void CWindow::RemoveChildWindow()
{
    CBaseWindow::RemoveChildWindow();
}

void CWindow::PlaySound(const StringA88& name) const
{
    PlayWidgetSound(name);
}

// The name is cleared only when the effect is known, or when clearAlways asks for it. A cleared
// name adds nothing on later calls.
void CWindow::AddNamedEffect(std::u16string& name, bool clearAlways)
{
    if (name.empty())
        return;
    misc::CNamedCreatorMap& registry = game::GetWindowEffectRegistry();
    if (registry.Contains(name)) {
        AddEffect(registry.Create(name));
        name.clear();
    } else if (clearAlways) {
        name.clear();
    }
}

void CWindow::OnOpen()
{
    PlaySound(m_OpenSound);
    // The show-effect name is cleared whether or not it is known, so the effect can play only on
    // the first open.
    AddNamedEffect(m_ShowEffect, true);
}

bool CWindow::OnClose()
{
    PlaySound(m_CloseSound);
    // An unknown hide-effect name is kept and looked up again at every close. A known one is used
    // once and then cleared.
    AddNamedEffect(m_HideEffect, false);
    return true;
}

void CWindow::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // The window template is the one whose id attribute equals the node's window_template value.
    const core::CSettingsGroup& tmpl =
        templates.GetChildByAttribute("window_template", "id", node.GetValue("window_template"));
    tmpl.ReadValue("open_sound", m_OpenSound);
    tmpl.ReadValue("close_sound", m_CloseSound);
    tmpl.ReadValue("show_effect", m_ShowEffect);
    tmpl.ReadValue("hide_effect", m_HideEffect);
    tmpl.ReadValue("tile_step_x", m_TileStep.x);
    tmpl.ReadValue("tile_step_y", m_TileStep.y);

    // Without a lua value the state is null, which turns the Lua handlers off.
    SetLua(node.IsValue("lua") ? lua::GetLua(node.GetValue("lua")) : nullptr);
    node.ReadValue("on_action_script", m_OnActionScript);
    SetOverloadTable(node.GetValue("lua_overload_table"));

    SetInsets(ReadInsets(tmpl.GetChild("insets")));

    node.ReadValue("moveable", m_CanDrag);
    m_Background = MakeBackground(tmpl.GetValue("background"));

    // A tool tip exists only when the template names a label template.
    if (!tmpl.GetValue("label_template").empty()) {
        m_ToolTipLabel = new CLabelWidget;
        m_ToolTipLabel->Load(tmpl, templates);
        // The justification set here stays unless a tool-tip background is given below.
        m_ToolTipLabel->SetJustifications(0, -1);
        m_ToolTipLabel->SetFlags(FlagHidden);
        m_ToolTipLabel->SetInsets(Insets<float>());
        const std::string& bk = tmpl.GetValue("tool_tip_background");
        if (!bk.empty()) {
            m_ToolTipBackground = MakeBackground(bk);
            graphics::CImage& image = m_ToolTipBackground->GetImage();
            image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage);
            const core::CSettingsGroup& bi = tmpl.GetChild("tool_tip_background_insets");
            // The insets are read as floats and truncated to whole pixels.
            m_ToolTipBackgroundInsets.left = int(bi.GetValue<float>("left"));
            m_ToolTipBackgroundInsets.top = int(bi.GetValue<float>("top"));
            m_ToolTipBackgroundInsets.right = int(bi.GetValue<float>("right"));
            m_ToolTipBackgroundInsets.bottom = int(bi.GetValue<float>("bottom"));
            const std::string& j = tmpl.GetValue("label_justification");
            auto has = [&](const char* word) { return j.find(word) != std::string::npos; };
            // Example: "top left" gives (-1, -1). A text naming neither side of an axis gives 0
            // for that axis, and "left" wins over "right".
            m_ToolTipLabel->SetJustifications(has("left") ? -1 : has("right") ? 1 : 0,
                                              has("top") ? -1 : has("bottom") ? 1 : 0);
            bool multi = false;
            tmpl.ReadValue("multi_string_flag", multi);
            m_ToolTipLabel->SetWordBreak(multi);
            // A label that word-wraps gets a fixed width from the template and a height of 0.
            if (multi)
                m_ToolTipLabel->SetSize(tmpl.GetValue<float>("label_width"), 0.f);
        }
        graphics::Color color;
        // A colour is set only when its key is present and parses.
        if (!tmpl.GetValue("tool_tip_color").empty() && tmpl.ReadValue("tool_tip_color", color))
            m_ToolTipLabel->SetColor(color);
        if (!tmpl.GetValue("tool_tip_bkcolor").empty() && tmpl.ReadValue("tool_tip_bkcolor", color))
            m_ToolTipLabel->SetBackColor(color);
    }

    // The window is sized to the background before the base class loads the node.
    AttachBackground();
    CBaseWidget::Load(node, templates);
}

} // namespace qz::gui
