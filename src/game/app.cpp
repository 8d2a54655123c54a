#include "game/app.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "core/settings.h"
#include "graphics/particle_system.h"
#include "graphics/particle_workload_stat.h"
#include "replay/record.h"
#include "misc/string_conversion.h"
#include "misc/anim/clip.h"
#include "core/time_manager.h"
#include "diag/log.h"
#include "diag/message.h"
#include "game/track_manager.h"
#include "luabind/call_lua.h"
#include "luabind/heap.h"
#include "lua/lua.h"
#include "misc/file_system.h"
#include "misc/messages.h"
#include "platforms/sdl/standalone_application_windows.h"
#include "qe/cursor.h"
#include "qe/effects_list.h"
#include "qe/level.h"
#include "qe/lua_thread_manager.h"
#include "qe/quest_data.h"

namespace game {

using namespace qz::platform;

namespace {

qz::diag::CLog& Log()
{
    return qz::diag::CLog::Instance();
}

uint32_t g_RandomSeed = 7;
ScriptInterface g_ScriptInterface = nullptr;

} // namespace

void SetScriptInterface(ScriptInterface declare)
{
    g_ScriptInterface = declare;
}

ScriptInterface GetScriptInterface()
{
    return g_ScriptInterface;
}

float NextRandomFloat()
{
    g_RandomSeed *= 16807u;
    return float((g_RandomSeed >> 16) & 0x7FFF) * (1.0f / 32767.0f);
}

void ResetNextRandomFloatForTest()
{
    g_RandomSeed = 7;
}

CApp::CApp(std::string commandLine) : m_CommandLine(std::move(commandLine))
{
    qz::graphics::SetParticleRandomSource(&NextRandomFloat);
    // The quest has its dump too, written last.
    GetResourceLoaders().Add({"quest", nullptr,
                              [] {
                                  qe::CQuestData& quest = qe::g_QuestData::Instance();
                                  return quest.SaveBindump() || !quest.IsLoadedFromXml();
                              },
                              7});
}

CApp::~CApp()
{
    // The shell goes with this object: the base must not reach it afterwards.
    DoShutdown();
    if (m_InputState == StateRecord) {
        qz::replay::CRecord::Instance().Stop();
        qz::replay::CRecord::Instance().SaveEvents(qz::misc::Utf8ToWide(m_ReplayFile));
    }
    SetSystemIntegration(nullptr);
    m_Lua.reset();
}

bool CApp::Init()
{
    int luaMemory = 20;
    GetSettings()->GetChild("settings").ReadValue("lua_memory", luaMemory);
    if (luaMemory < 1 || luaMemory > 4096) {
        // A size the heap cannot take would end every script run: keep the default.
        Log().Write("app", qz::diag::LogWarning, "lua_memory %d MiB out of range, using 20", luaMemory);
        luaMemory = 20;
    }
    qz::luabind::SetLuaHeapSize(size_t(luaMemory) * 1024 * 1024);

    qz::misc::anim::SetClipsLoadAllImages(false);
    m_Shell = std::make_unique<qz::core::CStandaloneApplicationWindows>(false);
    SetSystemIntegration(m_Shell.get());
    LimitFPS(60);
    if (!CApplication::Init())
        return false;

    if (GetDebugLevel() > 1) {
        std::freopen("dq4_stdout.txt", "w", stdout);
        std::freopen("dq4_stderr.txt", "w", stderr);
        std::istringstream words(m_CommandLine);
        std::vector<std::string> list;
        for (std::string w; words >> w;)
            list.push_back(w);
        // The mode is the first or the second word (the Windows command line may have carried
        // the program's name first); the file name follows it.
        for (size_t i = 0; i < 2 && i + 1 < list.size(); ++i) {
            if (list[i] == "record") {
                StartRecord(list[i + 1]);
                break;
            }
            if (list[i] == "playback") {
                StartPlayback(list[i + 1]);
                break;
            }
        }
    }
    qz::core::CTimeManager::Instance().AttachGroupTimer("main");
    for (const char* file : {"properties/constants.xml", "properties/effects.xml", "properties/guitemplates.xml",
                             "properties/gui.xml"})
        GetSettings()->LoadXml(file);

    m_Lua = std::make_unique<qz::lua::CLua>("main", true);
    if (g_ScriptInterface)
        g_ScriptInterface(*m_Lua);
    // The level's focus change keeps the game cursor's hint current.
    qe::CLevel::FocusHooks hooks = qe::CLevel::GetFocusHooks();
    hooks.setHintText = [](const std::u16string& hint) { qe::g_Cursor::Instance().SetHintText(hint, false); };
    qe::CLevel::SetFocusHooks(hooks);

    qz::misc::CreateDirectories(qz::misc::AppendPath(GetAppDataFolder(), u"saves"));
    const qz::core::CSettingsGroup& defaults =
        GetSettings()->GetChild("Constants").GetChild("default_options");
    int sourceWidth = 1024, sourceHeight = 768;
    defaults.ReadValue("screen_width", sourceWidth);
    defaults.ReadValue("screen_height", sourceHeight);
    SetSourceSize(sourceWidth, sourceHeight);

    if (qz::misc::PathFileExists(u"scripts/init.lua")) {
        m_Lua->LoadScript("scripts/init.lua");
        bool disable = false;
        if (qz::luabind::CallLuaFunction(*m_Lua, "ShoudDisableSaves", disable))
            m_SavesDisabled = disable;
    }
    // Profiles, options and records set the screen mode once they join the game; until then the
    // game starts in the window of the design size either way.
    ChangeScreenMode(false, true, 1024, 768);

    if (qz::misc::PathFileExists(u"scripts/main.lua")) {
        m_Lua->LoadScript("scripts/main.lua");
        qz::luabind::CallLuaProcedure(*m_Lua, "Init");
    }

    // Descriptions the game draws with (the application's list of resource loaders); the quest
    // joins here with its subsystem. The track options come after the sound descriptions.
    GetResourceLoaders().Load(*this);
    g_TrackManager::Instance().LoadOptions();
    return true;
}

void CApp::OnClose()
{
    CApplication::OnClose();
}

int32_t CApp::OnSystemEvent()
{
    qz::core::CSystemIntegration* shell = GetSystemIntegration();
    if (shell && GetDebugLevel() > 1) {
        const qz::core::MessageRecord& r = shell->GetCurrentMessage();
        if (r.message == WM_KEYDOWN) {
            if (r.wParam == WPARAM(VK_PRIOR)) {
                LimitFPS(GetFrameLimit() + 5 > 60 ? 60 : GetFrameLimit() + 5);
            } else if (r.wParam == WPARAM(VK_NEXT)) {
                LimitFPS(GetFrameLimit() - 5 < 5 ? 5 : GetFrameLimit() - 5);
            } else if (r.wParam == WPARAM(VK_F9)) {
                qz::graphics::WriteParticleWorkloadStat();
            }
        }
    }
    return CApplication::OnSystemEvent();
}

void CApp::OnActivate(bool active) {}

void CApp::OnDraw()
{
    CApplication::OnDraw();
}

void CApp::OnUpdate()
{
    g_TrackManager::Instance().Update();
    if (m_Lua)
        m_Lua->CheckFileChanges();
    // The scripts' threads run before the effects move their objects.
    qe::g_LuaThreadManager::Instance().ManageThreads();
    qe::g_EffectsList::Instance().Update();
    CApplication::OnUpdate();
}

void CApp::DoLoad()
{
    CApplication::DoLoad();
}

void CApp::StartRecord(const std::string& file)
{
    m_InputState = StateRecord;
    m_ReplayFile = file;
}

void CApp::StartPlayback(const std::string& file)
{
    m_InputState = StatePlayback;
    m_ReplayFile = file;
    // A replayed run is unattended: boxes would wait for a click nobody gives.
    qz::diag::message::Supress(true);
}

} // namespace game
