// Music groups on a clock the test moves: queues of tracks with pre-tracks, cross-fades through
// the audio groups' volumes, and the limits of the declarations.
#include "game/track_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "game/script_functions.h"
#include "game_sound_fixture.h"
#include "graphics/device_test_helpers.h"
#include "misc/c_random.h"

namespace {

using game::CTrackManager;
using Name = qz::StringA88;

// Four list tracks and two looping sounds (repeat="-1") in the templates A and B. SetUp gives the
// files lengths of 1.0, 0.5, 0.8 and 0.2, which show up as the 1000, 500, 800 and 200 ms durations
// the tests trace. loopA and loopB share t1's file.
const char* kSounds = R"(
  <sound id="t1" file="music/t1.ogg" group_template="list"/>
  <sound id="t2" file="music/t2.ogg" group_template="list"/>
  <sound id="t3" file="music/t3.ogg" group_template="list"/>
  <sound id="p3" file="music/p3.ogg" group_template="list"/>
  <sound id="loopA" file="music/t1.ogg" group_template="A" repeat="-1"/>
  <sound id="loopB" file="music/t1.ogg" group_template="B" repeat="-1"/>)";

class TrackManagerTest : public gamesound::GameSoundTest {
protected:
    void SetUp() override
    {
        StartAudio(kSounds, {{"music/t1.ogg", 1.0}, {"music/t2.ogg", 0.5}, {"music/t3.ogg", 0.8}, {"music/p3.ogg", 0.2}});
        // The random source is seeded so the track drawn once a queue runs out is the same on
        // every run.
        qz::misc::CSeedRandom(1);
    }
    // A manager on the test clock with the given "tracks_options" content.
    CTrackManager& Load(const std::string& options, const std::string& fadeTime = "1000")
    {
        qz::core::CSettings root;
        EXPECT_TRUE(root.LoadXmlString("<?xml version=\"1.0\"?><Constants><tracks_options fade_time=\"" + fadeTime + "\">" + options +
                                       "</tracks_options></Constants>"));
        tracks = std::make_unique<CTrackManager>(*time, *audio);
        tracks->LoadOptions(game::GetConstantsGroup(root));
        return *tracks;
    }
    void Step(int ms)
    {
        // The clock moves first, so Update sees the new time.
        Advance(ms);
        tracks->Update();
    }
    // Returns the sound names of the group's queue, front first.
    std::vector<std::string> Queue(int group) const
    {
        std::vector<std::string> out;
        for (const auto& r : tracks->GetGroup(group).Queue)
            out.emplace_back(r.Sound.View());
        return out;
    }
    float GroupVolume(const char* id) const { return audio->GetGroupVolume(Name(id)); }

    std::unique_ptr<CTrackManager> tracks;
};

const char* kListGroup = R"(<track_group id="list">
    <t track="t1" type="A"/><t track="t2" type="A"/><t track="t3" pre_track="p3" type="B"/></track_group>)";
const char* kTwoLoops = R"(<track_group id="A" loop_track="loopA"/><track_group id="B" loop_track="loopB"/>)";

TEST_F(TrackManagerTest, ListGroupQueuesPreTracksAndStartsTheNextRequestInTheFrameTheLastEnds)
{
    CTrackManager& tm = Load(kListGroup);
    ASSERT_EQ(tm.GetGroupCount(), 1);
    tm.InitTracks();
    // t3 is declared with pre_track p3, so p3 is queued just in front of it.
    EXPECT_EQ(Queue(0), (std::vector<std::string>{"t1", "t2", "p3", "t3"}));
    EXPECT_FLOAT_EQ(GroupVolume("list"), 0.0f) << "every group starts silent";
    EXPECT_DOUBLE_EQ(audio->GetLength(Name("p3")), 200.0) << "InitTracks opened every sound once";

    // After srand(1) the C library's first number is 41: 41 % 3 picks track 3 again, no pre-track.
    struct Row {
        // Each head ends at its start plus its length. t2 starts at 1001 and ends at 1501 (+500),
        // p3 ends at 1702 (+200), and t3 ends at 2503 (+800). At 1703 the queue has run down to
        // t3, and a second t3 is appended.
        int at; // game time of the frame
        std::vector<std::string> queue;
        double headEnd;
    } rows[] = {
        {0, {"t1", "t2", "p3", "t3"}, 1000},
        {1000, {"t1", "t2", "p3", "t3"}, 1000}, // ends only once the time is past its end
        {1001, {"t2", "p3", "t3"}, 1501},
        {1502, {"p3", "t3"}, 1702},
        {1703, {"t3", "t3"}, 2503},
    };
    int now = 0;
    // The loop steps by the difference, so the clock lands exactly on each row's time.
    for (const Row& row : rows) {
        Step(row.at - now);
        now = row.at;
        EXPECT_EQ(Queue(0), row.queue) << "at " << row.at;
        const auto& head = tm.GetGroup(0).Queue.front();
        EXPECT_TRUE(head.Playing) << "at " << row.at;
        EXPECT_DOUBLE_EQ(head.EndTime, row.headEnd) << "at " << row.at;
        EXPECT_TRUE(audio->IsSound(qz::core::CAudioManager::Handle(head.Handle))) << "at " << row.at;
    }

    tm.ReplayGroup(Name("list"));
    EXPECT_EQ(Queue(0), (std::vector<std::string>{"t1", "t2", "p3", "t3"}));
    // Right after ReplayGroup the rebuilt queue's head is not yet playing.
    EXPECT_FALSE(tm.GetGroup(0).Queue.front().Playing);
}

