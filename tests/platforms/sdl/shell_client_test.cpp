/*
 * Tests how the SDL shell that plays a Windows application window drives the program it is handed
 * as a client. It checks which messages the shell answers itself and which it passes on, the
 * update and draw loop, the process affinity, and a close request seen from outside the loop.
 * RecordingClient logs each call the shell makes as a string, so each test compares the log with
 * the expected sequence. The fixture creates the shell, gives it the client, and then calls Init,
 * CheckSingleInstance and CreateMainWindow in that order. It drains the messages that window
 * creation queued, so every test starts from an empty queue.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "misc/messages.h"
#include "platforms/os/threads.h"
#include "platforms/sdl/shell_client.h"
#include "platforms/sdl/standalone_application_windows.h"

// The shell knows its program only as the client it is handed.
namespace {

using namespace qz::platform;
using qz::core::CStandaloneApplicationWindows;

class RecordingClient : public qz::core::IShellClient {
public:
    explicit RecordingClient(CStandaloneApplicationWindows& shell) : m_Shell(shell) {}

    void Update() override
    {
        calls.push_back("update");
        // Stops the shell at the stopAfter-th update. With the default -1, the count, which starts
        // from 1, never matches.
        if (++updates == stopAfter)
            m_Shell.Stop();
    }
    void Draw() override { calls.push_back("draw"); }
    int32_t OnSystemEvent() override
    {
        // Reads the message the shell is dispatching and returns 42, which lets a test see that
        // the client answered.
        const qz::core::MessageRecord& r = m_Shell.GetCurrentMessage();
        calls.push_back("message " + std::to_string(r.message));
        return 42;
    }
    bool IsScreenModeCurrent(int width, int height, bool bpp32) override
    {
        calls.push_back("current? " + std::to_string(width) + "x" + std::to_string(height) + (bpp32 ? " 32" : " 16"));
        // Only a width of 1024 counts as the current mode, so a test can choose whether the shell
        // goes on to ask for a mode check.
        return width == 1024;
    }
    void RequestScreenModeCheck(bool bpp32) override { calls.push_back(bpp32 ? "check 32" : "check 16"); }
    bool IsFullScreen() override { return fullScreen; }
    bool IsBpp32() override { return false; }
    std::u16string GetProductName() override { return u""; }
    std::u16string GetWindowTitle() override { return u"Client Title"; }

    std::vector<std::string> calls;
    int updates = 0;
    int stopAfter = -1;
    bool fullScreen = false;

private:
    CStandaloneApplicationWindows& m_Shell;
};

class ShellClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell = std::make_unique<CStandaloneApplicationWindows>(true);
        client = std::make_unique<RecordingClient>(*shell);
        shell->SetClient(client.get());
        ASSERT_TRUE(shell->Init());
        // The client's product name is empty, and the check must still succeed.
        ASSERT_TRUE(shell->CheckSingleInstance()) << "no product name, no lock";
        ASSERT_TRUE(shell->CreateMainWindow(false, true, 320, 240));
        MSG msg;
        while (shell->PeekMessage(msg)) {
        }
    }
    void TearDown() override
    {
        // The shell goes first, while the client it holds a pointer to still exists.
        shell.reset();
        client.reset();
    }

    std::unique_ptr<CStandaloneApplicationWindows> shell;
    std::unique_ptr<RecordingClient> client;
};

TEST_F(ShellClient, TheWindowTakesTheClientsTitle)
{
    EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(shell->GetNativeWindow())), "Client Title");
}

TEST_F(ShellClient, MessagesTheShellDoesNotAnswerGoToTheClient)
{
    // The shell doesn't handle 0x8001, so it reaches OnSystemEvent, which logs it in decimal as
    // 32769 and returns 42. WM_PAINT instead calls Draw, and the send returns 0.
    EXPECT_EQ(shell->SendMessage(shell->GetHWND(), 0x8001, 0, 0), 42);
    EXPECT_EQ(client->calls, (std::vector<std::string>{"message 32769"}));
    client->calls.clear();
    EXPECT_EQ(shell->SendMessage(shell->GetHWND(), WM_PAINT, 0, 0), 0);
    EXPECT_EQ(client->calls, (std::vector<std::string>{"draw"}));
}

TEST_F(ShellClient, DisplayAndSettingChangesAskForAScreenModeCheck)
{
    // Both display changes return 1. The 1024-wide mode is current, so only the 800 by 600 change
    // is followed by a check request.
    EXPECT_EQ(shell->SendMessage(shell->GetHWND(), WM_DISPLAYCHANGE, 32, MakeLParam(1024, 768)), 1);
    EXPECT_EQ(shell->SendMessage(shell->GetHWND(), WM_DISPLAYCHANGE, 16, MakeLParam(800, 600)), 1);
    EXPECT_EQ(client->calls, (std::vector<std::string>{"current? 1024x768 32", "current? 800x600 16", "check 16"}));
    client->calls.clear();
    // In a window, a setting change asks for a check straight away, without asking whether the
    // mode is current.
    EXPECT_EQ(shell->SendMessage(shell->GetHWND(), WM_SETTINGCHANGE, 0, 0), 1);
    EXPECT_EQ(client->calls, (std::vector<std::string>{"check 16"}));
    client->calls.clear();
    client->fullScreen = true;
    // In full screen the setting change goes to the client instead: it is logged as message 26 and
    // answered with 42.
    EXPECT_EQ(shell->SendMessage(shell->GetHWND(), WM_SETTINGCHANGE, 0, 0), 42) << "full screen: the client's message";
    EXPECT_EQ(client->calls, (std::vector<std::string>{"message 26"}));
}

TEST_F(ShellClient, TheLoopUpdatesAndDrawsTheClientUntilStopped)
{
    client->stopAfter = 3;
    // The log shows three updates with a draw after each one, including the third, whose Update
    // stops the loop.
    shell->Run();
    EXPECT_EQ(client->calls, (std::vector<std::string>{"update", "draw", "update", "draw", "update", "draw"}));
}

TEST_F(ShellClient, WithoutAClientMessagesGetTheDefaultHandling)
{
    // With no client, the unhandled message gets 0 and the display change is still answered with
    // 1, while nothing is logged.
    shell->SetClient(nullptr);
    EXPECT_EQ(shell->SendMessage(shell->GetHWND(), 0x8001, 0, 0), 0);
    EXPECT_EQ(shell->SendMessage(shell->GetHWND(), WM_DISPLAYCHANGE, 16, MakeLParam(800, 600)), 1);
    EXPECT_TRUE(client->calls.empty());
}

// A software GL driver's threads, the sound and video threads and every other copy of the game
// would all share one processor: the shell leaves the process on the processors it was given.
TEST(ShellAffinity, TheShellKeepsEveryProcessorOfTheProcess)
{
    uint64_t before = 0;
    ASSERT_TRUE(qz::os::GetProcessAffinity(before));
    // A mask with at most one bit set leaves nothing to keep, so the test skips.
    if ((before & (before - 1)) == 0)
        GTEST_SKIP() << "the process runs on one processor already";
    {
        // Constructing the shell must leave the mask as it was.
        CStandaloneApplicationWindows shell(true);
        uint64_t now = 0;
        ASSERT_TRUE(qz::os::GetProcessAffinity(now));
        EXPECT_EQ(now, before);
    }
}

} // namespace

namespace {

// A running script asks whether the window's close waits: the shell looks into SDL's queue
// without taking anything from it, and the close is no longer waiting once the loop took it.
TEST_F(ShellClient, AWaitingCloseIsSeenWithoutTheLoop)
{
    EXPECT_FALSE(shell->IsCloseAsked());
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(shell->GetNativeWindow()));
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    // Looked at ten times a second: wait for the next look, within a generous bound.
    bool seen = false;
    // Polls up to 3000 times, 10 ms apart, which is about 30 seconds, for the shell's next look at
    // the queue.
    for (int i = 0; i < 3000 && !seen; ++i) {
        seen = shell->IsCloseAsked();
        if (!seen)
            SDL_Delay(10);
    }
    EXPECT_TRUE(seen);
    // Asking again still sees the close, because looking took nothing from SDL's queue.
    EXPECT_TRUE(shell->IsCloseAsked()) << "still waiting";
    bool closed = false;
    MSG msg;
    // The loop's drain still finds the close as WM_CLOSE, and after that the shell no longer
    // reports it as waiting.
    while (shell->PeekMessage(msg))
        closed = closed || msg.message == WM_CLOSE;
    EXPECT_TRUE(closed) << "the event stayed for the loop";
    EXPECT_FALSE(shell->IsCloseAsked());
}

} // namespace
