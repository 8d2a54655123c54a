/*
 * Drives CAudioManager through its public calls against sound types declared in an XML file,
 * playing into an OpenAL loopback device at 44100 Hz that mixes only when a test renders. The
 * suite setup moves into a work folder and writes the generated Ogg files and the declarations
 * once. Each test then gets a fresh CTimeManager reading g_Clock, a manager built on it, and the
 * loaded types. Advance moves g_Clock and runs the time manager's update, then the manager's,
 * which is enough for fades, delays and stops. Play also renders blocks and updates the channel
 * pool, so sounds really advance and reach their end.
 */
#include "sound/audiomanager.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/group_timer.h"
#include "core/time_manager.h"
#include "fixtures/oggwriter.h"
#include "platforms/al/openal.h"
#include "platforms/os/message_box.h"
#include "sound/openalpool/openalpool.h"
#include "sound/sounddecls.h"
#include "support/log_capture.h"

using qz::core::CAudioManager;
using qz::core::CTimeManager;
using Name = CAudioManager::Name;
namespace fs = std::filesystem;

namespace {

// OpenAL reads its driver list once, at its first use: the null driver unless told otherwise.
const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

// Sound time in milliseconds, read by each test's CTimeManager through its lambda; SetUp resets it
// to 1000, and after that only Advance moves it.
double g_Clock = 0;

// Read by CSoundDecls::Load from properties/sounds.xml. "tone" sets every value a test reads back
// and "blip" leaves them at their defaults. "pair" caps concurrent sounds at 2 in group "music",
// and "spaced" needs 300 ms between starts. The last five point at files that are absent, removed
// during a test, very short, empty, not Ogg, or cut short.
const char* kXml = R"(<?xml version="1.0" encoding="utf-8"?>
<sounds>
  <sound id="tone" file="sfx/tone.ogg" group_template="sfx" balance="0.25" volume="80" priority="2" repeat="1"/>
  <sound id="blip" file="sfx/blip.ogg" group_template="sfx"/>
  <sound id="twice" file="sfx/blip.ogg" group_template="sfx" repeat="2"/>
  <sound id="pair" file="sfx/tone.ogg" group_template="music" max_concurrent_sound_play="2"/>
  <sound id="spaced" file="sfx/tone.ogg" concurrent_sound_play_delay="300"/>
  <sound id="gone" file="sfx/removed.ogg"/>
  <sound id="missing" file="sfx/nowhere.ogg"/>
  <sound id="tiny" file="sfx/tiny.ogg" repeat="-1"/>
  <sound id="empty" file="sfx/empty.ogg"/>
  <sound id="noise" file="sfx/noise.ogg"/>
  <sound id="cut" file="sfx/cut.ogg"/>
</sounds>
)";

// A manager on its own time manager whose clock the test moves, playing into a loopback device
// that mixes only when the test asks.
class AudioManager : public ::testing::Test {
protected:
    // Runs once per suite and changes the process's working directory, so every relative path here
    // (sfx/, properties/, the sound_stat files) resolves inside audiomanager_test.
    static void SetUpTestSuite()
    {
        fs::create_directories("audiomanager_test/properties");
        fs::current_path("audiomanager_test");
        qz::fixtures::OggTone tone;
        tone.seconds = 4.0;
        // A 4 s tone; the length and position tests expect 4000 ms from it.
        ASSERT_TRUE(qz::fixtures::WriteOggTone("sfx/tone.ogg", tone));
        tone.seconds = 0.1;
        // The blip lasts 0.1 s, so a single Play(0.15) outlasts it.
        ASSERT_TRUE(qz::fixtures::WriteOggTone("sfx/blip.ogg", tone));
        // Shorter than a millisecond, and no samples at all.
        ASSERT_TRUE(qz::fixtures::WriteOggFile("sfx/tiny.ogg",
                                               qz::fixtures::EncodeOggVorbis(std::vector<float>(20, 0.5f), 1, 44100)));
        // Encoded from zero samples.
        ASSERT_TRUE(qz::fixtures::WriteOggFile("sfx/empty.ogg", qz::fixtures::EncodeOggVorbis({}, 1, 44100)));
        // Not Ogg at all, and a file cut short.
        ASSERT_TRUE(qz::fixtures::WriteOggFile("sfx/noise.ogg", std::vector<uint8_t>(5000, 0x41)));
        tone.seconds = 1.0;
        std::vector<uint8_t> cut = qz::fixtures::MakeOggTone(tone);
        // Keeps the first two thirds of a 1 s tone, so its headers parse but the stream ends
        // early.
        cut.resize(cut.size() * 2 / 3);
        ASSERT_TRUE(qz::fixtures::WriteOggFile("sfx/cut.ogg", cut));
        std::ofstream("properties/sounds.xml") << kXml;
    }