// An undeclared track has no known length, so its end time equals its start, 0. At time 10 it is
// past its end, and t2 starts in that same Update, ending at 10 + 500 = 510.
TEST_F(TrackManagerTest, RequestsOfNoKnownLengthEndAtTheNextFrame)
{
    CTrackManager& tm = Load(R"(<track_group id="list"><t track="undeclared"/><t track="t2"/></track_group>)");
    tm.InitTracks();
    Step(0);
    EXPECT_EQ(tm.GetGroup(0).Queue.front().EndTime, 0.0) << "length 0: ends when the time moves on";
    Step(10);
    ASSERT_EQ(Queue(0).front(), "t2");
    EXPECT_TRUE(tm.GetGroup(0).Queue.front().Playing) << "the following request starts in the same frame";
    EXPECT_DOUBLE_EQ(tm.GetGroup(0).Queue.front().EndTime, 510.0);
}

// After 500 of the 1000 ms fade, A's weight is 0.5, and its volume is music volume times weight,
// 50 * 0.5 = 25. Asking for A again during its fade-in keeps the fade's end at 1000. After 1001 ms
// A becomes group 0, the active one.
TEST_F(TrackManagerTest, CrossFadesTurnRoundFromTheirPresentWeights)
{
    CTrackManager& tm = Load(kTwoLoops);
    tm.InitTracks();
    EXPECT_EQ(tm.GetActiveGroup(), -1);
    EXPECT_TRUE(tm.GetGroup(0).Queue.empty()) << "a looping group queues nothing";
    tm.SetMusicVolume(50);
    tm.SetActiveGroup(Name("A"));
    Step(500);
    EXPECT_FLOAT_EQ(tm.GetFadeWeight(0), 0.5f);
    EXPECT_FLOAT_EQ(GroupVolume("A"), 25.0f) << "music volume 50 at weight 0.5";
    tm.SetActiveGroup(Name("A"));
    EXPECT_EQ(tm.GetFades().at(0).EndTime, 1000.0) << "the group fading in while none is active: no change";
    Step(501);
    EXPECT_EQ(tm.GetActiveGroup(), 0);
    tm.SetMusicVolume(100);

    tm.SetActiveGroup(Name("A"));
    EXPECT_TRUE(tm.GetFades().empty()) << "the active group: nothing happens";
    // Switching to B leaves no active group while the fades run. At 1501 both weights are 0.5.
    // Asking for A then turns both fades round from 0.5, so A reaches 1.0 after 500 ms, half the
    // fade time, passing 0.75 at 250 ms. One ms later A is active again.
    tm.SetActiveGroup(Name("B")); // at 1001
    EXPECT_EQ(tm.GetActiveGroup(), -1);
    Step(500); // 1501: halfway
    tm.SetActiveGroup(Name("A"));
    struct Row {
        int step;
        float a, b;
        int active;
    } rows[] = {{0, 0.5f, 0.5f, -1}, {250, 0.75f, 0.25f, -1}, {250, 1.0f, 0.0f, -1}, {1, 1.0f, 0.0f, 0}};
    for (const Row& row : rows) {
        Step(row.step);
        EXPECT_FLOAT_EQ(GroupVolume("A"), 100 * row.a);
        EXPECT_FLOAT_EQ(GroupVolume("B"), 100 * row.b);
        EXPECT_EQ(tm.GetActiveGroup(), row.active);
    }
    EXPECT_TRUE(tm.GetFades().empty());

    // Replaying a looping group must start no new sound, so the live count stays the same.
    const size_t live = audio->GetLiveSoundCount();
    tm.ReplayGroup(Name("A"));
    Step(10);
    EXPECT_TRUE(tm.GetGroup(0).Queue.empty()) << "ReplayGroup of a looping group does nothing";
    EXPECT_EQ(audio->GetLiveSoundCount(), live);
}

