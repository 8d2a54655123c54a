/*
 * Routes each widget event through CLuaHandlers: TakenByLua calls the table's handler, and the
 * base CWidget behaviour runs only when the handler is absent or does not answer true. Load runs
 * the base load first, then binds the state and table named in the node, then calls the table's
 * Load with the widget and both settings groups. SetLua must come before SetOverloadTable, because
 * SetOverloadTable needs the state to call __CreateInstance.
 */
#include "gui/lua_widget.h"

#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "gui/lua_handlers_call.h"

namespace qz::gui {

CWidget* CreateLuaWidget()
{
    return new CLuaWidget();
}

CLuaWidget::CLuaWidget(const WidgetId& id, int layer, uint32_t broadcastMask) : CWidget(id, layer, broadcastMask) {}

CLuaWidget::~CLuaWidget() = default;

void CLuaWidget::SetLua(const std::string& name)
{
    // An unknown name gives a null state; the cached presence is cleared because it was learned
    // under the old state.
    m_Handlers.SetLua(lua::GetLua(name));
    m_Handlers.ResetPresence();
}

void CLuaWidget::SetOverloadTable(const std::string& name)
{
    // The table is set first, so the handlers work even when no instance is made.
    m_Handlers.SetTable(name);
    lua::CLua* lua = m_Handlers.GetLua();
    if (!lua)
        return;
    // Called without looking first: a table without it is reported by the state.
    std::string instance;
    // A non-empty name returned becomes the table, which rebuilds the names and clears the cache;
    // a failed call or an empty string keeps the table just set.
    if (luabind::CallLuaFunction(*lua, (name + ".__CreateInstance").c_str(), instance) && !instance.empty())
        m_Handlers.SetTable(instance);
}

template <class... A>
bool CLuaWidget::TakenByLua(int handler, const A&... args)
{
    bool result = false;
    // The handler must be present and must answer true; e.g. a handler that returns nil still lets
    // the base run.
    return m_Handlers.Call(handler, result, this, args...) && result;
}

void CLuaWidget::OnChildAction(const char* name, CWidget* sender)
{
    if (!TakenByLua(CLuaHandlers::HandlerOnChildAction, name, sender))
        CWidget::OnChildAction(name, sender);
}

bool CLuaWidget::OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass)
{
    // The character and the key data are passed to Lua as int; the base runs only when Lua does
    // not take the event.
    return TakenByLua(CLuaHandlers::HandlerOnChar, int(ch), modifiers, int(keyData), pass) ||
           CWidget::OnChar(ch, modifiers, keyData, pass);
}

bool CLuaWidget::OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass)
{
    return TakenByLua(CLuaHandlers::HandlerOnKeyDown, key, modifiers, int(keyData), pass) ||
           CWidget::OnKeyDown(key, modifiers, keyData, pass);
}

bool CLuaWidget::OnKeyUp(int key, int modifiers, intptr_t keyData, bool pass)
{
    return TakenByLua(CLuaHandlers::HandlerOnKeyUp, key, modifiers, int(keyData), pass) ||
           CWidget::OnKeyUp(key, modifiers, keyData, pass);
}

bool CLuaWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    return TakenByLua(CLuaHandlers::HandlerOnMouseMove, pos, modifiers, pass) ||
           CWidget::OnMouseMove(pos, modifiers, pass);
}

bool CLuaWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return TakenByLua(CLuaHandlers::HandlerOnMouseDown, pos, button, modifiers, pass) ||
           CWidget::OnMouseDown(pos, button, modifiers, pass);
}

bool CLuaWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return TakenByLua(CLuaHandlers::HandlerOnMouseUp, pos, button, modifiers, pass) ||
           CWidget::OnMouseUp(pos, button, modifiers, pass);
}

bool CLuaWidget::OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    return TakenByLua(CLuaHandlers::HandlerOnDoubleClick, pos, modifiers, pass) ||
           CWidget::OnDoubleClick(pos, modifiers, pass);
}

bool CLuaWidget::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    return TakenByLua(CLuaHandlers::HandlerOnMouseWheel, pos, steps, modifiers, pass) ||
           CWidget::OnMouseWheel(pos, steps, modifiers, pass);
}

void CLuaWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // The base load runs first, so the Lua Load sees the widget already configured.
    CWidget::Load(node, templates);
    SetLua(node.GetValue("lua"));
    SetOverloadTable(node.GetValue("lua_overload_table"));
    lua::CLua* lua = m_Handlers.GetLua();
    if (!lua || m_Handlers.GetTable().empty())
        return;
    // Looked up at every load, not cached.
    const std::string name = m_Handlers.GetTable() + ".Load";
    // Checked directly rather than through the presence cache, since Load is not one of the cached
    // handlers.
    if (luabind::LuaFunctionExists(*lua, name.c_str())) {
        // The Lua Load may drop the last outside reference to the widget.
        const boost::intrusive_ptr<CLuaWidget> hold(GetRefCount() > 0 ? this : nullptr);
        luabind::CallLuaProcedure(*lua, name.c_str(), this, node, templates);
    }
}

void CLuaWidget::BaseDoDraw(graphics::CRenderer* renderer)
{
    // A null renderer skips the base drawing.
    if (renderer)
        CWidget::DoDraw(renderer);
}

void CLuaWidget::BaseDoUpdate()
{
    CWidget::DoUpdate();
}

void CLuaWidget::DoDraw(graphics::CRenderer* renderer)
{
    // Lua's DoDraw can replace the drawing entirely or call BaseDoDraw itself.
    if (!TakenByLua(CLuaHandlers::HandlerDoDraw, renderer))
        CWidget::DoDraw(renderer);
}

void CLuaWidget::DoUpdate()
{
    if (!TakenByLua(CLuaHandlers::HandlerDoUpdate))
        CWidget::DoUpdate();
}

} // namespace qz::gui
