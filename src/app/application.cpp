/*
 * Runs the program's lifecycle around one shell object, the system integration. The constructor
 * wires the renderer, its host, the shell client and the widget manager, reads the string table
 * and game.xml, makes the data folder and opens the log, holding early log lines until then. Init
 * checks for a shell and a single instance and sets on-demand loading; Load moves the state from
 * loading to running; Run hands control to the shell. The shell calls back through the free Shell
 * functions, which reach the object via g_Application, for Update, Draw, focus and minimizing.
 * Focus and minimizing together decide the active state, which pauses the clock and media;
 * DoShutdown tears down once, and the destructor clears only the process-wide pointers that still
 * point at this object's parts.
 */
#include "app/application.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/application_shell_client.h"
#include "app/engine_bridges.h"
#include "app/full_screen_mode.h"
#include "app/renderer_host.h"
#include "app/window_fit.h"
#include "core/frame_limiter.h"
#include "core/resource_declarations.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "graphics/texture_manager.h"
#include "graphics/video_player.h"
#include "lua/lua.h"
#include "replay/playback.h"
#include "replay/record.h"
#include "sound/audiomanager.h"
#include "diag/log.h"
#include "misc/c_random.h"
#include "misc/color.h"
#include "graphics/direct3d.h"
#include "graphics/flash.h"
#include "graphics/primitive_batcher.h"
#include "graphics/particle_system.h"
#include "graphics/renderer.h"
#include "misc/poly.h"
#include "platforms/gl/recording_device.h"
#include "gui/cursor.h"
#include "gui/fps_counter.h"
#include "gui/widget_manager.h"
#include "gui/widget_manager_sink.h"
#include "gui/window.h"
#include "misc/file_system.h"
#include "misc/string_conversion.h"
#include "misc/threading.h"
#include "misc/string_table.h"
#include "platforms/os/clock.h"
#include "platforms/os/signals.h"
#include "platforms/sdl/display_modes.h"
#include "platforms/sdl/single_instance.h"

namespace qz::core {

using namespace qz::platform;

// Read by the Shell entry functions and the Lua quit query; set at the end of construction and
// cleared by the destructor only while it still points at that object, so the last constructed
// application is the one reached.
CApplication* g_Application = nullptr;

namespace {

// Shorthand for the process-wide log singleton.
diag::CLog& Log()
{
    return diag::CLog::Instance();
}

// While input is recorded or replayed, one frame moves the application clock by at most this many
// ms: a frame of a live session is far shorter, and the rest of a slow machine's long frame would
// otherwise bring the replay's next events due before the program has shown what they act on.
constexpr int kReplayMaxStep = 100;

// A name from game.xml used as one folder component: separators and ".." would lead out of the
// application-data folder.
std::u16string SafeComponent(const std::u16string& name)
{
    // Each slash or backslash becomes an underscore: u"a/b" gives u"a_b". An empty name stays
    // empty, and CreateDataFolder then skips that component.
    std::u16string out = name;
    for (char16_t& c : out)
        if (c == u'/' || c == u'\\')
            c = u'_';
    // A name that is only one or two dots would stay inside the name's folder's parent or the
    // folder itself; such a name becomes a single underscore, while u"..x" passes unchanged
    // because it has no separator.
    if (out == u"." || out == u"..")
        return std::u16string(1, u'_');
    return out;
}

// Given to the Lua side as its quit query; false while no application exists.
bool QuitPending()
{
    return g_Application && g_Application->IsQuitPending();
}

} // namespace

std::u16string GetFrameworkVersion()
{
    return u"Tessary Framework Library 1.2.3:13544 (branches)";
}

CApplication::CApplication()
{
    m_Settings = std::make_unique<CSettings>();
    m_ResourceDeclarations = std::make_unique<CResourceDeclarations>();
    // The host takes this application and is handed to the renderer, so the renderer must exist
    // before SetHost.
    m_Renderer = std::make_unique<graphics::CRenderer>();
    m_RendererHost = std::make_unique<CRendererHost>(*this);
    m_Renderer->SetHost(m_RendererHost.get());
    m_ShellClient = std::make_unique<CApplicationShellClient>(*this);
    m_WidgetManager = std::make_unique<gui::CWidgetManager>();
    m_WidgetManager->SetRenderer(m_Renderer.get());
    // The window renderer and the top-window query are static and shared by the process; the
    // destructor drops them only when they are still this object's.
    gui::CWindow::SetRenderer(m_Renderer.get());
    gui::CBaseWindow::SetTopWindowQuery([this] { return GetTopWindow(); });
    m_FpsCounter = std::make_unique<gui::CFpsCounter>();
    // Seeds the random generator with the time manager's current time.
    misc::CSeedRandom(unsigned(CTimeManager::Instance().GetTime()));
    g_Application = this;
    lua::SetQuitPendingQuery(&QuitPending);

    // The string table and game.xml are read before the log can open: what they report waits.
    Log().HoldLinesUntilOpen();
    // The string table must be loaded first: ReadGameSettings resolves company, product and window
    // title through it.
    misc::CStringTable::Instance().Load();
    ReadGameSettings();
    // Fallback title from product and version when game.xml gives none. Example: product u"Game",
    // no full_version, version 123 gives "Game 1.23"; version 105 gives "Game 1.5", as the minor
    // part is not zero-padded.
    if (m_WindowTitle.empty()) {
        m_WindowTitle = m_Product + u" ";
        if (!m_FullVersion.empty()) {
            m_WindowTitle += m_FullVersion;
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "%i.%i", int(m_Version / 100), int(m_Version % 100));
            m_WindowTitle += misc::Utf8ToWide(text);
        }
    }
    // After this return there is no data folder and no log; only the held warnings and errors
    // reach the user, on standard error.
    if (!m_GameSettingsProblem.empty()) {
        // The data folder would be the user's bare application-data folder: nothing goes there.
        TellHeldLinesOnStandardError();
        return;
    }
    CreateDataFolder();

