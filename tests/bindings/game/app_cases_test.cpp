// Runs the Lua cases under tests/bindings/game/app on a state declared as the program's main state
// is, each with a running game application handed in as `app` the way start-up hands it to
// "Init", once in each input state the command line can choose.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/game/bind_game.h"
#include "diag/message.h"
#include "game/app.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "luabind/case_runner.h"
#include "support/app_fixture.h"

namespace {

class AppCase : public qz::testing::AppFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(AppCase, RunsInEachInputState)
{
    const struct {
        int debug;
        const char* commandLine;
        const char* state;
        const char* level;
    } variants[] = {
        {0, "qzgame playback run.rec", "StateNormal", ""}, // replay words are read in debug mode only
        {2, "qzgame record run.rec", "StateRecord", "run.rec"},
        {2, "qzgame playback run.rec", "StatePlayback", "run.rec"},
    };
    for (const auto& v : variants) {
        qz::testing::KeepStreams streams;
        std::ofstream(root / "game" / "game.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings debug=\"" << v.debug
            << "\" company=\"QZ Tests\" product=\"App Test\" version=\"203\"/>\n";
        {
            game::CApp app(v.commandLine);
            ASSERT_TRUE(app.Init());
            kitfix::ReportingHost<qz::lua::CLua> host("app_cases", false);
            qz::lua::BindQZ(host);
            game::BindGameToLua(host);
            const std::string setup = std::string("variant = {state = game.CApp.") + v.state + ", level = '" +
                                      v.level + "'} function take_app(a) app = a end";
            ASSERT_EQ(host.Run(setup.c_str()), "");
            ASSERT_TRUE(qz::luabind::CallLuaProcedure(host, "take_app", static_cast<game::CApp*>(&app)));
            for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/game/app", GetParam()))
                ADD_FAILURE() << v.commandLine << " (debug " << v.debug << "): " << f;
            if (app.GetState() == game::CApp::StateRecord)
                app.StartRecord(""); // nothing to save at the end
        }
        qz::diag::message::Supress(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/game/app")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