    void SetUp() override
    {
        // Written again before every test because one test deletes it after its type has been
        // loaded.
        ASSERT_TRUE(qz::fixtures::WriteOggTone("sfx/removed.ogg", qz::fixtures::OggTone()));
        g_Clock = 1000;
        time = std::make_unique<CTimeManager>([] { return g_Clock; });
        // Runs while audio is still null, so only the time manager updates, taking 1000 as its
        // starting time.
        Advance(0);
        // The loopback mode is chosen before the manager is constructed; output is mixed only when
        // Play calls RenderLoopback.
        qz::al::UseLoopbackDevice(true, 44100);
        qz::os::SetMessageBoxHook([](const char*, const char*) { return 1; }); // never a real box
        audio = std::make_unique<CAudioManager>(*time);
        // Every later check needs a usable device, so the test stops here without one.
        ASSERT_TRUE(audio->IsAudioAvailable());
        qz::sound::CSoundDecls decls;
        ASSERT_TRUE(decls.Load());
        // A declaration whose file is missing yields no type.
        audio->LoadSoundTypes(decls);
    }
    void TearDown() override
    {
        // The manager goes first because it was built on a reference to the time manager.
        audio.reset();
        time.reset();
        qz::al::UseLoopbackDevice(false);
        qz::os::SetMessageBoxHook(nullptr);
    }

    // Moves sound time on by `ms` and runs the frame's audio step.
    void Advance(int ms)
    {
        // The clock moves first, then the time manager, then the manager, so the manager's step
        // sees the new sound time.
        g_Clock += ms;
        time->Update();
        if (audio)
            audio->Update();
    }
    // Mixes `seconds` of output (the channels play it) with the refills and audio steps a game
    // would run between.
    void Play(double seconds)
    {
        // One 1024-frame block of interleaved stereo 16-bit samples.
        std::vector<int16_t> out(2 * 1024);
        // Each pass mixes 1024 frames (about 23.2 ms) and moves the clock 23 ms: Play(0.15) makes
        // 7 passes, mixing 7168 frames over 161 ms of sound time.
        for (int done = 0; done < int(seconds * 44100); done += 1024) {
            qz::al::RenderLoopback(out.data(), 1024);
            qz::sound::GetPool()->Update();
            Advance(23);
        }
    }
    qz::sound::COpenALChannel* Channel(CAudioManager::Handle h)
    {
        // Null when the handle is unknown or the sound holds no channel.
        qz::sound::CSound* s = audio->FindSound(h);
        return s ? s->GetChannel() : nullptr;
    }

    std::unique_ptr<CTimeManager> time;
    std::unique_ptr<CAudioManager> audio;
};

} // namespace