    // A second copy only starts in order to hand over to the running one: it must not truncate
    // the running instance's log.
    if (CSingleInstance::IsHeldElsewhere(misc::WideToUtf8(m_Product))) {
        Log().ReleaseHeldLines();
        return;
    }
    // The log sits directly in the data folder made just above.
    const std::string logPath = misc::WideToUtf8(m_DataFolder) + "/log.qzlog";
    if (!Log().Open(logPath)) {
        // The run goes on without a log; the user hears it once, here, and where it was meant to be,
        // with the warnings and errors of the start-up that were waiting for it.
        const int error = errno;
        std::fprintf(stderr, "The log cannot be written to %s: %s\n", logPath.c_str(), std::strerror(error));
        TellHeldLinesOnStandardError();
    }
    Log().Write("app", diag::LogInfo, "app created");
}

CApplication::~CApplication()
{
    // DoShutdown returns at once when the application was already shut down.
    DoShutdown();
    if (m_SystemIntegration) {
        // The shell may be gone already with a derived object: only the pointers to it are dropped.
        if (gui::CCursor::Instance().GetSystemIntegration() == m_SystemIntegration) {
            gui::CCursor::Instance().SetSystemIntegration(nullptr);
            gui::CCursor::Instance().SetActiveQuery(nullptr);
        }
        if (gui::CBaseWindow::GetSystemIntegration() == m_SystemIntegration)
            gui::CBaseWindow::SetSystemIntegration(nullptr);
    }
    if (gui::CWindow::GetRenderer() == m_Renderer.get())
        gui::CWindow::SetRenderer(nullptr);
    if (g_Application == this)
        gui::CBaseWindow::SetTopWindowQuery(nullptr);
    Log().Write("app", diag::LogInfo, "app destroyed");
    Log().Flush();
    if (g_Application == this) {
        lua::SetQuitPendingQuery(nullptr);
        g_Application = nullptr;
    }
}

void CApplication::SetSystemIntegration(CSystemIntegration* shell)
{
    // A shell being replaced stops calling back into this application.
    if (m_SystemIntegration && m_SystemIntegration != shell)
        m_SystemIntegration->SetClient(nullptr);
    // The cursor and modal windows are the process's: they keep another application's shell.
    if (shell || gui::CCursor::Instance().GetSystemIntegration() == m_SystemIntegration) {
        gui::CCursor::Instance().SetSystemIntegration(shell);
        // The cursor asks this application whether it is active; the lambda holds this, and the
        // destructor clears it together with the shell.
        gui::CCursor::Instance().SetActiveQuery(shell ? std::function<bool()>([this] { return IsActive(); }) : nullptr);
    }
    if (shell || gui::CBaseWindow::GetSystemIntegration() == m_SystemIntegration)
        gui::CBaseWindow::SetSystemIntegration(shell);
    // Assigned only now: the checks above compare against the previous shell.
    m_SystemIntegration = shell;
    m_WidgetManager->SetSystemIntegration(shell);
    if (shell)
        shell->SetClient(m_ShellClient.get());
}

