// Modal windows on the real shell: the nested loop runs the whole application from inside the
// caller's stack, input pushed as SDL events reaches only the modal window, and the loop ends
// with EndModal or with the application.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/base_window.h"
#include "gui/widget.h"
#include "replay/event_record.h"
#include "replay/playback.h"
#include "support/app_fixture.h"

namespace {

using qz::testing::AppFixture;
using qz::testing::FramesApp;
using namespace qz;
using WindowPtr = boost::intrusive_ptr<gui::CBaseWindow>;

// Formats a point as "x,y", so the journal holds plain strings that compare directly; (10,10)
// becomes "10,10".
std::string At(const misc::Vector<int>& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// A window or widget that writes what reaches it, and may act on a press or an update.
template <class Base>
class Journal : public Base {
public:
    // Keeps a reference to the test's journal vector, so the vector must outlive the window or
    // widget; every entry starts with m_Name.
    Journal(std::vector<std::string>& journal, const char* name) : m_Journal(journal), m_Name(name) {}
    // Records the press and runs onDown only when pass is false, then always hands the event to
    // Base so normal dispatch goes on.
    bool OnMouseDown(const misc::Vector<int>& p, int button, int mods, bool pass) override
    {
        if (!pass)
            Note("down " + At(p));
        if (!pass && onDown)
            onDown();
        return Base::OnMouseDown(p, button, mods, pass);
    }
    // Unlike presses, every key is recorded whether or not pass is set.
    bool OnKeyDown(int key, int mods, intptr_t data, bool pass) override
    {
        Note("key " + std::to_string(key));
        return Base::OnKeyDown(key, mods, data, pass);
    }
    // The hook runs before the base update, so a DoModal started from it runs its nested loop
    // inside this update.
    void DoUpdate() override
    {
        if (onUpdate)
            onUpdate();
        Base::DoUpdate();
    }
    std::function<void()> onDown, onUpdate;

protected:
    void Note(const std::string& what) { m_Journal.push_back(m_Name + " " + what); }
    std::vector<std::string>& m_Journal;
    std::string m_Name;
};

// Adds "open" and "close" entries; OnClose always answers true.
class JournalWindow : public Journal<gui::CBaseWindow> {
public:
    using Journal::Journal;
    void OnOpen() override { Note("open"); }
    bool OnClose() override
    {
        Note("close");
        return true;
    }
};

using JournalWidget = Journal<gui::CWidget>;

// Runs `onNestedFrame` with the number of each frame that a modal loop runs.
class ModalFramesApp : public FramesApp {
public:
    // Called only while at least one modal loop runs. nestedFrames counts across every loop in a
    // test, so the frames of an inner loop continue the outer loop's numbering.
    std::function<void(int)> onNestedFrame;
    void OnUpdate() override
    {
        FramesApp::OnUpdate();
        if (gui::CBaseWindow::GetRunningModalLoops() > 0 && onNestedFrame)
            onNestedFrame(++nestedFrames);
    }
    int nestedFrames = 0;
};

// Queues a left press and its release at the same point; the loop handles them only when it next
// polls SDL.
void PushClick(int x, int y)
{
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.button.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

// Queues only a key-down, with no matching key-up.
void PushKey(SDL_Keycode key, SDL_Scancode scancode)
{
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
}

// Start gives the tests the same layout. The button covers all of main (800x600), so any click on
// main lands on it. The dialog covers 300..500 by 200..300, so (310,210) falls inside it at
// (10,10) and (5,5) falls outside.
struct ModalLoop : AppFixture {
    void Start()
    {
        // A high frame limit, so the tests end the run themselves through Stop.
        app.stopAt = 1000;
        ASSERT_TRUE(app.Init());
        main = new JournalWindow(journal, "main");
        main->SetSize(800.f, 600.f);
        button = new JournalWidget(journal, "button");
        button->SetSize(800.f, 600.f);
        main->AddWidget(button);
        dialog = new JournalWindow(journal, "dialog");
        dialog->SetOffset(300.f, 200.f);
        dialog->SetSize(200.f, 100.f);
        app.SetMainWindow(main);
    }

    ModalFramesApp app;
    std::vector<std::string> journal;
    boost::intrusive_ptr<JournalWindow> main, dialog;
    boost::intrusive_ptr<JournalWidget> button;
    int result = -1;
};

TEST_F(ModalLoop, InputReachesOnlyTheModalWindowAndEndModalGivesItsResult)
{
    Start();
    bool opened = false;
    // The nested loop keeps updating the button while DoModal waits on the stack. Without the
    // exchange guard, each nested frame would open the dialog again.
    button->onUpdate = [&] {
        if (std::exchange(opened, true))
            return;
        result = main->DoModal(dialog);
        app.Stop();
    };
    app.onNestedFrame = [&](int frame) {
        // The events pushed on frame 1 are handled in the following nested frames, before frame 3
        // ends the dialog.
        if (frame == 1) {
            PushClick(5, 5);
            PushClick(310, 210);
            PushKey(SDLK_a, SDL_SCANCODE_A);
        } else if (frame == 3) {
            dialog->EndModal(5);
        }
    };
    app.Run();
    // Main records each event and hands it to the dialog in the dialog's own coordinates. (5,5)
    // becomes (-295,-195) and (310,210) becomes (10,10). The button under them never appears.
    EXPECT_EQ(result, 5);
    // The main window hands everything to its modal child; its own widget sees nothing.
    EXPECT_EQ(journal, (std::vector<std::string>{"main open", "dialog open", "main down 5,5", "dialog down -295,-195",
                                                 "main down 310,210", "dialog down 10,10", "main key 65",
                                                 "dialog key 65", "dialog close"}));
    EXPECT_EQ(main->GetChildWindow(), nullptr);
}

// EndModal on the parent while its child is modal ends the loop. DoModal returns the dialog's
// result, which nothing set, so 0. The 9 stays on main.
TEST_F(ModalLoop, EndModalOnTheParentStopsTheLoopWithTheChildsResult)
{
    Start();
    app.atFrame2 = [&](FramesApp&) {
        result = main->DoModal(dialog);
        app.Stop();
    };
    app.onNestedFrame = [&](int frame) {
        if (frame == 2)
            main->EndModal(9);
    };
    app.Run();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(main->GetModalResult(), 9);
}

TEST_F(ModalLoop, ModalLoopsNestAndQuittingReturnsTheCurrentResult)
{
    Start();
    boost::intrusive_ptr<JournalWindow> second(new JournalWindow(journal, "second"));
    int inner = -1;
    // The outer loop runs from frame 2 and is never ended with EndModal; only Stop on frame 5 ends
    // it.
    app.atFrame2 = [&](FramesApp&) { result = main->DoModal(dialog); };
    app.onNestedFrame = [&](int frame) {
        if (frame == 1) {
            // The inner loop keeps counting nested frames, so frame 3 happens inside it. By the
            // time this returns, only the outer loop still runs.
            inner = dialog->DoModal(second);
            EXPECT_EQ(gui::CBaseWindow::GetRunningModalLoops(), 1);
        } else if (frame == 3) {
            second->EndModal(3);
        } else if (frame == 5) {
            app.Stop();
        }
    };
    app.Run();
    EXPECT_EQ(inner, 3);
    // Stopping the application while a modal loop runs makes DoModal return the result as it
    // stands, 0 here.
    EXPECT_EQ(result, 0) << "the application quit: the result as it stands";
    EXPECT_EQ(gui::CBaseWindow::GetRunningModalLoops(), 0);
}

// The modal opens inside the button's own OnMouseDown, so the press handling is still on the stack
// when frame 1 removes the button and drops the test's reference.
TEST_F(ModalLoop, AModalOpenedFromAPressWhoseWidgetDiesMeanwhile)
{
    Start();
    button->onDown = [&] {
        result = main->DoModal(dialog);
        app.Stop();
    };
    // (10,10) lands on the button, which covers main.
    app.atFrame2 = [&](FramesApp&) { PushClick(10, 10); };
    app.onNestedFrame = [&](int frame) {
        if (frame == 1) {
            main->RemoveWidget(button);
            button = nullptr;
        } else if (frame == 3) {
            dialog->EndModal(2);
        }
    };
    app.Run();
    EXPECT_EQ(result, 2);
    // The removal made during the press handling only takes effect with a later update.
    main->Update();
    EXPECT_TRUE(main->GetWidgetList().empty()) << "the dead widget leaves once no walk holds the list";
}

} // namespace

// A window set as the main window during a frame takes the replayed input of the next frame, even
// when that frame's playback step comes before the widget manager's own update: right after
// loading, a replay's first clicks are meant for the scripts' first window, however long loading took.
TEST_F(ModalLoop, ReplayedInputMeetsTheMainWindowSetInTheFrameBefore)
{
    Start();
    // Sized to the whole screen so that the replayed point (20,30) lands on it.
    boost::intrusive_ptr<JournalWindow> next = new JournalWindow(journal, "next");
    next->SetSize(800.f, 600.f);
    const std::vector<replay::EventRecord> events{replay::MakePointerRecord(replay::EventMouseDown, 0, 0, 20, 30, -1)};
    const std::vector<uint8_t> bytes = replay::SerializeEvents(events);
    bool switched = false;
    // Runs once, in a single frame. It loads and starts playback, then swaps the main window, so
    // the recorded press belongs to the following frame.
    main->onUpdate = [&] {
        if (std::exchange(switched, true))
            return;
        ASSERT_TRUE(replay::CPlayback::Instance().LoadEventsFromMemory(bytes.data(), bytes.size(), "test"));
        replay::CPlayback::Instance().Start();
        app.SetMainWindow(next);
    };
    app.stopAt = 4;
    app.Run();
    // The playback instance is shared by the process, so it is stopped so that it does not reach
    // later runs.
    replay::CPlayback::Instance().Stop();
    // Main closes when replaced, next opens, and only next gets the replayed press.
    EXPECT_EQ(journal, (std::vector<std::string>{"main open", "main close", "next open", "next down 20,30"}));
}