TEST_F(AudioManager, TypesFromDescriptionsAndKeepDeclaredValues)
{
    EXPECT_TRUE(audio->IsSound(Name("tone")));
    EXPECT_FALSE(audio->IsSound(Name("missing"))) << "a record whose file is missing is skipped";
    EXPECT_FLOAT_EQ(audio->GetVolume(Name("tone")), 80.0f);
    EXPECT_FLOAT_EQ(audio->GetTypeBalance(Name("tone")), 0.25f);
    EXPECT_EQ(audio->GetTypePriority(Name("tone")), 2);
    // Omitted attributes keep the type's own defaults.
    EXPECT_FLOAT_EQ(audio->GetVolume(Name("blip")), 100.0f);
    EXPECT_FLOAT_EQ(audio->GetTypeBalance(Name("blip")), 0.0f);
    EXPECT_EQ(audio->GetTypePriority(Name("blip")), 0);
    EXPECT_EQ(audio->GetTypeRepeatCount(Name("blip")), 1);
    EXPECT_DOUBLE_EQ(audio->GetLength(Name("tone")), -1.0) << "no sound of the type has had a channel";

    // -2 keeps the declared value in a play call and in the setters; a volume setter clamps it.
    const auto h = audio->Play(Name("tone"), -2, -2, -2, -2, 1);
    ASSERT_NE(h, 0u);
    EXPECT_FLOAT_EQ(audio->GetBalance(h), 0.25f);
    EXPECT_FLOAT_EQ(audio->GetVolume(h), 80.0f);
    EXPECT_EQ(audio->GetPriority(h), 2);
    EXPECT_EQ(audio->GetRepeatCount(h), 1);
    EXPECT_FLOAT_EQ(audio->GetSpeed(h), 1.0f);
    EXPECT_TRUE(audio->SetRepeatCountById(h, -2));
    EXPECT_TRUE(audio->SetBalanceById(h, -2, 0, 0));
    EXPECT_TRUE(audio->SetPriorityById(h, -2));
    EXPECT_EQ(audio->GetRepeatCount(h), 1);
    EXPECT_FLOAT_EQ(audio->GetBalance(h), 0.25f);
    EXPECT_EQ(audio->GetPriority(h), 2);
    // Unlike the other setters, a volume of -2 does not keep the declared 80; it reads back as 0.
    EXPECT_TRUE(audio->SetVolume(h, -2, 0, 0));
    EXPECT_FLOAT_EQ(audio->GetVolume(h), 0.0f);
    // Once a sound of the type holds a channel, the length is the tone's 4 s in milliseconds.
    EXPECT_NEAR(audio->GetLength(Name("tone")), 4000.0, 1e-6);

    // Explicit arguments override the declared values: balance 0.5, volume 30, priority 7, repeats
    // 3.
    const auto other = audio->Play(Name("tone"), 0.5f, 30, 7, 3, 1);
    EXPECT_FLOAT_EQ(audio->GetBalance(other), 0.5f);
    EXPECT_FLOAT_EQ(audio->GetVolume(other), 30.0f);
    EXPECT_EQ(audio->GetPriority(other), 7);
    EXPECT_EQ(audio->GetRepeatCount(other), 3);
    // The maximum stays at the declared 80 even though this play asked for 30.
    EXPECT_FLOAT_EQ(audio->GetMaxVolume(other), 80.0f);
}

TEST_F(AudioManager, HandlesCountUpAndAreNeverReused)
{
    EXPECT_EQ(audio->Play(Name("nothing"), 0, 100, 0, 1, 1), 0u) << "unknown names take no handle";
    EXPECT_EQ(audio->Play(Name("blip"), 0, 100, 0, 1, 1), 1u);
    EXPECT_EQ(audio->Play(Name("pair"), 0, 100, 0, 1, 1), 2u);
    EXPECT_EQ(audio->Play(Name("pair"), 0, 100, 0, 1, 1), 3u);
    EXPECT_EQ(audio->Play(Name("pair"), 0, 100, 0, 1, 1), 0u) << "refused by the limit: no handle taken";

    // The file vanished after the type was made: the start fails but the handle is used up.
    fs::remove("sfx/removed.ogg");
    // Unlike a refusal by the limit, this failed start consumed handle 4, so the next blip gets 5.
    EXPECT_EQ(audio->Play(Name("gone"), 0, 100, 0, 1, 1), 0u);
    EXPECT_EQ(audio->Play(Name("blip"), 0, 100, 0, 1, 1), 5u);

    EXPECT_TRUE(audio->Stop(1u, 0));
    // A stop without a fade drops the volume to 0 at once, but the sound stays findable until the
    // next update.
    EXPECT_FLOAT_EQ(audio->GetVolume(1u), 0.0f);
    EXPECT_TRUE(audio->IsSound(1u));
    Advance(10);
    EXPECT_FALSE(audio->IsSound(1u)) << "dropped at the next update";
    EXPECT_FALSE(audio->Stop(1u, 0));
    // Handle 1 is gone, and the counter goes on to 6.
    EXPECT_EQ(audio->Play(Name("blip"), 0, 100, 0, 1, 1), 6u);

    // Unknown handles: getters 0, setters false.
    EXPECT_FLOAT_EQ(audio->GetVolume(99u), 0.0f);
    EXPECT_DOUBLE_EQ(audio->GetPosition(99u), 0.0);
    EXPECT_FALSE(audio->SetPosition(99u, 1.0f));
    EXPECT_FALSE(audio->PauseById(99u, true));
    // A group that was never registered reads as 100.
    EXPECT_FLOAT_EQ(audio->GetGroupVolume(Name("never registered")), 100.0f);
}

