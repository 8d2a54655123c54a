/*
 * Checks the CLog singleton together with the message-box and assertion helpers that write to it.
 * Every line is compared as exact text: a "[hh:mm:ss:mmm]" stamp, the channel, the numeric level
 * (3 error, 2 warning, 1 info) and the message. The stamp comes from a clock that the tests
 * replace with FakeClock, which returns g_Now. CLog::Instance is shared by all tests, so each test
 * or the LogFile fixture installs the clock before Open. Afterwards it closes the log, restores
 * the real clock, and clears message suppression and the box hook so nothing leaks into later
 * tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "diag/log.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace {

// FakeClock returns this value, so a test sets the log's "now" by assigning it.
uint32_t g_Now = 0;
uint32_t FakeClock() { return g_Now; }

using qz::testing::ReadAll;

TEST(Log, LinesCarryStampChannelAndLevel)
{
    const qz::testing::TempFolder folder("qz_log_test_");
    auto path = (folder / "qz_log_test.qzlog").string();
    auto& log = qz::diag::CLog::Instance();
    g_Now = 1000;
    // The clock is installed before Open because stamps count from the clock's value at Open. With
    // 1000 at Open and 1000 + 3723004 at the write, the stamp reads 01:02:03:004.
    log.SetClockForTest(&FakeClock);
    ASSERT_TRUE(log.Open(path));
    g_Now = 1000 + 3723004;
    // The "100%" is an argument, so its percent sign is printed as text rather than read as a
    // format.
    log.Write("core", qz::diag::LogError, "value %s", "100%");
    EXPECT_EQ(ReadAll(path), "[00:00:00:000][log][1]: log created\n"
                             "[01:02:03:004][core][3]: value 100%\n");
    log.Close();
    log.SetClockForTest(nullptr);
}

} // namespace

#include <thread>
#include <vector>

#include "diag/assert.h"
#include "diag/message.h"
#include "platforms/os/message_box.h"

namespace {

using qz::diag::CLog;

// The log opened in a temporary file on a stopped clock.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder.emplace("qz_log_");
        // Naming the file after the current test gives each test its own log file.
        m_Path = (*m_Folder / ("qz_log_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                               ".qzlog"))
                     .string();
        g_Now = 0;
        CLog::Instance().SetClockForTest(&FakeClock);
        ASSERT_TRUE(CLog::Instance().Open(m_Path));
    }
    void TearDown() override
    {
        CLog::Instance().Close();
        CLog::Instance().SetClockForTest(nullptr);
        qz::diag::message::Supress(false);
        qz::os::SetMessageBoxHook(nullptr);
        m_Folder.reset();
    }
    // Everything after the "log created" line.
    std::string Body()
    {
        CLog::Instance().Flush();
        std::string all = ReadAll(m_Path);
        // Removing everything up to the first newline drops the "log created" line that Open
        // writes.
        return all.substr(all.find('\n') + 1);
    }
    std::optional<qz::testing::TempFolder> m_Folder;
    std::string m_Path;
};

TEST_F(LogFile, WideLinesAreWrittenAsUtf8)
{
    // Wide text is written as UTF-8. Here %s takes u16 strings and %d takes an int.
    CLog::Instance().WriteW("font", qz::diag::LogWarning, u"%s has %d glyphs, %ls", u"Gr\u00fc\u00dfe", 42, u"\u65e5\u672c");
    std::u16string longText(3000, u'w');
    // A 3000-unit line comes through whole: plain log lines are not cut, unlike formatted message
    // boxes.
    CLog::Instance().WriteW("font", qz::diag::LogInfo, u"[%s]", longText);
    EXPECT_EQ(Body(), "[00:00:00:000][font][2]: Gr\xc3\xbc\xc3\x9f" "e has 42 glyphs, \xe6\x97\xa5\xe6\x9c\xac\n"
                      "[00:00:00:000][font][1]: [" + std::string(3000, 'w') + "]\n");
}

TEST_F(LogFile, ForeignTextIsNeverAFormat)
{
    CLog::Instance().Write("lua", qz::diag::LogError, "%s", "bad %n %s %d text");
    CLog::Instance().WriteW("lua", qz::diag::LogError, u"%s", u"wide %n %s");
    std::string longLine(5000, 'x');
    // An arbitrary level such as 7 is printed as its number.
    CLog::Instance().Write("lua", 7, "%s", longLine.c_str());
    EXPECT_EQ(Body(), "[00:00:00:000][lua][3]: bad %n %s %d text\n"
                      "[00:00:00:000][lua][3]: wide %n %s\n"
                      "[00:00:00:000][lua][7]: " + longLine + "\n");
}

TEST_F(LogFile, ErrorsAndWarningsReachTheDiskAtOnceOtherLinesWithTheFrame)
{
    // Read without flushing: level-2 and level-3 lines must already be there.
    CLog::Instance().Write("core", qz::diag::LogError, "failed");
    // No flush before reading: errors and warnings must already be on disk.
    EXPECT_NE(ReadAll(m_Path).find("[core][3]: failed\n"), std::string::npos);
    CLog::Instance().Write("core", qz::diag::LogWarning, "doubtful");
    EXPECT_NE(ReadAll(m_Path).find("[core][2]: doubtful\n"), std::string::npos);

    // An info line waits for the frame's flush, which writes only when there is something.
    CLog::Instance().Write("core", qz::diag::LogInfo, "fine");
    EXPECT_EQ(ReadAll(m_Path).find("[core][1]: fine\n"), std::string::npos) << "buffered until the frame ends";
    // FlushIfWritten writes the buffered info line.
    CLog::Instance().FlushIfWritten();
    EXPECT_NE(ReadAll(m_Path).find("[core][1]: fine\n"), std::string::npos);
}

// The string table and game.xml are read before the log opens: when asked, their lines wait and
// follow "log created"; otherwise (and after a Close) lines without a file are dropped.
TEST(Log, LinesBeforeOpenWaitWhenAsked)
{
    const qz::testing::TempFolder folder("qz_log_held_");
    const std::string path = (folder / "held.qzlog").string();
    CLog& log = CLog::Instance();
    g_Now = 500;
    log.SetClockForTest(&FakeClock);

    // Before Open and before HoldLinesUntilOpen, a line has no file to go to and is dropped.
    log.Write("core", qz::diag::LogError, "dropped");
    log.HoldLinesUntilOpen();
    log.Write("StringTable", qz::diag::LogError, "Failed to load %s", "StringTable data");
    log.WriteW("core", qz::diag::LogWarning, u"wide %s", u"text");
    // Open writes "log created" first and then the held lines in the order they were written, with
    // later lines after them.
    ASSERT_TRUE(log.Open(path));
    log.Write("app", qz::diag::LogInfo, "app created");
    log.Flush();
    EXPECT_EQ(ReadAll(path), "[00:00:00:000][log][1]: log created\n"
                             "[00:00:00:000][StringTable][3]: Failed to load StringTable data\n"
                             "[00:00:00:000][core][2]: wide text\n"
                             "[00:00:00:000][app][1]: app created\n");
    log.Close();

    // Held lines the log never gets are handed back; a bound keeps a runaway writer in check.
    log.HoldLinesUntilOpen();
    // Only 1000 of the 1005 lines are kept. One summary line counting the other five makes 1001,
    // and a second release finds nothing left.
    for (int i = 0; i < 1005; ++i)
        log.Write("core", qz::diag::LogInfo, "line %d", i);
    const std::vector<CLog::HeldLine> held = log.ReleaseHeldLines();
    ASSERT_EQ(held.size(), 1001u);
    EXPECT_EQ(held.front().text, "line 0");
    EXPECT_EQ(held.back().text, "5 more lines were not kept");
    EXPECT_TRUE(log.ReleaseHeldLines().empty());
    log.SetClockForTest(nullptr);
}

TEST_F(LogFile, LinesFromManyThreadsStayWhole)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread alternates narrow and wide writes, so both paths run at the same time.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                if (i % 2)
                    CLog::Instance().Write("sound", qz::diag::LogInfo, "thread %d line %d", t, i);
                else
                    CLog::Instance().WriteW("sound", qz::diag::LogInfo, u"thread %d line %d", t, i);
            }
        });
    }
    for (auto& th : threads) th.join();
    std::istringstream lines(Body());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        int t = -1, i = -1, used = 0;
        // %n records how far the parse reached. A line is whole only if both numbers parse,
        // nothing follows them, and t and i are in range. Together with the count of 800 (4 ×
        // 200), this shows no line was lost, split or merged.
        const bool whole = std::sscanf(line.c_str(), "[00:00:00:000][sound][1]: thread %d line %d%n", &t, &i, &used) == 2 &&
                           static_cast<size_t>(used) == line.size() && t >= 0 && t < 4 && i >= 0 && i < 200;
        EXPECT_TRUE(whole) << line;
    }
    EXPECT_EQ(count, 800);
}

TEST_F(LogFile, WidePathsAndFailedOpens)
{
    const std::string folder = m_Folder->Path().string(); // ASCII: the temp folder, a prefix and the pid
    const std::u16string wide = std::u16string(folder.begin(), folder.end()) + u"/qz_log_wide_\u00e9.qzlog";
    // The wide path is converted to UTF-8 for the file name, which the exists check below
    // confirms.
    ASSERT_TRUE(CLog::Instance().Open(wide));
    EXPECT_TRUE(std::filesystem::exists(folder + "/qz_log_wide_\xc3\xa9.qzlog"));
    EXPECT_FALSE(CLog::Instance().Open(std::string("/nonexistent/folder/log.qzlog")));
    // After a failed Open the log is no longer open, even though Open had succeeded just before.
    // Later writes are then lost.
    EXPECT_FALSE(CLog::Instance().IsOpen());
    CLog::Instance().Write("core", qz::diag::LogError, "lost"); // logging is simply off
    EXPECT_FALSE(CLog::Instance().Open(std::u16string()));
}

TEST_F(LogFile, MessagesAreLoggedAndBoxesSuppressed)
{
    // Static storage lets the lambda refer to these without capturing anything. A lambda without
    // captures converts to the plain function pointer that SetMessageBoxHook takes.
    static int boxes = 0;
    static std::string shown;
    boxes = 0;
    qz::os::SetMessageBoxHook([](const char* caption, const char* text) {
        ++boxes;
        shown = std::string(caption) + "|" + text;
        return 1;
    });
    using namespace qz::diag::message;
    // When not suppressed, the box goes to the hook and ShowA returns the hook's result.
    EXPECT_EQ(ShowA("Error", "cannot load"), 1);
    EXPECT_EQ(shown, "Error|cannot load");
    Supress(true);
    EXPECT_TRUE(IsSupressed());
    // When suppressed, every Show call returns 0 and never reaches the hook. Each message is still
    // logged with its caption, and ShowA without one uses "Message".
    EXPECT_EQ(ShowA("just text"), 0);
    EXPECT_EQ(ShowW(u"Warning", u"first\nsecond"), 0);
    EXPECT_EQ(ShowFormat("Lua Error", "%s:%d", "init.lua", 3), 0);
    EXPECT_EQ(ShowFormatW(u"Cap", u"%s=%d", u"x", 1), 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Body(), "[00:00:00:000][message][1]: caption: Error\nmessage: cannot load\n"
                      "[00:00:00:000][message][1]: caption: Message\nmessage: just text\n"
                      "[00:00:00:000][message][1]: caption: Warning\nmessage: first\nsecond\n"
                      "[00:00:00:000][message][1]: caption: Lua Error\nmessage: init.lua:3\n"
                      "[00:00:00:000][message][1]: caption: Cap\nmessage: x=1\n");
}

TEST_F(LogFile, FormattedMessagesAreCut)
{
    using namespace qz::diag::message;
    Supress(true);
    std::string big(5000, 'a');
    // Formatted messages are cut to 2047 characters, both narrow and wide.
    ShowFormat("C", "%s", big.c_str());
    std::u16string wideBig(5000, u'b');
    ShowFormatW(u"C", u"%s", wideBig);
    const std::string body = Body();
    EXPECT_NE(body.find("message: " + std::string(2047, 'a') + "\n"), std::string::npos);
    EXPECT_NE(body.find("message: " + std::string(2047, 'b') + "\n"), std::string::npos);
}

TEST_F(LogFile, WithoutADisplayABoxReturnsAtOnce)
{
    // The test environment has SDL's dummy video driver: nothing can block.
    EXPECT_EQ(qz::diag::message::ShowA("Error", "no display"), 0);
    // Even without a box being shown, the message is logged.
    EXPECT_NE(Body().find("message: no display"), std::string::npos);
}

TEST_F(LogFile, AssertionsAreLogged)
{
    qz::diag::message::Supress(true);
    // Assert formats the expression with its arguments and logs the file and line at level 3.
    qz::diag::Assert("x == %d", "file.cpp", 12, 3);
    std::string longExpr(300, 'e');
    // A long expression is logged cut to its first 99 characters.
    qz::diag::Assert("%s", "file.cpp", 13, longExpr.c_str());
    ::testing::internal::CaptureStderr();
    qz::diag::AssertW(u"ptr != %s", u"w.cpp", 7, u"null");
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("Backtrace() returned "), std::string::npos);
    EXPECT_NE(trace.find("\n0 "), std::string::npos); // the outermost frame is numbered 0
    EXPECT_EQ(Body(), "[00:00:00:000][assert][3]: assertion failed \"x == 3\", file \"file.cpp\" line 12\n"
                      "[00:00:00:000][assert][3]: assertion failed \"" + std::string(99, 'e') +
                          "\", file \"file.cpp\" line 13\n"
                          "[00:00:00:000][assert][3]: assertion failed \"ptr != null\", file \"w.cpp\" line 7\n");
}

} // namespace
