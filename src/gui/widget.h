#pragma once
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "gui/base_widget.h"

namespace qz::gui {

// A widget inside a window: the parent pointer, its layer among its siblings, the broadcast mask
// that asks for events without hit-testing, the anchors that keep it in place when the parent is
// resized, and the keyboard focus.
class CWidget : public CBaseWidget {
public:
    enum BroadcastMask {
        BroadcastOnChar = 1,
        BroadcastOnKeyDown = 2,
        BroadcastOnKeyUp = 4,
        BroadcastOnMouseMove = 8,
        BroadcastOnMouseDrag = 16,
        BroadcastOnMouseDown = 32,
        BroadcastOnMouseUp = 64,
        BroadcastOnDoubleClick = 128,
        BroadcastOnMouseWheel = 256,
    };
    enum Anchors { AnchorLeft = 1, AnchorRight = 2, AnchorTop = 4, AnchorBottom = 8 };
    // Compared as unsigned: AlwaysOnTop is the largest; Top is a request resolved by AddWidget.
    enum Layers : int32_t { LayerAlwaysOnTop = -1, LayerTop = 0 };

    explicit CWidget(const WidgetId& id = WidgetId(), int layer = LayerTop, uint32_t broadcastMask = 0);
    ~CWidget() override;

    misc::Vector<float> GetAbsPos(bool throughWindows) const override;
    void SetChildFocused(CWidget* widget) override;
    void OnChildAction(const char* name, CWidget* sender) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    virtual void SetParentWidget(CBaseWidget* parent) { m_Parent = parent; }
    virtual void ResetParentWidget() { m_Parent = nullptr; }
    virtual void SetFocused(bool focused) { m_Focused = focused; }
    virtual void OnParentResized(float oldWidth, float oldHeight);

    CBaseWidget* GetParentWidget() { return m_Parent; }
    const CBaseWidget* GetParentWidget() const { return m_Parent; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer);
    void LayInFront(const CWidget& other);
    uint32_t GetBroadcastMask() const { return m_BroadcastMask; }
    // The widget's own mask and its descendants' together; kept until the tree below changes.
    uint32_t GetChildrenBroadcastMask() const;
    void AddBroadcastMask(uint32_t bits);
    uint32_t GetAnchors() const { return m_Anchors; }
    void SetAnchors(uint32_t anchors) { m_Anchors = anchors; }
    bool IsFocused() const { return m_Focused; }

    void InvalidateBroadcastCache() override;

protected:
    CBaseWidget* m_Parent = nullptr;
    int32_t m_Layer;
    uint32_t m_BroadcastMask;
    uint32_t m_Anchors = AnchorLeft | AnchorTop;
    bool m_Focused = false;

private:
    // Mouse moves ask every child for this in the broadcast pass: walking whole subtrees for it
    // each time costs more than the routing itself.
    mutable uint32_t m_ChildrenMaskCache = 0;
    mutable bool m_ChildrenMaskValid = false;
};

using WidgetPtr = boost::intrusive_ptr<CWidget>;

// Event names compare without regard to case ("Value_Changed" is "value_changed").
bool IsEventName(const char* name, const char* event);

} // namespace qz::gui
