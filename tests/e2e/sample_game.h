#pragma once
// The sample game as a user runs it, on the X display of the test run: a copy of the staged game
// folder, driven by an input-playback file, stopped with SIGTERM; its window is read back
// through Xlib, its sound mix through OpenAL Soft's wave writer, and its log checked.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/x_display.h"
#include "replay/event_record.h"
#include "support/game_process.h"
#include "support/read_all.h"

namespace qz::testing {

// Colours of the sample's pictures (tools/samplemaker) and of the playback marker, as 0xRRGGBB.
constexpr uint32_t kSky = 0x2060C0u;
constexpr uint32_t kGround = 0x208030u;
constexpr uint32_t kStar = 0xFFD020u;
constexpr uint32_t kPlayMarker = 0x00FF00u;
constexpr uint32_t kRecordMarker = 0xFF0000u;
constexpr uint32_t kText = 0xFFFFFFu; // the font's white glyphs
constexpr uint32_t kWindowFrame = 0x6A4A28u;
constexpr uint32_t kWindowPanel = 0x2A3A5Au;
constexpr uint32_t kCursorFill = 0xFFF080u;
// The branch logos shown before loading and their white mark; the loading window's progress
// thumb (the slider thumb's picture).
constexpr uint32_t kBranchLogos[2] = {0x40A0E0u, 0xE0A040u};
constexpr uint32_t kBranchMark = 0xFFFFFFu;
constexpr uint32_t kProgressThumb = 0x80A0C0u;
constexpr uint32_t kTrack = 0x505860u;
constexpr int kWidth = 1024, kHeight = 768;
// The main menu (scripts/main.lua, gui.xml): its corner and its "Play" button on the screen.
constexpr int kMenuX = 312, kMenuY = 234;
constexpr int kPlayX = 394, kPlayY = 298;
// Frequencies of the sample's sounds (tools/samplemaker).
constexpr double kTitleCueHz = 330.0, kMenuMusicHz = 220.0, kWindowOpenHz = 660.0, kWindowCloseHz = 440.0;
constexpr double kGameMusicHz[] = {262.0, 294.0, 392.0, 523.0};
// The game window's "exit" sign (gui.xml, tools/samplemaker): a red plate with an arrow head on a
// transparent picture. A corner of its picture is transparent, its middle painted.
constexpr int kExitCornerX = 24 + 80, kExitCornerY = 680 + 3;
constexpr int kExitPaintX = 24 + 60, kExitPaintY = 680 + 32;

inline bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -8 || d > 8)
            return false;
    }
    return true;
}

struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Pixels of the area whose red is well above the sky's: the white sparks over the sky.
    int CountSparks(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += ((At(x, y) >> 16) & 0xFF) > 0x80 ? 1 : 0;
        return n;
    }
    bool RowHas(int y, int x0, int x1, uint32_t colour) const
    {
        for (int x = x0; x < x1; ++x)
            if (Near(At(x, y), colour))
                return true;
        return false;
    }
    // The first pixel of that colour, row by row; (-1, -1) when none.
    std::pair<int, int> Find(uint32_t colour) const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Near(At(x, y), colour))
                    return {x, y};
        return {-1, -1};
    }
};

