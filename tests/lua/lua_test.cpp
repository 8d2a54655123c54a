// The Lua host: named states, script loading, error reports, collector steps, file watching.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <lua.hpp>

#include "diag/log.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "misc/file_watcher.h"
#include "platforms/os/message_box.h"
#include "support/read_file.h"

namespace {

namespace fs = std::filesystem;
using qz::lua::CLua;
using qz::misc::CFileWatcher;

// Each test gets an empty folder under the build tree with a scripts/sub tree, a log that the test
// reads back, file watching switched on and message boxes suppressed; TearDown closes the log.
class LuaHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(QZ_BINARY_DIR) / "tests" / "lua_host_test";
        // Removed first so that files and log lines left by an earlier run cannot be counted.
        fs::remove_all(dir);
        fs::create_directories(dir / "scripts" / "sub");
        logPath = (dir / "log.qzlog").string();
        ASSERT_TRUE(qz::diag::CLog::Instance().Open(logPath));
        // The switch is static and one test turns it off, so every test starts with it on.
        CFileWatcher::SetWatchingDisabled(false);
        qz::diag::message::Supress(true); // logged, never shown
    }
    void TearDown() override { qz::diag::CLog::Instance().Close(); }

    std::string Log()
    {
        return qz::testing::ReadLog(logPath);
    }
    // Counts overlapping matches, since each search resumes one character past the last hit: "aa"
    // occurs twice in "aaa".
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    void Write(const fs::path& file, const std::string& text)
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    // lua_tonumber gives 0 for a nil or non-numeric global, so an unset global reads as 0; the pop
    // leaves the stack as it was.
    static double Global(CLua& lua, const char* name)
    {
        lua_State* L = lua.GetLuaState();
        lua_getglobal(L, name);
        double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }

    fs::path dir;
    std::string logPath;
};

TEST_F(LuaHost, NamedStatesRegistry)
{
    EXPECT_EQ(qz::lua::GetLua("first"), nullptr);
    auto a = std::make_unique<CLua>("first", false);
    // This has the same name as a. The registry keeps a, and destroying b at the reset below does
    // not remove it.
    auto b = std::make_unique<CLua>("first", false);
    CLua unnamed("", false);
    EXPECT_EQ(qz::lua::GetLua("first"), a.get());
    // The unnamed state is not found by the empty name.
    EXPECT_EQ(qz::lua::GetLua(""), nullptr);
    EXPECT_EQ(a->GetId(), "first");
    b.reset(); // a second state of the name leaves the first registered
    EXPECT_EQ(qz::lua::GetLua("first"), a.get());
    a.reset();
    EXPECT_EQ(qz::lua::GetLua("first"), nullptr);
}

TEST_F(LuaHost, RunReportsErrorsAndStaysUsable)
{
    CLua lua("run", false);
    // The syntax error is logged once, tagged [lua][3], with the Lua Error caption.
    EXPECT_FALSE(lua.Run(std::string("x = = 1")));
    std::string log = Log();
    EXPECT_EQ(Count(log, "[lua][3]"), 1) << log;
    EXPECT_EQ(Count(log, "caption: Lua Error"), 1) << log;
    // The state still runs code after a failure, from both narrow and UTF-16 strings.
    EXPECT_TRUE(lua.Run(std::string("x = 2")));
    EXPECT_EQ(Global(lua, "x"), 2);
    EXPECT_TRUE(lua.Run(std::u16string(u"y = 3")));
    EXPECT_EQ(Global(lua, "y"), 3);
    // A message holding a format directive is shown unchanged.
    EXPECT_FALSE(lua.Run(std::string("error('bad %s %d %n', 0)")));
    EXPECT_NE(Log().find("bad %s %d %n"), std::string::npos);
    // An error value that is not a string is not reported, and leaves nothing on the stack.
    int top = lua_gettop(lua.GetLuaState());
    EXPECT_FALSE(lua.Run(std::string("error({})")));
    EXPECT_EQ(lua_gettop(lua.GetLuaState()), top);
    // The standard libraries and LuaFileSystem are there.
    EXPECT_TRUE(lua.Run(std::string("assert(type(lfs.currentdir) == 'function') assert(string.len('ab') == 2)")));
}

