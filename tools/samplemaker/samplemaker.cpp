// Makes the sample game's binary assets (images, the bitmap font's atlas and properties, sounds)
// from code, into the staged game folder given as the only argument. The XML that names them is
// checked in under sample/.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "fixtures/oggwriter.h"

namespace {

using qz::fixtures::Bytes;

// Colours the end-to-end tests look for in a frame: keep them in step with tests/e2e.
constexpr uint32_t kSky = 0xFF2060C0u;
constexpr uint32_t kGround = 0xFF208030u;
constexpr uint32_t kStar = 0xFFFFD020u;
constexpr uint32_t kSpark = 0xFFFFFFFFu;
// The loading window's logo: keep in step with tests/gui.
constexpr uint32_t kLogo = 0xFFC03070u;
constexpr uint32_t kLogoWidth = 160, kLogoHeight = 80;
// The two branch logos shown before loading, and their mark: keep in step with tests/e2e.
constexpr uint32_t kBranchLogos[2] = {0xFF40A0E0u, 0xFFE0A040u};
constexpr uint32_t kBranchMark = 0xFFFFFFFFu;
constexpr uint32_t kBranchLogoWidth = 400, kBranchLogoHeight = 240;

std::vector<uint32_t> Background(uint32_t w, uint32_t h)
{
    std::vector<uint32_t> p(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            p[size_t(y) * w + x] = y < h * 2 / 3 ? kSky : kGround;
    return p;
}

// A filled diamond on a transparent square.
std::vector<uint32_t> Star(uint32_t side)
{
    std::vector<uint32_t> p(size_t(side) * side, 0);
    const int c = int(side) / 2;
    for (int y = 0; y < int(side); ++y)
        for (int x = 0; x < int(side); ++x)
            if (std::abs(x - c) + std::abs(y - c) <= c)
                p[size_t(y) * side + size_t(x)] = kStar;
    return p;
}

// A soft round spot for particles.
std::vector<uint32_t> Spark(uint32_t side)
{
    std::vector<uint32_t> p(size_t(side) * side, 0);
    const float c = float(side - 1) / 2.f;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const float dx = float(x) - c, dy = float(y) - c;
            const float d = (dx * dx + dy * dy) / (c * c);
            if (d < 1.f)
                p[size_t(y) * side + x] = (uint32_t((1.f - d) * 255.f) << 24) | (kSpark & 0xFFFFFFu);
        }
    return p;
}

// The quest's hidden objects and drawer: keep in step with sample/properties/quest.xml and the
// sample quest test in tests/qe.
constexpr uint32_t kKey = 0xFFE0B030u;
constexpr uint32_t kCoin = 0xFFF0E060u;
constexpr uint32_t kFeather = 0xFF30A0E0u;
constexpr uint32_t kLetter = 0xFFF0F0F0u;
constexpr uint32_t kDrawer = 0xFF704020u;

// A filled disc of the given radius centred on a transparent square.
std::vector<uint32_t> Disc(uint32_t side, float radius, uint32_t colour)
{
    std::vector<uint32_t> p(size_t(side) * side, 0);
    const float c = float(side) / 2.f;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
            if (dx * dx + dy * dy <= radius * radius) p[size_t(y) * side + x] = colour;
        }
    return p;
}

// A rectangle with a border of `border` texels; the middle is transparent when `hollow`.
std::vector<uint32_t> Panel(uint32_t w, uint32_t h, uint32_t border, bool hollow, uint32_t colour)
{
    std::vector<uint32_t> p(size_t(w) * h, colour);
    if (hollow)
        for (uint32_t y = border; y + border < h; ++y)
            for (uint32_t x = border; x + border < w; ++x) p[size_t(y) * w + x] = 0;
    return p;
}

// The windows' nine-part background: a frame ring around a panel. Its corners are a third of
// the picture, so every part of a stretched window keeps the ring. Keep in step with tests/e2e.
constexpr uint32_t kWindowFrame = 0xFF6A4A28u;
constexpr uint32_t kWindowPanel = 0xFF2A3A5Au;
constexpr uint32_t kWindowSide = 48, kWindowRing = 4;