TEST_F(AudioManager, GroupAndGlobalVolumesGiveTheChannelGain)
{
    // Setting the group registers it; the 150 requested reads back as 100.
    audio->SetGroupVolume(Name("new group"), 150);
    EXPECT_FLOAT_EQ(audio->GetGroupVolume(Name("new group")), 100.0f);

    const auto h = audio->Play(Name("blip"), 0, 99, 0, 1, 1);
    ASSERT_NE(h, 0u);
    audio->SetGlobalVolume(50);
    audio->SetGroupVolume(Name("sfx"), 50);
    // 99 times 50% global times 50% group gives 24.75, kept as the integer 24; the channel gain is
    // that value over 100.
    EXPECT_EQ(audio->FindSound(h)->GetEffectiveVolume(), 24) << "24.75 truncated";
    EXPECT_FLOAT_EQ(Channel(h)->GetGain(), 0.24f);

    // An attenuation counts only while a louder priority has a live sound.
    audio->SetGlobalVolume(100);
    audio->SetGroupVolume(Name("sfx"), 100);
    // No priority-5 sound is live yet, so the blip keeps its gain of 0.99.
    audio->SetPriorityAttenuation(5, -50);
    EXPECT_FLOAT_EQ(Channel(h)->GetGain(), 0.99f);
    const auto loud = audio->Play(Name("tone"), 0, 100, 5, -1, 1);
    ASSERT_NE(loud, 0u);
    EXPECT_FLOAT_EQ(audio->GetPriorityAttenuation(0), -50.0f);
    // The -50 is subtracted from the volume in points rather than scaling it: 99 - 50 = 49 gives a
    // gain of 0.49.
    EXPECT_FLOAT_EQ(Channel(h)->GetGain(), 0.49f);
    audio->Stop(loud, 0);
    // One update after the stop drops the loud sound, and its attenuation goes with it.
    Advance(1);
    EXPECT_FLOAT_EQ(Channel(h)->GetGain(), 0.99f);
}

