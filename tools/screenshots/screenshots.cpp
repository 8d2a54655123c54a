// screenshots <staged game folder> <output folder>
// screenshots --prepare <game folder>
//
// Plays the sample game from a replay on the X display it is given (tools/screenshots.sh runs it
// under Xvfb) and saves four of its frames as PNG files: the main menu, the room, the close-up
// behind the door and the level's end ("Level complete"). The game runs on a copy of the staged
// folder with a data folder of its own, so the user's profiles are never touched. Each picture is
// taken once the window shows what it should; the replay leaves seconds between the steps.
// --prepare only writes the replay and the settings that play it into a game folder, for a run
// started by hand (tools/damage_sweep.sh plays damaged copies of the sample through the level).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/x_display.h"
#include "fixtures/imagewriter.h"
#include "replay/event_record.h"

namespace {

namespace fs = std::filesystem;
using qz::replay::EventRecord;

constexpr int kWidth = 1024, kHeight = 768;

// Colours of the sample's pictures (tools/samplemaker), as 0xRRGGBB.
constexpr uint32_t kSky = 0x2060C0u, kGround = 0x208030u, kText = 0xFFFFFFu, kWindowFrame = 0x6A4A28u;
constexpr uint32_t kCloseUpBack = 0xC03070u, kLetter = 0xF0F0F0u;

struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool Near(int x, int y, uint32_t colour) const
    {
        const uint32_t p = At(x, y);
        for (int shift : {0, 8, 16}) {
            const int d = int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF);
            if (d < -8 || d > 8)
                return false;
        }
        return true;
    }
    bool RowHas(int y, int x0, int x1, uint32_t colour) const
    {
        for (int x = x0; x < x1; ++x)
            if (Near(x, y, colour))
                return true;
        return false;
    }
    bool IsGrey(int x, int y) const
    {
        const uint32_t p = At(x, y);
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return std::abs(r - g) <= 4 && std::abs(g - b) <= 4;
    }
};

// The main menu has settled at its place (312, 234) after dropping in, its "Play" button (in any of
// its four frames) at (394, 298); the name window before it has the same place and frame.
bool MenuShown(const Frame& f)
{
    bool play = false;
    for (uint32_t button : {0x6080A0u, 0x80A0C0u, 0x405070u, 0x606060u})
        play = play || f.Near(394, 298, button);
    return play && f.Near(313, 235, kWindowFrame) && f.Near(313 + 398, 235 + 238, kWindowFrame);
}

// The room in colour, no menu over it.
bool RoomShown(const Frame& f)
{
    return f.Near(900, 400, kSky) && f.Near(1000, 760, kGround) && !f.Near(313, 235, kWindowFrame) &&
           !f.Near(240, 160, kCloseUpBack);
}

// The close-up's frame over the room, its letter in the middle.
bool CloseUpShown(const Frame& f)
{
    return f.Near(240, 160, kCloseUpBack) && f.Near(512, 384, kLetter) && f.Near(900, 700, kGround);
}

// The grey end of the level with its "Level complete" label, the close-up closed.
bool LevelCompleteShown(const Frame& f)
{
    bool label = false;
    for (int y = 80; y < 112 && !label; ++y)
        label = f.RowHas(y, 420, 640, kText);
    // The sky's grey where the close-up was.
    constexpr uint32_t kGreySky = 0x585858u;
    return label && f.IsGrey(900, 400) && f.IsGrey(100, 700) && f.Near(900, 400, kGreySky) && f.Near(240, 160, kGreySky);
}

// The replay: a name typed at the first start, then the menu's "Play", then the room's objects,
// the door and the letter behind it, each step seconds after the one before (playback keeps to its
// clock: a step that comes late gets its records at once).
std::vector<EventRecord> MakeReplay()
{
    using namespace qz::replay;
    std::vector<EventRecord> events;
    auto click = [&](int x, int y, int at) {
        events.push_back(MakePointerRecord(EventMouseMove, 0, 0, x, y, at));
        events.push_back(MakePointerRecord(EventMouseDown, 0, 0, x, y, at + 50));
        events.push_back(MakePointerRecord(EventMouseUp, 0, 0, x, y, at + 100));
    };
    int t = 300;
    for (char16_t ch : std::u16string(u"Ann")) {
        events.push_back(MakeKeyRecord(EventChar, 0, ch, 0x00000001u, t));
        t += 50;
    }
    events.push_back(MakeKeyRecord(EventKeyDown, 0, 10012, 0x001C0001u, 6000)); // Return: the menu
    events.push_back(MakePointerRecord(EventMouseMove, 0, 0, 300, 180, 7000));
    click(394, 298, 14000); // the menu's "Play" (replays hold the screen's design positions)
    events.push_back(MakePointerRecord(EventMouseMove, 0, 0, 560, 470, 15000));
    int at = 22000;
    for (const auto& [x, y] : {std::pair{200, 600}, {820, 640}, {600, 200}, {350, 300}}) {
        click(x, y, at);
        at += 400;
    }
    click(700, 520, at); // the drawer opens
    click(700, 520, at += 1000); // the ring behind it
    click(940, 300, at += 500); // the door: the close-up
    events.push_back(MakePointerRecord(EventMouseMove, 0, 0, 700, 300, at + 400));
    click(512, 384, at += 8000); // the letter: the level's end
    click(512, 666, at += 500); // the close-up's button
    events.push_back(MakePointerRecord(EventMouseMove, 0, 0, 600, 400, at + 500));
    // Parked far beyond the run, so that playback is still on at the last picture.
    events.push_back(MakePointerRecord(EventMouseMove, 0, 0, 600, 400, 3600000));
    return events;
}

