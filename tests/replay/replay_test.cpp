/*
 * Exercises input recording and playback. CRecord stamps mouse and keyboard calls with a
 * caller-supplied clock and saves them as an 8-byte header followed by 16-byte records. CPlayback
 * loads that format from a file or from memory, and on each Update hands every record whose time
 * has passed to an IInputSink. TextSink turns each sink call into one line of text, so a test
 * compares the whole replayed stream as a vector of strings. The fixture gives each test its own
 * temporary folder and a `now` value that both classes read through lambdas, so a test moves time
 * by assigning to it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "diag/message.h"
#include "graphics/device_test_helpers.h"
#include "misc/string_conversion.h"
#include "replay/event_record.h"
#include "replay/input_sink.h"
#include "replay/playback.h"
#include "replay/record.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qz::replay;

// Every call as one line of text, so a test compares the whole replayed stream at once.
class TextSink : public IInputSink {
public:
    // Filled in call order; tests clear it between updates to look at the output of one frame
    // only.
    std::vector<std::string> calls;
    void OnMouseDown(int x, int y, int b, int m) override { Add("down", x, y, b, m); }
    void OnMouseUp(int x, int y, int b, int m) override { Add("up", x, y, b, m); }
    // Calls without a fourth value put 0 in that slot so every line has five fields: a move to
    // (300,200) reads "move 300 200 0 0".
    void OnMouseMove(int x, int y, int m) override { Add("move", x, y, 0, m); }
    void OnDoubleClick(int x, int y, int m) override { Add("dbl", x, y, 0, m); }
    void OnMouseWheel(int x, int y, int s, int m) override { Add("wheel", x, y, s, m); }
    // Key and char calls place the lParam, cut to int, in the second slot: key 0x41 with lParam 9
    // and no modifiers reads "keydown 65 9 0 0".
    void OnKeyDown(int k, int m, intptr_t l) override { Add("keydown", k, int(l), 0, m); }
    void OnKeyUp(int k, int m, intptr_t l) override { Add("keyup", k, int(l), 0, m); }
    void OnChar(char16_t c, int m, intptr_t l) override { Add("char", int(c), int(l), 0, m); }
    // In the replayed stream this line follows each move with the same point, as the expected
    // output of the playback test shows.
    void MoveSystemCursor(int x, int y) override { Add("cursor", x, y, 0, 0); }

private:
    // Fields are joined by single spaces in the order kind, a, b, c, m: Add("wheel", 5, 6, -1, 0)
    // gives "wheel 5 6 -1 0".
    void Add(const char* what, int a, int b, int c, int m)
    {
        calls.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                        std::to_string(c) + " " + std::to_string(m));
    }
};

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qz::diag::message::Supress(true);
        // Held in an optional so TearDown can end the folder's lifetime explicitly; each test
        // writes its files inside it.
        folder.emplace("qz_replay_");
        dir = folder->Path();
    }
    void TearDown() override { folder.reset(); }

    // The replay classes take UTF-16 paths, so the UTF-8 path of a file in the test folder is
    // converted.
    std::u16string Path(const char* name) const { return qz::misc::Utf8ToWide((dir / name).string()); }
    void WriteBytes(const char* name, const std::vector<uint8_t>& bytes) const
    {
        // Binary mode keeps the bytes unchanged; used to plant hand-made or damaged files.
        std::ofstream((dir / name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> ReadBytes(const char* name) const
    {
        std::ifstream f(dir / name, std::ios::binary);
        // Reads the whole file into a byte vector; a file that fails to open yields an empty
        // vector.
        return {std::istreambuf_iterator<char>(f), {}};
    }

    // Milliseconds as seen by every CRecord and CPlayback made in a test, read through the lambdas
    // at each call.
    int now = 0;
    std::optional<qz::testing::TempFolder> folder;
    fs::path dir;
};

TEST_F(ReplayTest, RecordsEncodeKindModifiersValueAndPointOrLParam)
{
    // Record times are relative to Start: with Start at 100, events at 130 and 145 are stored as
    // 30 and 45.
    CRecord record([&] { return now; });
    record.AddMouseDown(1, 2, 0, 0); // not recording: dropped
    now = 100;
    record.Start();
    now = 130;
    record.AddMouseDown(640, 480, 1, 3);
    record.AddMouseWheel(10, 20, -1, 0);
    now = 145;
    record.AddKeyDown(0x41, 4, 0x001E0001u);
    record.AddChar(u'я', 1, 7);
    record.AddPointerEvent(EventKeyDown, 0, 0, 0, 0); // key kind through the pointer path: dropped
    record.Stop();
    record.AddKeyUp(0x41, 0, 0);
    ASSERT_TRUE(record.SaveEvents(Path("r")));

    const std::vector<uint8_t> bytes = ReadBytes("r");
    // A header plus four records: mouse down, wheel, key down and char; the three dropped calls
    // leave no trace.
    ASSERT_EQ(bytes.size(), 8u + 16u * 4u);
    // The header is the record size 16, then the record count 4, each a 32-bit little-endian
    // value.
    const std::vector<uint8_t> head{16, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), head);
    // Bytes 0-3 hold the time 30; byte 4 holds modifiers 3 in the high four bits over kind 0 in
    // the low four (0x30); bytes 6-7 hold the value (button 1); bytes 8-11 hold x 640 (0x0280) and
    // y 480 (0x01E0) as 16-bit values.
    const std::vector<uint8_t> down{30, 0, 0, 0, 0x30, 0, 1, 0, 0x80, 0x02, 0xE0, 0x01, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 24), down);
    // The wheel step -1 is stored as 0xFFFF in the value field, under kind 4 with no modifiers.
    const std::vector<uint8_t> wheel{30, 0, 0, 0, 0x04, 0, 0xFF, 0xFF, 10, 0, 20, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 40), wheel);
    // For keys, bytes 8-11 hold the lParam 0x001E0001 as one 32-bit value instead of a point; 0x45
    // is modifiers 4 over kind 5.
    const std::vector<uint8_t> key{45, 0, 0, 0, 0x45, 0, 0x41, 0, 0x01, 0, 0x1E, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.begin() + 56), key);

    // Start again appends; saving again writes everything since the start.
    record.Start();
    record.AddMouseMove(5, 6, 0);
    // The second save holds five records: the restart kept the four earlier ones and added the
    // move.
    ASSERT_TRUE(record.SaveEvents(Path("r")));
    EXPECT_EQ(ReadBytes("r").size(), 8u + 16u * 5u);
    // Saving leaves no "r.tmp" beside the target.
    EXPECT_FALSE(fs::exists(dir / "r.tmp"));
}

TEST_F(ReplayTest, SaveToAFolderThatDoesNotExistFails)
{
    CRecord record([&] { return now; });
    // The subfolder "missing" is never created, so the save reports failure.
    EXPECT_FALSE(record.SaveEvents(Path("missing/r")));
}

TEST_F(ReplayTest, PlaybackReplaysEveryKindThroughTheSinkInTimeOrder)
{
    CRecord record([&] { return now; });
    record.Start();
    record.AddMouseDown(1, 2, 0, 1);
    record.AddMouseUp(1, 2, 2, 0);
    record.AddMouseMove(300, 200, 0);
    record.AddDoubleClick(3, 4, 2);
    record.AddMouseWheel(5, 6, -1, 0);
    now = 10;
    record.AddKeyDown(0x41, 0, 9);
    record.AddKeyUp(0x41, 0, 9);
    record.AddChar(u'z', 0, 9);
    ASSERT_TRUE(record.SaveEvents(Path("r")));

    CPlayback playback([&] { return now; });
    ASSERT_TRUE(playback.LoadEvents(Path("r")));
    EXPECT_FALSE(playback.IsPlaying());
    EXPECT_EQ(playback.GetCount(), 8u);

    TextSink sink;
    // Playback time counts from Start: started at 1000, the first Update sees 0 ms elapsed.
    now = 1000;
    playback.Start();
    playback.Update(sink);
    EXPECT_TRUE(sink.calls.empty()) << "a record whose time equals the elapsed time waits";
    // At 1001, 1 ms has elapsed, which passes the five records stamped 0; the key records stamped
    // 10 wait until the elapsed time exceeds 10, at 1011.
    now = 1001;
    playback.Update(sink);
    // There are six lines for five records, because the replayed move is followed by a cursor move
    // to the same point.
    const std::vector<std::string> first{"down 1 2 0 1", "up 1 2 2 0", "move 300 200 0 0", "cursor 300 200 0 0",
                                         "dbl 3 4 0 2", "wheel 5 6 -1 0"};
    EXPECT_EQ(sink.calls, first);
    EXPECT_TRUE(playback.IsPlaying());
    sink.calls.clear();
    now = 1011;
    playback.Update(sink);
    const std::vector<std::string> rest{"keydown 65 9 0 0", "keyup 65 9 0 0", "char 122 9 0 0"};
    EXPECT_EQ(sink.calls, rest);
    EXPECT_FALSE(playback.IsPlaying()) << "playback stops by itself after the last record";

    // The events stay: Start replays them from the first.
    sink.calls.clear();
    // Start reads now = 1011 and Update runs at 2000, so every record is due at once: eight
    // records plus the cursor line make nine calls.
    playback.Start();
    now = 2000;
    playback.Update(sink);
    EXPECT_EQ(sink.calls.size(), 9u);
}

TEST_F(ReplayTest, EmptyFileLoadsAndStopsAtTheFirstUpdate)
{
    // A valid header that announces zero records.
    WriteBytes("r", {16, 0, 0, 0, 0, 0, 0, 0});
    CPlayback playback([&] { return now; });
    ASSERT_TRUE(playback.LoadEvents(Path("r")));
    playback.Start();
    TextSink sink;
    playback.Update(sink);
    EXPECT_FALSE(playback.IsPlaying());
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(ReplayTest, DamagedFilesAreRejectedOrCutToTheirCompleteRecords)
{
    const std::vector<uint8_t> record{1, 0, 0, 0, EventMouseMove, 0, 0, 0, 7, 0, 8, 0, 0, 0, 0, 0};
    // Builds a file from a 32-bit little-endian record size and count, then `records` copies of
    // the one record, with `cut` bytes removed from the end.
    auto file = [&](uint32_t size, uint32_t count, int records, size_t cut = 0) {
        std::vector<uint8_t> b{uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24),
                               uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
        for (int i = 0; i < records; ++i)
            b.insert(b.end(), record.begin(), record.end());
        b.resize(b.size() - cut);
        return b;
    };
    std::vector<uint8_t> unknownKind = file(16, 3, 3);
    // Offset 8 + 16 + 4 is the kind byte of the second record; kind 15 in its low bits is not a
    // known kind, so only that record is skipped.
    unknownKind[8 + 16 + 4] = 0x2F; // kind 15 with modifiers: no such kind
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
        uint32_t count;
        const char* logged;
    } cases[] = {
        {"empty", {}, false, 0, "too short"},
        {"size only", {16, 0, 0, 0}, false, 0, "no record count"},
        {"record size 32", file(32, 1, 1), false, 0, "record size 32"},
        {"record size 0", file(0, 0, 0), false, 0, "record size 0"},
        {"count beyond the records", file(16, 5, 2), true, 2, "announces 5 records but holds 2"},
        {"huge count", file(16, 0xFFFFFFFFu, 1), true, 1, "announces 4294967295"},
        {"last record cut", file(16, 3, 3, 5), true, 2, "announces 3 records but holds 2"},
        {"unknown kind", unknownKind, true, 2, "1 records of unknown kinds skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qz::testing::LogCapture log;
        WriteBytes("r", c.bytes);
        CPlayback playback([&] { return now; });
        // Loaded events before a failed load do not survive it.
        ASSERT_TRUE(playback.LoadEventsFromMemory(file(16, 1, 1).data(), 24, "seed"));
        // A load succeeds when the header is readable with record size 16, and the count then
        // follows the complete, known records: 3 announced with 5 bytes cut from the last gives 2.
        EXPECT_EQ(playback.LoadEvents(Path("r")), c.loads);
        EXPECT_EQ(playback.GetCount(), c.count);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_TRUE(log.Contains((dir / "r").string())) << "the log names the file";
    }
}

TEST_F(ReplayTest, FileThatCannotBeOpenedKeepsTheEventsLoadedBefore)
{
    CPlayback playback([&] { return now; });
    // A header of size 16 and count 1, then one 16-byte record.
    const std::vector<uint8_t> one{16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(playback.LoadEventsFromMemory(one.data(), one.size(), "mem"));
    // A file that cannot be opened fails before anything is replaced, so GetCount stays 1.
    EXPECT_FALSE(playback.LoadEvents(Path("absent")));
    EXPECT_EQ(playback.GetCount(), 1u);
}

TEST_F(ReplayTest, PlaybackFollowsTheClockOnlyWhileItRuns)
{
    // Two records stamped 0 and one stamped 500; SerializeEvents produces the same format as a
    // saved file.
    const std::vector<EventRecord> events{MakePointerRecord(EventMouseDown, 0, 0, 1, 1, 0),
                                          MakePointerRecord(EventMouseUp, 0, 0, 1, 1, 0),
                                          MakePointerRecord(EventMouseMove, 0, 0, 9, 9, 500)};
    const std::vector<uint8_t> bytes = SerializeEvents(events);
    CPlayback playback([&] { return now; });
    ASSERT_TRUE(playback.LoadEventsFromMemory(bytes.data(), bytes.size(), "mem"));
    TextSink sink;
    playback.Update(sink); // not started
    EXPECT_TRUE(sink.calls.empty());
    now = 50;
    playback.Start();
    now = 51;
    // Started at 50 and updated at 51, the two records at time 0 are due but the move at 500 is
    // not.
    playback.Update(sink);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"down 1 1 0 0", "up 1 1 0 0"})) << "same time: file order, same frame";
    // A clock that stands still (application inactive) replays nothing more.
    for (int i = 0; i < 3; ++i)
        playback.Update(sink);
    EXPECT_EQ(sink.calls.size(), 2u);
    // After Stop, no record arrives even when the clock jumps 9950 ms.
    playback.Stop();
    now = 10000;
    playback.Update(sink);
    EXPECT_EQ(sink.calls.size(), 2u);
}

} // namespace
