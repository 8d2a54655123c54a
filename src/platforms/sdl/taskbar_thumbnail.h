#pragma once
#include <string>

namespace qz::core {

// Keeps the window manager from previewing a stale full-screen window by handing it the program's
// icon instead. Desktops here have no such preview service: the object reports itself unavailable,
// and every operation succeeds and does nothing, as when the service's library is missing.
class CTaskbarThumbnail {
public:
    CTaskbarThumbnail() = default;
    ~CTaskbarThumbnail() = default;
    CTaskbarThumbnail(const CTaskbarThumbnail&) = delete;
    CTaskbarThumbnail& operator=(const CTaskbarThumbnail&) = delete;

    // Remembers the window and the icon; `module` and `window` are the platform's handles.
    void Attach(void* module, void* window, const std::u16string& iconName);
    bool IsAvailable() const { return false; }
    void SetIconic(bool on) {}
    void OnSendIconicThumbnail(int maxWidth, int maxHeight) {}
    // No bitmap without the service: null.
    void* CreateThumbnailBitmap(int width, int height) { return nullptr; }

    void* GetWindow() const { return m_Window; }
    const std::u16string& GetIconName() const { return m_IconName; }

private:
    void* m_Module = nullptr;
    void* m_Window = nullptr;
    std::u16string m_IconName;
};

} // namespace qz::core