void CApplication::TellHeldLinesOnStandardError()
{
    // Lines below warning level are dropped; each kept line prints its channel, numeric level and
    // text.
    for (const diag::CLog::HeldLine& line : Log().ReleaseHeldLines())
        if (line.level >= diag::LogWarning)
            std::fprintf(stderr, "[%s][%i]: %s\n", line.channel.c_str(), line.level, line.text.c_str());
}

void CApplication::ReadGameSettings()
{
    // game.xml's top-level element "settings" carries the keys; a missing key leaves its default
    // (the entry function refuses to start without the file), but the game must name itself.
    if (!m_Settings->LoadXml("game.xml")) {
        // The error_code overloads keep a filesystem failure from throwing while the cause is
        // being worked out.
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute("game.xml", error);
        const bool exists = std::filesystem::exists(path, error);
        if (!exists)
            m_GameSettingsProblem = "game.xml not found in " + path.parent_path().string();
        else if (std::filesystem::file_size(path, error) == 0 && !error)
            m_GameSettingsProblem = path.string() + " is empty: it must name the game's \"company\" and \"product\"";
        else
            m_GameSettingsProblem = path.string() + " cannot be read as XML: it must name the game's \"company\" and \"product\"";
        return;
    }
    // Set once the XML parsed, even if company or product turns out missing below.
    m_GameSettingsRead = true;
    const CSettingsGroup& settings = m_Settings->GetChild("settings");
    settings.ReadValue("debug", m_DebugLevel);
    // Applied at once, so the particle workload counting follows the debug value from game.xml.
    SetDebugLevel(m_DebugLevel);
    const misc::CStringTable& strings = misc::CStringTable::Instance();
    m_Company = strings.FormatByStringsID(settings.GetValue("company"));
    m_Product = strings.FormatByStringsID(settings.GetValue("product"));
    settings.ReadValue("version", m_Version);
    if (settings.IsValue("full_version"))
        m_FullVersion = misc::Utf8ToWide(settings.GetValue("full_version"));
    // Overwrites any earlier title; an empty result makes the constructor build one from product
    // and version.
    m_WindowTitle = strings.FormatByStringsID(settings.GetValue("window_title"));

    // Names whichever of the two keys is empty; nullptr when both are present, and then no problem
    // is recorded.
    const char* missing = m_Company.empty() && m_Product.empty() ? "\"company\" and \"product\""
                          : m_Company.empty()                    ? "\"company\""
                          : m_Product.empty()                    ? "\"product\""
                                                                 : nullptr;
    if (missing) {
        std::error_code error;
        m_GameSettingsProblem = std::filesystem::absolute("game.xml", error).string() + " does not name the game's " + missing +
                                " (attributes of its element \"settings\")";
    }
}

void CApplication::CreateDataFolder()
{
    // The data folder is the application-data folder, then the sanitized company, then the
    // product, skipping empty parts.
    m_DataFolder = misc::GetAppDataFolder();
    const std::u16string company = SafeComponent(m_Company);
    const std::u16string product = SafeComponent(m_Product);
    if (!company.empty())
        m_DataFolder = misc::AppendPath(m_DataFolder, company);
    if (!product.empty())
        m_DataFolder = misc::AppendPath(m_DataFolder, product);
    // An existing folder is left as it is, so permissions change only on folders this call
    // creates.
    if (m_DataFolder.empty() || misc::PathFileExists(m_DataFolder))
        return;
    // The folders made here belong to the user alone, whatever the umask: the log and the saves
    // are nobody else's business (the Windows program opened them to everyone).
    std::vector<std::u16string> made;
    // Walks up from the target and collects each missing folder until an existing ancestor is
    // found or no parent remains. Example: with only the application-data folder present, made
    // holds .../Company/Product and .../Company.
    for (std::u16string folder = m_DataFolder; !folder.empty() && !misc::PathFileExists(folder);) {
        made.push_back(folder);
        if (!misc::RemoveFileSpec(folder))
            break;
    }
    misc::CreateDirectories(m_DataFolder);
    // Each made folder gets owner-only access, replacing the umask's bits; a failure is ignored so
    // start-up goes on.
    std::error_code ignored;
    for (const std::u16string& folder : made)
        std::filesystem::permissions(misc::ToSystemPath(folder, "CreateDataFolder"), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ignored);
}