std::vector<uint32_t> WindowBackground()
{
    std::vector<uint32_t> p = Panel(kWindowSide, kWindowSide, kWindowRing, true, kWindowFrame);
    for (uint32_t& texel : p)
        if (texel == 0) texel = kWindowPanel;
    return p;
}

// The cursor sprites: each is centred on the mouse point (its hot spot is its middle), so each
// shape is drawn around the centre; the pointer's tip is the centre. Keep in step with tests/e2e.
constexpr uint32_t kCursorFill = 0xFFFFF080u;
constexpr uint32_t kCursorEdge = 0xFF181818u;
constexpr uint32_t kCursorSide = 32;

enum class CursorShape { Pointer, Hand, Text, Hourglass };

std::vector<uint32_t> CursorSprite(CursorShape shape)
{
    const int n = int(kCursorSide), c = n / 2;
    auto inside = [&](int x, int y) {
        const int dx = x - c, dy = y - c;
        switch (shape) {
        case CursorShape::Pointer: // an arrow head whose tip is the centre, pointing up and left
            return dx >= 0 && dx <= dy && dy < 14;
        case CursorShape::Hand: // a round palm
            return dx * dx + dy * dy <= 49;
        case CursorShape::Text: // an I-beam
            return (std::abs(dx) <= 1 && std::abs(dy) <= 9) || (std::abs(dx) <= 4 && std::abs(std::abs(dy) - 9) <= 1);
        case CursorShape::Hourglass: // two triangles meeting at the centre
            return std::abs(dy) <= 9 && std::abs(dx) <= std::abs(dy) / 2 + 1;
        }
        return false;
    };
    std::vector<uint32_t> p(size_t(n) * size_t(n), 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!inside(x, y))
                continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            p[size_t(y) * size_t(n) + size_t(x)] = edge ? kCursorEdge : kCursorFill;
        }
    return p;
}

// The menu's and the options window's widgets: keep in step with sample/properties/guitemplates.xml
// and the options test in tests/e2e.
constexpr uint32_t kPanel = 0xFF404850u;
constexpr uint32_t kField = 0xFF203040u;
constexpr uint32_t kCaret = 0xFFFFC000u;
constexpr uint32_t kListBack = 0xFF283038u;
constexpr uint32_t kTrack = 0xFF505860u;
constexpr uint32_t kTabBack = 0xFF384048u;
constexpr uint32_t kCellSelected = 0xFF2080C0u;
// Button frames: normal, over, pressed, disabled.
constexpr uint32_t kButtonFrames[4] = {0xFF6080A0u, 0xFF80A0C0u, 0xFF405070u, 0xFF606060u};

std::vector<uint32_t> Solid(uint32_t w, uint32_t h, uint32_t colour)
{
    return std::vector<uint32_t>(size_t(w) * h, colour);
}

// A button's four frames side by side, each `w` wide.
std::vector<uint32_t> ButtonStrip(uint32_t w, uint32_t h)
{
    std::vector<uint32_t> p(size_t(w) * 4 * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w * 4; ++x)
            p[size_t(y) * w * 4 + x] = kButtonFrames[x / w];
    return p;
}

