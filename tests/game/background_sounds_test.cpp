// Scene ambience on a clock the test moves: per-scene volumes, muting, countdowns on game time,
// random pauses from the program's generator, removal and the fixed limits.
#include "game/background_sounds.h"

#include <gtest/gtest.h>

#include <string>

#include "game/app.h"
#include "game_sound_fixture.h"
#include "graphics/device_test_helpers.h"

namespace {

using game::CBackgroundSounds;
using Handle = qz::core::CAudioManager::Handle;

// birds has a base volume of 80, wind repeats without end, and the last id holds format characters
// with max_concurrent_sound_play 0; only the last test uses it.
const char* kSounds = R"(
  <sound id="birds" file="amb/birds.ogg" volume="80"/>
  <sound id="wind" file="amb/wind.ogg" repeat="-1"/>
  <sound id="odd%s%n" file="amb/birds.ogg" max_concurrent_sound_play="0"/>)";

class BackgroundSoundsTest : public gamesound::GameSoundTest {
protected:
    // The player is built on the fixture's time and audio objects, so the test's clock drives its
    // countdowns.
    void SetUp() override
    {
        StartAudio(kSounds, {{"amb/birds.ogg", 0.5}, {"amb/wind.ogg", 1.0}});
        player = std::make_unique<CBackgroundSounds>(*time, *audio);
    }
    void Step(int ms)
    {
        // Advance comes first and Update after it, so each update sees the time that has passed.
        Advance(ms);
        player->Update();
    }
    Handle HandleOf(int position) const { return Handle(player->GetEntry(position).Handle); }

    std::unique_ptr<CBackgroundSounds> player;
};

TEST_F(BackgroundSoundsTest, SceneFactorsSetTheVolumeAndMuteWhereASoundHasNoRecord)
{
    const int birds = player->InsertSound("birds", -1, -1, -1, true);
    ASSERT_EQ(birds, 0);
    EXPECT_FLOAT_EQ(player->GetEntry(birds).BaseVolume, 80.0f);
    // s1 scales the base volume by 0.5, giving 80 × 0.5 = 40; s3's factor gives 0.005 at a base of
    // 80.
    player->AddSceneInfoToSound(birds, "s1", 0.5f);
    player->AddSceneInfoToSound(birds, "s3", 0.005f / 80);
    player->UpdateSoundsVolume("s1");
    player->ReplaySound(birds);
    ASSERT_TRUE(audio->IsSound(HandleOf(birds)));
    EXPECT_FLOAT_EQ(audio->GetVolume(HandleOf(birds)), 40.0f);
    EXPECT_EQ(audio->GetRepeatCount(HandleOf(birds)), -1) << "a looping entry repeats without end";

    // Audible by UpdateSoundsVolume's rule (above 0) though ReplaySound would not start it.
    player->UpdateSoundsVolume("s3");
    EXPECT_NEAR(audio->GetVolume(HandleOf(birds)), 0.005f, 1e-5);
    // 0.005 is above 0, so the entry stays unmuted.
    EXPECT_FALSE(player->GetEntry(birds).Muted);
    player->ReplaySound(birds);
    EXPECT_TRUE(player->GetEntry(birds).Muted) << "below 0.01 ReplaySound only mutes";

    player->UpdateSoundsVolume("s1");
    EXPECT_FALSE(player->GetEntry(birds).Muted) << "a muted entry is started again";
    const Handle second = HandleOf(birds);
    EXPECT_FLOAT_EQ(audio->GetVolume(second), 40.0f);
    // "elsewhere" has no record for birds, so the entry is muted and its sound stopped.
    player->UpdateSoundsVolume("elsewhere");
    EXPECT_TRUE(player->GetEntry(birds).Muted);
    Advance(1);
    EXPECT_FALSE(audio->IsSound(second)) << "stopped at once";
}

TEST_F(BackgroundSoundsTest, FirstCountdownRunsOnGameTimeOnly)
{
    // The second argument, 2000, is the first countdown in milliseconds of game time.
    const int wind = player->InsertSound("wind", 2000, -1, -1, true);
    player->AddSceneInfoToSound(wind, "s1", 1);
    player->UpdateSoundsVolume("s1");
    Step(1000);
    // 2000 minus the 1000 just stepped leaves 1000.
    EXPECT_FLOAT_EQ(player->GetEntry(wind).Countdown, 1000.0f);
    // Pausing the time freezes the countdown across 5000 ms of steps.
    time->Pause(true);
    Step(5000);
    EXPECT_FLOAT_EQ(player->GetEntry(wind).Countdown, 1000.0f) << "the paused root group freezes it";
    time->Pause(false);
    Step(999);
    // 1 ms is still left after 999, so nothing has started yet; the last millisecond starts the
    // sound and sets the countdown to -1.
    EXPECT_EQ(HandleOf(wind), 0);
    Step(1);
    EXPECT_TRUE(audio->IsSound(HandleOf(wind)));
    EXPECT_FLOAT_EQ(player->GetEntry(wind).Countdown, -1.0f);
    Step(5000);
    EXPECT_EQ(player->GetEntryCount(), 1) << "a live looping sound is left alone";
}