bool CApplication::Init()
{
    Log().Write("app", diag::LogInfo, "app init...");
    m_Renderer->EnumResolutions();
    m_Renderer->GetAvailableResolutions(m_Resolutions);
    // An empty renderer list, or display modes given for a test, switches to the SDL display
    // modes.
    if (m_Resolutions.empty() || HasDisplayModesForTest()) {
        m_Resolutions.clear();
        for (const DisplayMode& m : EnumDisplayModes())
            m_Resolutions.emplace_back(uint32_t(m.width), uint32_t(m.height), m.bpp32);
    }
    gui::CWidgetManager::RegisterStandardWidgets();
    // Defaults to on; game.xml may turn it off. It is applied only after the shell's Init
    // succeeds.
    bool allOnDemand = true;
    m_Settings->GetChild("settings").ReadValue("all_on_demand", allOnDemand);
    if (!m_SystemIntegration) {
        Log().Write("app", diag::LogError, "error in m_SystemIntegration->Init");
        return false;
    }
    // Checked before the shell's Init, so a second copy ends without creating a window.
    if (!m_SystemIntegration->CheckSingleInstance()) {
        // This copy has no log of its own (the running one's is not touched): the user hears why
        // nothing seems to happen here.
        std::fprintf(stderr, "%s is already running: its window is asked to come to the front, and this copy ends\n",
                     misc::WideToUtf8(m_Product).c_str());
        return false;
    }
    if (!m_SystemIntegration->Init()) {
        Log().Write("app", diag::LogError, "error in m_SystemIntegration->Init");
        return false;
    }
    m_AllOnDemand = allOnDemand;
    CTextureManager::Instance().SetAllOnDemand(allOnDemand);
    CAudioManager::Instance().SetAllOnDemand(allOnDemand);
    InstallEngineBridges();
    Log().Write("app", diag::LogInfo, "app init complete...");
    return true;
}

void CApplication::Load()
{
    Log().Write("app", diag::LogInfo, "loading...");
    // DoLoad may shut the application down; the state then stays StateShutDown instead of becoming
    // running.
    m_State = StateLoading;
    DoLoad();
    if (m_State != StateShutDown)
        m_State = StateRunning;
    Log().Write("app", diag::LogInfo, "loading complete");
}

void CApplication::DoLoad()
{
    // This version only resets the load progress counters.
    Log().Write("app", diag::LogTrace, "CApplication::DoLoad() start");
    m_LoadTotal = 0;
    m_LoadDone = 0;
    Log().Write("app", diag::LogTrace, "CApplication::DoLoad() end");
}

void CApplication::Run()
{
    if (m_SystemIntegration)
        m_SystemIntegration->Run();
}

bool CApplication::IsQuitPending() const
{
    // Once Stop has taken the quit, or after shutdown, no further quit is reported, so close
    // scripts run to their end.
    if (m_QuitTaken || m_ShutDown)
        return false;
    return os::TerminationRequested() || (m_SystemIntegration && m_SystemIntegration->IsCloseAsked());
}

void CApplication::Stop()
{
    // From here on the scripts of the closing (OnClose, the saves) run to their end.
    m_QuitTaken = true;
    // m_QuitTaken is set first so the scripts OnClose starts see no pending quit.
    OnClose();
    if (m_SystemIntegration)
        m_SystemIntegration->Stop();
}

void CApplication::LimitFPS(int fps)
{
    // A negative limit is stored as 0: -5 becomes 0.
    m_FrameLimit = fps < 0 ? 0 : fps;
    CFrameLimiter::Instance().SetInterval(uint32_t(m_FrameLimit));
}

void CApplication::WaitForFrame()
{
    CFrameLimiter::Instance().Wait();
}

void CApplication::StopFrameLimiter()
{
    CFrameLimiter::Instance().Stop();
}

