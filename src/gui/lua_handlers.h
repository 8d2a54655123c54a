#pragma once
#include <cstdint>
#include <string>

namespace qz::lua {
class CLua;
}

namespace qz::gui {

// The handler functions of a Lua table that a window or a Lua widget calls in place of its
// default behaviour: the Lua state (forgotten once the state is destroyed), the table's name and
// a cache of which of the eleven handlers the table has, each looked up once.
class CLuaHandlers {
public:
    // In the order of the presence cache.
    enum Handler {
        HandlerOnChar, HandlerOnKeyDown, HandlerOnKeyUp, HandlerOnMouseMove, HandlerOnMouseDown,
        HandlerOnMouseUp, HandlerOnDoubleClick, HandlerOnMouseWheel, HandlerOnChildAction,
        HandlerDoDraw, HandlerDoUpdate, HandlerCount
    };
    enum Presence : uint8_t { PresenceUnknown = 0, PresencePresent = 1, PresenceAbsent = 255 };

    static const char* GetHandlerName(int handler);

    void SetLua(lua::CLua* lua);
    // The state while it exists; null after it was destroyed.
    lua::CLua* GetLua();
    void SetTable(const std::string& table);
    const std::string& GetTable() const { return m_Table; }
    void ResetPresence();
    uint8_t GetPresence(int handler) const { return m_Presence[handler]; }

    // The handler's full name ("<table>.<handler>", any length) when the table has it, else
    // null; the names are made once per table, not per event.
    const char* Find(int handler);
    // Calls a present handler with `self` first (gui/lua_handlers_call.h); true when the table
    // has it, `result` its answer (false after a Lua error or a result that is not a boolean).
    template <class Self, class... A>
    bool Call(int handler, bool& result, Self* self, const A&... args);

private:
    lua::CLua* m_Lua = nullptr;
    std::string m_LuaName;
    std::string m_Table;
    std::string m_Names[HandlerCount];
    uint8_t m_Presence[HandlerCount] = {};
};

} // namespace qz::gui
