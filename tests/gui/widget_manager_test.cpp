/*
 * Feeds raw window messages to a CWidgetManager and checks two records: the widget calls, which a
 * JournalWindow writes as text, and the pointer and capture calls, which the FakeShell keeps in
 * shell.calls. The fixture's viewport starts at (100, 50) with scale 2, so a client point (300,
 * 250) reaches the window as (100, 100). Expected journals use the same text format that the
 * window writes, so a change to JournalWindow's strings must be made in every case too. Some tests
 * also drive the replay recorder and player singletons and the deferred switch of the main window.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "fake_shell.h"
#include "graphics/renderer.h"
#include "gui/base_window.h"
#include "gui/cursor.h"
#include "gui/effect.h"
#include "gui/widget_manager.h"
#include "gui/widget_manager_sink.h"
#include "replay/playback.h"
#include "replay/record.h"

// Window messages in, widget calls out: the mapping, the letterbox clamp, the capture count and the
// two passes.
namespace {

using namespace qz;
using namespace qz::platform;
using gui::CBaseWidget;
using qz::testing::FakeShell;

// Gives the journal form of a point, and the expected strings below are written against it: (-30,
// 100) becomes "-30,100".
std::string Pos(const misc::Vector<int>& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Writes each call as "<what> <arguments> p<pass>".
class JournalWindow : public gui::CBaseWindow {
public:
    // Keeps a reference, not a copy, so the journal must outlive the window.
    explicit JournalWindow(std::vector<std::string>& journal) : m_Journal(journal) {}

    // mods arrives as the widget's modifier bits. In the cases below, shift shows as m1, control
    // as m2 and alt as m4.
    bool OnMouseMove(const misc::Vector<int>& p, int mods, bool pass) override
    {
        return Note("move " + Pos(p) + " m" + std::to_string(mods), pass);
    }
    bool OnMouseDown(const misc::Vector<int>& p, int button, int mods, bool pass) override
    {
        const bool r = Note("down " + Pos(p) + " b" + std::to_string(button) + " m" + std::to_string(mods), pass);
        // The hook runs after the first-pass entry is written, so a hook that kills the window
        // still leaves that entry in the journal.
        if (onDown)
            onDown();
        return r;
    }
    bool OnMouseUp(const misc::Vector<int>& p, int button, int mods, bool pass) override
    {
        return Note("up " + Pos(p) + " b" + std::to_string(button) + " m" + std::to_string(mods), pass);
    }
    bool OnDoubleClick(const misc::Vector<int>& p, int mods, bool pass) override
    {
        return Note("dbl " + Pos(p) + " m" + std::to_string(mods), pass);
    }
    bool OnMouseWheel(const misc::Vector<int>& p, int steps, int mods, bool pass) override
    {
        return Note("wheel " + Pos(p) + " s" + std::to_string(steps) + " m" + std::to_string(mods), pass);
    }
    bool OnKeyDown(int key, int mods, intptr_t data, bool pass) override
    {
        return Note("keydown " + std::to_string(key) + " m" + std::to_string(mods) + " d" + std::to_string(data), pass);
    }
    bool OnKeyUp(int key, int mods, intptr_t data, bool pass) override
    {
        return Note("keyup " + std::to_string(key) + " m" + std::to_string(mods) + " d" + std::to_string(data), pass);
    }
    bool OnChar(char16_t ch, int mods, intptr_t data, bool pass) override
    {
        return Note("char " + std::to_string(int(ch)) + " m" + std::to_string(mods) + " d" + std::to_string(data), pass);
    }
    // The fixture sets no id, so the open entry written during its construction is cleared there.
    // Tests that check these entries set ids first.
    void OnOpen() override { m_Journal.push_back(std::string(GetId().c_str()) + " open"); }
    // Writes "<id> close" and answers true. TheMainWindowChangesAtTheNextUpdate reads these
    // entries to see each switch.
    bool OnClose() override
    {
        m_Journal.push_back(std::string(GetId().c_str()) + " close");
        return true;
    }

    // An optional hook called from OnMouseDown. It stays empty unless a test sets it.
    std::function<void()> onDown;

private:
    // Answers false for every event, so the window never claims one. With that answer, each mouse
    // case below shows both p0 and p1, while key and char cases show only p0.
    bool Note(const std::string& what, bool pass)
    {
        m_Journal.push_back(what + " p" + (pass ? "1" : "0"));
        return false;
    }
    std::vector<std::string>& m_Journal;
};

// A manager on a 1600×1200 design area at twice the size, letterboxed 100 by 50 pixels.
struct ManagerFixture : ::testing::Test {
    // The order matters: the shell is attached before any message arrives. SetMainWindow only
    // takes effect at the next Update, which also writes the window's open entry. Clearing the
    // journal afterwards lets each test start empty.
    ManagerFixture()
    {
        manager.SetSystemIntegration(&shell);
        // Origin (100, 50), size 1600×1200, scale 2. A client point maps to design as ((x − 100) /
        // 2, (y − 50) / 2), so (300, 250) gives (100, 100), and the far design edges are 800 and
        // 600.
        manager.SetViewport({100.f, 50.f, 1600.f, 1200.f}, {2.f, 2.f});
        window = new JournalWindow(journal);
        manager.SetMainWindow(window);
        manager.Update();
        journal.clear();
    }
    // CCursor is a process singleton, and the shell dies with the fixture, so the shell is taken
    // off the cursor here before the next test.
    ~ManagerFixture() override { gui::CCursor::Instance().SetSystemIntegration(nullptr); }

    // Passes a null window handle, so routing depends only on the message, wParam and lParam.
    void Send(uint32_t message, WPARAM w, LPARAM l) { manager.ProcessMessage(nullptr, message, w, l); }

    FakeShell shell;
    gui::CWidgetManager manager;
    std::vector<std::string> journal;
    // Declared after journal, so the window is released before the journal that its reference
    // points to.
    boost::intrusive_ptr<JournalWindow> window;
};

// Both passes of one mouse event.
std::vector<std::string> Twice(const std::string& what)
{
    // Follows the format of Note, first-pass entry first.
    return {what + " p0", what + " p1"};
}

TEST_F(ManagerFixture, EachMessageBecomesItsWidgetCall)
{
    // The manager's modifier bits, used where a case expects a combination.
    const int alt = CBaseWidget::AltPressed, shift = CBaseWidget::ShiftPressed, ctrl = CBaseWidget::ControlPressed;
    // held is the set of keys that the fake shell reports as down. For mouse messages, shift and
    // control are read from wParam's MK_ bits and alt from held; keys take all their modifiers
    // from held. Right and middle double clicks arrive as presses, and only the left button gets
    // OnDoubleClick. Wheel steps are the delta divided by 120 and cut toward zero: 60 gives 0,
    // −240 gives −2 and 250 gives 2.
    struct Case {
        // Wheel positions are screen points. (500, 350) minus the fake shell's client origin (100,
        // 50) is client (400, 300), which maps to design (150, 125). A press at client (40, 250)
        // maps to x = (40 − 100) / 2 = −30 and stays there, because only moves are clamped.
        const char* what;
        // Keys become the manager's own codes: 'A' stays 65 and VK_NUMPAD5 (0x65) becomes 0.
        // lParam is passed on as the data argument, and WM_CHAR keeps the low 16 bits of wParam,
        // so 0x1E9E arrives as 7838. WM_DEADCHAR (0x0103) and WM_SYSCOMMAND produce no call.
        uint32_t message;
        WPARAM w;
        LPARAM l;
        std::set<int> held;
        std::vector<std::string> calls;
    } cases[] = {
        {"move", WM_MOUSEMOVE, 0, MakeLParam(300, 250), {}, Twice("move 100,100 m0")},
        {"left down with shift", WM_LBUTTONDOWN, MK_SHIFT, MakeLParam(300, 250), {}, Twice("down 100,100 b0 m1")},
        {"left up with control and alt", WM_LBUTTONUP, MK_CONTROL, MakeLParam(300, 250), {VK_MENU},
         Twice("up 100,100 b0 m" + std::to_string(ctrl | alt))},
        {"left double click", WM_LBUTTONDBLCLK, 0, MakeLParam(300, 250), {}, Twice("dbl 100,100 m0")},
        {"right down", WM_RBUTTONDOWN, 0, MakeLParam(300, 250), {}, Twice("down 100,100 b1 m0")},
        {"right up", WM_RBUTTONUP, 0, MakeLParam(300, 250), {}, Twice("up 100,100 b1 m0")},
        {"right double click is a press", WM_RBUTTONDBLCLK, 0, MakeLParam(300, 250), {}, Twice("down 100,100 b1 m0")},
        {"middle down", WM_MBUTTONDOWN, 0, MakeLParam(300, 250), {}, Twice("down 100,100 b2 m0")},
        {"middle up", WM_MBUTTONUP, 0, MakeLParam(300, 250), {}, Twice("up 100,100 b2 m0")},
        {"middle double click is a press", WM_MBUTTONDBLCLK, 0, MakeLParam(300, 250), {}, Twice("down 100,100 b2 m0")},
        {"press on a bar is not clamped", WM_LBUTTONDOWN, 0, MakeLParam(40, 250), {}, Twice("down -30,100 b0 m0")},
        {"wheel 60", WM_MOUSEWHEEL, MakeWParam(0, 60), MakeLParam(500, 350), {}, Twice("wheel 150,125 s0 m0")},
        {"wheel -240", WM_MOUSEWHEEL, MakeWParam(MK_SHIFT, unsigned(-240)), MakeLParam(500, 350), {},
         Twice("wheel 150,125 s-2 m" + std::to_string(shift))},
        {"wheel 250", WM_MOUSEWHEEL, MakeWParam(0, 250), MakeLParam(500, 350), {}, Twice("wheel 150,125 s2 m0")},
        {"numpad 5", WM_KEYDOWN, 0x65, 7, {}, {"keydown 0 m0 d7 p0"}},
        {"'a' with shift", WM_KEYDOWN, 'A', 1, {VK_SHIFT}, {"keydown 65 m1 d1 p0"}},
        {"'a'", WM_KEYDOWN, 'A', 1, {}, {"keydown 65 m0 d1 p0"}},
        {"system key with alt", WM_SYSKEYDOWN, VK_F4, 2, {VK_MENU}, {"keydown 10018 m4 d2 p0"}},
        {"key up", WM_KEYUP, VK_ESCAPE, 3, {VK_CONTROL}, {"keyup 10014 m2 d3 p0"}},
        {"system key up", WM_SYSKEYUP, VK_RETURN, 3, {}, {"keyup 10012 m0 d3 p0"}},
        {"char is the typed unit", WM_CHAR, 'a', 4, {}, {"char 97 m0 d4 p0"}},
        {"char keeps the low 16 bits", WM_CHAR, 0x1E9E, 4, {}, {"char 7838 m0 d4 p0"}},
        {"dead char", 0x0103, '^', 0, {}, {}},
        {"other", WM_SYSCOMMAND, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        journal.clear();
        // held is replaced for each case, so keys from one case do not carry into the next.
        shell.held = c.held;
        Send(c.message, c.w, c.l);
        EXPECT_EQ(journal, c.calls) << c.what;
    }
}

TEST_F(ManagerFixture, AWindowedMoveOverABarReachesTheNearestEdge)
{
    // Client (10, 20) maps to (−45, −15) and is held at (0, 0). The cursor singleton stores the
    // clamped design point as well.
    Send(WM_MOUSEMOVE, 0, MakeLParam(10, 20));
    EXPECT_EQ(journal, Twice("move 0,0 m0"));
    EXPECT_EQ(gui::CCursor::Instance().GetPosition(), misc::Vector<int>(0, 0));
    // (1800, 1300) maps to (850, 625) and is held at (800, 600).
    Send(WM_MOUSEMOVE, 0, MakeLParam(1800, 1300));
    EXPECT_EQ(journal.back(), "move 800,600 m0 p1") << "edges are inside";
    EXPECT_TRUE(shell.calls.empty()) << "no warp in a window";
}

TEST_F(ManagerFixture, AFullScreenMoveOverABarWarpsThePointerAndReachesNoWidget)
{
    graphics::CRenderer renderer;
    // A full-screen renderer as large as the viewport plus its bars (100 + 1600 + 100 by 50 + 1200
    // + 50) makes the manager warp the pointer instead of clamping it.
    ASSERT_TRUE(renderer.InitWindow(true, true, 1800, 1300));
    manager.SetRenderer(&renderer);
    // A first move inside sets the cursor position that the warp must leave unchanged.
    Send(WM_MOUSEMOVE, 0, MakeLParam(300, 250));
    const misc::Vector<int> before = gui::CCursor::Instance().GetPosition();
    // (1750, 20) lies right of and above the viewport. The pointer is sent to the nearest viewport
    // point, x = 100 + 1600 = 1700 and y = 50, and no move reaches the window.
    Send(WM_MOUSEMOVE, 0, MakeLParam(1750, 20));
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"cursor at 1700,50"}));
    EXPECT_EQ(journal, Twice("move 100,100 m0")) << "only the move inside";
    EXPECT_EQ(gui::CCursor::Instance().GetPosition(), before);
    // The manager keeps the renderer pointer, so it is cleared before the local renderer is
    // destroyed.
    manager.SetRenderer(nullptr);
}

TEST_F(ManagerFixture, NothingGetsThroughWhilePlayingOrMinimised)
{
    // While the playback singleton runs, live mouse and key messages are dropped, and the dropped
    // press takes no capture.
    replay::CPlayback::Instance().Start();
    Send(WM_LBUTTONDOWN, 0, MakeLParam(300, 250));
    Send(WM_KEYDOWN, 'A', 0);
    replay::CPlayback::Instance().Stop();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager.GetCaptureCount(), 0);

    // A zero viewport gives mouse messages no design position, so they are dropped.
    manager.SetViewport({0.f, 0.f, 0.f, 0.f}, {0.f, 0.f});
    for (uint32_t m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEWHEEL})
        Send(m, 0, MakeLParam(300, 250));
    EXPECT_TRUE(journal.empty()) << "a minimised window has no design positions";
    Send(WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"keydown 65 m0 d0 p0"})) << "keys still count";
}

TEST_F(ManagerFixture, PressesAndReleasesTakeAndGiveTheCapture)
{
    // Each case sends its messages at (300, 250) and checks the shell calls and the final count.
    // Every press calls capture, and a release calls release only when the count returns to 0. A
    // release at 0 does nothing, and a right or middle double click counts as a press.
    struct Case {
        const char* what;
        std::vector<uint32_t> messages;
        std::vector<std::string> shellCalls;
        int count;
    } cases[] = {
        {"left, right, left up, right up", {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP},
         {"capture", "capture", "release"}, 0},
        {"double click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
         {"capture", "release", "capture", "release"}, 0},
        {"a release with nothing pressed stays at 0", {WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP},
         {"capture", "release"}, 0},
        {"middle double click", {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_MBUTTONUP},
         {"capture", "release", "capture", "release"}, 0},
        {"right double click", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK}, {"capture", "release", "capture"}, 1},
    };
    for (const Case& c : cases) {
        // Resets the count left by the previous case. The shell calls are cleared after this, so
        // the reset's own release is not counted.
        manager.ReleaseMouseCapture();
        shell.calls.clear();
        for (uint32_t m : c.messages)
            Send(m, 0, MakeLParam(300, 250));
        EXPECT_EQ(shell.calls, c.shellCalls) << c.what;
        EXPECT_EQ(manager.GetCaptureCount(), c.count) << c.what;
    }
}

TEST_F(ManagerFixture, AFirstPassHandlerThatKillsTheWindowEndsTheEvent)
{
    // The hook marks the window dead partway through the first pass.
    window->onDown = [&] { window->AddFlags(CBaseWidget::FlagDead); };
    Send(WM_LBUTTONDOWN, 0, MakeLParam(300, 250));
    // The second pass never runs once the window is dead.
    EXPECT_EQ(journal, (std::vector<std::string>{"down 100,100 b0 m0 p0"}));
    EXPECT_EQ(manager.GetMainWindow(), window);
    // The dead window stays main until Update removes it, and no close entry is written.
    manager.Update();
    EXPECT_EQ(manager.GetMainWindow(), nullptr);
    EXPECT_EQ(journal.size(), 1u) << "no OnClose for a dead window";
}

TEST_F(ManagerFixture, TheMainWindowChangesAtTheNextUpdate)
{
    // Ids make the open and close entries readable.
    window->SetId(gui::WidgetId("one"));
    boost::intrusive_ptr<JournalWindow> two(new JournalWindow(journal));
    two->SetId(gui::WidgetId("two"));
    // The switch is deferred: the old window stays main until Update, which closes it and opens
    // the new one.
    manager.SetMainWindow(two);
    EXPECT_EQ(manager.GetMainWindow(), window);
    manager.Update();
    EXPECT_EQ(manager.GetMainWindow(), two);
    // Setting the current window again is not ignored: the next Update closes it and opens it
    // again.
    manager.SetMainWindow(two);
    manager.Update();
    // Null is ignored: no entries are written and the main window is unchanged.
    manager.SetMainWindow(nullptr);
    manager.Update();
    EXPECT_EQ(manager.GetMainWindow(), two) << "null cannot remove the main window";
    EXPECT_EQ(journal, (std::vector<std::string>{"one close", "two open", "two close", "two open"}));
    // Shutdown clears the main window without an Update.
    manager.Shutdown();
    EXPECT_EQ(manager.GetMainWindow(), nullptr);
}

// A main window off the origin (a menu at 312, 234): what was recorded live plays back to the same
// local positions, and the system pointer goes back where the live pointer was.
TEST_F(ManagerFixture, RecordedInputPlaysBackWhereItHappened)
{
    // With the window at (312, 234), design (394, 298) arrives as local (394 − 312, 298 − 234) =
    // (82, 64).
    window->SetOffset(312.f, 234.f);
    replay::CRecord& record = replay::CRecord::Instance();
    // The recorder is a singleton that may hold events from earlier tests, so only the events
    // after this count are used.
    const size_t before = record.GetEvents().size();
    const LPARAM at = MakeLParam(100 + 2 * 394, 50 + 2 * 298); // design (394, 298)
    record.Start();
    Send(WM_MOUSEMOVE, 0, at);
    Send(WM_LBUTTONDOWN, 0, at);
    Send(WM_LBUTTONUP, 0, at);
    Send(WM_LBUTTONDBLCLK, 0, at);
    // The wheel point is a screen point, so the fake shell's client origin (100, 50) is added to
    // reach the same design point.
    Send(WM_MOUSEWHEEL, MakeWParam(0, 120), MakeLParam(100 + 100 + 2 * 394, 50 + 50 + 2 * 298)); // screen position
    record.Stop();
    const std::vector<std::string> live = journal;
    // Five events, each seen in two passes.
    ASSERT_EQ(live.size(), 10u);
    EXPECT_EQ(live[0], "move 82,64 m0 p0");
    std::vector<replay::EventRecord> events(std::next(record.GetEvents().begin(), long(before)), record.GetEvents().end());
    ASSERT_EQ(events.size(), 5u);
    // Every event holds the design point, whether its message carried a client point or a screen
    // point.
    for (const replay::EventRecord& e : events)
        EXPECT_EQ(Pos({e.X(), e.Y()}), "394,298") << "design positions in the file, kind " << e.Kind();

    journal.clear();
    shell.calls.clear();
    int now = 0;
    // The playback takes its clock as a function. now moves to 1000 after Start, so that one
    // Update delivers all five events.
    replay::CPlayback playback([&] { return now; });
    const std::vector<uint8_t> bytes = replay::SerializeEvents(events);
    ASSERT_TRUE(playback.LoadEventsFromMemory(bytes.data(), bytes.size(), "recorded"));
    playback.Start();
    now = 1000;
    // The sink feeds played events into the same manager and hands pointer moves to the fake
    // shell.
    gui::CWidgetManagerSink sink(manager, nullptr, &shell);
    playback.Update(sink);
    EXPECT_EQ(journal, live);
    // 494 = 394 + 100 and 348 = 298 + 50: the design point shifted by the shell's client origin.
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"cursor at 494,348"})) << "design point, then client to screen";
    EXPECT_EQ(gui::CCursor::Instance().GetPosition(), misc::Vector<int>(394, 298));
}

// A window's show effect as the window effects make one: it disables its window while it runs (two
// updates here), enables it at its end, and counts the frames that draw the window.
class ShowEffect : public gui::CEffect {
public:
    // Disables the window as soon as the effect is added, before any update.
    void InitWidget(CBaseWidget& w) override { w.AddFlags(CBaseWidget::FlagDisabled); }
    void UpdateWidget(CBaseWidget& w) override
    {
        // The second update re-enables the window and sets m_Dead, which ends the effect.
        if (++updates == 2) {
            w.RemFlags(CBaseWidget::FlagDisabled);
            m_Dead = true;
        }
    }
    bool Draw(CBaseWidget& w, graphics::CRenderer* r) override
    {
        // Counts the frame, then draws as the base effect does.
        ++draws;
        return CEffect::Draw(w, r);
    }
    int updates = 0, draws = 0;
};

TEST_F(ManagerFixture, AMainWindowDisabledByItsShowEffectIsUpdatedAndDrawnButTakesNoInput)
{
    // The renderer needs the recording device, which is released at the end, outside the
    // renderer's scope.
    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    {
        graphics::CRenderer renderer;
        renderer.InitWindow(false, true, 100, 100);
        boost::intrusive_ptr<ShowEffect> effect(new ShowEffect);
        // AddEffect runs InitWidget at once, so the window is already disabled.
        window->AddEffect(effect);
        ASSERT_TRUE(window->HasFlags(CBaseWidget::FlagDisabled));
        // Draw still reaches the disabled window, and the effect counts one frame.
        manager.Draw(&renderer);
        EXPECT_EQ(effect->draws, 1) << "the window is seen while its effect runs";
        // A press and a release while the window is disabled produce no call in either pass.
        Send(WM_LBUTTONDOWN, 0, MakeLParam(300, 250));
        Send(WM_LBUTTONUP, 0, MakeLParam(300, 250));
        EXPECT_TRUE(journal.empty()) << "a disabled window takes no input";
        // Each manager Update updates the effect once.
        manager.Update();
        EXPECT_EQ(effect->updates, 1);
        EXPECT_TRUE(window->HasFlags(CBaseWidget::FlagDisabled));
        manager.Update();
        EXPECT_EQ(effect->updates, 2);
        EXPECT_FALSE(window->HasFlags(CBaseWidget::FlagDisabled)) << "the effect ran to its end";
        // Once enabled, the window takes input in both passes again.
        Send(WM_LBUTTONDOWN, 0, MakeLParam(300, 250));
        EXPECT_EQ(journal, Twice("down 100,100 b0 m0"));
    }
    // Released only after the renderer above has been destroyed.
    graphics::CDirect3D::Instance()->Release(false);
}

} // namespace