void CApplication::Update()
{
    // What the last frame logged reaches the disk before this one starts.
    Log().FlushIfWritten();
    if (m_ShutDown)
        return;
    // An inactive application sleeps 50 ms per call and skips the frame, except while loading
    // (active or not), so loading goes on in the background.
    if (!IsActive()) {
        misc::SleepMs(50);
        if (m_State != StateLoading && m_State != StateLoadingInactive)
            return;
    }
    WaitForFrame();
    ++m_FramesUpdated;
    {
        // A main window set during the last frame (the scripts' first window right after loading)
        // takes the replayed input of this one, however long that frame took.
        m_WidgetManager->SwitchPendingMainWindow();
        // The sink routes replayed input to the widget manager, the renderer and the shell.
        gui::CWidgetManagerSink sink(*m_WidgetManager, m_Renderer.get(), m_SystemIntegration);
        replay::CPlayback::Instance().Update(sink);
    }
    m_FpsCounter->Update(CTimeManager::Instance().GetTime());
    lua::StepGarbageCollectors();
    m_WidgetManager->Update();
    // A replay and the program's animations run on this one clock: a click recorded after a window
    // dropped in finds it dropped, however slow the machine that plays the replay.
    const bool replaying = replay::CPlayback::Instance().IsPlaying() || replay::CRecord::Instance().IsRecording();
    // 0 is passed outside recording and replay; the replay cap is kReplayMaxStep.
    CTimeManager::Instance().SetMaxStep(replaying ? kReplayMaxStep : 0);
    CTimeManager::Instance().Update();
    CAudioManager::Instance().Update();
    CTextureManager::Instance().PreloadStep();
    OnUpdate();

    if (m_SystemIntegration) {
        POINT p;
        m_SystemIntegration->GetCursorPos(p);
        m_SystemIntegration->ScreenToClient(p);
        RECT client;
        m_SystemIntegration->GetClientRect(client);
        // The cursor updates only while the pointer is inside the client area, from 0 up to but
        // not including right and bottom.
        if (p.x >= 0 && p.x < client.right && p.y >= 0 && p.y < client.bottom)
            gui::CCursor::Instance().Update();
    }

    if (m_QuitRequested) {
        // DoShutdown destroys the shell's window before the loop is told to stop.
        DoShutdown();
        // The teardown has destroyed the window: the loop must not go on without it.
        if (m_SystemIntegration)
            m_SystemIntegration->Stop();
    }
}

void CApplication::Draw()
{
    // The screen mode is still checked while unfocused, but not while minimized.
    if (!m_Minimized)
        m_Renderer->CheckScreenMode();
    if (m_ShutDown || m_Minimized || !m_Focused)
        return;
    // A failed BeginScene skips the frame and does not count it in m_FramesDrawn.
    if (!m_Renderer->BeginScene())
        return;
    OnDraw();
    replay::CPlayback::Instance().DrawMarker(*m_Renderer);
    replay::CRecord::Instance().DrawMarker(*m_Renderer);
    if (IsActive())
        gui::CCursor::Instance().Draw(m_Renderer.get());
    // Drawn last, so the bars cover whatever the frame drew outside the source area.
    DrawLetterbox();
    m_Renderer->EndScene();
    ++m_FramesDrawn;
}

void CApplication::OnDraw()
{
    m_WidgetManager->Draw(m_Renderer.get());
}

void CApplication::DrawLetterbox()
{
    // The bars are drawn in source coordinates, outside the 0..w by 0..h area.
    const misc::Rect<float> active = m_Renderer->GetActiveRect();
    const misc::Vector<float>& scale = m_Renderer->GetScale();
    const misc::Vector<int> source = m_Renderer->GetSourceResolution();
    const float w = float(source.x), h = float(source.y);
    auto bar = [&](float x, float y, float bw, float bh) {
        misc::Poly<4> p;
        p.Points[0] = {x, y};
        p.Points[1] = {x + bw, y};
        p.Points[2] = {x + bw, y + bh};
        p.Points[3] = {x, y + bh};
        m_Renderer->RenderFilledPoly4(p, graphics::Color(0xFF000000u));
    };
    // Side bars win when there is a horizontal offset. Example: active.x 80 pixels at scale.x 2
    // gives k 40: bars from -40 to 0 and from w to w+40, each full height. Otherwise top and
    // bottom bars use active.y in the same way.
    if (active.x > 0 && scale.x > 0) {
        const float k = active.x / scale.x;
        bar(-k, 0, k, h);
        bar(w, 0, k, h);
    } else if (active.y > 0 && scale.y > 0) {
        const float k = active.y / scale.y;
        bar(0, -k, w, k);
        bar(0, h, w, k);
    }
}

bool CApplication::IsFullScreen() const
{
    return m_Renderer->IsFullscreen();
}

bool CApplication::IsBpp32() const
{
    return m_Renderer->Is32BPP();
}

void CApplication::SetDebugLevel(int level)
{
    m_DebugLevel = level;
    // Levels from 2 up turn on particle workload counting.
    graphics::SetParticleWorkloadCounting(level >= 2);
}

void CApplication::SetSourceSize(int width, int height)
{
    m_Renderer->SetSourceResolution(width, height);
}