// The wave writer's mix: 32-bit float or 16-bit integer samples, channels interleaved.
class Mix {
public:
    explicit Mix(const std::filesystem::path& wav)
    {
        const std::string bytes = ReadAll(wav);
        const size_t fmt = bytes.find("fmt "), data = bytes.find("data");
        if (fmt == std::string::npos || data == std::string::npos || fmt + 24 > bytes.size())
            return;
        const auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
        m_Channels = int(u16(fmt + 10));
        m_Rate = int(u16(fmt + 12) | u16(fmt + 14) << 16);
        const int bits = int(u16(fmt + 22));
        if (m_Channels < 1 || m_Rate < 1 || (bits != 32 && bits != 16))
            return;
        const size_t step = bits / 8;
        for (size_t i = data + 8; i + step * size_t(m_Channels) <= bytes.size(); i += step * size_t(m_Channels)) {
            double v = 0; // the first channel
            if (bits == 32) {
                float f;
                std::memcpy(&f, bytes.data() + i, 4);
                v = f;
            } else {
                int16_t h;
                std::memcpy(&h, bytes.data() + i, 2);
                v = h / 32768.0;
            }
            m_Samples.push_back(v);
        }
    }
    double Seconds() const { return m_Rate ? double(m_Samples.size()) / m_Rate : 0.0; }
    // How many seconds of mix the wave writer has put on disk so far (it writes as it mixes),
    // read from the header and the file's size alone.
    static double SecondsOnDisk(const std::filesystem::path& wav)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(wav, error);
        if (error)
            return 0;
        std::string head(256, '\0');
        std::ifstream(wav, std::ios::binary).read(head.data(), std::streamsize(head.size()));
        const size_t fmt = head.find("fmt "), data = head.find("data");
        if (fmt == std::string::npos || data == std::string::npos || fmt + 24 > head.size() || size < data + 8)
            return 0;
        const auto u16 = [&](size_t at) { return unsigned(uint8_t(head[at])) | unsigned(uint8_t(head[at + 1])) << 8; };
        const unsigned channels = u16(fmt + 10), rate = u16(fmt + 12) | u16(fmt + 14) << 16, bits = u16(fmt + 22);
        const double perSecond = double(channels) * rate * (bits / 8);
        return perSecond > 0 ? double(size - (data + 8)) / perSecond : 0;
    }
    double Loudest() const
    {
        double loudest = 0;
        for (double v : m_Samples)
            loudest = std::max(loudest, std::fabs(v));
        return loudest;
    }
    // The amplitude of a sine of that frequency in the span [from, to) seconds (Goertzel).
    double ToneAmplitude(double hz, double from, double to) const
    {
        const size_t begin = size_t(std::max(0.0, from) * m_Rate);
        const size_t end = std::min(m_Samples.size(), size_t(std::max(0.0, to) * m_Rate));
        if (end <= begin)
            return 0;
        const double w = 2 * M_PI * hz / m_Rate, coeff = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (size_t i = begin; i < end; ++i) {
            const double s = m_Samples[i] + coeff * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
        return 2 * std::sqrt(re * re + im * im) / double(end - begin);
    }

private:
    int m_Channels = 0, m_Rate = 0;
    std::vector<double> m_Samples;
};

// The saves' checksum as the checksum file holds it, computed here on its own: CRC-32 with the
// reflected polynomial, starting at 0, without the final inversion, as signed decimal.
inline std::string SavesChecksum(const std::string& bytes)
{
    uint32_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return std::to_string(int32_t(crc));
}

// "Run" has shown the main menu once its frame ring at (312, 234) is on the screen with its "Play"
// button (in any of its four frames) inside: the profile window has the same place and ring.
inline bool MenuShown(const Frame& f)
{
    constexpr uint32_t kButtonFrames[4] = {0x6080A0u, 0x80A0C0u, 0x405070u, 0x606060u};
    const uint32_t play = f.At(kPlayX, kPlayY);
    return Near(f.At(kMenuX + 1, kMenuY + 1), kWindowFrame) &&
           std::any_of(std::begin(kButtonFrames), std::end(kButtonFrames), [&](uint32_t c) { return Near(play, c); });
}

// A playback file of clicks, each a move, a press and a release 50 ms apart at one point,
// followed by a pause, and of keys; the last record parks the pointer far beyond any test run, so
// playback is still on when the test reads its frames.
// The main menu drops in and takes no input while it drops (its first frames): the first record
// comes seconds after playback starts, when the menu has settled.
constexpr uint32_t kMenuSettled = 2000;