TEST_F(AudioManager, GroupPauseAndPausedSoundTime)
{
    const auto music = audio->Play(Name("pair"), 0, 100, 0, -1, 1);
    const auto sfx = audio->Play(Name("blip"), 0, 100, 0, -1, 1);
    // Only sounds filed under "music" pause: "pair" is declared there and "blip" under "sfx".
    audio->Pause(Name("music"), true);
    EXPECT_EQ(Channel(music)->GetState(), qz::sound::COpenALChannel::Paused);
    EXPECT_EQ(Channel(sfx)->GetState(), qz::sound::COpenALChannel::Playing);
    audio->Pause(Name("music"), true); // already paused: no deeper
    // One resume undoes both pause calls, since the second did not count.
    audio->Pause(Name("music"), false);
    EXPECT_EQ(Channel(music)->GetState(), qz::sound::COpenALChannel::Playing);

    // Filed under another group for this play only.
    const auto filed = audio->PlayInGroup(Name("blip"), Name("music"), 0, 100, 0, -1, 1);
    // The sound is listed under the group given to PlayInGroup instead of its declared "sfx", so
    // pausing "music" reaches it.
    EXPECT_STREQ(audio->FindSound(filed)->GetGroup().c_str(), "music");
    audio->Pause(Name("music"), true);
    EXPECT_TRUE(audio->FindSound(filed)->IsPaused());
    EXPECT_FALSE(audio->FindSound(sfx)->IsPaused());
    audio->Pause(Name("music"), false);

    // Started while sound time is paused twice (its own group and the root): paused twice.
    audio->GetTimerGroup()->Pause(true);
    time->GetRootGroup()->Pause(true);
    const auto h = audio->Play(Name("tone"), 0, 100, 0, 1, 1);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(audio->FindSound(h)->GetPauseCount(), 2);
    // Each PauseAll(false) removes one level: after the first call the sound is still paused, and
    // after the second its channel plays.
    audio->PauseAll(false);
    EXPECT_TRUE(audio->FindSound(h)->IsPaused());
    audio->PauseAll(false);
    EXPECT_FALSE(audio->FindSound(h)->IsPaused());
    EXPECT_EQ(Channel(h)->GetState(), qz::sound::COpenALChannel::Playing);
}

TEST_F(AudioManager, ConcurrencyLimitAndDelay)
{
    const auto a = audio->Play(Name("pair"), 0, 100, 0, 1, 1);
    const auto b = audio->Play(Name("pair"), 0, 100, 0, 1, 1);
    ASSERT_NE(b, 0u);
    // A third "pair" is refused while two are live.
    EXPECT_EQ(audio->Play(Name("pair"), 0, 100, 0, 1, 1), 0u);
    audio->PauseById(a, true);
    // With a paused, only b counts, so c is accepted; resuming a would make three against the
    // limit of 2, so a is stopped instead.
    const auto c = audio->Play(Name("pair"), 0, 100, 0, 1, 1);
    EXPECT_NE(c, 0u) << "a paused sound does not count";
    audio->PauseById(a, false);
    EXPECT_TRUE(audio->FindSound(a)->IsStopped()) << "the type is full again: the resume stops it";

    // The delay counts from the type timer's start, so the first 300 ms refuse too.
    EXPECT_EQ(audio->Play(Name("spaced"), 0, 100, 0, 1, 1), 0u);
    Advance(300);
    // Accepted exactly 300 ms after the timer start. The delay then counts from this start, so 299
    // ms later is refused and 300 ms later is accepted.
    EXPECT_NE(audio->Play(Name("spaced"), 0, 100, 0, 1, 1), 0u);
    Advance(299);
    EXPECT_EQ(audio->Play(Name("spaced"), 0, 100, 0, 1, 1), 0u);
    Advance(1);
    EXPECT_NE(audio->Play(Name("spaced"), 0, 100, 0, 1, 1), 0u);
}

