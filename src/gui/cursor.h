#pragma once
#include "misc/vector.h"

namespace qz::graphics {
class CRenderer;
}
namespace qz::core {
class CSystemIntegration;
}

namespace qz::gui {

// The cursor manager: which cursor kind the widgets under the mouse want, shown through the
// shell's system cursors (custom image cursors join with the renderer).
class CCursor {
public:
    enum Kind { Pointer = 0, Hand = 1, Text = 2, Hourglass = 3, Custom = 4, None = 5 };

    static CCursor& Instance();

    // The shell whose system cursor shows the kind (null: none); the application hands it over.
    void SetSystemIntegration(core::CSystemIntegration* shell) { m_Shell = shell; }
    core::CSystemIntegration* GetSystemIntegration() const { return m_Shell; }

    void SetKind(int kind) { m_Kind = kind; }
    int GetKind() const { return m_Kind; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsHidden() const { return m_Hidden; }
    void SetCustomCursors(bool on) { m_Custom = on; }
    bool GetCustomCursors() const { return m_Custom; }
    // Design position of the mouse; resets the kind to Pointer unless the cursor is hidden.
    void SetPosition(const misc::Vector<int>& pos);
    const misc::Vector<int>& GetPosition() const { return m_Position; }

    void Update();
    void Refresh() { Update(); }
    void Draw(graphics::CRenderer* renderer);

private:
    CCursor() = default;
    core::CSystemIntegration* m_Shell = nullptr;
    int m_Kind = Pointer;
    bool m_Hidden = false;
    bool m_Custom = false;
    misc::Vector<int> m_Position;
};

} // namespace qz::gui
