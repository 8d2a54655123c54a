#include "lua/lua.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include <lfs.h>
#include <lua.hpp>

#include "core/game_pack.h"
#include "core/time_manager.h"
#include "diag/log.h"
#include "diag/message.h"
#include "luabind/wide_text.h"
#include "misc/file_watcher.h"
#include "platforms/os/clock.h"

namespace qz::lua {

namespace {
std::map<std::string, CLua*> g_States;
// States let go of while their code ran, waiting for it to return.
std::vector<CLua*> g_Retired;
// While the collectors step through g_States, no state is deleted.
bool g_Stepping = false;
uint32_t g_GcInterval = 1000;
int g_GcStepSize = 5;
uint32_t g_LastGcStep = 0;
uint32_t (*g_GcTime)() = nullptr;

// The count between two looks at a pending quit: cheap next to the instructions it follows, and
// a few thousand times a second even in a tight loop.
constexpr int kQuitCheckInstructions = 10000;
bool (*g_QuitPending)() = nullptr;
bool g_QuitSeen = false;
uint32_t g_QuitSeenAt = 0;

bool QuitOverdue()
{
    if (!g_QuitPending || !g_QuitPending()) {
        g_QuitSeen = false;
        return false;
    }
    const uint32_t now = qz::os::TickCount();
    if (!g_QuitSeen) {
        g_QuitSeen = true;
        g_QuitSeenAt = now;
    }
    return now - g_QuitSeenAt >= kQuitGraceMs;
}

// Coroutines inherit the hook of the state that creates them.
void QuitHook(lua_State* L, lua_Debug*)
{
    if (QuitOverdue())
        luaL_error(L, "%s", kQuitErrorText);
}

// Script files come through the game pack: language folder first, then the plain path, each in
// game.pack and then on disk. A missing file is no error here.
bool ReadScriptFile(const char* path, std::string& bytes)
{
    auto& pack = qz::core::CGamePack::Instance();
    if (!pack.FileExists(path)) return false;
    uint32_t size = 0;
    const void* data = pack.ReadFile(path, &size);
    if (!data) return false;
    bytes.assign(static_cast<const char*>(data), size);
    pack.ReleaseFile(data);
    return true;
}

// The pack's entries under the folder, or the disk files of the folder without a pack.
std::vector<std::string> ListScriptFiles(const char* folder)
{
    std::vector<std::string> names;
    qz::core::CGamePack::Instance().EnumFiles(
        folder, [](void* user, const char* name) { static_cast<std::vector<std::string>*>(user)->push_back(name); },
        &names);
    return names;
}

// The message box of a Lua error; the box facility logs the caption and text as well and
// shows nothing in unattended runs.
void ShowLuaErrorBox(const char* caption, const char* text)
{
    qz::diag::message::ShowA(caption, text);
}

std::u16string NarrowToWide(const std::string& text)
{
    return std::filesystem::path(text).u16string();
}

void DeleteIdleStates()
{
    if (g_Stepping) return;
    for (size_t i = 0; i < g_Retired.size();) {
        CLua* state = g_Retired[i];
        if (qz::luabind::CHost::IsRunning(state)) {
            ++i;
            continue;
        }
        g_Retired.erase(g_Retired.begin() + std::ptrdiff_t(i));
        delete state; // closing its Lua state may retire others: start again
        i = 0;
    }
}
} // namespace

CLua::CLua(const std::string& name, bool watchScripts) : m_Name(name)
{
    if (watchScripts) m_Watcher = std::make_unique<qz::misc::CFileWatcher>(true, 1000);
    lua_State* L = GetLuaState();
    // Protected: a state opened on an exhausted heap is reported instead of ending the process.
    auto openLibraries = [](lua_State* S) {
        luaL_openlibs(S);
        lua_pushcfunction(S, luaopen_lfs);
        lua_pushliteral(S, "lfs");
        lua_call(S, 1, 0);
        return 0;
    };
    if (L && lua_cpcall(L, openLibraries, nullptr) != 0) ReportStackError();
    if (L) lua_sethook(L, &QuitHook, LUA_MASKCOUNT, kQuitCheckInstructions);
    if (!m_Name.empty()) g_States.emplace(m_Name, this); // the first state of a name stays
}

CLua::~CLua()
{
    // Only this state's own entry goes: a second state of the same name never unregisters the first.
    auto it = g_States.find(m_Name);
    if (it != g_States.end() && it->second == this) g_States.erase(it);
    CloseState();
    m_Watcher.reset();
}

void CLua::ReportError(const char* format, ...)
{
    // Fixed-size by design; vsnprintf cuts a longer text safely.
    static char text[65535];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A script ended because the program closes is no error to show: nobody is there to click.
    if (std::strstr(text, kQuitErrorText) && g_QuitSeen) {
        qz::diag::CLog::Instance().Write("lua", qz::diag::LogWarning, "%s", text);
        return;
    }
    ShowLuaErrorBox("Lua Error", text);
    qz::diag::CLog::Instance().Write("lua", qz::diag::LogError, "%s", text);
}

void CLua::ReportStackError()
{
    lua_State* L = GetLuaState();
    if (!L || !lua_isstring(L, -1)) return;
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    ReportText(text.c_str());
}

void CLua::LoadScript(const char* path)
{
    LoadScriptFile(path);
    DeleteIdleStates(); // may delete this state: nothing of it is used after
}

void CLua::LoadScriptFile(const char* path)
{
    lua_State* L = GetLuaState();
    std::string bytes;
    if (L && path && ReadScriptFile(path, bytes)) {
        int top = lua_gettop(L);
        int status = luaL_loadbuffer(L, bytes.data(), bytes.size(), path);
        if (status == LUA_ERRSYNTAX) {
            ShowLuaErrorBox("Lua Error", ("failed to load lua file: " + std::string(path) + " (LUA_ERRSYNTAX)").c_str());
        } else if (status == LUA_ERRMEM) {
            ShowLuaErrorBox("Lua Error", ("failed to load lua file: " + std::string(path) + " (LUA_ERRMEM)").c_str());
        }
        if (status == 0) {
            qz::luabind::CurrentHost scope(*this);
            status = lua_pcall(L, 0, LUA_MULTRET, 0);
        }
        if (status != 0) ReportStackError();
        lua_settop(L, top); // results, and an error value that is not a string, do not pile up
    }
    if (m_Watcher && path) m_Watcher->WatchFile(NarrowToWide(path), false);
}

void CLua::LoadLuaScripts(const char* folder)
{
    if (!folder) return;
    size_t skip = std::strlen(folder);
    for (const std::string& file : ListScriptFiles(folder)) {
        if (file.size() < skip || file.find('/', skip) != std::string::npos) continue;
        if (file.find(".lua") == std::string::npos) continue;
        LoadScriptFile(file.c_str());
    }
    DeleteIdleStates();
}

void CLua::CollectGarbage()
{
    if (lua_State* L = GetLuaState()) lua_gc(L, LUA_GCCOLLECT, 0);
}

bool CLua::Run(const std::string& text)
{
    lua_State* L = GetLuaState();
    if (!L) return false;
    int status = 0;
    {
        qz::luabind::CurrentHost scope(*this);
        int top = lua_gettop(L);
        status = luaL_loadbuffer(L, text.data(), text.size(), text.c_str());
        if (status == 0) status = lua_pcall(L, 0, 0, 0);
        if (status != 0) ReportStackError();
        lua_settop(L, top);
    }
    DeleteIdleStates(); // may delete this state: nothing of it is used after
    return status == 0;
}

bool CLua::Run(const std::u16string& text)
{
    return Run(qz::luabind::ToNarrowText(text));
}

void CLua::CheckFileChanges()
{
    if (!m_Watcher || !m_Watcher->IsFilesChanged()) return;
    for (const std::u16string& path : m_Watcher->GetChangedFiles())
        LoadScriptFile(qz::luabind::ToNarrowText(path).c_str());
    m_Watcher->ResetChanges();
    DeleteIdleStates();
}

CLua* GetLua(const std::string& name)
{
    auto it = g_States.find(name);
    return it == g_States.end() ? nullptr : it->second;
}

void DeleteWhenIdle(CLua* state)
{
    if (!state) return;
    g_Retired.push_back(state);
    DeleteIdleStates();
}

void StepGarbageCollectors(uint32_t now)
{
    if (now - g_LastGcStep <= g_GcInterval || now < g_LastGcStep) return;
    g_LastGcStep = now;
    g_Stepping = true;
    for (auto& [name, state] : g_States)
        if (lua_State* L = state->GetLuaState()) lua_gc(L, LUA_GCSTEP, g_GcStepSize);
    g_Stepping = false;
    DeleteIdleStates();
}

void StepGarbageCollectors()
{
    StepGarbageCollectors(g_GcTime ? g_GcTime() : uint32_t(qz::core::CTimeManager::Instance().GetTime()));
}

void SetQuitPendingQuery(bool (*pending)())
{
    g_QuitPending = pending;
    g_QuitSeen = false;
}

void SetGcStepSize(int size)
{
    g_GcStepSize = size;
}

void SetGcTimeSource(uint32_t (*now)())
{
    g_GcTime = now;
}

void ResetGcStepTime(uint32_t lastMs)
{
    g_LastGcStep = lastMs;
}

} // namespace qz::lua