bool CApplication::IsScreenModeCurrent(int width, int height, bool bpp32) const
{
    // True only when width, height and colour depth all match the renderer's current mode.
    return uint32_t(width) == m_Renderer->GetWidth() && uint32_t(height) == m_Renderer->GetHeight() &&
           bpp32 == m_Renderer->Is32BPP();
}

void CApplication::RequestScreenModeCheck(bool bpp32)
{
    m_Renderer->RequestScreenModeCheck(bpp32);
}

int32_t CApplication::OnSystemEvent()
{
    if (!m_SystemIntegration)
        return 0;
    MessageRecord& r = m_SystemIntegration->GetCurrentMessage();
    // After shutdown every message gets only default processing.
    if (m_ShutDown) {
        m_SystemIntegration->DefaultProcessing();
        return m_SystemIntegration->GetCurrentMessage().result;
    }
    switch (r.message) {
    case WM_MOVE:
        if (!IsFullScreen())
            ApplyCursorClip();
        break;
    case WM_SIZE:
        // A maximize is undone at once and returns without default processing or widget dispatch.
        if (r.wParam == SIZE_MAXIMIZED) {
            m_SystemIntegration->RestoreWindow();
            return r.result;
        }
        SetMinimized(r.wParam == SIZE_MINIMIZED);
        break;
    case WM_CLOSE:
    case WM_QUIT:
    case WM_ENDSESSION:
        Stop();
        break;
    case WM_ACTIVATEAPP:
        SetFocused(r.wParam != 0);
        break;
    case WM_SETCURSOR:
        gui::CCursor::Instance().Refresh();
        break;
    case WM_KEYDOWN:
        // Alt and Ctrl with either of two key codes toggle replay playback: a running replay
        // stops, otherwise events load from u"replay" and playback starts. The message is marked
        // handled and does not reach the widgets.
        if (m_SystemIntegration->IsKeyDown(VK_MENU) && m_SystemIntegration->IsKeyDown(VK_CONTROL) &&
            (r.wParam == 80 || r.wParam == 112)) {
            replay::CPlayback& playback = replay::CPlayback::Instance();
            if (playback.IsPlaying()) {
                playback.Stop();
            } else {
                playback.LoadEvents(u"replay");
                playback.Start();
            }
            r.result = 1;
            return r.result;
        }
        break;
    default:
        break;
    }
    // r may have moved: the handling above can nest messages.
    MessageRecord& current = m_SystemIntegration->GetCurrentMessage();
    // Widgets see messages only while the application is active.
    if (IsActive())
        m_WidgetManager->ProcessMessage(current.hwnd, current.message, current.wParam, current.lParam);
    m_SystemIntegration->DefaultProcessing();
    return m_SystemIntegration->GetCurrentMessage().result;
}

void CApplication::SetMinimized(bool minimized)
{
    if (minimized == m_Minimized)
        return;
    m_Minimized = minimized;
    // Sounds and Flash movies pause with the window.
    if (minimized && !m_MediaPaused) {
        CAudioManager::Instance().PauseAll(true);
        graphics::CFlash::PauseAll(true);
        m_MediaPaused = true;
    } else if (!minimized && m_MediaPaused) {
        CAudioManager::Instance().PauseAll(false);
        graphics::CFlash::PauseAll(false);
        m_MediaPaused = false;
    }
    UpdateActiveState();
}

void CApplication::SetFocused(bool focused)
{
    m_Focused = focused;
    UpdateActiveState();
}

void CApplication::UpdateActiveState()
{
    // Active means focused and not minimized; an unchanged value returns without side effects.
    const bool active = m_Focused && !m_Minimized;
    if (active == m_Active)
        return;
    m_Active = active;
    // Going inactive while loading leaves the clock running so the load's timing goes on.
    if (!(m_State == StateLoading && !active))
        CTimeManager::Instance().Pause(!active);
    if (active) {
        // A full-screen load that lost focus is marked StateLoadingInactive and returns to
        // StateLoading when focus comes back.
        if (m_State == StateLoadingInactive)
            m_State = StateLoading;
        ApplyCursorClip();
        if (m_MediaPaused) {
            CAudioManager::Instance().PauseAll(false);
            graphics::CVideoPlayer::ResumeCurrent();
            graphics::CFlash::PauseAll(false);
            m_MediaPaused = false;
        }
    } else {
        if (IsFullScreen() && m_State == StateLoading)
            m_State = StateLoadingInactive;
        // An inactive application gives up mouse capture, unclips the cursor and shows the system
        // cursor.
        m_WidgetManager->ReleaseMouseCapture();
        if (m_SystemIntegration) {
            m_SystemIntegration->ClipCursor(nullptr);
            m_SystemIntegration->ShowSystemCursor(true);
        }
        if (!m_MediaPaused) {
            CAudioManager::Instance().PauseAll(true);
            graphics::CVideoPlayer::PauseCurrent();
            graphics::CFlash::PauseAll(true);
            m_MediaPaused = true;
        }
    }
    // Called last, after the clock, media and cursor follow the new state.
    OnActivate(active);
}

