// Every member the framework's declaration binds, called with bad arguments of every kind: each
// call gives a report or a defined result, never a crash, a raised error or a box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "diag/log.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "luabind/registry_sweep.h"
#include "luabind/test_host.h"
#include "support/work_folder.h"
#include "sweep_samples.h"

TEST(BindQZSweep, BadArgumentsGiveReportsOrDefinedResults)
{
    qz::testing::WorkFolder folder("qz_bindqz_sweep_", "data");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    qz::diag::message::Supress(true);
    std::filesystem::current_path(folder / "data");
    {
        // The application is what scripts start from: its members need it.
        qz::core::CApplication app;
        kitfix::ReportingHost<qz::lua::CLua> host("sweep", false);
        qz::lua::BindQZ(host);
        ASSERT_TRUE(host.reports.empty()) << host.reports.front();
        kitfix::FrameworkSweepSamples samples(host);
        ASSERT_TRUE(samples.ready);
        ASSERT_EQ(samples.error, "");
        kitfix::SweepResult result = kitfix::RunRegistrySweep(host);
        RecordProperty("calls", result.calls);
        EXPECT_GT(result.calls, 10000);
        for (const std::string& f : result.failures) ADD_FAILURE() << f;
        samples.Close();
    }
    qz::diag::message::Supress(false);
    qz::diag::CLog::Instance().Close();
}
