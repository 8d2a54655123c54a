#pragma once
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "misc/ref_counted_obj.h"
#include "misc/vector.h"

namespace qz::graphics {
class CRenderer;
}

namespace qz::gui {

// Every widget, window and widget effect: reference-counted, held through intrusive pointers.
// A widget marked dead is dropped by its parent on the parent's next update.
class CBaseWidget : public misc::CRefCountedObj {
public:
    enum Flags { FlagDisabled = 2, FlagDead = 8 };
    enum MouseButtons { LeftButton = 0, RightButton = 1, MiddleButton = 2 };
    enum KeyModifiers { ShiftPressed = 1, ControlPressed = 2, AltPressed = 4 };

    CBaseWidget() = default;
    ~CBaseWidget() override = default;

    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlags(uint32_t flags) const { return (m_Flags & flags) != 0; }
    void AddFlags(uint32_t flags) { m_Flags |= flags; }
    void RemoveFlags(uint32_t flags) { m_Flags &= ~flags; }

    // Input in the widget's own coordinates; `pass` is false for the hit-tested pass and true for
    // the broadcast pass. True when the widget took the event.
    virtual bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) { return false; }
    virtual bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) { return false; }
    virtual bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) { return false; }
    virtual bool OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass) { return false; }
    virtual bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) { return false; }
    virtual bool OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass) { return false; }
    virtual bool OnKeyUp(int key, int modifiers, intptr_t keyData, bool pass) { return false; }
    virtual bool OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass) { return false; }

    // Parent coordinates into the widget's own.
    virtual misc::Vector<int> AdaptPos(const misc::Vector<int>& pos) const { return pos; }

    virtual void Update() { DoUpdate(); }
    virtual void Draw(graphics::CRenderer* renderer) { DoDraw(renderer); }

protected:
    virtual void DoUpdate() {}
    virtual void DoDraw(graphics::CRenderer* renderer) {}

    uint32_t m_Flags = 0;
};

using BaseWidgetPtr = boost::intrusive_ptr<CBaseWidget>;

} // namespace qz::gui
