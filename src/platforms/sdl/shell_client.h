#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qz::core {

// What the shell asks of the program it runs: the loop's update and draw, the window messages it
// does not answer itself, the display-mode questions of WM_DISPLAYCHANGE and WM_SETTINGCHANGE,
// the names for the single-instance lock and the window title, and the window's icon. The application hands one to
// the shell with CSystemIntegration::SetClient; without a client the shell only pumps messages
// and gives them the default handling.
class IShellClient {
public:
    virtual ~IShellClient() = default;

    // One turn of the loop once no message waits: the frame's update, then its drawing (which
    // WM_PAINT asks for too).
    virtual void Update() = 0;
    virtual void Draw() = 0;
    // A window message for the program; the shell's current message record holds it. Returns the
    // message's result.
    virtual int32_t OnSystemEvent() = 0;

    // Whether the program shows this desktop mode already (WM_DISPLAYCHANGE).
    virtual bool IsScreenModeCurrent(int width, int height, bool bpp32) = 0;
    // Asks for the windowed mode to be checked again at the next frame.
    virtual void RequestScreenModeCheck(bool bpp32) = 0;
    virtual bool IsFullScreen() = 0;
    virtual bool IsBpp32() = 0;

    // The product's name (the single-instance lock; empty: no check) and the window's title.
    virtual std::u16string GetProductName() = 0;
    virtual std::u16string GetWindowTitle() = 0;
    // The window's icon as A8R8G8B8 pixels, rows top first; false when the program has none (the
    // window then keeps the desktop's default).
    virtual bool GetWindowIcon(std::vector<uint32_t>& argb, int& width, int& height)
    {
        (void)argb, (void)width, (void)height;
        return false;
    }
};

} // namespace qz::core
