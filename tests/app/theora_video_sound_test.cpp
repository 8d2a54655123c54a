// A sound attached to a Theora video follows the video's clock: endless while the video loops,
// paused with it, moved with MoveToTime, and stopped when the video is released or replaced;
// through the application's bridge to the audio manager (graphics itself has no sound).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/engine_bridges.h"
#include "app/loopback_sounds.h"
#include "core/time_manager.h"
#include "graphics/device_test_helpers.h"
#include "fixtures/oggwriter.h"
#include "fixtures/theorawriter.h"
#include "graphics/opaque_video.h"
#include "sound/audiomanager.h"
#include "sound/sound.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qz;

// Runs at static start-up with overwrite 0, selecting OpenAL Soft's null backend unless drivers
// are already named.
const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

} // namespace

TEST(TheoraVideoSoundTest, AttachedSoundFollowsTheVideo)
{
    // The test stops here if the recording device cannot be had.
    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    const qz::testing::WorkFolder folder("qz_video_sound_", "properties");
    fixtures::OggTone tone;
    tone.seconds = 2.0;
    ASSERT_TRUE(fixtures::WriteOggTone("sfx/tone.ogg", tone));
    std::ofstream("properties/sounds.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                              "<sounds><sound id=\"music\" file=\"sfx/tone.ogg\"/></sounds>\n";
    ASSERT_TRUE(fixtures::WriteVideoFile("clip.ogv",
                                         fixtures::MakeTheoraVideo(fixtures::TheoraVideoSpec{}, fixtures::SolidFrames())));
    core::CAudioManager* loaded = qz::testing::LoadSoundsOnLoopback();
    ASSERT_NE(loaded, nullptr);
    core::CAudioManager& audio = *loaded;
    core::InstallEngineBridges();

    // The clock is fixed at 0, so the video's time moves only through MoveToTime.
    core::CTimeManager time([] { return 0.0; });
    {
        graphics::COpaqueVideo video(&time);
        // A declared sound still fails to attach while no video is loaded.
        EXPECT_FALSE(video.AttachSound("music")); // not loaded
        ASSERT_TRUE(video.LoadFromFile("clip.ogv"));
        EXPECT_FALSE(video.AttachSound("no_such_sound"));
        video.CycleAfterEnd(true);
        // The loop flag was set before the attach, so the sound starts endless (-1). Clearing the
        // flag afterwards changes the live sound to one play.
        ASSERT_TRUE(video.AttachSound("music"));
        const auto first = video.GetSoundHandle();
        EXPECT_EQ(audio.GetRepeatCount(first), -1);
        video.CycleAfterEnd(false);
        EXPECT_EQ(audio.GetRepeatCount(first), 1);

        video.Pause();
        ASSERT_NE(audio.FindSound(first), nullptr);
        EXPECT_TRUE(audio.FindSound(first)->IsPaused());
        video.Resume();
        EXPECT_FALSE(audio.FindSound(first)->IsPaused());

        video.MoveToTime(250);
        // The position is in milliseconds and allows 30 either way around the 250 asked for.
        EXPECT_NEAR(audio.GetPosition(first), 250.0, 30.0);

        // A second sound replaces the first, which stops.
        ASSERT_TRUE(video.AttachSound("music"));
        EXPECT_NE(video.GetSoundHandle(), first);
        // The replaced sound is only gone after Update.
        audio.Update();
        EXPECT_FALSE(audio.IsSound(first));
        const auto second = video.GetSoundHandle();
        // Release clears the handle to 0, and the sound stops at the next Update.
        video.Release();
        EXPECT_EQ(video.GetSoundHandle(), 0u);
        audio.Update();
        EXPECT_FALSE(audio.IsSound(second));
    }
    // Undoes the bridges, the live sounds and the box hook that LoadSoundsOnLoopback installed.
    core::RemoveEngineBridges();
    audio.StopAll(0.0f);
    audio.Update();
    qz::os::SetMessageBoxHook(nullptr);
}
