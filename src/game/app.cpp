#include "game/app.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "core/settings.h"
#include "misc/string.h"
#include "qe/effects_list.h"
#include "platforms/os/std_streams.h"
#include "gui/cursor.h"
#include "graphics/renderer.h"
#include "graphics/font_manager.h"
#include "core/timer.h"
#include "core/game_pack.h"
#include "graphics/particle_system.h"
#include "graphics/particle_workload_stat.h"
#include "replay/record.h"
#include "misc/string_conversion.h"
#include "misc/anim/clip.h"
#include "core/time_manager.h"
#include "diag/log.h"
#include "diag/message.h"
#include "game/game_options.h"
#include "game/profile_manager.h"
#include "game/record_table.h"
#include "game/save_failure.h"
#include "game/track_manager.h"
#include "gui/edit_widget.h"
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
                                  return !quest.IsLoadedFromXml() || quest.SaveBindump();
                              },
                              7});
}

CApp::~CApp()
{
    std::fflush(stdout);
    std::fflush(stderr);
    // The shell goes with this object: the base must not reach it afterwards.
    DoShutdown();
    if (m_InputState == StateRecord) {
        qz::replay::CRecord::Instance().Stop();
        qz::replay::CRecord::Instance().SaveEvents(qz::misc::Utf8ToWide(m_ReplayFile));
    }
    SetSystemIntegration(nullptr);
    m_Lua.reset();
}

namespace {

// Start-up's trace lines.
void Trace(const char* text)
{
    Log().Write("app", qz::diag::LogTrace, "%s", text);
}

// The debug keys' frame limit, shared by every application object of the process.
unsigned g_DebugFrameLimit = 60;

// The frames counter of the draw hook: one per process.
struct FpsCounter {
    bool show = false;
    qz::StringA88 fontName = qz::StringA88("basefont");
    qz::graphics::CFont* font = nullptr;
    int frames = 0;
    int shown = 0;
    qz::core::CTimer* timer = nullptr;
    float start = 0;
};
FpsCounter g_Fps;

} // namespace

void ResetFramesCounterForTest()
{
    g_Fps = FpsCounter();
    g_DebugFrameLimit = 60;
}

