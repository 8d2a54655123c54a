// Scripts reach the recorder and the player through qz.replay.g_Record.Instance() and
// qz.replay.g_Playback.Instance() (methods are called with a dot: the object is bound to them).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bindings/core/bind_qz.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "replay/playback.h"
#include "replay/record.h"
#include "support/work_folder.h"

// Each step runs as its own script, so a failing assert is reported together with the step's text.
TEST(ReplayLua, InstancesDriveTheProcessWideRecorderAndPlayer)
{
    // While suppressed, the message functions only log, so a failing step shows no box.
    qz::diag::message::Supress(true);
    const qz::testing::TempFolder folder("qz_replay_lua_");
    const std::filesystem::path file = folder / "qz_replay_lua_test.replay";
    qz::lua::CLua host("replaylua", false);
    qz::lua::BindQZ(host);
    // The first assert shows that BindQZ makes neither global; the script then sets both from the
    // Instance() calls.
    ASSERT_TRUE(host.Run("assert(g_Record == nil and g_Playback == nil, 'no globals') "
                         "g_Record = qz.replay.g_Record.Instance() g_Playback = qz.replay.g_Playback.Instance()"));
    // A method bound to the object reads as a non-nil field, so this checks the method is
    // reachable without calling it.
    ASSERT_TRUE(host.Run("assert(g_Record.IsRecording, 'no method')"));
    ASSERT_TRUE(host.Run("assert(__get_typeex(g_Record) == 'qz.replay.CRecord', __get_typeex(g_Record))"));
    const std::string path = file.string();
    // The steps run in order: the recording is stopped before it is saved to path, playback loads
    // that same file, and loading the empty path must return false.
    for (const std::string& step :
         {std::string("assert(not g_Record.IsRecording())"), std::string("g_Record.Start()"),
          std::string("assert(g_Record.IsRecording())"), std::string("g_Record.Stop()"),
          "assert(g_Record.SaveEvents('" + path + "'))", "assert(g_Playback.LoadEvents('" + path + "'))",
          std::string("assert(not g_Playback.LoadEvents(''))"), std::string("g_Playback.Start()"),
          std::string("assert(g_Playback.IsPlaying())"), std::string("g_Playback.Stop()"),
          std::string("assert(not g_Playback.IsPlaying())")})
        EXPECT_TRUE(host.Run(step)) << step;
    // Read from C++: the script's instance is the process-wide recorder.
    EXPECT_FALSE(qz::replay::CRecord::Instance().IsRecording());
    // SaveEvents wrote the replay file into the temporary folder.
    EXPECT_TRUE(std::filesystem::exists(file));
}