bool Write(const std::string& path, const Bytes& bytes)
{
    if (bytes.empty() || !qz::fixtures::WriteBytes(path, bytes)) {
        std::fprintf(stderr, "samplemaker: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The windows' background and open and close sounds, and the custom cursor sprites.
bool WriteGuiAssets(const std::string& root)
{
    bool ok = Write(root + "images/window.png", qz::fixtures::MakePng(WindowBackground(), kWindowSide, kWindowSide));
    const struct {
        const char* file;
        CursorShape shape;
    } cursors[] = {{"cursor_pointer", CursorShape::Pointer},
                   {"cursor_hand", CursorShape::Hand},
                   {"cursor_text", CursorShape::Text},
                   {"cursor_hourglass", CursorShape::Hourglass}};
    for (const auto& c : cursors)
        ok = Write(root + "images/" + c.file + ".png", qz::fixtures::MakePng(CursorSprite(c.shape), kCursorSide, kCursorSide)) && ok;
    // Short chimes of their own frequencies, so a recorded mix tells them from the music.
    const struct {
        const char* file;
        double frequency;
    } sounds[] = {{"window_open", 660.0}, {"window_close", 440.0}};
    for (const auto& s : sounds) {
        qz::fixtures::OggTone t;
        t.seconds = 0.25;
        t.frequency = s.frequency;
        t.amplitude = 0.2f;
        ok = qz::fixtures::WriteOggTone(root + "sounds/" + s.file + ".ogg", t) && ok;
    }
    return ok;
}

// The button strip: four 160 x 48 frames side by side (normal, over, pressed, disabled).
bool WriteButtonImages(const std::string& root)
{
    constexpr uint32_t kFrameWidth = 160, kFrameHeight = 48;
    const uint32_t colours[4] = {0xFF2A4A7Au, 0xFF3E6AAEu, 0xFF1C3358u, 0xFF606060u};
    std::vector<uint32_t> strip(size_t(kFrameWidth) * 4 * kFrameHeight);
    for (uint32_t frame = 0; frame < 4; ++frame) {
        const std::vector<uint32_t> panel = Panel(kFrameWidth, kFrameHeight, 4, false, colours[frame]);
        for (uint32_t y = 0; y < kFrameHeight; ++y)
            for (uint32_t x = 0; x < kFrameWidth; ++x) {
                // A lighter rim of 4 pixels around each frame.
                const bool rim = x < 4 || y < 4 || x + 4 >= kFrameWidth || y + 4 >= kFrameHeight;
                strip[size_t(y) * kFrameWidth * 4 + frame * kFrameWidth + x] =
                    rim ? 0xFFC8D8F0u : panel[size_t(y) * kFrameWidth + x];
            }
    }
    return Write(root + "images/button.png", qz::fixtures::MakePng(strip, kFrameWidth * 4, kFrameHeight));
}

// The buttons' hover and press sounds: two short tones.
bool WriteButtonSounds(const std::string& root)
{
    bool ok = true;
    for (const auto& [file, frequency] : {std::pair{"button_over", 880.0}, std::pair{"button_press", 660.0}}) {
        qz::fixtures::OggTone tone;
        tone.seconds = 0.1;
        tone.frequency = frequency;
        tone.amplitude = 0.25f;
        ok = qz::fixtures::WriteOggTone(root + "sounds/" + file + ".ogg", tone) && ok;
    }
    return ok;
}

// "branch/logo1.jpg" and "branch/logo2.jpg": solid colours, each with a white square mark in a
// corner of its own (top left, then bottom right) so that a frame tells them apart.
bool WriteBranchLogos(const std::string& root)
{
    constexpr uint32_t kMarkSide = 48, kMarkInset = 24;
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        std::vector<uint32_t> p = Solid(kBranchLogoWidth, kBranchLogoHeight, kBranchLogos[i]);
        const uint32_t x0 = i == 0 ? kMarkInset : kBranchLogoWidth - kMarkInset - kMarkSide;
        const uint32_t y0 = i == 0 ? kMarkInset : kBranchLogoHeight - kMarkInset - kMarkSide;
        for (uint32_t y = y0; y < y0 + kMarkSide; ++y)
            for (uint32_t x = x0; x < x0 + kMarkSide; ++x)
                p[size_t(y) * kBranchLogoWidth + x] = kBranchMark;
        const std::string path = root + "branch/logo" + std::to_string(i + 1) + ".jpg";
        ok = Write(path, qz::fixtures::MakeJpeg(p, kBranchLogoWidth, kBranchLogoHeight, 95)) && ok;
    }
    return ok;
}

// The game window's "exit" sign: a red plate with an arrow head pointing left, on a transparent
// picture, so that only its painted pixels take the mouse. Keep in step with tests/e2e.
constexpr uint32_t kExitSign = 0xFFC02828u;
constexpr uint32_t kExitWidth = 96, kExitHeight = 64, kExitTip = 24;

std::vector<uint32_t> ExitSign()
{
    std::vector<uint32_t> p(size_t(kExitWidth) * kExitHeight, 0);
    const int mid = int(kExitHeight) / 2;
    for (int y = 0; y < int(kExitHeight); ++y)
        for (int x = 0; x < int(kExitWidth); ++x) {
            const bool plate = x >= int(kExitTip) && y >= 12 && y < int(kExitHeight) - 12;
            const bool head = x < int(kExitTip) && std::abs(y - mid) * int(kExitTip) <= x * mid;
            if (plate || head)
                p[size_t(y) * kExitWidth + size_t(x)] = kExitSign;
        }
    return p;
}

bool WriteGameWindowImages(const std::string& root)
{
    return Write(root + "images/exit_sign.png", qz::fixtures::MakePng(ExitSign(), kExitWidth, kExitHeight));
}

// The room's star box, whose click opens the "find three stars" mini-game: a purple square with a
// star in its middle. Keep in step with sample/properties/quest.xml and tests/e2e.
constexpr uint32_t kStarBox = 0xFF9040C0u;
constexpr uint32_t kStarBoxSide = 64, kStarBoxStar = 32;

// The star box's picture at a size: a purple square with a star of `starSide` in its middle.
std::vector<uint32_t> StarBoxPicture(uint32_t side, uint32_t starSide)
{
    std::vector<uint32_t> p(size_t(side) * side, kStarBox);
    const std::vector<uint32_t> star = Star(starSide);
    const uint32_t inset = (side - starSide) / 2;
    for (uint32_t y = 0; y < starSide; ++y)
        for (uint32_t x = 0; x < starSide; ++x)
            if (const uint32_t texel = star[size_t(y) * starSide + x])
                p[size_t(y + inset) * side + x + inset] = texel;
    return p;
}

bool WriteStarBox(const std::string& root)
{
    return Write(root + "images/starbox.png",
                 qz::fixtures::MakePng(StarBoxPicture(kStarBoxSide, kStarBoxStar), kStarBoxSide, kStarBoxSide));
}

// "icon.png", the window's icon: the star box's picture at 32 pixels. Keep in step with tests/e2e.
constexpr uint32_t kIconSide = 32, kIconStar = 20;

bool WriteIcon(const std::string& root)
{
    return Write(root + "icon.png", qz::fixtures::MakePng(StarBoxPicture(kIconSide, kIconStar), kIconSide, kIconSide));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplemaker <game folder>\n");
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/";
    bool ok = Write(root + "images/background.png", qz::fixtures::MakePng(Background(1024, 768), 1024, 768));
    ok = Write(root + "images/star.png", qz::fixtures::MakePng(Star(64), 64, 64)) && ok;
    ok = Write(root + "images/spark.png", qz::fixtures::MakePng(Spark(16), 16, 16)) && ok;
    ok = Write(root + "images/logo.png",
               qz::fixtures::MakePng(std::vector<uint32_t>(size_t(kLogoWidth) * kLogoHeight, kLogo), kLogoWidth,
                                     kLogoHeight)) &&
         ok;

    ok = Write(root + "images/key.png", qz::fixtures::MakePng(Disc(64, 20, kKey), 64, 64)) && ok;
    ok = Write(root + "images/coin.png", qz::fixtures::MakePng(Disc(48, 16, kCoin), 48, 48)) && ok;
    ok = Write(root + "images/feather.png", qz::fixtures::MakePng(Disc(64, 24, kFeather), 64, 64)) && ok;
    ok = Write(root + "images/feather_inv.png", qz::fixtures::MakePng(Disc(32, 14, kFeather), 32, 32)) && ok;
    ok = Write(root + "images/letter.png", qz::fixtures::MakePng(Disc(64, 28, kLetter), 64, 64)) && ok;
    ok = Write(root + "images/drawer_closed.png",
               qz::fixtures::MakePng(Panel(160, 100, 12, false, kDrawer), 160, 100)) && ok;
    ok = Write(root + "images/drawer_open.png",
               qz::fixtures::MakePng(Panel(160, 100, 12, true, kDrawer), 160, 100)) && ok;

    const struct {
        const char* file;
        uint32_t w, h;
        std::vector<uint32_t> pixels;
    } widgets[] = {
        {"options_panel", 480, 400, Solid(480, 400, kPanel)},
        {"edit_back", 240, 32, Solid(240, 32, kField)},
        {"caret", 3, 24, Solid(3, 24, kCaret)},
        {"list_back", 240, 96, Solid(240, 96, kListBack)},
        {"combo_list_back", 208, 72, Solid(208, 72, kListBack)},
        {"combo_field", 208, 32, Solid(208, 32, kField)},
        {"scroll_track", 20, 40, Solid(20, 40, kTrack)},
        {"icon_button", 96, 24, ButtonStrip(24, 24)},
        {"text_button", 480, 36, ButtonStrip(120, 36)},
        {"combo_button", 128, 32, ButtonStrip(32, 32)},
        {"scroll_thumb", 80, 20, ButtonStrip(20, 20)},
        {"scroll_arrow", 80, 20, ButtonStrip(20, 20)},
        {"tab_button", 480, 32, ButtonStrip(120, 32)},
        {"tab_back", 464, 320, Solid(464, 320, kTabBack)},
        {"check_box", 24, 24, Solid(24, 24, kField)},
        {"check_mark", 16, 16, Solid(16, 16, kCaret)},
        {"slider_track", 180, 12, Solid(180, 12, kTrack)},
        {"slider_thumb", 16, 24, Solid(16, 24, kButtonFrames[1])},
        {"table_lines", 150, 4, Solid(150, 4, kTrack)},
        {"cell_back", 16, 16, Solid(16, 16, kListBack)},
        {"cell_selected", 16, 16, Solid(16, 16, kCellSelected)},
    };
    for (const auto& w : widgets)
        ok = Write(root + "images/" + w.file + ".png", qz::fixtures::MakePng(w.pixels, w.w, w.h)) && ok;

    qz::fixtures::FontSpec spec;
    spec.chars = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,!?-";
    spec.advance = 20;
    spec.ink = 16;
    spec.pixHeight = 24;
    spec.baselineFromTop = 20;
    spec.space = 12;
    spec.dotMatrix = true; // readable title text
    const qz::fixtures::FontFiles font = qz::fixtures::MakeBitmapFont(spec);
    ok = Write(root + "fonts/sample.png", font.png) && ok;
    ok = Write(root + "fonts/sample.xml", Bytes(font.properties.begin(), font.properties.end())) && ok;

    qz::fixtures::OggTone tone;
    tone.seconds = 2.0;
    tone.frequency = 330.0;
    tone.amplitude = 0.3f;
    ok = qz::fixtures::WriteOggTone(root + "sounds/title.ogg", tone) && ok;

    // Music: each tone at a frequency of its own, so a recorded mix shows which one plays.
    const struct {
        const char* file;
        double seconds, frequency;
    } music[] = {{"menu_loop", 4.0, 220.0},  {"game_calm1", 3.0, 262.0}, {"game_calm2", 3.0, 294.0},
                 {"game_tense", 3.0, 392.0}, {"game_rise", 1.0, 523.0},  {"birds", 0.5, 1760.0},
                 {"wind", 3.0, 110.0}};
    for (const auto& m : music) {
        qz::fixtures::OggTone t;
        t.seconds = m.seconds;
        t.frequency = m.frequency;
        t.amplitude = 0.2f;
        ok = qz::fixtures::WriteOggTone(root + "sounds/" + m.file + ".ogg", t) && ok;
    }
    ok = WriteGuiAssets(root) && ok;
    ok = WriteButtonImages(root) && ok;
    ok = WriteButtonSounds(root) && ok;
    ok = WriteBranchLogos(root) && ok;
    ok = WriteGameWindowImages(root) && ok;
    ok = WriteStarBox(root) && ok;
    ok = WriteIcon(root) && ok;
    return ok ? 0 : 1;
}
