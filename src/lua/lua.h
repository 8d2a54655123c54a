#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "luabind/host.h"
#include "misc/script_liveness.h"

namespace qz::misc {
class CFileWatcher;
}

namespace qz::lua {

// A named Lua state: standard libraries and LuaFileSystem opened, scripts loaded through the
// game pack, every Lua error shown in a "Lua Error" box and written to the log channel "lua".
// States with a name are registered so bound code and scripts can find them.
// Script holders of a state they do not own see it gone once it is deleted.
class CLua : public qz::luabind::CHost, public qz::misc::CScriptTracked {
public:
    CLua(const std::string& name, bool watchScripts);
    ~CLua() override;

    void ReportError(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // Reports the message on the top of the stack (as text, never as a format) and pops it.
    virtual void ReportStackError();

    void LoadScript(const char* path); // the file's changes are watched when the state watches
    void LoadLuaScripts(const char* folder);
    bool Run(const std::string& text);
    bool Run(const std::u16string& text);
    void CheckFileChanges();
    // A full garbage collection of the state.
    void CollectGarbage();
    const std::string& GetId() const { return m_Name; }
    qz::misc::CFileWatcher* GetFileWatcher() const { return m_Watcher.get(); }

private:
    void LoadScriptFile(const char* path);

    std::string m_Name;
    std::unique_ptr<qz::misc::CFileWatcher> m_Watcher;
};

CLua* GetLua(const std::string& name);

// Deletes a state that scripts let go of: at once, or, while code of that state still runs (a
// script dropped the last reference to the state that runs it), once that code has returned.
void DeleteWhenIdle(CLua* state);

// One incremental collection step for every registered state once per second of application
// time; the application calls it every frame.
void StepGarbageCollectors();
void StepGarbageCollectors(uint32_t nowMs);
void SetGcStepSize(int size);
// A quit asked for (a termination request, the window's close) that the main loop has not taken
// up yet; the application installs it. Every state counts the instructions its scripts run: a
// script still running once such a quit has waited kQuitGraceMs is ended with the error
// kQuitErrorText, so that a script that never returns cannot keep the program from closing.
void SetQuitPendingQuery(bool (*pending)());
constexpr uint32_t kQuitGraceMs = 1000;
inline constexpr const char* kQuitErrorText = "script stopped: the program is closing";

// Where StepGarbageCollectors() reads the application time (the time manager unless set).
void SetGcTimeSource(uint32_t (*now)());
// Forgets the time of the last step (tests).
void ResetGcStepTime(uint32_t lastMs = 0);

} // namespace qz::lua