TEST_F(AudioManager, FadesReachTheirTargetOnSoundTime)
{
    const auto h = audio->Play(Name("tone"), 0, 100, 0, -1, 1);
    // The arguments are target, duration and delay: the volume holds at 100 for 500 ms, then falls
    // linearly to 0 over 1000 ms.
    ASSERT_TRUE(audio->SetVolume(h, 0, 1000, 500));
    // The cumulative times are 250, 500, 1000, 1250 and 1500 ms; at 1000 ms the fade is halfway
    // through, so the volume is 50.
    struct Step { int advance; float volume; } steps[] = {{250, 100}, {250, 100}, {500, 50}, {250, 25}, {250, 0}};
    for (const Step& s : steps) {
        Advance(s.advance);
        EXPECT_NEAR(audio->GetVolume(h), s.volume, 0.01f);
    }
    EXPECT_FLOAT_EQ(Channel(h)->GetGain(), 0.0f);

    // Paused sound time holds a fade; a delayed jump lands whole at its time.
    ASSERT_TRUE(audio->ChangeVolumeById(h, 60, 0, 1000));
    audio->GetTimerGroup()->Pause(true);
    // 5000 ms pass on the clock while the manager's timer group is paused, and none of them counts
    // toward the delay.
    Advance(5000);
    EXPECT_FLOAT_EQ(audio->GetVolume(h), 0.0f);
    audio->GetTimerGroup()->Pause(false);
    Advance(999);
    EXPECT_FLOAT_EQ(audio->GetVolume(h), 0.0f);
    // The 1000th unpaused millisecond lands the jump: volume 60, gain 0.6.
    Advance(1);
    EXPECT_FLOAT_EQ(audio->GetVolume(h), 60.0f);
    EXPECT_FLOAT_EQ(Channel(h)->GetGain(), 0.6f);

    // A balance jump with a delay lands too (a zero-length ramp is not an idle one).
    ASSERT_TRUE(audio->SetBalanceById(h, 1.0f, 0, 200));
    Advance(200);
    EXPECT_FLOAT_EQ(audio->GetBalance(h), 1.0f);

    // A fade stored in the type runs in each sound started from it afterwards.
    ASSERT_TRUE(audio->SetVolume(Name("blip"), 0, 400, 0));
    EXPECT_FLOAT_EQ(audio->GetVolume(Name("blip")), 100.0f);
    // Volume -2 starts from the declared 100, and the stored fade takes it to 0 over 400 ms, so it
    // reads 50 at 200 ms.
    const auto faded = audio->Play(Name("blip"), 0, -2, 0, -1, 1);
    Advance(200);
    EXPECT_NEAR(audio->GetVolume(faded), 50.0f, 0.01f);
    EXPECT_FLOAT_EQ(audio->GetVolume(Name("blip")), 100.0f);
}

TEST_F(AudioManager, StopFadesAndStopGroup)
{
    const auto h = audio->Play(Name("tone"), 0, 100, 0, -1, 1);
    // A stop with a 1000 ms duration also fades the volume linearly, reaching 50 after 500 ms.
    audio->Stop(h, 1000);
    Advance(500);
    EXPECT_NEAR(audio->GetVolume(h), 50.0f, 0.01f);
    audio->PauseById(h, true); // holds the volume fade, not the stop
    Advance(500);
    // The stop's time kept running through the pause, so at 1000 ms the sound is stopped with its
    // volume held at 50.
    EXPECT_TRUE(audio->FindSound(h)->IsStopped());
    EXPECT_NEAR(audio->GetVolume(h), 50.0f, 0.01f);
    // The next update drops the stopped sound.
    Advance(1);
    EXPECT_FALSE(audio->IsSound(h));

    const auto m = audio->Play(Name("pair"), 0, 70, 0, -1, 1);
    // A group stop waits its full 1000 ms without touching the volume, then stops the sound
    // exactly at 1000.
    audio->StopGroup(Name("music"), 1000);
    Advance(999);
    EXPECT_TRUE(audio->IsSound(m));
    EXPECT_FLOAT_EQ(audio->GetVolume(m), 70.0f) << "no volume fade";
    Advance(1);
    EXPECT_TRUE(audio->FindSound(m)->IsStopped());
}

TEST_F(AudioManager, SoundsStopAtTheirEndAfterTheirRepeats)
{
    const auto once = audio->Play(Name("blip"), 0, 100, 0, 1, 1);
    // A repeat count of -2 takes the declared 2.
    const auto twice = audio->Play(Name("twice"), 0, 100, 0, -2, 1);
    ASSERT_NE(twice, 0u);
    // 7 passes mix about 163 ms: the blip ends and is dropped, and "twice" begins its second play.
    Play(0.15); // the blip lasts 0.1 s
    EXPECT_FALSE(audio->IsSound(once)) << "ended and dropped";
    ASSERT_TRUE(audio->IsSound(twice)) << "its second play";
    EXPECT_EQ(audio->GetRepeatCount(twice), 1);
    EXPECT_NE(Channel(twice), nullptr);
    // The second play ends too, leaving no busy channel and no live sound.
    Play(0.15);
    EXPECT_FALSE(audio->IsSound(twice));
    EXPECT_EQ(qz::sound::GetPool()->CountBusyChannels(), 0);
    EXPECT_EQ(audio->GetLiveSoundCount(), 0u);
}