unsigned GetDebugFrameLimit()
{
    return g_DebugFrameLimit;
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
    // Edit boxes: no clipboard keys, and names without spaces.
    qz::gui::CEditWidget::SetKeyOption(0);
    qz::gui::CEditWidget::SetExtraAllowedChars(u" ");
    LimitFPS(60);
    if (!CApplication::Init())
        return false;

    if (GetDebugLevel() > 1) {
        RedirectStandardStreams();
        ReadReplayWords();
    }
    m_MainTimerGroup = qz::core::CTimeManager::Instance().AttachGroupTimer("main");
    for (const char* file : {"properties/constants.xml", "properties/effects.xml", "properties/guitemplates.xml",
                             "properties/gui.xml"}) {
        Log().Write("app", qz::diag::LogTrace, "CApp::Init(): GetSettings().LoadXml(L\"%s\");", file);
        GetSettings()->LoadXml(file);
    }

    Trace("CApp::Init(): Bind lua");
    m_Lua = std::make_unique<qz::lua::CLua>("main", true);
    if (g_ScriptInterface)
        g_ScriptInterface(*m_Lua);
    // The level's focus change keeps the game cursor's hint current.
    qe::CLevel::FocusHooks hooks = qe::CLevel::GetFocusHooks();
    hooks.setHintText = [](const std::u16string& hint) { qe::g_Cursor::Instance().SetHintText(hint, false); };
    qe::CLevel::SetFocusHooks(hooks);
    Trace("CApp::Init(): done");
    qz::gui::CCursor::Instance().EnableCustomCursors(true);

    // The folder keeps the user's own permissions: nothing is opened to other users.
    const std::u16string savesFolder = qz::misc::AppendPath(GetAppDataFolder(), u"saves");
    if (qz::misc::AccessW(savesFolder, 0) != 0)
        qz::misc::CreateDirectories(savesFolder);
    const qz::core::CSettingsGroup& defaults =
        GetSettings()->GetChild("Constants").GetChild("default_options");
    int sourceWidth = 1024, sourceHeight = 768;
    for (auto [id, size] : {std::pair{"screen_width", &sourceWidth}, std::pair{"screen_height", &sourceHeight}}) {
        int value = 0;
        defaults.GetChildByAttribute("option", "id", id).ReadValue("value", value);
        if (value > 0) *size = value;
    }
    SetSourceSize(sourceWidth, sourceHeight);

    if (qz::core::CGamePack::Instance().FileExists("scripts/init.lua")) {
        m_Lua->LoadScript("scripts/init.lua");
        bool disable = false;
        if (qz::luabind::CallLuaFunction(*m_Lua, "ShoudDisableSaves", disable))
            m_SavesDisabled = disable;
    }
    if (m_SavesDisabled) {
        ChangeScreenMode(false, true, 1024, 768);
    } else {
        // Selecting the stored current profile selects its options; the screen mode and volumes
        // are applied once both are read.
        CGameOptions& options = g_GameOptions::Instance();
        g_ProfileManager::Instance().SetSavesFolder(savesFolder);
        options.SetFolder(savesFolder);
        options.SetDefaultWindowSize(sourceWidth, sourceHeight);
        options.Load();
        g_ProfileManager::Instance().Load();
        options.ApplyOptionsChanges();
        options.ApplyMusicChanges();
        g_RecordTable::Instance().SetFolder(savesFolder);
        g_RecordTable::Instance().Load();
    }

    Trace("CApp::Init(): load script main.lua and run it");
    // A game without its main script (a bare title screen) has nothing to initialise.
    m_HasMainScript = qz::core::CGamePack::Instance().FileExists("scripts/main.lua");
    if (m_HasMainScript) {
        m_Lua->LoadScript("scripts/main.lua");
        // The scripts get the application object where the framework's classes are declared.
        if (m_Lua->Find<qz::core::CApplication>())
            qz::luabind::CallLuaProcedure(*m_Lua, "Init", static_cast<qz::core::CApplication*>(this));
        else
            qz::luabind::CallLuaProcedure(*m_Lua, "Init");
    } else {
        Log().Write("app", qz::diag::LogWarning, "\"scripts/main.lua\" not found: the game runs without its main script");
    }
    Trace("CApp::Init(): done");

    const qz::core::CSettingsGroup& settings = GetSettings()->GetChild("settings");
    g_Fps.show = false;
    settings.ReadValue("show_fps", g_Fps.show);
    if (g_Fps.show && !settings.GetValue("show_fps_font").empty()) {
        g_Fps.fontName = qz::StringA88(std::string_view(settings.GetValue("show_fps_font")));
        g_Fps.font = nullptr;
    }

    // The descriptions the game draws with (the application's list of resource loaders), then
    // the track options, which name the sounds.
    GetResourceLoaders().Load(*this);
    g_TrackManager::Instance().LoadOptions();
    Trace("CApp::Init(): done");
    if (!m_SavesDisabled)
        qe::g_QuestData::Instance().Load();
    return true;
}

void CApp::RedirectStandardStreams()
{
    for (auto [stream, file] : {std::pair{qz::os::StandardStream::Output, "dq4_stdout.txt"},
                                std::pair{qz::os::StandardStream::Error, "dq4_stderr.txt"}}) {
        std::string error;
        if (!qz::os::RedirectStandardStream(stream, file, error))
            Log().Write("app", qz::diag::LogWarning, "%s not opened (%s); the stream stays as it was", file,
                        error.c_str());
    }
}

void CApp::ReadReplayWords()
{
    std::istringstream words(m_CommandLine);
    std::vector<std::string> list;
    for (std::string w; words >> w;)
        list.push_back(w);
    // The mode is the first or the second word (the Windows command line may have carried the
    // program's name first); the file name follows it.
    for (size_t i = 0; i < 2 && i + 1 < list.size(); ++i) {
        if (list[i] != "record" && list[i] != "playback")
            continue;
        const std::string& file = list[i + 1];
        if (file.size() >= size_t(qz::StringA88::Capacity)) {
            // Cut to the name's capacity it would name another file.
            Log().Write("app", qz::diag::LogError, "%s file name longer than %d characters refused", list[i].c_str(),
                        int(qz::StringA88::Capacity - 1));
        } else if (list[i] == "record") {
            StartRecord(file);
        } else {
            StartPlayback(file);
        }
        break;
    }
}

void CApp::OnClose()
{
    // A bare game without its main script has no quest to close.
    if (!m_SavesDisabled && m_Lua && m_HasMainScript)
        RunCloseScript();
    CApplication::OnClose();
}

