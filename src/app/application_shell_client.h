#pragma once
#include "platforms/sdl/shell_client.h"

namespace qz::core {

class CApplication;

// The application as the shell's client: the loop's update and draw, the window messages, the
// display-mode questions and the names, each passed on to the application.
class CApplicationShellClient : public IShellClient {
public:
    explicit CApplicationShellClient(CApplication& app) : m_App(app) {}

    void Update() override;
    void Draw() override;
    int32_t OnSystemEvent() override;
    bool IsScreenModeCurrent(int width, int height, bool bpp32) override;
    void RequestScreenModeCheck(bool bpp32) override;
    bool IsFullScreen() override;
    bool IsBpp32() override;
    std::u16string GetProductName() override;
    std::u16string GetWindowTitle() override;
    // The game's "icon.png" (through the game pack, so a pack may hold it); none when the game
    // has no such file.
    bool GetWindowIcon(std::vector<uint32_t>& argb, int& width, int& height) override;

private:
    CApplication& m_App;
};

} // namespace qz::core