// Debug level 2 takes the replay from the command line; the frame counter stays off.
bool PrepareReplay(const fs::path& game)
{
    std::ofstream(game / "game.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<settings debug=\"2\" company=\"QZ Samples\" product=\"Hidden Garden\" "
                                        "version=\"100\" all_on_demand=\"true\"/>\n";
    const std::vector<uint8_t> replay = qz::replay::SerializeEvents(MakeReplay());
    return qz::fixtures::WriteBytes((game / "screenshots.replay").string(), replay);
}

bool CopyGame(const fs::path& staged, const fs::path& game)
{
    std::error_code ec;
    fs::create_directories(game, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(staged, ec)) {
        const fs::path name = e.path().filename();
        // No logos (they hold the loading back by seconds) and no build stamps.
        if (name == "branch" || name.string().front() == '.')
            continue;
        fs::copy(e.path(), game / name, fs::copy_options::recursive, ec);
        if (ec) {
            std::fprintf(stderr, "screenshots: cannot copy %s: %s\n", e.path().c_str(), ec.message().c_str());
            return false;
        }
    }
    return PrepareReplay(game);
}

pid_t StartGame(const fs::path& root)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const fs::path game = root / "game";
        if (::chdir(game.c_str()) != 0)
            _exit(127);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        ::unsetenv("SDL_VIDEODRIVER");
        const std::string exe = (game / "qzgame").string();
        ::execl(exe.c_str(), exe.c_str(), "playback", "screenshots.replay", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool Save(const Frame& frame, const fs::path& file)
{
    std::vector<uint32_t> argb(frame.pixels.size());
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xFF000000u | frame.pixels[i];
    qz::fixtures::PngOptions rgb;
    rgb.kind = qz::fixtures::PngKind::Rgb8;
    if (qz::fixtures::WriteBytes(file.string(), qz::fixtures::MakePng(argb, kWidth, kHeight, rgb)))
        return true;
    std::fprintf(stderr, "screenshots: cannot write %s\n", file.c_str());
    return false;
}

// Waits until the game's window shows `shows`, then saves that frame; false after the bound or
// when the game has ended.
bool Capture(qz::testing::XFrame& x, pid_t game, const char* what, const std::function<bool(const Frame&)>& shows,
             const fs::path& file)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    Frame frame;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(game, &status, WNOHANG) == game) {
            std::fprintf(stderr, "screenshots: the game ended before the %s was shown\n", what);
            return false;
        }
        const Window window = x.Find("Hidden Garden");
        if (window && x.Grab(window, frame.pixels, frame.width, frame.height) && frame.width == kWidth && frame.height == kHeight && shows(frame)) {
            if (!Save(frame, file))
                return false;
            std::printf("screenshots: %s -> %s\n", what, file.c_str());
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The last frame seen tells what went wrong.
    fs::path seen = file;
    seen.replace_extension(".last.png");
    if (frame.width == kWidth && frame.height == kHeight)
        Save(frame, seen);
    std::fprintf(stderr, "screenshots: the %s was not shown within two minutes (the last frame: %s)\n", what,
                 seen.c_str());
    return false;
}

void StopGame(pid_t game)
{
    ::kill(game, SIGTERM);
    for (int i = 0; i < 600; ++i) {
        int status = 0;
        if (::waitpid(game, &status, WNOHANG) == game)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--prepare")
        return PrepareReplay(argv[2]) ? 0 : 1;
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenshots <staged game folder> <output folder>\n"
                             "       screenshots --prepare <game folder>\n");
        return 2;
    }
    const fs::path staged = fs::absolute(argv[1]), output = fs::absolute(argv[2]);
    if (!fs::exists(staged / "qzgame") || !fs::exists(staged / "images" / "background.png")) {
        std::fprintf(stderr, "screenshots: %s holds no built sample game\n", staged.c_str());
        return 2;
    }
    // The end-to-end tests' reader of the display's windows.
    qz::testing::XFrame x;
    if (!x.HasDisplay()) {
        std::fprintf(stderr, "screenshots: no X display (run it through tools/screenshots.sh)\n");
        return 2;
    }
    char pattern[] = "/tmp/qz_screenshots_XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("screenshots: mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    std::error_code ec;
    fs::create_directories(root / "run", ec);
    fs::create_directories(output, ec);
    int result = 1;
    if (CopyGame(staged, root / "game")) {
        const pid_t game = StartGame(root);
        const bool ok = game > 0 && Capture(x, game, "menu", MenuShown, output / "menu.png") &&
                        Capture(x, game, "room", RoomShown, output / "room.png") &&
                        Capture(x, game, "close-up", CloseUpShown, output / "closeup.png") &&
                        Capture(x, game, "level's end", LevelCompleteShown, output / "level_complete.png");
        if (game > 0)
            StopGame(game);
        result = ok ? 0 : 1;
    }
    fs::remove_all(root, ec);
    return result;
}