TEST_F(TrackManagerTest, UnknownGroupWhileOneIsActiveOnlyFadesItOut)
{
    qz::testing::LogCapture log;
    CTrackManager& tm = Load(kTwoLoops);
    tm.InitTracks();
    // No group is active yet, so the unknown id starts no fade.
    tm.SetActiveGroup(Name("nothing"));
    EXPECT_TRUE(tm.GetFades().empty()) << "an unknown id while none is active does nothing";
    tm.SetActiveGroup(Name("A"));
    Step(1001);
    // With A active, an unknown id starts a single fade-out of A and logs a line. Once the fade is
    // done, A is silent and no group is active.
    tm.SetActiveGroup(Name("nothing"));
    ASSERT_EQ(tm.GetFades().size(), 1u);
    EXPECT_EQ(tm.GetFades().begin()->second.Direction, CTrackManager::FadeOut);
    Step(1001);
    EXPECT_FLOAT_EQ(GroupVolume("A"), 0.0f);
    EXPECT_EQ(tm.GetActiveGroup(), -1);
    EXPECT_TRUE(log.Contains("[game][2]: no track group nothing"));
}

// With a fade time of 0 the weights jump at the next Update. A is heard at full volume at once but
// becomes the active group only once the clock has moved 1 ms. The switch to B swaps the volumes
// in a zero step.
TEST_F(TrackManagerTest, FadeTimeZeroSetsTheWeightsAtOnce)
{
    CTrackManager& tm = Load(kTwoLoops, "0");
    tm.InitTracks();
    tm.SetActiveGroup(Name("A"));
    Step(0);
    EXPECT_FLOAT_EQ(GroupVolume("A"), 100.0f) << "no division by zero";
    Step(1);
    EXPECT_EQ(tm.GetActiveGroup(), 0);
    tm.SetActiveGroup(Name("B"));
    Step(0);
    EXPECT_FLOAT_EQ(GroupVolume("A"), 0.0f);
    EXPECT_FLOAT_EQ(GroupVolume("B"), 100.0f);
}

TEST_F(TrackManagerTest, DeclarationsBeyondTheRecordsAreIgnoredWithALogLine)
{
    qz::testing::LogCapture log;
    // Eleven tracks in "many" keep 10. Of the six more groups, g0 to g3 fit beside "many" for 5 in
    // all, and g4 is the one the log line names. The fade time read back is Load's default of
    // 1000.
    std::string options = "<track_group id=\"many\">";
    for (int t = 0; t < 11; ++t)
        options += "<t track=\"t1\"/>";
    options += "</track_group>";
    for (int g = 0; g < 6; ++g)
        options += "<track_group id=\"g" + std::to_string(g) + "\" loop_track=\"loopA\"/>";
    CTrackManager& tm = Load(options);
    EXPECT_EQ(tm.GetGroupCount(), 5);
    EXPECT_EQ(tm.GetGroup(0).TrackCount, 10);
    EXPECT_TRUE(log.Contains("[game][2]: track t1 of group many ignored: at most 10 tracks a group"));
    EXPECT_TRUE(log.Contains("[game][2]: track group g4 ignored: at most 5 groups"));
    EXPECT_FLOAT_EQ(tm.GetFadeTime(), 1000.0f);
}

// The empty group's queue stays empty. t2 lasts 500 ms, so at 501 it has ended and t2 is drawn
// again, started at 501 and ending at 1001.
TEST_F(TrackManagerTest, EmptyAndOneTrackGroupsKeepPlayingSafely)
{
    CTrackManager& tm = Load(R"(<track_group id="empty"/><track_group id="one"><t track="t2"/></track_group>)");
    tm.InitTracks();
    Step(0);
    EXPECT_TRUE(tm.GetGroup(0).Queue.empty()) << "nothing to play, no modulo by zero";
    // The single request ends: the next track is drawn after the ended one's.
    Step(501);
    ASSERT_EQ(Queue(1), std::vector<std::string>{"t2"});
    EXPECT_TRUE(tm.GetGroup(1).Queue.front().Playing);
    EXPECT_DOUBLE_EQ(tm.GetGroup(1).Queue.front().EndTime, 1001.0);
}

} // namespace