class ClickReplay {
public:
    explicit ClickReplay(uint32_t start = kMenuSettled) : m_Time(start) {}
    ClickReplay& Click(int x, int y, uint32_t pause)
    {
        m_Events.push_back(replay::MakePointerRecord(replay::EventMouseMove, 0, 0, x, y, m_Time));
        m_Events.push_back(replay::MakePointerRecord(replay::EventMouseDown, 0, 0, x, y, m_Time + 50));
        m_Events.push_back(replay::MakePointerRecord(replay::EventMouseUp, 0, 0, x, y, m_Time + 100));
        m_Time += pause;
        return *this;
    }
    ClickReplay& Move(int x, int y)
    {
        m_Events.push_back(replay::MakePointerRecord(replay::EventMouseMove, 0, 0, x, y, m_Time));
        return *this;
    }
    // A key pressed (its virtual-key code and lParam), then a pause.
    ClickReplay& Key(int key, uint32_t lParam, uint32_t pause)
    {
        m_Events.push_back(replay::MakeKeyRecord(replay::EventKeyDown, 0, key, lParam, m_Time));
        m_Time += pause;
        return *this;
    }
    ClickReplay& Return(uint32_t pause = 300) { return Key(10012, 0x001C0001u, pause); }
    ClickReplay& Escape(uint32_t pause = 300) { return Key(10014, 0x00010001u, pause); }
    // Typed text, a character every 50 ms.
    ClickReplay& Type(const std::u16string& text)
    {
        for (char16_t ch : text) {
            m_Events.push_back(replay::MakeKeyRecord(replay::EventChar, 0, ch, 0x00000001u, m_Time));
            m_Time += 50;
        }
        return *this;
    }
    // The next record no earlier than `time` ms: playback keeps to its clock, and a start that
    // stalls gets the late records at once, so steps that need the one before done start later.
    ClickReplay& At(uint32_t time)
    {
        m_Time = std::max(m_Time, time);
        return *this;
    }
    ClickReplay& Wait(uint32_t pause)
    {
        m_Time += pause;
        return *this;
    }
    // "Play" on the main menu. Positions are the screen's design positions, whatever window is
    // the main one (the game window fills the screen).
    ClickReplay& Play(uint32_t pause = 700) { return Click(kPlayX, kPlayY, pause); }
    // The clicks that play the first level to its end, from the game window's first frame: a
    // press on the exit sign's transparent corner and one on its painted middle, five objects in
    // the room (the ring once the drawer is open), a wrong spot, the close-up through the door
    // with its letter, closed by its button. Two of the presses are wrong clicks.
    ClickReplay& PlayLevel()
    {
        Click(kExitCornerX, kExitCornerY, 300); // through the sign to the scene: a wrong click
        Click(kExitPaintX, kExitPaintY, 300);   // taken by the sign
        for (const auto& [x, y] : {std::pair{200, 600}, {820, 640}, {600, 200}, {350, 300}, {100, 400}})
            Click(x, y, 300);
        Click(700, 520, 800); // the drawer opens
        Click(700, 520, 300); // the ring behind its open middle
        Click(940, 300, 500); // the door: the close-up
        Click(512, 384, 300); // the letter
        return Click(512, 666, 300); // the close-up's button
    }
    std::vector<replay::EventRecord> Events() const
    {
        std::vector<replay::EventRecord> events = m_Events;
        events.push_back(replay::MakePointerRecord(replay::EventMouseMove, 0, 0, 10, 10, 3600000));
        return events;
    }

private:
    uint32_t m_Time;
    std::vector<replay::EventRecord> m_Events;
};

class SampleGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs the X display of the test run";
        const std::filesystem::path staged = std::filesystem::path(QZ_BINARY_DIR) / "game";
        ASSERT_TRUE(std::filesystem::exists(staged / "qzgame")) << staged;
        ASSERT_TRUE(std::filesystem::exists(staged / "images" / "background.png")) << "sample assets not made";
        folder.emplace("qz_e2e_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_");
        root = folder->Root();
        game = folder->Game();
        std::ofstream(root / "alsoft.conf") << "[wave]\nfile=" << (root / "mix.wav").string() << "\n";
        // The logos hold the loading back by seconds: only the tests of the logos keep them.
        std::filesystem::remove_all(game / "branch");
        // Debug level 2 takes the replay mode from the command line.
        std::ofstream(game / "game.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                            "<settings debug=\"2\" company=\"QZ Samples\" product=\"Hidden Garden\" "
                                            "version=\"100\" all_on_demand=\"true\"/>\n";
        SeedProfile();
    }
    void TearDown() override
    {
        processes.clear();
        folder.reset();
    }

    std::filesystem::path SavesFolder() const { return root / "data" / "QZ Samples" / "Hidden Garden" / "saves"; }
    // A player known from an earlier start: the scripts go straight to the main menu. Tests of a
    // first start (the name asked for) remove it with RemoveProfiles.
    void SeedProfile()
    {
        std::filesystem::create_directories(SavesFolder());
        const std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<Profiles current_profile_name=\"Player\" >\n"
                                 "\t<profile name=\"Player\" guid=\"e2e0player\" />\n"
                                 "</Profiles>\n";
        std::ofstream(SavesFolder() / "saves.xml", std::ios::binary) << list;
        std::ofstream(SavesFolder() / "saves.xml.crc", std::ios::binary) << SavesChecksum(list);
    }
    void RemoveProfiles() { std::filesystem::remove_all(SavesFolder()); }

    // Without the sample's scripts no menu covers the loading window.
    void RemoveScripts() { std::filesystem::remove(game / "scripts" / "main.lua"); }
    void RestoreLogos()
    {
        std::filesystem::copy(std::filesystem::path(QZ_BINARY_DIR) / "game" / "branch", game / "branch",
                              std::filesystem::copy_options::recursive);
    }

    void WriteReplay(const std::string& name, const std::vector<replay::EventRecord>& events)
    {
        const std::vector<uint8_t> bytes = replay::SerializeEvents(events);
        std::ofstream(game / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    GameProcess& Start(const std::vector<std::string>& args)
    {
        GameLaunch launch;
        launch.executable = game / "qzgame";
        launch.arguments = args;
        launch.output = root / "output.txt";
        launch.environment = {
            {"XDG_DATA_HOME", (root / "data").string()},
            {"XDG_RUNTIME_DIR", (root / "run").string()},
            // OpenAL Soft's wave writer: no sound device needed, and the mix can be checked.
            {"ALSOFT_DRIVERS", "wave"},
            {"ALSOFT_CONF", (root / "alsoft.conf").string()},
            // The system's OpenGL driver keeps a few blocks to the end of the process; the
            // framework's own leaks are the unit tests' business.
            {"ASAN_OPTIONS", "detect_leaks=0"},
            {"SDL_VIDEODRIVER", std::nullopt},
        };
        processes.push_back(std::make_unique<GameProcess>(launch));
        return *processes.back();
    }

    // Reads the game's window until `shows` holds for its frame (bounded); the last frame read.
    // The bound is generous: a wait from the game's start includes the whole start-up, which takes
    // many seconds on a loaded machine; the wait ends when the frame shows.
    static std::pair<bool, Frame> WaitForFrame(const std::function<bool(const Frame&)>& shows,
                                               std::chrono::seconds limit = std::chrono::seconds(120))
    {
        Frame frame;
        XFrame x;
        EXPECT_TRUE(x.HasDisplay());
        const bool shown = WaitUntil(
            [&] {
                const Window w = x.Find("Hidden Garden");
                return w && x.Grab(w, frame.pixels, frame.width, frame.height) && frame.width == kWidth &&
                       frame.height == kHeight && shows(frame);
            },
            limit);
        return {shown, frame};
    }

    std::filesystem::path LogPath() const { return root / "data" / "QZ Samples" / "Hidden Garden" / "log.qzlog"; }
    std::string Log() const { return ReadAll(LogPath()); }
    std::string Output() const { return ReadAll(root / "output.txt"); }
    Mix ReadMix() const { return Mix(root / "mix.wav"); }
    double MixSecondsOnDisk() const { return Mix::SecondsOnDisk(root / "mix.wav"); }
    // Waits until the mix on disk holds `seconds` more than it does now (bounded); the seconds
    // on disk when it returns.
    double WaitForMoreMix(double seconds, std::chrono::seconds limit = std::chrono::seconds(120)) const
    {
        const double want = MixSecondsOnDisk() + seconds;
        EXPECT_TRUE(WaitUntil([&] { return MixSecondsOnDisk() >= want; }, limit))
            << "the mix did not grow by " << seconds << " s in " << limit.count() << " s (" << MixSecondsOnDisk() << " s on disk)";
        return MixSecondsOnDisk();
    }

    // Each line in the log, in this order.
    void ExpectLinesInOrder(const std::vector<std::string>& lines) const
    {
        const std::string log = Log();
        size_t at = 0;
        for (const std::string& line : lines) {
            const size_t found = log.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << " in order in:\n" << log;
            if (found != std::string::npos)
                at = found;
        }
    }

    // `bare`: the run had no main script, so nothing was handed over to one; otherwise the
    // scripts' "Run" ran once.
    void ExpectCleanLog(bool bare = true) const
    {
        const std::string log = Log();
        EXPECT_NE(log.find("[app][1]: app created"), std::string::npos) << log;
        EXPECT_NE(log.find("[app][1]: app init complete..."), std::string::npos) << log;
        EXPECT_NE(log.find("[app][1]: shutdown complete..."), std::string::npos) << log;
        EXPECT_NE(log.find("[app][1]: app destroyed"), std::string::npos) << log;
        EXPECT_EQ(CountOccurrences(log, "[sample][1]: started: "), bare ? 0 : 1) << log;
        EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
        EXPECT_EQ(log.find("[lua][3]: "), std::string::npos) << "the script interface declared cleanly:\n" << log;
        EXPECT_EQ(log.find("[game][2]: "), std::string::npos) << "the music and ambience read cleanly:\n" << log;
    }

    std::optional<GameCopy> folder;
    std::filesystem::path root, game;
    std::vector<std::unique_ptr<GameProcess>> processes;
};

} // namespace qz::testing
