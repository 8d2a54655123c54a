// Runs the Lua case files under tests/bindings/qz/core: `qz.core` needs the application object
// alive, so each file gets its own application in a game folder of its own, with two sounds
// declared ("tone", 4 s, and "blip", 0.1 s, in the group "sfx"). The program's time manager runs
// on a clock the files move with `advance(ms)`, which also runs the time manager's and the audio
// manager's frame steps; `frame_interval()` gives the frame limiter's interval in milliseconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "core/frame_limiter.h"
#include "core/time_manager.h"
#include "diag/log.h"
#include "diag/message.h"
#include "fixtures/oggwriter.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"
#include "sound/audiomanager.h"
#include "sound/sounddecls.h"
#include "support/work_folder.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

double g_ClockMs = 0;

// Before main: OpenAL reads its driver list once, and the time manager takes its clock when it is
// first used.
const bool g_Setup = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    qz::core::CTimeManager::SetInstanceClock([] { return g_ClockMs; });
    return true;
}();

int Advance(lua_State* L)
{
    g_ClockMs += luaL_checknumber(L, 1);
    qz::core::CTimeManager::Instance().Update();
    qz::core::CAudioManager::Instance().Update();
    return 0;
}

int FrameInterval(lua_State* L)
{
    lua_pushnumber(L, qz::core::CFrameLimiter::Instance().GetInterval());
    return 1;
}

const char* kSounds = R"(<?xml version="1.0" encoding="utf-8"?>
<sounds>
  <sound id="tone" file="sfx/tone.ogg" group_template="sfx" balance="0.25" volume="80" priority="2" repeat="1"/>
  <sound id="blip" file="sfx/blip.ogg" group_template="sfx"/>
</sounds>
)";

class BindQZCoreCase : public ::testing::TestWithParam<std::string> {};

TEST_P(BindQZCoreCase, Runs)
{
    qz::testing::WorkFolder folder("qz_bindqz_core_cases_", "game");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    std::filesystem::current_path(folder / "game");
    std::ofstream("game.xml") << "<?xml version=\"1.0\"?><settings company=\"QZ Tests\" product=\"Core Cases\">"
                                 "<menu id=\"main\" x=\"1\"><item id=\"a\"/><item id=\"b\"/></menu><tail/></settings>";
    std::filesystem::create_directories("properties");
    std::ofstream("properties/sounds.xml") << kSounds;
    qz::fixtures::OggTone tone;
    tone.seconds = 4.0;
    ASSERT_TRUE(qz::fixtures::WriteOggTone("sfx/tone.ogg", tone));
    tone.seconds = 0.1;
    ASSERT_TRUE(qz::fixtures::WriteOggTone("sfx/blip.ogg", tone));
    qz::diag::message::Supress(true);
    {
        qz::core::CApplication app;
        qz::core::CAudioManager& audio = qz::core::CAudioManager::Instance();
        qz::sound::CSoundDecls decls;
        ASSERT_TRUE(decls.Load());
        audio.ClearSoundTypes();
        audio.LoadSoundTypes(decls);
        QzHost host("bindqz_core_cases", false);
        qz::lua::BindQZ(host);
        ASSERT_TRUE(host.reports.empty()) << host.reports.front();
        lua_register(host.GetLuaState(), "advance", &Advance);
        lua_register(host.GetLuaState(), "frame_interval", &FrameInterval);
        // The manager's first step carries its start-up offset: taken here, every advance is exact.
        qz::core::CTimeManager::Instance().Update();
        for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/qz/core", GetParam()))
            ADD_FAILURE() << f;
        audio.StopAll(0);
        audio.Update();
    }
    qz::diag::message::Supress(false);
    qz::diag::CLog::Instance().Close();
}

INSTANTIATE_TEST_SUITE_P(Cases, BindQZCoreCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/qz/core")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
