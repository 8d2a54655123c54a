/*
 * Stands in for CSystemIntegration. Most calls do nothing or return fixed values: a 1024 x 768
 * desktop, client area and work area, and a client origin at screen (100, 50). Capture, cursor
 * position, cursor kind, cursor visibility and nested loops are written as text into `calls`, in
 * order, for tests to compare. Tests fill `held` to mark keys as down, set `cursorPos` for
 * GetCursorPos, and put code in `duringNestedLoop` to run inside RunNestedLoop.
 */
#pragma once
// A shell that writes down what the GUI asks of it: capture, cursor, warps and nested loops.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "misc/messages.h"
#include "platforms/sdl/system_integration.h"

namespace qz::testing {

using namespace qz::platform;

class FakeShell : public core::CSystemIntegration {
public:
    void SetClient(core::IShellClient*) override {}
    bool Init() override { return true; }
    void Run() override {}
    void Stop() override {}
    void Destroy() override {}
    bool CheckSingleInstance() override { return true; }
    // Logs before running the hook, so whatever the hook causes, such as an "end nested loop",
    // follows "nested loop" in `calls`; no loop really runs.
    void RunNestedLoop() override
    {
        calls.push_back("nested loop");
        if (duringNestedLoop)
            duringNestedLoop();
    }
    void EndNestedLoop() override { calls.push_back("end nested loop"); }
    bool CreateMainWindow(bool, bool, int, int) override { return true; }
    bool GetDesktopSize(int& width, int& height) override
    {
        width = 1024;
        height = 768;
        return true;
    }
    core::MessageRecord& GetCurrentMessage() override { return record; }
    void DefaultProcessing() override {}
    void GetClientRect(RECT& rect) override { rect = {0, 0, 1024, 768}; }
    void AdjustWindowedSize(RECT&) override {}
    void GetWorkAreaSize(RECT& rect) override { rect = {0, 0, 1024, 768}; }
    // The two conversions undo each other: screen (150, 80) is client (50, 30).
    void ScreenToClient(POINT& point) override
    {
        point.x -= 100;
        point.y -= 50;
    }
    void ClientToScreen(POINT& point) override
    {
        point.x += 100;
        point.y += 50;
    }
    void SetCursorPos(const POINT& point) override
    {
        // The point is logged as given, without converting it between screen and client.
        calls.push_back("cursor at " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    void GetCursorPos(POINT& point) override { point = cursorPos; }
    void SetCursorKind(int kind, bool apply) override
    {
        calls.push_back("cursor kind " + std::to_string(kind) + (apply ? " applied" : ""));
    }
    int GetCursorKind() override { return 0; }
    void ShowSystemCursor(bool show) override { calls.push_back(show ? "show cursor" : "hide cursor"); }
    bool IsSystemCursorShown() override { return true; }
    void ClipCursor(const RECT*) override {}
    void SetMouseCapture(bool capture) override { calls.push_back(capture ? "capture" : "release"); }
    void GetScreenDpiScale(float& sx, float& sy) override { sx = sy = 1.0f; }
    void RestoreWindow() override {}
    // Any key not in `held` reports as up.
    bool IsKeyDown(int vk) override { return held.count(vk) != 0; }
    void* GetNativeWindow() override { return nullptr; }
    bool CanDraw() override { return false; }

    std::vector<std::string> calls;
    std::set<int> held;
    core::MessageRecord record;
    std::function<void()> duringNestedLoop;
    POINT cursorPos{0, 0};
};

} // namespace qz::testing
