#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "app/resource_loaders.h"
#include "platforms/sdl/system_integration.h"
#include "graphics/resolution.h"

namespace qz::gui {
class CWidgetManager;
class CFpsCounter;
class CBaseWindow;
} // namespace qz::gui

namespace qz::graphics {
class CRenderer;
}
namespace qz::lua {
class CLua;
}

namespace qz::core {

class CSettings;
class CSettingsGroup;
class CResourceDeclarations;

// The application object: reads the application settings, owns the settings root, the widget
// manager and the frames counter, holds the shell, and runs one frame at a time.
class CApplication {
public:
    enum State { StateCreated = 0, StateLoading = 1, StateLoadingInactive = 2, StateRunning = 3, StateShutDown = 4 };

    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    virtual bool Init();
    virtual void DoShutdown();
    virtual void OnClose() {}
    virtual int32_t OnSystemEvent();
    virtual void OnBindLua(lua::CLua* host) {}
    virtual void OnScreenModeChanged(bool fullscreen, bool bpp32, int width, int height) {}
    virtual void OnScreenModeChanging(bool fullscreen, bool bpp32, int width, int height) {}
    virtual void OnActivate(bool active) {}
    virtual void OnDraw();
    virtual void OnUpdate() {}
    virtual void DoLoad();

    // Hands over the shell (null takes it back): the application becomes the shell's client, and
    // the widget manager, the cursor and modal windows reach the shell through it.
    void SetSystemIntegration(CSystemIntegration* shell);
    CSystemIntegration* GetSystemIntegration() const { return m_SystemIntegration; }
    void Load();
    void Run();
    void Stop();
    void Shutdown() { m_QuitRequested = true; }
    bool IsShutDown() const { return m_ShutDown; }
    void Update();
    void Draw();
    bool IsActive() const { return !m_Minimized && m_Focused; }
    bool IsMinimized() const { return m_Minimized; }
    bool IsFocused() const { return m_Focused; }
    void LimitFPS(int fps);
    bool ChangeScreenMode(bool fullscreen, bool bpp32, int width, int height);
    void GetWindowSize(int& width, int& height) const
    {
        width = m_WindowWidth;
        height = m_WindowHeight;
    }
    void SetCursorClip(bool enabled, int x, int y, int width, int height);
    void SetMainWindow(const boost::intrusive_ptr<gui::CBaseWindow>& window);
    gui::CBaseWindow* GetMainWindow() const;
    gui::CBaseWindow* GetTopWindow() const;
    gui::CWidgetManager* GetWidgetManager() const { return m_WidgetManager.get(); }
    CSettings* GetSettings() const { return m_Settings.get(); }
    CResourceDeclarations* GetResourceDeclarations() const { return m_ResourceDeclarations.get(); }
    // The resource descriptions the start-up loads and "--create-dumps" writes.
    CResourceLoaders& GetResourceLoaders() { return m_ResourceLoaders; }
    bool GetAllOnDemand() const { return m_AllOnDemand; }
    gui::CFpsCounter* GetFpsCounter() const { return m_FpsCounter.get(); }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level);
    const std::u16string& GetAppDataFolder() const { return m_DataFolder; }
    const std::u16string& GetProductName() const { return m_Product; }
    const std::u16string& GetCompanyName() const { return m_Company; }
    const std::u16string& GetWindowTitle() const { return m_WindowTitle; }
    const std::u16string& GetFullVersion() const { return m_FullVersion; }
    unsigned GetVersion() const { return m_Version; }
    int GetAppState() const { return m_State; }
    int GetFrameLimit() const { return m_FrameLimit; }
    float GetLoadProgress() const { return m_LoadTotal ? float(m_LoadDone) / float(m_LoadTotal) : 0.f; }
    bool IsMediaPaused() const { return m_MediaPaused; }
    // Whether game.xml was found and read; a missing file leaves every setting at its default.
    bool HasGameSettings() const { return m_GameSettingsRead; }
    // What keeps game.xml from naming the game (the file unreadable, empty, or without its
    // "company" or "product"), empty when nothing does. Without those names there is no data
    // folder of the game's own: no log is opened and no folder made; the entry function stops.
    const std::string& GetGameSettingsProblem() const { return m_GameSettingsProblem; }
    // A termination request or the window's close that the loop has not taken up yet (Stop takes
    // it): a script that runs on past it is ended (lua::SetQuitPendingQuery).
    bool IsQuitPending() const;

