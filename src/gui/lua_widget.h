#pragma once
#include <cstdint>
#include <string>

#include "gui/lua_handlers.h"
#include "gui/widget.h"

namespace qz::gui {

// A widget whose behaviour is written in Lua: each input event, the drawing, the update and a
// child's event first go to the function of that name in its overload table; a true answer takes
// the event over, anything else lets the widget's own behaviour run.
class CLuaWidget : public CWidget {
public:
    explicit CLuaWidget(const WidgetId& id = WidgetId(), int layer = 0, uint32_t broadcastMask = 0);
    ~CLuaWidget() override;

    // The state registered under `name` (none when there is no such state).
    void SetLua(const std::string& name);
    // The table's "__CreateInstance" may hand out another table for this widget.
    void SetOverloadTable(const std::string& name);
    const char* GetOverloadTable() const { return m_Handlers.GetTable().c_str(); }
    uint8_t GetHandlerPresence(int handler) const { return m_Handlers.GetPresence(handler); }

    // The widget's own drawing and update, for Lua overrides that want them as well.
    void BaseDoDraw(graphics::CRenderer* renderer);
    void BaseDoUpdate();

    void OnChildAction(const char* name, CWidget* sender) override;
    bool OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass) override;
    bool OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass) override;
    bool OnKeyUp(int key, int modifiers, intptr_t keyData, bool pass) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

protected:
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;

private:
    // True when the table has the handler and it answered true.
    template <class... A>
    bool TakenByLua(int handler, const A&... args);

    CLuaHandlers m_Handlers;
};

CWidget* CreateLuaWidget();

} // namespace qz::gui
