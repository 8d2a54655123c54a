#pragma once
#include <cstdint>
#include <list>
#include <string>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "gui/insets.h"
#include "misc/color.h"
#include "misc/float_matrix.h"
#include "misc/generic_iterator.h"
#include "misc/interned_string.h"
#include "misc/poly.h"
#include "misc/ref_counted_obj.h"
#include "misc/string.h"
#include "misc/vector.h"

namespace qz::graphics {
class CRenderer;
}
namespace qz::core {
class CSettingsGroup;
}

namespace qz::gui {

class CWidget;
class CEffect;

using WidgetId = String<char, 88>;

// The node of the widget tree: owns its children, effects and layout box, updates and draws its
// subtree once per frame and routes input to its children. Always held through intrusive pointers.
//
// Handlers may add children, kill them or re-enter Update while a child list is walked: every walk
// holds a counted reference to the child it calls, and nothing is erased from a list while a walk
// of it is on the stack (dead children then wait for a later Update).
class CBaseWidget : public misc::CRefCountedObj {
public:
    class CLayoutBox;
    using WidgetList = std::list<boost::intrusive_ptr<CWidget>>;
    using EffectList = std::list<boost::intrusive_ptr<CEffect>>;

    enum Flags {
        FlagHidden = 1,
        FlagDisabled = 2,
        FlagClipDraw = 4,
        FlagDead = 8,
        FlagDrawFloatRect = 16,
    };
    enum MouseButtons { LeftButton = 0, RightButton = 1, MiddleButton = 2 };
    enum KeyModifiers { ShiftPressed = 1, ControlPressed = 2, AltPressed = 4 };

    explicit CBaseWidget(const WidgetId& id = WidgetId());
    ~CBaseWidget() override;
    CBaseWidget(const CBaseWidget&) = delete;
    CBaseWidget& operator=(const CBaseWidget&) = delete;

    virtual void SetOffset(float x, float y);
    virtual misc::Vector<float> GetAbsPos(bool throughWindows) const = 0;
    virtual void SetSize(float w, float h);
    virtual misc::Vector<float> GetPreferredSize() const { return {0.f, 0.f}; }
    virtual void SetRotation(const misc::FloatMatrix& m) { m_Rotation = m; }
    virtual void SetColor(const graphics::Color& c) { m_Color = c; }
    virtual void SetChildFocused(CWidget* widget) {}
    virtual void OnChildAction(const char* name, CWidget* sender) {}
    virtual void OnChildLayerChanged(CWidget* child) { m_NeedSort = true; }
    virtual void OnHiddenChanged(bool hidden) {}
    virtual void OnDisabledChanged(bool disabled) {}

    // Input in the widget's own coordinates; `pass` is false for the hit-tested pass and true for
    // the broadcast pass. True when the widget took the event. The base forms route to children.
    virtual bool OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass);
    virtual bool OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass);
    virtual bool OnKeyUp(int key, int modifiers, intptr_t keyData, bool pass);
    virtual bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass);
    virtual bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass);
    virtual bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass);
    virtual bool OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass);
    virtual bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass);

    virtual void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates);
    virtual bool HitTest(const misc::Vector<int>& pos) const;

    const WidgetId& GetId() const { return m_Id.Get(); }
    // Ids hold at most 87 characters; a longer one is cut there and reported.
    void SetId(const WidgetId& id);
    const misc::Vector<float>& GetOffset() const { return m_Offset; }
    const misc::Vector<float>& GetSize() const { return m_Size; }
    const misc::FloatMatrix& GetRotation() const { return m_Rotation; }
    const graphics::Color& GetColor() const { return m_Color; }
    const Insets<float>& GetInsets() const { return m_Insets; }
    void SetInsets(const Insets<float>& insets) { m_Insets = insets; }

    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlags(uint32_t flags) const { return (m_Flags & flags) != 0; }
    void SetFlags(uint32_t flags);
    void AddFlags(uint32_t flags) { SetFlags(m_Flags | flags); }
    void RemFlags(uint32_t flags) { SetFlags(m_Flags & ~flags); }

    misc::Poly<4> GetPoly() const;
    // Parent coordinates into the widget's own, rounded half away from zero; and back.
    misc::Vector<int> AdaptPos(const misc::Vector<int>& pos) const;
    misc::Vector<int> LocalToParentPos(const misc::Vector<int>& pos) const;

    void AddWidget(const boost::intrusive_ptr<CWidget>& child);
    bool RemoveWidget(CWidget* child);
    bool RemoveWidget(const boost::intrusive_ptr<CWidget>& child) { return RemoveWidget(child.get()); }
    void RemoveAllWidgets();
    void PurgeDeadWidgets();
    boost::intrusive_ptr<CWidget> GetWidget(const WidgetId& id, bool recursive) const;
    // Iterators that see any later change of the list (they are then invalid).
    misc::CGenericIterator<WidgetList> GetWidgets()
    {
        return misc::CGenericIterator<WidgetList>(m_Widgets, &m_WidgetChanges);
    }
    misc::CConstGenericIterator<WidgetList> GetWidgets() const
    {
        return misc::CConstGenericIterator<WidgetList>(m_Widgets, &m_WidgetChanges);
    }
    const WidgetList& GetWidgetList() const { return m_Widgets; }
    void LayChildWidgetInFront(CWidget& child, const CWidget& other);
    void SortWidgets(bool force = false);

    // A hidden child over the whole widget that shows the text as a tool tip.
    void AddToolTip(const std::u16string& text);

    void AddEffect(const boost::intrusive_ptr<CEffect>& effect);
    void RemoveAllEffects();
    const EffectList& GetEffects() const { return m_Effects; }

    void Update();
    void Draw(graphics::CRenderer* renderer);

    // The child list or a mask below changed: masks gathered from the children are stale up to
    // the root.
    virtual void InvalidateBroadcastCache() {}

    void UpdateLayout();
    void UpdateLayoutOffsets();
    boost::shared_ptr<CLayoutBox> GetLayoutBox() const { return m_LayoutBox; }

    // The application's settings, whose "settings" group holds "debug_render"; read once, at the
    // first widget drawn. Without them no outline is drawn.
    static void SetApplicationSettings(const core::CSettingsGroup* settings);

protected:
    virtual void DoDraw(graphics::CRenderer* renderer);
    virtual void DoUpdate() {}

    // Routing to the children (the base input handlers); `bit` is the event's broadcast bit.
    bool RouteMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass);
    bool RouteMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass);
    bool RouteMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass);
    bool RouteDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass);
    bool RouteMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass);

    CInternedString m_Id;
    misc::Vector<float> m_Offset;
    misc::Vector<float> m_Size;
    misc::FloatMatrix m_Rotation = misc::MatrixIdentity();
    graphics::Color m_Color;
    uint32_t m_Flags = 0;
    Insets<float> m_Insets;
    WidgetList m_Widgets;
    boost::shared_ptr<CLayoutBox> m_LayoutBox;
    bool m_NeedSort = false;
    EffectList m_Effects;

private:
    class ChildWalk;
    class EffectWalk;
    template <class Call>
    bool RouteMouse(const misc::Vector<int>& pos, bool pass, uint32_t bit, Call call);
    template <class Call>
    bool RouteKey(uint32_t bit, Call call);

    int m_ChildWalks = 0;
    // Raised on every change of the child list (insertion, removal, reordering).
    uint32_t m_WidgetChanges = 0;
    int m_EffectWalks = 0;
};

using BaseWidgetPtr = boost::intrusive_ptr<CBaseWidget>;

} // namespace qz::gui