TEST_F(LuaHost, LoadScriptAndFolders)
{
    Write(dir / "scripts" / "a.lua", "loaded = (loaded or 0) + 1");
    Write(dir / "scripts" / "b.lua.bak", "loaded = (loaded or 0) + 10");
    Write(dir / "scripts" / "notes.txt", "this is not lua");
    Write(dir / "scripts" / "sub" / "c.lua", "loaded = (loaded or 0) + 100");
    Write(dir / "scripts" / "broken.lua", "x = = 1");
    Write(dir / "scripts" / "fails.lua", "error('runtime failure')");
    CLua lua("scripts", false);
    std::string folder = (dir / "scripts").string();

    lua.LoadScript((folder + "/missing.lua").c_str());
    EXPECT_EQ(Count(Log(), "[lua]"), 0) << "a missing file is skipped silently";

    // loaded stays unset, so Global reads 0.
    lua.LoadLuaScripts(folder.c_str()); // without the trailing slash nothing matches
    EXPECT_EQ(Global(lua, "loaded"), 0);

    lua.LoadLuaScripts((folder + "/").c_str());
    // 1 from a.lua plus 10 from b.lua.bak makes 11; c.lua's 100 would show if sub were entered.
    EXPECT_EQ(Global(lua, "loaded"), 11) << "a.lua and b.lua.bak, not the sub-folder";
    std::string log = Log();
    // Both bad files are logged, and loading goes on past them.
    EXPECT_NE(log.find("failed to load lua file: " + folder + "/broken.lua (LUA_ERRSYNTAX)"), std::string::npos) << log;
    EXPECT_NE(log.find("runtime failure"), std::string::npos);
    EXPECT_TRUE(lua.Run(std::string("z = 1")));
}

TEST_F(LuaHost, CollectorStepsOncePerSecondOfApplicationTime)
{
    CLua lua("gc", false);
    qz::lua::SetGcStepSize(1 << 20); // one step finishes a whole cycle here
    qz::lua::ResetGcStepTime(0);
    ASSERT_TRUE(lua.Run(std::string(
        "collectgarbage('stop') collected = 0 "
        "local p = newproxy(true) getmetatable(p).__gc = function() collected = collected + 1 end p = nil")));
    // With the last step time reset to 0, steps at 0, 500 and 1000 ms are not yet past the
    // one-second interval; 1001 is.
    for (uint32_t t : {0u, 500u, 1000u}) {
        qz::lua::StepGarbageCollectors(t);
        EXPECT_EQ(Global(lua, "collected"), 0) << "at " << t;
    }
    qz::lua::StepGarbageCollectors(1001);
    EXPECT_EQ(Global(lua, "collected"), 1);
    qz::lua::SetGcStepSize(5);
}

uint32_t g_Now = 0;
// Stands in for the watcher's clock, so the test sets the time through g_Now.
uint32_t FakeClock()
{
    return g_Now;
}

TEST_F(LuaHost, PollingWatcher)
{
    fs::path file = dir / "watched.lua";
    Write(file, "x = 1");
    // Polled every 1000 ms of the fake clock: the file is watched at 5000, a check at 5500 is too
    // early and one at 6001 is past the interval.
    CFileWatcher watcher(false, 1000);
    watcher.SetClockForTest(FakeClock);
    g_Now = 5000;
    EXPECT_TRUE(watcher.WatchFile(file.u16string(), false));
    // Watching a file twice succeeds but adds no second watch.
    EXPECT_TRUE(watcher.WatchFile(file.u16string(), false));
    EXPECT_EQ(watcher.WatchCount(), 1u);
    EXPECT_FALSE(watcher.WatchFile((dir / "none.lua").u16string(), false)) << "cannot be opened";
    EXPECT_FALSE(watcher.IsFilesChanged());

    // The file's time moves 10 s forward, which the next due poll sees as a change.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(10));
    g_Now = 5500;
    EXPECT_FALSE(watcher.IsFilesChanged()) << "not before the poll interval has passed";
    g_Now = 6001;
    EXPECT_TRUE(watcher.IsFilesChanged());
    ASSERT_EQ(watcher.GetChangedFiles().size(), 1u);
    EXPECT_EQ(watcher.GetChangedFiles()[0], file.u16string());
    watcher.ResetChanges();
    EXPECT_FALSE(watcher.IsFilesChanged());

    CFileWatcher::SetWatchingDisabled(true);
    CFileWatcher other(false, 1000);
    // With watching disabled, even a watch marked changed is refused and not counted.
    EXPECT_FALSE(other.WatchFile(file.u16string(), true));
    EXPECT_EQ(other.WatchCount(), 0u);
    CFileWatcher::SetWatchingDisabled(false);
}

