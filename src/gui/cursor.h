#pragma once
#include <functional>
#include <map>

#include "graphics/image.h"
#include "misc/vector.h"

namespace qz::graphics {
class CRenderer;
class CTexture;
}
namespace qz::core {
class CSystemIntegration;
}

namespace qz::gui {

// The cursor manager: the kind of pointer the widgets under the mouse ask for, shown either as the
// shell's system cursor or, in custom mode, as a sprite the application draws above the GUI.
class CCursor {
public:
    enum CursorType : int {
        CursorPointer = 0, CursorHand = 1, CursorText = 2, CursorHourglass = 3, CursorCustom = 4, CursorNone = 5
    };

    static CCursor& Instance();

    // The shell whose system cursor shows the kind (null: none); the application hands it over,
    // and tells whether it is active (focused, not minimised; no query: active).
    void SetSystemIntegration(core::CSystemIntegration* shell) { m_Shell = shell; }
    core::CSystemIntegration* GetSystemIntegration() const { return m_Shell; }
    void SetActiveQuery(std::function<bool()> isActive) { m_IsActive = std::move(isActive); }

    void SetCursor(int type) { m_Type = type; }
    int GetCursor() const { return m_Type; }
    void SetCustomCursor(const graphics::CTexture* texture);
    void HideCursor(bool hidden) { m_Hidden = hidden; }
    bool IsHidden() const { return m_Hidden; }
    void EnableCustomCursors(bool enable);
    bool IsCustomCursorsEnabled() const { return m_CustomCursors; }
    // Design position of the mouse; resets the kind to the pointer unless the cursor is hidden.
    void SetPosition(const misc::Vector<int>& pos);
    const misc::Vector<int>& GetPosition() const { return m_Position; }

    void Update();
    void Refresh() { Update(); }
    void Draw(graphics::CRenderer* renderer);
    // One sprite per kind from the textures known now; kinds that already have one keep it.
    void LoadCursors();
    const graphics::CImage* GetCurrentImage() const { return m_CurrentImage; }
    // Back to the start state (tests share the singleton).
    void Reset();

private:
    CCursor() = default;
    bool IsActive() const { return !m_IsActive || m_IsActive(); }

    int m_Type = CursorPointer;
    graphics::CImage* m_CurrentImage = nullptr;
    bool m_Hidden = false;
    bool m_CustomCursors = false;
    std::map<int, graphics::CImage> m_Images;
    const graphics::CTexture* m_CustomTexture = nullptr;
    misc::Vector<int> m_Position;
    core::CSystemIntegration* m_Shell = nullptr;
    std::function<bool()> m_IsActive;
};

} // namespace qz::gui
