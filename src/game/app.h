#pragma once
#include <memory>
#include <string>

#include "app/application.h"

namespace qz::core {
class CGroupTimer;
class CStandaloneApplicationWindows;
}
namespace qz::lua {
class CLua;
}

namespace game {

// The game application: the game's start-up on top of the framework's application object.
class CApp : public qz::core::CApplication {
public:
    enum InputState { StateNormal = 0, StateRecord = 1, StatePlayback = 2 };

    // `commandLine` is the program's arguments joined by spaces.
    explicit CApp(std::string commandLine = {});
    ~CApp() override;

    bool Init() override;
    void OnClose() override;
    int32_t OnSystemEvent() override;
    void OnActivate(bool active) override;
    void OnDraw() override;
    void OnUpdate() override;
    void DoLoad() override;

    int32_t OnKeyEvent() { return OnSystemEvent(); }
    void Draw() { OnDraw(); }

    void SetWorkingFolder(const std::u16string& folder) { m_WorkingFolder = folder; }
    const std::u16string& GetWorkingFolder() const { return m_WorkingFolder; }
    InputState GetState() const { return m_InputState; }
    void StartRecord(const std::string& file);
    void StartPlayback(const std::string& file);
    const std::string& GetReplayFile() const { return m_ReplayFile; }
    bool SavesDisabled() const { return m_SavesDisabled; }
    qz::core::CGroupTimer* GetMainTimerGroup() const { return m_MainTimerGroup; }
    qz::lua::CLua* GetMainLua() const { return m_Lua.get(); }
    // Called once by the loading window when it is done: the cursor images, then "Run".
    void StartGame();

private:
    void RunCloseScript();
    void RedirectStandardStreams();
    void ReadReplayWords();

    qz::core::CGroupTimer* m_MainTimerGroup = nullptr;
    std::string m_CommandLine;
    std::u16string m_WorkingFolder;
    std::unique_ptr<qz::core::CStandaloneApplicationWindows> m_Shell;
    std::unique_ptr<qz::lua::CLua> m_Lua;
    InputState m_InputState = StateNormal;
    std::string m_ReplayFile;
    bool m_SavesDisabled = false;
    bool m_HasMainScript = false;
};

// The debug keys' frame limit (60 at start) and the frames counter: process-wide, so tests put
// them back.
unsigned GetDebugFrameLimit();
void ResetFramesCounterForTest();

// One process-wide generator shared with the particle systems: seed 7, never reseeded.
float NextRandomFloat();
// Tests only: back to the state the program starts with.
void ResetNextRandomFloatForTest();

// The script interface `CApp::Init` declares on its Lua host "main" right after creating it. The
// declarations sit above the game, so the program installs them before `Init`; with none
// installed (null) `Init` declares nothing and goes on.
using ScriptInterface = void (*)(qz::lua::CLua& host);
void SetScriptInterface(ScriptInterface declare);
ScriptInterface GetScriptInterface();

} // namespace game