TEST_F(LuaHost, ThreadedWatcherStopsPromptly)
{
    fs::path file = dir / "threaded.lua";
    Write(file, "x = 1");
    auto start = std::chrono::steady_clock::now();
    {
        CFileWatcher watcher(true, 1000);
        // A sleep far longer than the bound below: only a stop that wakes the thread meets it.
        watcher.SetThreadIntervalForTest(120000);
        EXPECT_TRUE(watcher.WatchFile(file.u16string(), true));
        // The second argument true marks the file as changed as soon as it is watched.
        EXPECT_TRUE(watcher.IsFilesChanged()) << "initially changed";
        watcher.ClearWatches(true);
        EXPECT_EQ(watcher.WatchCount(), 0u);
        EXPECT_TRUE(watcher.WatchFile(file.u16string(), false));
    } // the destructor stops and joins the thread
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
        << "stopping does not wait out the two-minute sleep";
}

TEST_F(LuaHost, ChangedScriptsAreReloaded)
{
    fs::path file = dir / "reload.lua";
    Write(file, "count = (count or 0) + 1");
    CLua lua("reload", true);
    ASSERT_NE(lua.GetFileWatcher(), nullptr);
    lua.LoadScript(file.string().c_str());
    EXPECT_EQ(Global(lua, "count"), 1);
    EXPECT_EQ(lua.GetFileWatcher()->WatchCount(), 1u);
    // Nothing has changed, so the script is not run again.
    lua.CheckFileChanges();
    EXPECT_EQ(Global(lua, "count"), 1);
    // Mark it changed the way the watch thread would.
    lua.GetFileWatcher()->WatchFile((dir / "other.lua").u16string(), true);
    Write(dir / "other.lua", "other = 1");
    // Runs other.lua, setting other to 1 and clearing the changes; the count of two is reload.lua
    // and other.lua, once each.
    lua.CheckFileChanges();
    EXPECT_EQ(Global(lua, "other"), 1);
    EXPECT_FALSE(lua.GetFileWatcher()->IsFilesChanged());
    EXPECT_EQ(lua.GetFileWatcher()->WatchCount(), 2u) << "a reloaded script is not watched twice";
}

} // namespace

namespace {

// A quit that the main loop has not taken up: a script that never returns is ended once the
// quit has waited its grace, in coroutines too, without a box; short scripts before the grace
// ends, and every script once the quit is taken up, run to their end.
bool g_QuitPending = false;
bool QuitPending()
{
    return g_QuitPending;
}

TEST_F(LuaHost, ARunawayScriptEndsOnceAQuitIsPending)
{
    // Boxes are allowed here, and the hook counts any that would be shown, so the zero below
    // proves that none was raised.
    qz::diag::message::Supress(false);
    int boxes = 0;
    // The lambda reaches the counter through a static pointer and so captures nothing.
    static int* s_Boxes = &boxes;
    qz::os::SetMessageBoxHook([](const char*, const char*) { return ++*s_Boxes, 1; });
    qz::lua::SetQuitPendingQuery(&QuitPending);
    {
        CLua lua("quit_test", false);
        g_QuitPending = true;
        // 1 + 2 + ... + 100000 = 100000 x 100001 / 2 = 5000050000, finished before the grace runs
        // out.
        EXPECT_TRUE(lua.Run("local s = 0 for i = 1, 100000 do s = s + i end done = s")) << "within the grace";
        EXPECT_EQ(Global(lua, "done"), 5000050000.0);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(lua.Run("while true do end"));
        // The coroutine is ended too, and error(e, 0) passes its message up unchanged as this
        // run's error.
        EXPECT_FALSE(lua.Run("local co = coroutine.create(function() while true do end end) "
                             "local ok, e = coroutine.resume(co) error(e, 0)"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        // Both ends are logged with the tag [lua][2] and the quit text, and neither is logged with
        // the tag [lua][3].
        EXPECT_EQ(Count(Log(), "[lua][2]: " + std::string(qz::lua::kQuitErrorText)), 2) << Log();
        EXPECT_EQ(Count(Log(), "[lua][3]"), 0) << Log();
        EXPECT_EQ(boxes, 0);

        // Taken up: the closing's scripts run to their end.
        g_QuitPending = false;
        EXPECT_TRUE(lua.Run("local s = 0 for i = 1, 1000000 do s = s + 1 end done = s"));
        EXPECT_EQ(Global(lua, "done"), 1000000.0);
    }
    // The query and the hook are process-wide, so they are cleared before other tests run.
    qz::lua::SetQuitPendingQuery(nullptr);
    qz::os::SetMessageBoxHook(nullptr);
}

} // namespace