bool CApplication::ChangeScreenMode(bool fullscreen, bool bpp32, int width, int height)
{
    // The requested size is stored before it is replaced by the desktop size, a mode from the
    // list, or a fitted window size.
    m_WindowWidth = width;
    m_WindowHeight = height;
    OnScreenModeChanging(fullscreen, bpp32, width, height);
    const uint32_t oldWidth = m_Renderer->GetWidth(), oldHeight = m_Renderer->GetHeight();
    const bool oldBpp32 = m_Renderer->Is32BPP(), oldFullScreen = m_Renderer->IsFullscreen();

    // A zero width or height asks for full screen at the desktop size and 32 bits.
    if ((width == 0 || height == 0) && m_SystemIntegration) {
        m_SystemIntegration->GetDesktopSize(width, height);
        bpp32 = true;
        fullscreen = true;
    }
    if (fullscreen) {
        // With no mode list the desktop's own mode is the one full-screen size known to work.
        if (m_Resolutions.empty() && m_SystemIntegration) {
            m_SystemIntegration->GetDesktopSize(width, height);
            bpp32 = true;
        }
        // Full screen uses a mode picked from the resolution list for the requested size and
        // depth.
        const graphics::Resolution mode = ChooseFullScreenMode(m_Resolutions, width, height, bpp32);
        width = int(mode.Width);
        height = int(mode.Height);
        bpp32 = mode.Bpp32;
    }
    // The clock stays paused for the whole change so the mode switch does not count as elapsed
    // time.
    CTimeManager::Instance().Pause(true);
    PrepareDevice();
    // Leaving full screen releases device resources and re-creates the device windowed before the
    // window itself changes.
    if (!fullscreen && oldFullScreen) {
        // Back to a window: the device is reset windowed before the window changes.
        m_Renderer->ReleaseDeviceResources(true);
        m_Renderer->GetBatcher()->BeforeReset();
        graphics::CDirect3D::Instance()->InitDevice(m_RendererHost->GetWindowHandle(), uint32_t(width), uint32_t(height),
                                                    false);
    }
    // A window may be shrunk to fit the work area, given its frame, the screen DPI scale and the
    // source resolution.
    if (!fullscreen && m_SystemIntegration) {
        FitInput in{};
        in.width = width;
        in.height = height;
        RECT outer{0, 0, width, height};
        m_SystemIntegration->AdjustWindowedSize(outer);
        in.outerWidth = outer.right;
        in.outerHeight = outer.bottom;
        RECT work;
        m_SystemIntegration->GetWorkAreaSize(work);
        in.workWidth = work.right;
        in.workHeight = work.bottom;
        m_SystemIntegration->GetScreenDpiScale(in.sx, in.sy);
        in.sourceWidth = m_Renderer->GetSourceResolution().x;
        in.sourceHeight = m_Renderer->GetSourceResolution().y;
        FitWindowToScreen(in, width, height);
    }

    bool changed = false;
    Log().Write("app", diag::LogInfo, "change screen mode...");
    if (m_SystemIntegration && m_SystemIntegration->CreateMainWindow(fullscreen, bpp32, width, height) &&
        m_Renderer->InitWindow(fullscreen, bpp32, uint32_t(width), uint32_t(height))) {
        QuietRecordingDevice();
        // True only when both the window and the renderer were set up and one of size, depth or
        // full-screen differs; a failed setup also returns false.
        changed = m_Renderer->GetWidth() != oldWidth || m_Renderer->GetHeight() != oldHeight ||
                  m_Renderer->Is32BPP() != oldBpp32 || m_Renderer->IsFullscreen() != oldFullScreen;
        Log().Write("app", diag::LogInfo, "screen mode changed");
        if (changed)
            OnScreenModeChanged(fullscreen, bpp32, width, height);
    }
    CTimeManager::Instance().Pause(false);
    // The new window counts as shown, so the active state is worked out again and the clip
    // re-applied.
    m_Minimized = false;
    UpdateActiveState();
    ApplyCursorClip();
    Log().Write("app", diag::LogInfo, "change screen mode complete");
    return changed;
}

