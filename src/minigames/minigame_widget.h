#pragma once
#include <cstdint>
#include <string>

#include "gui/widget.h"

namespace qz::lua {
class CLua;
}
namespace qz::misc {
struct LivenessToken;
}

namespace qzminigames {

// A widget whose behaviour is written in Lua: every input event, the per-frame update, the
// preferred size and child events are offered to Lua functions named by the group name followed
// by the handler's name, called on the widget's Lua state with the widget first. An input
// handler that answers true takes the event from the widget's own handling. The scripts end a
// mini-game with OnEndGame, which raises "end_game" towards the enclosing window.
class CMiniGameWidget : public qz::gui::CWidget {
public:
    explicit CMiniGameWidget(const qz::gui::WidgetId& id = qz::gui::WidgetId());
    ~CMiniGameWidget() override;
    CMiniGameWidget(const CMiniGameWidget&) = delete;
    CMiniGameWidget& operator=(const CMiniGameWidget&) = delete;

    qz::misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* name, qz::gui::CWidget* sender) override;
    bool OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass) override;
    bool OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass) override;
    bool OnKeyUp(int key, int modifiers, intptr_t keyData, bool pass) override;
    bool OnMouseMove(const qz::misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnDoubleClick(const qz::misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseWheel(const qz::misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;
    // The widget keys, then "script_name_group", "on_load_script" and "lua"; the last two go
    // through SetOnLoadScriptName, so the on-load function runs at once.
    void Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates) override;
    virtual void SetGameResult(float result) { m_GameResult = result; }
    float GetGameResult() const { return m_GameResult; }

    void SetOnCharScriptName(const std::string& name) { m_OnChar = name; }
    void SetOnKeyDownScriptName(const std::string& name) { m_OnKeyDown = name; }
    void SetOnKeyUpScriptName(const std::string& name) { m_OnKeyUp = name; }
    void SetOnMouseMoveScriptName(const std::string& name) { m_OnMouseMove = name; }
    void SetOnMouseDownScriptName(const std::string& name) { m_OnMouseDown = name; }
    void SetOnMouseUpScriptName(const std::string& name) { m_OnMouseUp = name; }
    void SetOnDoubleClickScriptName(const std::string& name) { m_OnDoubleClick = name; }
    void SetOnMouseWheelScriptName(const std::string& name) { m_OnMouseWheel = name; }
    void SetOnUpdateScriptName(const std::string& name) { m_OnUpdate = name; }
    void SetOnPreferredSizeScriptName(const std::string& name) { m_OnPreferredSize = name; }
    void SetOnChildActionScriptName(const std::string& name) { m_OnChildAction = name; }
    void SetGroupScriptName(const std::string& name) { m_Group = name; }
    const std::string& GetOnCharScriptName() const { return m_OnChar; }
    const std::string& GetOnKeyDownScriptName() const { return m_OnKeyDown; }
    const std::string& GetOnKeyUpScriptName() const { return m_OnKeyUp; }
    const std::string& GetOnMouseMoveScriptName() const { return m_OnMouseMove; }
    const std::string& GetOnMouseDownScriptName() const { return m_OnMouseDown; }
    const std::string& GetOnMouseUpScriptName() const { return m_OnMouseUp; }
    const std::string& GetOnDoubleClickScriptName() const { return m_OnDoubleClick; }
    const std::string& GetOnMouseWheelScriptName() const { return m_OnMouseWheel; }
    const std::string& GetOnUpdateScriptName() const { return m_OnUpdate; }
    const std::string& GetOnPreferredSizeScriptName() const { return m_OnPreferredSize; }
    const std::string& GetOnChildActionScriptName() const { return m_OnChildAction; }
    const std::string& GetGroupScriptName() const { return m_Group; }

    // Stores the on-load name and binds the Lua state of that name (the one bound is kept while
    // the name stays the same and the state lives); then, with a state and a name, calls that
    // function (without the group prefix) with the widget.
    void SetOnLoadScriptName(const std::string& function, const std::string& luaName);
    const std::string& GetOnLoadScriptName() const { return m_OnLoad; }
    // The state the handlers run in: the one bound, never another made later under its name. Once
    // it is closed (a level's) the handlers no longer run, and the log says so the first time.
    qz::lua::CLua* GetLua() const;
    // The group name without its last character ("game." gives "game") when it is longer than one.
    std::string GetLuaTableName() const;
    // "end_game" to the parent's OnChildAction, with this widget as the sender.
    void OnEndGame();

protected:
    void DoUpdate() override;

private:
    // The handler's function name (group + handler) and the state, when the handler is to run.
    qz::lua::CLua* HandlerLua(const std::string& handler, std::string& function) const;
    // Calls an input handler: true when it answered true (the event is then taken).
    template <class... A>
    bool CallInput(const std::string& handler, const A&... args);

    std::string m_OnChar;
    std::string m_OnKeyDown;
    std::string m_OnKeyUp;
    std::string m_OnMouseMove;
    std::string m_OnMouseDown;
    std::string m_OnMouseUp;
    std::string m_OnDoubleClick;
    std::string m_OnMouseWheel;
    std::string m_OnUpdate;
    std::string m_Group;
    std::string m_OnPreferredSize;
    std::string m_OnChildAction;
    float m_GameResult = 0.f;
    std::string m_OnLoad;
    std::string m_LuaName;
    // The bound state and its liveness token (one holder count of ours), or none.
    qz::lua::CLua* m_Lua = nullptr;
    qz::misc::LivenessToken* m_LuaToken = nullptr;
    mutable bool m_LuaGoneReported = false;
};

// Makes "minigame_widget" known to the widget factory.
void RegisterMiniGameWidget();

} // namespace qzminigames
