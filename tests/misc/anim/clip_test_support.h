// Shared pieces of the clip tests: a clock the test moves, sounds that only record, a captured
// log, a scratch working folder and a clip store built from XML text.
#pragma once
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/time_manager.h"
#include "diag/log.h"
#include "diag/message.h"
#include "misc/anim/clip_services.h"
#include "misc/anim/clips_loader.h"
#include "support/work_folder.h"

namespace cliptest {

namespace fs = std::filesystem;
using namespace qz::misc::anim;

// The clip objects' time manager on a clock the test moves by hand.
class Clock {
public:
    // Shared scaffolding for the clip tests, in which each double registers itself with the clip
    // code in its constructor and unregisters in its destructor. Clock feeds a CTimeManager from a
    // counter that the test moves with Advance. FakeSounds hands out handles and records each call
    // in public maps and vectors for the tests to inspect. ScratchFolder makes a scratch folder,
    // opens the log inside it and lets a test read the log back. LoadStore parses XML text into a
    // clip map and builds the singleton store from it.
    Clock() : m_Time([this] { return m_Now; })
    {
        // The manager samples the time source once, at 0, before the clip objects can reach it.
        m_Time.Update();
        SetClipTimeManager(&m_Time);
    }
    ~Clock() { SetClipTimeManager(nullptr); }
    void Advance(int ms)
    {
        // The manager only sees the new time after Update, so both steps belong together.
        m_Now += ms;
        m_Time.Update();
    }
    qz::core::CTimeManager& Manager() { return m_Time; }

private:
    // Declared before m_Time, so it already holds 0 when the manager is constructed with the
    // lambda that reads it.
    double m_Now = 0;
    qz::core::CTimeManager m_Time;
};

struct PlayedSound {
    std::string id;
    uint32_t handle;
    float position; // -1: played from the start
};

class FakeSounds : public IClipSounds {
public:
    FakeSounds() { SetClipSounds(this); }
    ~FakeSounds() override { SetClipSounds(nullptr); }
    uint32_t Play(const qz::StringA88& id) override
    {
        // Ids without an entry in lengths count as unknown sounds: 0 is returned and nothing is
        // recorded. Handles start at 1.
        if (!lengths.count(std::string(id.View()))) return 0;
        const uint32_t h = ++m_Next;
        played.push_back({std::string(id.View()), h, -1});
        live[h] = std::string(id.View());
        return h;
    }
    // With knownLength false, every sound reports -1 here.
    int GetTypeRepeatCount(const qz::StringA88&) override { return knownLength ? 0 : -1; }
    double GetLength(const qz::StringA88& id) override
    {
        auto it = lengths.find(std::string(id.View()));
        return it == lengths.end() ? -1 : it->second;
    }
    // Only live handles have a length; a stopped or unknown handle gives -1.
    double GetLengthById(uint32_t h) override { return live.count(h) ? lengths[live[h]] : -1; }
    bool IsSound(uint32_t h) override { return live.count(h) != 0; }
    void Stop(uint32_t h) override
    {
        stopped.push_back(h);
        live.erase(h);
    }
    void SetPosition(uint32_t h, float seconds) override
    {
        // Updates every record that carries that handle.
        for (auto& p : played)
            if (p.handle == h) p.position = seconds;
    }
    void Pause(uint32_t h, bool pause) override { paused[h] = pause; }
    void SetVolume(uint32_t h, float volume) override { volumes[h] = volume; }
    float GetMaxVolume(uint32_t) override { return 80; }

    std::map<std::string, double> lengths;
    bool knownLength = true;
    std::vector<PlayedSound> played;
    std::vector<uint32_t> stopped;
    std::map<uint32_t, std::string> live;
    std::map<uint32_t, bool> paused;
    std::map<uint32_t, float> volumes;

private:
    uint32_t m_Next = 0;
};

// A scratch working folder for the test's lifetime, with the log written inside it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) : m_Folder(name + "_", "properties")
    {
        fs::create_directories(m_Folder.Path() / "img");
        qz::diag::CLog::Instance().Open((m_Folder.Path() / "test.qzlog").string());
        qz::diag::message::Supress(true);
    }
    ~ScratchFolder()
    {
        qz::diag::CLog::Instance().Close();
    }
    std::string Log() const
    {
        // Flushed first, so the lines written so far reach the file before it is read.
        qz::diag::CLog::Instance().Flush();
        std::ifstream in(m_Folder.Path() / "test.qzlog");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& path, const std::string& text) const
    {
        fs::create_directories((m_Folder.Path() / path).parent_path());
        // Binary mode writes the bytes exactly as given.
        std::ofstream(m_Folder.Path() / path, std::ios::binary) << text;
    }
    const fs::path& Dir() const { return m_Folder.Path(); }

private:
    qz::testing::WorkFolder m_Folder;
};

// Builds the process-wide clip store from description text.
inline void LoadStore(const std::string& xml)
{
    // "test" is the source name the parser uses in its log lines.
    CClipsLoader::ClipMap map;
    CClipsLoader::ParseClipXml(xml.data(), xml.size(), map, "test");
    CClipsLoader::Instance().BuildImage(map);
}

} // namespace cliptest