void CApp::RunCloseScript()
{
    // The close script saves the player's files. Lua 5.1 collects nothing when an allocation
    // fails, so a heap full of garbage fails it: one full collection, then one more try.
    qz::luabind::CLuaHeap& heap = qz::luabind::SharedLuaHeap();
    const CProfileManager& profiles = g_ProfileManager::Instance();
    CGameOptions& options = g_GameOptions::Instance();
    const unsigned lists = profiles.ListsWritten(), optionFiles = options.FilesWritten();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const size_t refusals = heap.Refusals();
        bool ignored = false;
        if (qz::luabind::CallLuaFunction(*m_Lua, "quest.OnClose", ignored) || heap.Refusals() == refusals)
            return;
        if (attempt == 0) {
            Log().Write("app", qz::diag::LogWarning, "%s",
                        "quest.OnClose ran out of Lua memory; collecting garbage and trying again");
            m_Lua->CollectGarbage();
        }
    }
    const std::string list = qz::misc::ToSystemPath(profiles.GetListPath(), "CApp::OnClose");
    const std::string optionsFile = qz::misc::ToSystemPath(options.GetFilePath(), "CApp::OnClose");
    for (auto [path, written] : {std::pair{&list, profiles.ListsWritten() != lists},
                                 std::pair{&optionsFile, options.FilesWritten() != optionFiles}}) {
        if (written) continue;
        Log().Write("app", qz::diag::LogError, "The Lua heap is full: %s was not written at exit", path->c_str());
        ReportSaveFailure(*path, "the Lua heap is full");
    }
}

int32_t CApp::OnSystemEvent()
{
    qz::core::CSystemIntegration* shell = GetSystemIntegration();
    if (shell && GetDebugLevel() > 1) {
        const qz::core::MessageRecord& r = shell->GetCurrentMessage();
        if (r.message == WM_KEYDOWN) {
            if (r.wParam == WPARAM(VK_PRIOR) || r.wParam == WPARAM(VK_NEXT)) {
                if (r.wParam == WPARAM(VK_PRIOR) && g_DebugFrameLimit < 60)
                    g_DebugFrameLimit += 5;
                else if (r.wParam == WPARAM(VK_NEXT) && g_DebugFrameLimit > 5)
                    g_DebugFrameLimit -= 5;
                LimitFPS(int(g_DebugFrameLimit));
            } else if (r.wParam == WPARAM(VK_F9)) {
                qz::graphics::WriteParticleWorkloadStat();
            }
        }
    }
    return CApplication::OnSystemEvent();
}

void CApp::OnActivate(bool active)
{
    if (qz::lua::CLua* level = qz::lua::GetLua("qe_level"))
        qz::luabind::CallLuaProcedure(*level, "game.OnActivate", active);
}

void CApp::OnDraw()
{
    CApplication::OnDraw();
    if (GetDebugLevel() == 0 || !g_Fps.show)
        return;
    if (!g_Fps.font) {
        // A name not found is looked up again next frame.
        g_Fps.font = qz::core::CFontManager::Instance().GetItem(g_Fps.fontName.c_str());
        return;
    }
    ++g_Fps.frames;
    qz::core::CTimeManager& time = qz::core::CTimeManager::Instance();
    if (!g_Fps.timer || !time.HoldsTimer(g_Fps.timer)) {
        g_Fps.timer = time.AttachTimer(time.GetRootGroup());
        g_Fps.start = float(g_Fps.timer->GetTime());
    }
    const float now = float(g_Fps.timer->GetTime());
    if (now - g_Fps.start > 1000.0f) {
        g_Fps.shown = g_Fps.frames;
        g_Fps.frames = 0;
        g_Fps.start = now;
    }
    char text[256];
    std::snprintf(text, sizeof text, "%d", g_Fps.shown);
    if (qz::graphics::CRenderer* renderer = GetRenderer())
        renderer->RenderString(g_Fps.font, qz::misc::Utf8ToWide(text), 0, 0, -1, -1, 1.0f,
                               qz::graphics::Color(255, 255, 255, 255), qz::graphics::Color(0, 0, 0, 0));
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

void CApp::StartGame()
{
    qz::gui::CCursor::Instance().LoadCursors();
    // A game without its main script has no "Run" to hand over to (nor had it an "Init").
    if (m_Lua && m_HasMainScript)
        qz::luabind::CallLuaProcedure(*m_Lua, "Run");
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
