#pragma once
// A game-layer sound fixture: an audio manager on a time manager whose clock the test moves,
// playing into OpenAL Soft's loopback device (nothing mixes unless asked), with the sounds of a
// description and tones of known lengths written into a working folder of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/time_manager.h"
#include "fixtures/oggwriter.h"
#include "platforms/al/openal.h"
#include "platforms/os/message_box.h"
#include "sound/audiomanager.h"
#include "sound/sounddecls.h"
#include "support/work_folder.h"

namespace gamesound {

// OpenAL reads its driver list once, at its first use.
inline const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

struct Tone {
    const char* file;
    double seconds;
};

class GameSoundTest : public ::testing::Test {
protected:
    GameSoundTest() : m_Folder("qz_game_sound_", "properties") {}
    ~GameSoundTest() override
    {
        audio.reset();
        time.reset();
        qz::al::UseLoopbackDevice(false);
        qz::os::SetMessageBoxHook(nullptr);
    }

    // Writes the tones and the description, then makes the managers.
    void StartAudio(const std::string& soundsXml, const std::vector<Tone>& tones)
    {
        for (const Tone& t : tones) {
            qz::fixtures::OggTone tone;
            tone.seconds = t.seconds;
            ASSERT_TRUE(qz::fixtures::WriteOggTone(t.file, tone));
        }
        std::ofstream("properties/sounds.xml") << "<?xml version=\"1.0\"?><sounds>" << soundsXml << "</sounds>";
        time = std::make_unique<qz::core::CTimeManager>([this] { return m_Now; });
        time->Update();
        qz::al::UseLoopbackDevice(true, 44100);
        qz::os::SetMessageBoxHook([](const char*, const char*) { return 1; });
        audio = std::make_unique<qz::core::CAudioManager>(*time);
        ASSERT_TRUE(audio->IsAudioAvailable());
        qz::sound::CSoundDecls decls;
        ASSERT_TRUE(decls.Load());
        audio->LoadSoundTypes(decls);
    }

    // Moves game time on by `ms` and runs the frame's time and audio steps.
    void Advance(int ms)
    {
        m_Now += ms;
        time->Update();
        audio->Update();
    }

    std::unique_ptr<qz::core::CTimeManager> time;
    std::unique_ptr<qz::core::CAudioManager> audio;

private:
    qz::testing::WorkFolder m_Folder;
    double m_Now = 0;
};

} // namespace gamesound
