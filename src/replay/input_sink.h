#pragma once
#include <cstdint>

namespace qz::gui {
class CWidgetManager;
}
namespace qz::graphics {
class CRenderer;
}
namespace qz::core {
class CSystemIntegration;
}

namespace qz::replay {

// Where replayed input goes: the widget manager's input entry points, and the system cursor that
// follows replayed moves. Tests hand in their own.
class IInputSink {
public:
    virtual ~IInputSink() = default;
    virtual void OnMouseDown(int x, int y, int button, int modifiers) = 0;
    virtual void OnMouseUp(int x, int y, int button, int modifiers) = 0;
    virtual void OnMouseMove(int x, int y, int modifiers) = 0;
    virtual void OnDoubleClick(int x, int y, int modifiers) = 0;
    virtual void OnMouseWheel(int x, int y, int steps, int modifiers) = 0;
    virtual void OnKeyDown(int key, int modifiers, intptr_t lParam) = 0;
    virtual void OnKeyUp(int key, int modifiers, intptr_t lParam) = 0;
    virtual void OnChar(char16_t ch, int modifiers, intptr_t lParam) = 0;
    // Puts the system cursor over a design-coordinate point.
    virtual void MoveSystemCursor(int x, int y) = 0;
};

// The live sink: the widget manager, with the cursor moved through the renderer's scale and
// letterbox offset and the shell's client-to-screen conversion (either may be null).
class CWidgetManagerSink : public IInputSink {
public:
    CWidgetManagerSink(gui::CWidgetManager& widgets, const graphics::CRenderer* renderer, core::CSystemIntegration* shell)
        : m_Widgets(widgets), m_Renderer(renderer), m_Shell(shell)
    {
    }
    void OnMouseDown(int x, int y, int button, int modifiers) override;
    void OnMouseUp(int x, int y, int button, int modifiers) override;
    void OnMouseMove(int x, int y, int modifiers) override;
    void OnDoubleClick(int x, int y, int modifiers) override;
    void OnMouseWheel(int x, int y, int steps, int modifiers) override;
    void OnKeyDown(int key, int modifiers, intptr_t lParam) override;
    void OnKeyUp(int key, int modifiers, intptr_t lParam) override;
    void OnChar(char16_t ch, int modifiers, intptr_t lParam) override;
    void MoveSystemCursor(int x, int y) override;

private:
    gui::CWidgetManager& m_Widgets;
    const graphics::CRenderer* m_Renderer;
    core::CSystemIntegration* m_Shell;
};

} // namespace qz::replay