    graphics::CRenderer* GetRenderer() const { return m_Renderer.get(); }
    // The renderer's display state as the shell and the screen-mode change see it.
    bool IsFullScreen() const;
    bool IsBpp32() const;
    // The display modes to choose full-screen modes from (the renderer's list, or the platform's
    // when the device reports none).
    const graphics::ResolutionsT& GetAvailableResolutions() const { return m_Resolutions; }
    void SetAvailableResolutionsForTest(graphics::ResolutionsT modes) { m_Resolutions = std::move(modes); }
    void SetSourceSize(int width, int height);

    // WM_DISPLAYCHANGE: whether the new desktop mode is the one the application already shows,
    // and the request to re-check the windowed mode at the next frame.
    bool IsScreenModeCurrent(int width, int height, bool bpp32) const;
    void RequestScreenModeCheck(bool bpp32);

    // Flags set directly by a shell that does not report them through messages.
    void SetFocused(bool focused);
    void SetMinimized(bool minimized);
    void UpdateActiveState();

    // Frames drawn (BeginScene to EndScene) since the start; useful to tests and the frame counter.
    uint64_t GetFramesDrawn() const { return m_FramesDrawn; }
    uint64_t GetFramesUpdated() const { return m_FramesUpdated; }

protected:
    void ReadGameSettings();
    // The start-up's warnings and errors that waited for a log that will not open.
    void TellHeldLinesOnStandardError();
    void CreateDataFolder();
    void ApplyCursorClip();
    void DrawLetterbox();
    void WaitForFrame();
    void PrepareDevice();
    void QuietRecordingDevice();
    void StopFrameLimiter();

    int m_State = StateCreated;
    std::u16string m_Company;
    std::u16string m_Product;
    unsigned m_Version = 0;
    std::u16string m_FullVersion;
    std::u16string m_WindowTitle;
    std::unique_ptr<CSettings> m_Settings;
    std::unique_ptr<CResourceDeclarations> m_ResourceDeclarations;
    CResourceLoaders m_ResourceLoaders;
    CSystemIntegration* m_SystemIntegration = nullptr;
    std::unique_ptr<graphics::CRenderer> m_Renderer;
    std::unique_ptr<gui::CWidgetManager> m_WidgetManager;
    bool m_Minimized = false;
    bool m_Focused = true;
    bool m_Active = true;
    bool m_MediaPaused = false;
    int m_DebugLevel = 0;
    int m_ClipX = 0, m_ClipY = 0, m_ClipWidth = 0, m_ClipHeight = 0;
    bool m_ClipEnabled = false;
    bool m_ShutDown = false;
    bool m_QuitRequested = false;
    bool m_QuitTaken = false;
    std::u16string m_DataFolder;
    std::unique_ptr<gui::CFpsCounter> m_FpsCounter;
    int m_LoadTotal = 0;
    int m_LoadDone = 0;
    int m_WindowWidth = 1024;
    int m_WindowHeight = 768;

    bool m_GameSettingsRead = false;
    std::string m_GameSettingsProblem;
    bool m_AllOnDemand = true;
    graphics::ResolutionsT m_Resolutions;
    std::unique_ptr<class CRendererHost> m_RendererHost;
    std::unique_ptr<class CApplicationShellClient> m_ShellClient;
    bool m_DevicePrepared = false;
    int m_FrameLimit = 0;
    uint64_t m_FramesDrawn = 0;
    uint64_t m_FramesUpdated = 0;
};

// The one application of the process.
extern CApplication* g_Application;

// The application's update and draw, and its focused and minimised flags, for a shell that calls
// plain functions (the SDL shell goes through its client interface instead).
void ShellUpdateApplication();
void ShellDrawApplication();
void ShellSetFocused(bool focused);
void ShellSetMinimized(bool minimized);

// "Tessary Framework Library 1.2.3:13544 (branches)"
std::u16string GetFrameworkVersion();

} // namespace qz::core