TEST_F(AudioManager, PositionsInMillisecondsSeekInSeconds)
{
    const auto h = audio->Play(Name("tone"), 0, 100, 0, -1, 1);
    // The seek is given in seconds and read back in milliseconds.
    ASSERT_TRUE(audio->SetPosition(h, 2.5f));
    EXPECT_NEAR(audio->GetPosition(h), 2500.0, 5.0);
    // 0.5 s takes 22 passes, or 22528 frames of about 511 ms, putting the position near 3011 ms,
    // within the 60 ms tolerance.
    Play(0.5);
    EXPECT_NEAR(audio->GetPosition(h), 3000.0, 60.0);
    // Looping: the position reads within the current loop.
    Play(1.5);
    // The 65 passes of Play(1.5) mix about 1509 ms: 3011 + 1509 = 4520 ms wraps past the 4000 ms
    // end to about 520.
    EXPECT_NEAR(audio->GetPosition(h), 500.0, 60.0);
    EXPECT_NEAR(audio->GetLengthById(h), 4000.0, 1e-6);
}

TEST_F(AudioManager, LengthsBelowAMillisecondOrZeroGivePlainPositions)
{
    const auto empty = audio->Play(Name("empty"), 0, 100, 0, 1, 1);
    ASSERT_NE(empty, 0u);
    // A stream with no samples has length 0, and its position reads 0.
    EXPECT_DOUBLE_EQ(audio->GetLength(Name("empty")), 0.0);
    EXPECT_DOUBLE_EQ(audio->GetPosition(empty), 0.0);

    const auto tiny = audio->Play(Name("tiny"), 0, 100, 0, -1, 1);
    ASSERT_NE(tiny, 0u);
    // 20 samples at 44100 Hz last about 0.45 ms.
    const double length = audio->GetLength(Name("tiny"));
    EXPECT_GT(length, 0.0);
    EXPECT_LT(length, 1.0);
    Play(0.1);
    const double p = audio->GetPosition(tiny);
    // Even while looping a sound shorter than 1 ms, the position stays finite and within [0,
    // length].
    EXPECT_TRUE(std::isfinite(p));
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, length);
    EXPECT_FALSE(audio->IsSound(empty)) << "nothing to play: ended at once";
}

TEST_F(AudioManager, SixtyFifthSoundFindsNoChannel)
{
    // Each of the 64 sounds takes a channel, with handles 1 to 64.
    for (uint32_t i = 1; i <= 64; ++i)
        ASSERT_EQ(audio->Play(Name("blip"), 0, 100, 0, -1, 1), i);
    // The 65th start finds no free channel.
    EXPECT_EQ(audio->Play(Name("blip"), 0, 100, 0, -1, 1), 0u);
    audio->Stop(7u, 0);
    // Stopping handle 7 frees its channel at the next update.
    Advance(1);
    EXPECT_EQ(audio->Play(Name("blip"), 0, 100, 0, -1, 1), 66u) << "the refused start used handle 65";
    EXPECT_EQ(qz::sound::GetPool()->CountBusyChannels(), 64);
}

