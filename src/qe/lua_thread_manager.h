#pragma once
#include <cstdint>
#include <string>

namespace qz::core {
class CGroupTimer;
class CTimeManager;
}
namespace qz::lua {
class CLua;
}

namespace qe {

// The engine's link to the scripts' own thread scheduler: the Lua state script threads run in,
// the timer group that gives them their clock, and the per-frame call of "ManageThreads".
class CLuaThreadManager {
public:
    void SetLua(qz::lua::CLua& lua);
    // The host while it lives; a host that scripts let go of counts as none.
    qz::lua::CLua* GetLua() const;
    void SetTimer(const qz::core::CGroupTimer* timer);
    const qz::core::CGroupTimer* GetTimer() const;
    float GetElapsedTime() const;
    void Clear();
    void Error(const std::string& text) const;
    void ManageThreads();

private:
    mutable qz::lua::CLua* m_Lua = nullptr;
    // The host's registered name: a destroyed host leaves it (as windows do).
    std::string m_LuaName;
    mutable const qz::core::CGroupTimer* m_Timer = nullptr;
    qz::core::CTimeManager* m_TimerManager = nullptr;
    uint64_t m_TimerSerial = 0;
};

struct g_LuaThreadManager {
    static CLuaThreadManager& Instance();
};

} // namespace qe