void CApplication::PrepareDevice()
{
    // A window without OpenGL (dummy video driver) draws through a device that keeps nothing.
    if (m_DevicePrepared || !m_SystemIntegration)
        return;
    m_DevicePrepared = true;
    // The recording system is installed only when the shell cannot draw and no device exists yet.
    if (!m_SystemIntegration->CanDraw() && !graphics::CDirect3D::Instance()->GetDevice())
        graphics::CDirect3D::Instance()->SetSystemFactory(
            []() -> std::unique_ptr<device::ISystem> { return std::make_unique<device::CRecordingSystem>(); });
}

void CApplication::QuietRecordingDevice()
{
    // The cast gives nullptr for any other device, which is then left alone.
    if (auto* recording = dynamic_cast<device::CRecordingDevice*>(graphics::CDirect3D::Instance()->GetDevice()))
        recording->SetRecording(false);
}

void CApplication::SetCursorClip(bool enabled, int x, int y, int width, int height)
{
    // The rectangle is kept in source coordinates so ApplyCursorClip can map it again after a mode
    // change.
    m_ClipEnabled = enabled;
    m_ClipX = x;
    m_ClipY = y;
    m_ClipWidth = width;
    m_ClipHeight = height;
    if (enabled)
        ApplyCursorClip();
    else if (m_SystemIntegration)
        m_SystemIntegration->ClipCursor(nullptr);
}

void CApplication::ApplyCursorClip()
{
    if (!m_ClipEnabled || !m_SystemIntegration)
        return;
    // Source coordinates map to client ones by scale and aspect offset, then to screen ones.
    // Example: clip 0,0,800,600 at scale 1.5 with offset (160,0) gives client corners (160,0) and
    // (1360,900); fractions are truncated.
    const misc::Vector<float>& k = m_Renderer->GetScale();
    const misc::Vector<float>& o = m_Renderer->GetAspectOffset();
    POINT a{int(float(m_ClipX) * k.x + o.x), int(float(m_ClipY) * k.y + o.y)};
    POINT b{int(float(m_ClipX + m_ClipWidth) * k.x + o.x), int(float(m_ClipY + m_ClipHeight) * k.y + o.y)};
    m_SystemIntegration->ClientToScreen(a);
    m_SystemIntegration->ClientToScreen(b);
    const RECT r{a.x, a.y, b.x, b.y};
    m_SystemIntegration->ClipCursor(&r);
}

void CApplication::SetMainWindow(const boost::intrusive_ptr<gui::CBaseWindow>& window)
{
    m_WidgetManager->SetMainWindow(window);
}

gui::CBaseWindow* CApplication::GetMainWindow() const
{
    return m_WidgetManager->GetMainWindow().get();
}

gui::CBaseWindow* CApplication::GetTopWindow() const
{
    // Follows child windows down to the deepest one; nullptr when there is no main window.
    gui::CBaseWindow* w = GetMainWindow();
    while (w && w->GetChildWindow())
        w = w->GetChildWindow();
    return w;
}

void CApplication::DoShutdown()
{
    // m_ShutDown, set only at the end, makes later calls return at once.
    if (m_ShutDown)
        return;
    Log().Write("app", diag::LogTrace, "shutdown...");
    m_State = StateShutDown;
    // Widgets go before the renderer's device resources, and the shell's window is destroyed after
    // the cursor is unclipped.
    m_WidgetManager->Shutdown();
    m_Renderer->ReleaseDeviceResources(false);
    if (m_SystemIntegration) {
        m_SystemIntegration->ClipCursor(nullptr);
        m_SystemIntegration->Destroy();
    }
    StopFrameLimiter();
    m_ShutDown = true;
    Log().Write("app", diag::LogInfo, "shutdown complete...");
}

void ShellUpdateApplication()
{
    // These Shell entry points do nothing while no application exists.
    if (g_Application)
        g_Application->Update();
}

void ShellDrawApplication()
{
    if (g_Application)
        g_Application->Draw();
}

void ShellSetFocused(bool focused)
{
    // Only a real change is passed on.
    if (g_Application && g_Application->IsFocused() != focused)
        g_Application->SetFocused(focused);
}

void ShellSetMinimized(bool minimized)
{
    if (g_Application && g_Application->IsMinimized() != minimized)
        g_Application->SetMinimized(minimized);
}

} // namespace qz::core