// A file that is missing, does not play, or plays only in part is told to the log with its sound's
// id, once, not at every play.
TEST_F(AudioManager, FilesThatDoNotPlayWholeAreLoggedOncePerSound)
{
    // Capture starts before the second load, so the missing file's line counted here comes from
    // that load alone.
    qz::testing::LogCapture log;
    qz::sound::CSoundDecls decls;
    ASSERT_TRUE(decls.Load());
    audio->LoadSoundTypes(decls);
    EXPECT_EQ(log.Count("[sound][3]: Sound 'missing' not loaded: its file 'sfx/nowhere.ogg' is missing"), 1);

    // Three refused starts of "noise" produce a single log line.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(audio->Play(Name("noise"), 0, 100, 0, 1, 1), 0u);
    EXPECT_EQ(log.Count("[sound][3]: Sound 'noise': 'sfx/noise.ogg' is not an Ogg Vorbis stream of one or two "
                        "channels: not played"),
              1);

    // "cut" plays twice, each time to its end, yet its damage is logged once.
    for (int i = 0; i < 2; ++i) {
        const auto h = audio->Play(Name("cut"), 0, 100, 0, 1, 1);
        ASSERT_NE(h, 0u);
        Play(1.0);
        EXPECT_FALSE(audio->IsSound(h)) << "played to its end";
    }
    EXPECT_EQ(log.Count("[sound][3]: Sound 'cut': 'sfx/cut.ogg' is damaged: only part of it plays"), 1);
    // A sound whose file plays whole is never logged.
    EXPECT_EQ(log.Count("Sound 'tone'"), 0);
}

TEST_F(AudioManager, StatisticsFilesEveryFiveSecondsAtDebugLevelThree)
{
    // Static so that the captureless lambda can read it; the test sets the tick value the manager
    // sees.
    static uint32_t ticks = 0;
    audio->SetTickSourceForTest([] { return ticks; });
    for (const char* f : {"sound_stat_A", "sound_stat_B", "sound_stat_C"})
        fs::remove(f);
    audio->Play(Name("tone"), 0, 100, 0, -1, 1);
    audio->Play(Name("tone"), 0, 100, 0, -1, 1);
    audio->Play(Name("pair"), 0, 100, 0, -1, 1);

    // At level 2 no file appears, even after a large jump in ticks.
    audio->SetDebugLevel(2);
    ticks = 100000;
    Advance(1);
    EXPECT_FALSE(fs::exists("sound_stat_A")) << "only above debug level 2";
    audio->SetDebugLevel(3);
    ticks = 1000;
    Advance(1); // remembers the tick
    ticks = 6000;
    Advance(1);
    EXPECT_FALSE(fs::exists("sound_stat_A")) << "5000 ms is not more than 5000";
    ticks = 6001;
    Advance(1);
    // Successive files are named A, B, C.
    std::ifstream a("sound_stat_A");
    const std::string text((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    // One line per type with its count of live sounds, the name right-aligned in 20 columns (16
    // spaces before "pair").
    EXPECT_EQ(text, "                pair 1\n                tone 2\n");
    // 11002 - 6001 = 5001 ms, which is over 5000, so file B appears and C does not.
    ticks = 11002;
    Advance(1);
    EXPECT_TRUE(fs::exists("sound_stat_B"));
    EXPECT_FALSE(fs::exists("sound_stat_C"));
}

// What the game's music and ambience rely on.
TEST_F(AudioManager, LengthsDeclaredVolumesAndNewGroupsForTheGameLayer)
{
    EXPECT_DOUBLE_EQ(audio->GetLength(Name("nothing")), 0.0) << "an undeclared id";
    EXPECT_DOUBLE_EQ(audio->GetLength(Name("blip")), -1.0) << "declared, its file never opened";
    EXPECT_FLOAT_EQ(audio->GetVolume(Name("nothing")), 0.0f);
    // With zero duration and delay, the declared volume changes at once.
    EXPECT_TRUE(audio->SetVolume(Name("tone"), 55, 0, 0));
    EXPECT_FLOAT_EQ(audio->GetVolume(Name("tone")), 55.0f) << "by id: the declared volume";
    // With every argument at -2, the play takes the new declared 55.
    const auto h = audio->Play(Name("tone"), -2, -2, -2, -2, -2);
    EXPECT_FLOAT_EQ(audio->GetVolume(h), 55.0f);
    audio->SetGroupVolume(Name("menu_music"), 25);
    EXPECT_FLOAT_EQ(audio->GetGroupVolume(Name("menu_music")), 25.0f) << "registered, then set";
}
