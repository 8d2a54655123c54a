#include "qzgame/entry.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "bindings/game/bind_game.h"
#include "bindings/minigames/bind_minigames.h"
#include "bindings/qe/bind_qe.h"
#include "core/settings.h"
#include "diag/log.h"
#include "game/app.h"
#include "game/load_window.h"
#include "gui/base_widget.h"
#include "misc/atomic_file.h"
#include "misc/file_system.h"
#include "misc/file_watcher.h"
#include "misc/string_conversion.h"
#include "platforms/os/loaded_libraries.h"
#include "platforms/os/message_box.h"
#include "platforms/os/signals.h"
#include "qe/quest_data.h"
#include "qe/script_functions.h"
#include "qzgame/address_sanitizer.h"

namespace qz::platform {
namespace {

bool Has(const std::string& commandLine, const char* option)
{
    return commandLine.find(option) != std::string::npos;
}

// The program's own folder, from the link the kernel keeps to the executable.
std::string ProgramFolder()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return {};
    path.resize(size_t(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The script interface the game declares on its Lua host "main": the framework's, the game's,
// then the quest engine's.
void DeclareScriptInterface(lua::CLua& host)
{
    lua::BindQZ(host);
    game::BindGameToLua(host);
    qe::BindQuestEngineToLua(host);
}

int WriteVersion()
{
    const std::string text = misc::WideToUtf8(VersionText());
    misc::CAtomicFile file;
    if (!file.Open("version.txt") || !file.Write(text.data(), text.size()) || !file.Commit())
        std::fprintf(stderr, "version.txt could not be written\n");
    std::fputs(text.c_str(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    os::ShowMessageBox("Version", text.c_str());
    return 0;
}

// A start that cannot go on: the reason on the standard error stream and, unless the run is
// unattended (where the box itself goes there), in a box.
void TellStartFailure(const std::string& text, bool batch)
{
    if (!batch)
        std::fprintf(stderr, "%s\n", text.c_str());
    os::ShowMessageBox("Error", text.c_str());
}

} // namespace

std::u16string VersionText()
{
    return u"QZ Hidden-Object Game Engine for Linux\n"
           u"Version: Legacy (Lua Scripts) 1.1.5\n" +
           core::GetFrameworkVersion() + u"\n" + qe::GetVersionString();
}

std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

int GameMain(const std::string& commandLine)
{
    // A termination request ends the run through the normal shutdown, wherever it finds it, and
    // a write over the file-size limit fails like one to a full disk.
    os::CatchTerminationRequests();
    os::IgnoreFileSizeLimitSignal();

    if (Has(commandLine, "--version"))
        return WriteVersion();

    // The dump writers run unattended: nothing waits for a click, and whatever would have been
    // shown in a box is on the standard error stream (and in the log, as always).
    const bool batch = Has(commandLine, "--create-dumps") || Has(commandLine, "--dump-textures");
    os::SetBoxesToStandardError(batch);

    // No script watcher threads in a normal run.
    misc::CFileWatcher::SetWatchingDisabled(true);

    const std::string folder = ProgramFolder();
    if (!folder.empty() && ::chdir(folder.c_str()) != 0)
        std::fprintf(stderr, "cannot enter the program's folder %s\n", folder.c_str());

    // Everything the game knows about itself starts from game.xml: without it there is no
    // product, no data folder and no log to report to.
    if (!misc::PathFileExists(u"game.xml")) {
        std::string where;
        std::u16string cwd;
        if (misc::GetCurrentDir(cwd))
            where = misc::WideToUtf8(cwd);
        TellStartFailure("game.xml not found in " + where, batch);
        return 2;
    }

    game::SetScriptInterface(&DeclareScriptInterface);
    qe::SetLevelScriptInterface(&qe::BindQuestEngineToLua, &qzminigames::BindMiniGameToLua);
    int exitCode = 0;
    {
        game::CApp app(commandLine);
        std::u16string cwd;
        misc::GetCurrentDir(cwd);
        app.SetWorkingFolder(cwd);

        if (!app.GetGameSettingsProblem().empty()) {
            TellStartFailure(app.GetGameSettingsProblem(), batch);
            return 2;
        }
        const bool ready = app.Init();
#if QZ_ADDRESS_SANITIZER
        // The leak report at exit must be able to name the OpenGL driver whose blocks it is told
        // to pass over (qzgame_main.cpp), so the driver stays mapped after the window goes.
        os::KeepLoadedUntilExit("swrast_dri.so");
#endif
        if (ready) {
            gui::CBaseWidget::SetApplicationSettings(app.GetSettings());
            if (Has(commandLine, "--create-dumps")) {
                // In the dumps' own order (the application's list of resource loaders, which
                // the game extends with the quest); each writer logs its own failures, and a
                // dump that is not written makes the run fail.
                if (!app.GetResourceLoaders().SaveDumps())
                    exitCode = 1;
            } else if (Has(commandLine, "--dump-textures")) {
                if (!app.GetResourceLoaders().SaveDump("textures"))
                    exitCode = 1;
            } else {
                // Input record or playback skips the loading window's waiting.
                boost::intrusive_ptr<game::CLoadWindow> loading(new game::CLoadWindow(app.GetState() != game::CApp::StateNormal));
                // Its look is the "loading" window, wherever the settings hold it.
                const core::CSettingsGroup& templates = app.GetSettings()->GetChild("GUITemplates");
                loading->Load(app.GetSettings()->GetChildByAttribute("window", "id", "loading", true), templates);
                loading->UpdateLayout();
                app.SetMainWindow(loading);
                app.Run();
                loading.reset();
            }
        }
        app.DoShutdown();
    }
    return exitCode;
}

} // namespace qz::platform
