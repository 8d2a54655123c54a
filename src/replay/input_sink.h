#pragma once
#include <cstdint>

namespace qz::replay {

// Where replayed input goes: the widget manager's input entry points, and the system cursor that
// follows replayed moves (the live sink is gui's CWidgetManagerSink). Tests hand in their own.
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

} // namespace qz::replay
