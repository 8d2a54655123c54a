// The application's bridges: clip sound cues and video sound reach the audio manager once
// installed, and nothing reaches it after they are taken out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/engine_bridges.h"
#include "app/loopback_sounds.h"
#include "fixtures/oggwriter.h"
#include "graphics/video_sound_sink.h"
#include "misc/anim/clip_services.h"
#include "sound/audiomanager.h"
#include "support/work_folder.h"

namespace {

using namespace qz;

// Runs at static start-up with overwrite 0, so OpenAL Soft uses its null backend unless the
// environment already names drivers.
const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

} // namespace

TEST(EngineBridgesTest, ClipsAndVideosPlayThroughTheAudioManager)
{
    qz::testing::WorkFolder folder("qz_engine_bridges_", "properties");
    fixtures::OggTone tone;
    tone.seconds = 1.0;
    ASSERT_TRUE(fixtures::WriteOggTone("sfx/tone.ogg", tone));
    // The declared repeat of 3 is the type's count that the later checks compare against.
    std::ofstream("properties/sounds.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                              "<sounds><sound id=\"cue\" file=\"sfx/tone.ogg\" repeat=\"3\"/></sounds>\n";
    core::CAudioManager* loaded = qz::testing::LoadSoundsOnLoopback();
    ASSERT_NE(loaded, nullptr);
    core::CAudioManager& audio = *loaded;

    // Not installed: silent.
    EXPECT_EQ(misc::anim::ClipSounds().Play(StringA88("cue")), 0u);
    EXPECT_EQ(graphics::VideoSoundSink().Play("cue", 1), 0u);
    EXPECT_EQ(audio.GetLiveSoundCount(), 0u);

    core::InstallEngineBridges();
    misc::anim::IClipSounds& clips = misc::anim::ClipSounds();
    // Once installed, the clip interface must answer type queries exactly as the audio manager
    // does.
    EXPECT_EQ(clips.GetTypeRepeatCount(StringA88("cue")), audio.GetTypeRepeatCount(StringA88("cue")));
    EXPECT_DOUBLE_EQ(clips.GetLength(StringA88("cue")), audio.GetLength(StringA88("cue")));
    const uint32_t cue = clips.Play(StringA88("cue"));
    ASSERT_NE(cue, 0u);
    EXPECT_TRUE(audio.IsSound(cue));
    EXPECT_TRUE(clips.IsSound(cue));
    // A clip play takes the repeat count declared for its type.
    EXPECT_EQ(audio.GetRepeatCount(cue), audio.GetTypeRepeatCount(StringA88("cue"))) << "the declared count";
    clips.Pause(cue, true);
    EXPECT_TRUE(audio.FindSound(cue)->IsPaused());
    clips.Pause(cue, false);
    clips.SetVolume(cue, 0.0f);
    EXPECT_FLOAT_EQ(audio.GetVolume(cue), 0.0f);
    clips.SetVolume(cue, clips.GetMaxVolume(cue));
    EXPECT_FLOAT_EQ(audio.GetVolume(cue), audio.GetMaxVolume(cue));
    clips.Stop(cue);
    // A stop is only seen after Update, so IsSound is checked after it.
    audio.Update();
    EXPECT_FALSE(audio.IsSound(cue));

    graphics::IVideoSoundSink& video = graphics::VideoSoundSink();
    // A repeat of -1 reaches the manager unchanged, as an endless play.
    const uint32_t track = video.Play("cue", -1);
    ASSERT_NE(track, 0u);
    EXPECT_EQ(audio.GetRepeatCount(track), -1);
    video.SetRepeatCount(track, 1);
    EXPECT_EQ(audio.GetRepeatCount(track), 1);
    video.SetVolume(track, 40.0f);
    EXPECT_FLOAT_EQ(video.GetVolume(track), 40.0f);
    video.Stop(track);
    audio.Update();
    EXPECT_FALSE(audio.IsSound(track));

    // After removal, plays give 0 again. StopAll(0), Update and clearing the box hook undo what
    // the test and LoadSoundsOnLoopback set up.
    core::RemoveEngineBridges();
    EXPECT_EQ(misc::anim::ClipSounds().Play(StringA88("cue")), 0u);
    EXPECT_EQ(graphics::VideoSoundSink().Play("cue", 1), 0u);
    audio.StopAll(0.0f);
    audio.Update();
    qz::os::SetMessageBoxHook(nullptr);
}