TEST_F(BackgroundSoundsTest, PausesComeFromTheProgramsGeneratorAndAMaximumOfOneFinishes)
{
    // The reset fixes the generator's draws, which the expected countdowns below rely on.
    game::ResetNextRandomFloatForTest();
    // a pauses between 1000 and 3000 ms and b between 0 and 1.5; once has a maximum of 1, so it
    // finishes after its one play.
    const int a = player->InsertSound("birds", -1, 1000, 3000, false);
    const int b = player->InsertSound("birds", -1, 0, 1.5f, false);
    const int once = player->InsertSound("birds", -1, 0, 1, false);
    for (int i : {a, b, once})
        player->AddSceneInfoToSound(i, "s1", 1);
    player->UpdateSoundsVolume("s1");
    player->ReplaySound(once);
    const Handle played = HandleOf(once);
    ASSERT_NE(played, 0u);
    Step(10);
    // 7 * 16807 = 117649 gives 1 / 32767; times 16807 again 1977326743, whose bits 16..30 are 30171.
    EXPECT_FLOAT_EQ(player->GetEntry(a).Countdown, 1000 + 1 * (1.0f / 32767) * 2000);
    EXPECT_FLOAT_EQ(player->GetEntry(b).Countdown, 0 + 30171 * (1.0f / 32767) * 1.5f);
    ASSERT_EQ(player->GetEntryCount(), 3) << "the entry whose sound plays stays";
    // Stopping the played sound lets the next update remove once's entry.
    audio->Stop(played, 0);
    Step(10);
    ASSERT_EQ(player->GetEntryCount(), 2) << "maximum pause 1: finished after its play";
}

TEST_F(BackgroundSoundsTest, StoppedEntriesGoAtTheNextUpdateAndLaterPositionsDropByOne)
{
    player->InsertSound("birds", 500, -1, -1, false);
    player->InsertSound("wind", -1, -1, -1, true);
    player->InsertSound("birds", 700, -1, -1, false);
    for (int i = 0; i < 3; ++i)
        player->AddSceneInfoToSound(i, "s1", 1);
    player->UpdateSoundsVolume("s1");
    player->ReplaySound(1);
    const Handle wind = HandleOf(1);
    // Stop by name marks wind's entry Finished but keeps it until the next update.
    player->Stop("wind");
    EXPECT_TRUE(player->GetEntry(1).Finished);
    EXPECT_EQ(player->GetEntryCount(), 3);
    Step(1);
    EXPECT_FALSE(audio->IsSound(wind));
    ASSERT_EQ(player->GetEntryCount(), 2);
    // The third entry moves to position 1; 700 less the 1 ms step gives 699.
    EXPECT_FLOAT_EQ(player->GetEntry(1).Countdown, 699.0f);
    player->Init();
    EXPECT_EQ(player->GetEntryCount(), 0);
}

TEST_F(BackgroundSoundsTest, CountingDownEntryStartsNothingButLosesItsMutedMark)
{
    const int birds = player->InsertSound("birds", 1000, -1, -1, false);
    player->AddSceneInfoToSound(birds, "s1", 1);
    // There is no record for "none", so the entry is muted.
    player->UpdateSoundsVolume("none");
    EXPECT_TRUE(player->GetEntry(birds).Muted);
    player->UpdateSoundsVolume("s1"); // a muted entry is replayed
    EXPECT_FALSE(player->GetEntry(birds).Muted);
    EXPECT_FLOAT_EQ(player->GetEntry(birds).Countdown, 1000.0f);
    // The entry is still counting down from 1000, so no sound was started and the handle is 0.
    EXPECT_EQ(HandleOf(birds), 0);
}

TEST_F(BackgroundSoundsTest, LimitsAndBadPositionsAreRefusedWithALogLine)
{
    qz::testing::LogCapture log;
    // kMaxEntries inserts fill positions from 0 upward; one more insert is refused with -1 and a
    // log line naming the limit of 60.
    for (int i = 0; i < CBackgroundSounds::kMaxEntries; ++i)
        ASSERT_EQ(player->InsertSound("birds", -1, -1, -1, false), i);
    EXPECT_EQ(player->InsertSound("wind", -1, -1, -1, false), -1);
    // kMaxScenes + 1 adds: the last one, s45, is refused, which leaves 45 scenes.
    for (int i = 0; i < CBackgroundSounds::kMaxScenes + 1; ++i)
        player->AddSceneInfoToSound(0, "s" + std::to_string(i), 1);
    EXPECT_EQ(player->GetEntry(0).Scenes.size(), size_t(CBackgroundSounds::kMaxScenes));
    player->AddSceneInfoToSound(60, "s1", 1);
    player->ReplaySound(-1);

    // A name is the message's argument, never its format.
    player->Init();
    // Declared, but its limit refuses every play.
    const int odd = player->InsertSound("odd%s%n", -1, -1, -1, false);
    player->AddSceneInfoToSound(odd, "s1", 1);
    player->UpdateSoundsVolume("s1");
    player->ReplaySound(odd);
    const std::string text = log.Text();
    EXPECT_NE(text.find("[game][2]: background sound wind not inserted: at most 60 sounds"), std::string::npos);
    EXPECT_NE(text.find("[game][2]: scene s45 of background sound birds ignored: at most 45 scenes"),
              std::string::npos);
    EXPECT_NE(text.find("[game][2]: AddSceneInfoToSound: no background sound at 60"), std::string::npos);
    EXPECT_NE(text.find("[game][2]: ReplaySound: no background sound at -1"), std::string::npos);
    // The log line is the name itself, so %s and %n came out as plain text.
    EXPECT_NE(text.find("[game][2]: odd%s%n\n"), std::string::npos);
}

} // namespace
