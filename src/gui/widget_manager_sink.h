#pragma once
#include <cstdint>

#include "replay/input_sink.h"

namespace qz::graphics {
class CRenderer;
}
namespace qz::core {
class CSystemIntegration;
}

namespace qz::gui {

class CWidgetManager;

// The live sink of replayed input: the widget manager, with the cursor moved through the
// renderer's scale and letterbox offset and the shell's client-to-screen conversion (either may
// be null).
class CWidgetManagerSink : public replay::IInputSink {
public:
    CWidgetManagerSink(CWidgetManager& widgets, const graphics::CRenderer* renderer, core::CSystemIntegration* shell)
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
    CWidgetManager& m_Widgets;
    const graphics::CRenderer* m_Renderer;
    core::CSystemIntegration* m_Shell;
};

} // namespace qz::gui
