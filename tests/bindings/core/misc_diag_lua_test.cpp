// What the Lua case files can't see: log lines, message boxes, watcher threads and
// Lua states that scripts make, find and let go of.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bindings/core/bind_qz.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "luabind/test_host.h"
#include "support/log_capture.h"
#include "support/work_folder.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

// The process's threads that have not begun to exit. A joined thread may stay listed for a
// moment after the join returns, while the kernel finishes its exit; it is then marked as exiting
// (PF_EXITING in the flags of its stat line), which the kernel does before it lets the join return.
int ThreadCount()
{
    constexpr unsigned long kExiting = 0x4;
    int running = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue; // gone since it was listed
        // "tid (name) state ppid pgrp session tty tpgid flags ...": the name may hold anything.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string state;
        long ppid = 0, pgrp = 0, session = 0, tty = 0, tpgid = 0;
        unsigned long flags = 0;
        fields >> state >> ppid >> pgrp >> session >> tty >> tpgid >> flags;
        if (fields && !(flags & kExiting))
            ++running;
    }
    return running;
}

TEST(DiagLua, LogLinesAreTheScriptsTextWithOnlyDoubledPerCentFolded)
{
    qz::testing::LogCapture log;
    QzHost host("diaglua", false);
    qz::lua::BindQZ(host);
    ASSERT_EQ("", host.Run(("qz.diag.LogA('lua', 2, 'x') "
                                     "qz.diag.LogA('lua', 2, '50%% %s %n %d') "
                                     "qz.diag.LogW('wide', qz.diag.LogError, '\\208\\175 100%%')")));
    const std::string text = log.Text();
    EXPECT_EQ(log.Count("[lua][2]: x\n"), 1) << text;
    EXPECT_EQ(log.Count("[lua][2]: 50% %s %n %d\n"), 1) << text;
    EXPECT_EQ(log.Count("[wide][3]: \xD0\xAF 100%\n"), 1) << text;
    EXPECT_TRUE(host.reports.empty());
}

TEST(DiagLua, SuppressedMessageFunctionsOnlyLog)
{
    qz::testing::LogCapture log;
    QzHost host("diagbox", false);
    qz::lua::BindQZ(host);
    ASSERT_EQ("", host.Run(("qz.diag.message.Supress(true) "
                                     "qz.diag.message.ShowA('one') qz.diag.message.ShowA('cap', 'two') "
                                     "qz.diag.message.ShowW('three') qz.diag.message.ShowW('wcap', 'four') "
                                     "qz.misc.MessageBox('five', 'mcap', 4) qz.misc.MessageBoxW('six', 4) "
                                     "qz.diag.message.Supress(false)")));
    for (const char* line : {"caption: Message\nmessage: one", "caption: cap\nmessage: two",
                             "caption: Message\nmessage: three", "caption: wcap\nmessage: four",
                             "caption: mcap\nmessage: five", "caption: Message\nmessage: six"})
        EXPECT_EQ(log.Count(line), 1) << line;
    EXPECT_TRUE(host.reports.empty());
}

TEST(MiscLua, CollectingAThreadedWatcherJoinsItsThreads)
{
    const qz::testing::TempFolder folder("qz_watcher_lua_");
    QzHost host("watcher", false);
    qz::lua::BindQZ(host);
    const int before = ThreadCount();
    const std::string a = (folder / "a.txt").string(), b = (folder / "b.txt").string();
    // The files exist: each watcher thread keeps watching until it is stopped.
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    ASSERT_EQ("", host.Run(("watcher = qz.misc.CFileWatcher(true, 1000) "
                            "assert(watcher.WatchFile('" + a + "', false)) "
                            "assert(watcher.WatchFile('" + b + "', false))").c_str()));
    EXPECT_EQ(ThreadCount(), before + 2);
    ASSERT_EQ("", host.Run(("watcher = nil collectgarbage('collect')")));
    EXPECT_EQ(ThreadCount(), before) << "the threads were joined before collectgarbage returned";
}

TEST(LuaLua, HostsMadeInLuaAreFoundByNameUntilCollected)
{
    QzHost host("luamain", false);
    qz::lua::BindQZ(host);
    ASSERT_EQ("", host.Run((
        "local main = qz.lua.CLua.GetLua('luamain') "
        "assert(main.GetId().c_str() == 'luamain') "
        "other = qz.lua.CLua('luaother', false) "
        "qz.lua.BindQZ(other) "
        "assert(other.Run(std.string('assert(qz.misc.BitwiseOr(1, 2) == 3) assert(qz.lua.CLua.GetLua(\"luaother\"))')))")));
    EXPECT_NE(qz::lua::GetLua("luaother"), nullptr);
    EXPECT_EQ("", host.Run(("other = nil collectgarbage('collect')")));
    EXPECT_EQ(qz::lua::GetLua("luaother"), nullptr);
    EXPECT_TRUE(host.reports.empty());
}

TEST(LuaLua, RunWithAPlainStringRunsAndErrorsReturnFalse)
{
    qz::diag::message::Supress(true);
    qz::testing::LogCapture log;
    QzHost host("luarun", false);
    qz::lua::BindQZ(host);
    ASSERT_EQ("", host.Run(("other = qz.lua.CLua('luarun2', false) "
                                     "assert(other.Run('x = 1') == true) "
                                     "assert(other.Run(std.string('assert(x == 1)')) == true) "
                                     "assert(other.Run(std.string('error(\"boom\")')) == false)")));
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    EXPECT_EQ(log.Count("[lua][3]: "), 1) << log.Text();
    EXPECT_TRUE(log.Contains("boom")) << log.Text();
    qz::diag::message::Supress(false);
}

TEST(LuaLua, AHostFoundByNameIsDeadOnceItIsDeleted)
{
    QzHost host("luaholder", false);
    qz::lua::BindQZ(host);
    {
        qz::lua::CLua level("luaholder_level", false);
        ASSERT_EQ("", host.Run(("level = qz.lua.CLua.GetLua('luaholder_level') "
                                         "assert(level.GetId().c_str() == 'luaholder_level')")));
    }
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ("", host.Run(("assert(level.GetId() == nil)")));
    EXPECT_FALSE(host.reports.empty()) << "a dead holder is refused, never used";
}

TEST(LuaLua, AHostLetGoOfWhileItsCodeRunsGoesAfterTheCallReturns)
{
    QzHost host("luaself", false);
    qz::lua::BindQZ(host);
    ASSERT_EQ("", host.Run("inner = qz.lua.CLua('luaself_inner', false) qz.lua.BindQZ(inner)"));
    qz::lua::CLua* inner = qz::lua::GetLua("luaself_inner");
    ASSERT_NE(inner, nullptr);
    // The inner host's code (run from the program, as an event handler is) makes the outer host
    // drop and collect it, then goes on running in the inner state.
    EXPECT_TRUE(inner->Run(std::string(
        "qz.lua.CLua.GetLua('luaself').Run(std.string('inner = nil collectgarbage(\"collect\")')) "
        "local t = {} for i = 1, 1000 do t[i] = {i} end collectgarbage('collect') "
        "assert(qz.lua.CLua.GetLua('luaself_inner').GetId().c_str() == 'luaself_inner')")));
    EXPECT_EQ(qz::lua::GetLua("luaself_inner"), nullptr) << "deleted once its call returned";
    EXPECT_EQ("", host.Run("assert(inner == nil)"));
    EXPECT_TRUE(host.reports.empty());
}

} // namespace
