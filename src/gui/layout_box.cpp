/*
 * Implements a box layout tree in which each box either mirrors an owner widget's size and insets
 * or, for hbox, vbox and spacer nodes, keeps them itself. Load builds the tree, creating widgets
 * through the factory and adding each one to the given widget. Update first sizes the tree
 * bottom-up, with each box taking the larger of its children's sums and its owner's preferred
 * size, then places it top-down by pack and align. Flexible children share the space left by fixed
 * ones in proportion to flex.
 */
#include "gui/layout_box.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/settings_group.h"
#include "gui/widget.h"
#include "gui/widget_factory.h"

namespace qz::gui {

namespace {

misc::Vector<float> Max(const misc::Vector<float>& a, const misc::Vector<float>& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

CBaseWidget::CLayoutBox::CLayoutBox(CBaseWidget* owner) : m_Owner(owner) {}

const misc::Vector<float>& CBaseWidget::CLayoutBox::GetSize() const
{
    // The owner's size is copied into the cache on each call so the returned reference stays
    // valid.
    if (m_Owner)
        m_Size = m_Owner->GetSize();
    return m_Size;
}

const Insets<float>& CBaseWidget::CLayoutBox::GetInsets() const
{
    if (m_Owner)
        m_Insets = m_Owner->GetInsets();
    return m_Insets;
}

void CBaseWidget::CLayoutBox::SetInsets(const Insets<float>& insets)
{
    // Both the cache and the owner are set, so a later GetInsets reads the owner's value back.
    m_Insets = insets;
    if (m_Owner)
        m_Owner->SetInsets(insets);
}

void CBaseWidget::CLayoutBox::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates,
                                   CBaseWidget* widget)
{
    // SetMinSize only raises the minimum, so a zero dimension changes nothing.
    SetMinSize(node.GetValue<float>("width"), node.GetValue<float>("height"));
    node.ReadValue("abs_pos", m_AbsPos);
    const std::string& orient = node.GetValue("orient");
    if (orient == "horizontal")
        m_Horizontal = true;
    else if (orient == "vertical")
        m_Horizontal = false;
    int flex = 0;
    if (node.ReadValue("flex", flex))
        m_Flex = static_cast<unsigned>(flex);
    static const char* const kAligns[] = {"stretch", "start", "center", "end"};
    static const char* const kPacks[] = {"start", "center", "end"};
    const std::string& align = node.GetValue("align");
    // The matching word's index is stored: align 0 stretch, 1 start, 2 center, 3 end; pack 0
    // start, 1 center, 2 end. Unknown words keep the current value.
    for (int i = 0; i < 4; ++i)
        if (align == kAligns[i])
            m_Align = i;
    const std::string& pack = node.GetValue("pack");
    for (int i = 0; i < 3; ++i)
        if (pack == kPacks[i])
            m_Pack = i;
    if (const core::CSettingsGroup* insets = node.GetChildRef("insets", false))
        SetInsets({insets->GetValue<float>("left"), insets->GetValue<float>("right"), insets->GetValue<float>("top"),
                   insets->GetValue<float>("bottom")});

    WidgetFactory& factory = WidgetFactory::Instance();
    for (const core::CSettingsGroup* child = node.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
        const WidgetId& name = child->GetId();
        const bool hbox = name.Equals(WidgetId("hbox"));
        // Layout nodes become owner-less boxes loaded recursively with the same widget, so all
        // their widgets are added to that one widget; a spacer loads as a vertical box.
        if (hbox || name.Equals(WidgetId("vbox")) || name.Equals(WidgetId("spacer"))) {
            BoxPtr box(new CLayoutBox(nullptr));
            box->SetHorizontal(hbox);
            box->Load(*child, templates, widget);
            m_Children.push_back(box);
            continue;
        }
        if (!factory.IsRegistered(name))
            continue;
        const WidgetPtr created(factory.Create(name));
        if (!created)
            continue;
        // The widget is added whether or not it has a layout box; only a box joins this tree.
        created->Load(*child, templates);
        const BoxPtr box = created->GetLayoutBox();
        widget->AddWidget(created);
        if (box)
            m_Children.push_back(box);
    }
}

// Sizes must settle before offsets, since placement reads them; passing root keeps the root
// owner's own offset.
void CBaseWidget::CLayoutBox::Update()
{
    UpdateSizes();
    UpdateOffsets(0.f, 0.f, true);
}

void CBaseWidget::CLayoutBox::SetMinSize(float w, float h)
{
    // Example: size 50x80 with the minimum raised to 60x60 resizes to 60x80.
    m_MinSize = Max(m_MinSize, {w, h});
    const misc::Vector<float> s = GetSize();
    const misc::Vector<float> t = Max(s, m_MinSize);
    if (!(t == s))
        Resize(t.x, t.y);
}

void CBaseWidget::CLayoutBox::Resize(float w, float h)
{
    // The cache takes back the size the owner ends with; a free box fits its children at once
    // instead.
    w = std::max(w, m_MinSize.x);
    h = std::max(h, m_MinSize.y);
    m_Size = {w, h};
    if (m_Owner) {
        m_Owner->SetSize(w, h);
        m_Size = m_Owner->GetSize();
    } else {
        FitChildren();
    }
}

template <class SizeOf>
CBaseWidget::CLayoutBox::Sums CBaseWidget::CLayoutBox::Sum(SizeOf sizeOf) const
{
    // Sizes first: a child's size may be costly (a preferred size walks its subtree).
    std::vector<std::pair<unsigned, misc::Vector<float>>> laidOut;
    for (const auto& c : m_Children)
        if (c && !c->m_AbsPos)
            laidOut.emplace_back(c->m_Flex, sizeOf(*c));
    Sums s;
    for (const auto& [flex, size] : laidOut) {
        s.any = true;
        if (flex)
            s.flexSum += static_cast<float>(flex);
        else
            s.fixed += Main(size);
        s.cross = std::max(s.cross, Cross(size));
    }
    for (const auto& [flex, size] : laidOut)
        if (flex)
            s.flexMain = std::max(s.flexMain, Main(size) * s.flexSum / static_cast<float>(flex));
    return s;
}

misc::Vector<float> CBaseWidget::CLayoutBox::Outer(const Sums& s) const
{
    const Insets<float>& in = GetInsets();
    const float main = s.flexMain + s.fixed;
    return {in.left + in.right + (m_Horizontal ? main : s.cross), in.top + in.bottom + (m_Horizontal ? s.cross : main)};
}

void CBaseWidget::CLayoutBox::FitChildren()
{
    const misc::Vector<float> size = GetSize();
    const Insets<float> in = GetInsets();
    const float iw = size.x - in.left - in.right;
    const float ih = size.y - in.top - in.bottom;
    const Sums sums = Sum([](const CLayoutBox& c) { return c.GetSize(); });
    const auto children = m_Children; // a resize may reach code that edits the box tree
    for (const auto& c : children) {
        if (!c || c->m_AbsPos)
            continue;
        const misc::Vector<float> cs = c->GetSize();
        if (c->m_Flex == 0) {
            // A fixed child keeps its main size and, with align stretch, takes the full inner
            // cross size.
            if (m_Align == 0)
                m_Horizontal ? c->Resize(cs.x, ih) : c->Resize(iw, cs.y);
            continue;
        }
        // Example: inner width 300, fixed 100, flex sum 4: a flex-1 child gets 50 and a flex-3
        // child 150.
        const float k = static_cast<float>(c->m_Flex) / sums.flexSum;
        if (m_Horizontal)
            c->Resize((iw - sums.fixed) * k, m_Align == 0 ? ih : cs.y);
        else
            c->Resize(m_Align == 0 ? iw : cs.x, (ih - sums.fixed) * k);
    }
}

void CBaseWidget::CLayoutBox::UpdateSizes()
{
    // Children size first, so the sums below read their settled sizes.
    const auto children = m_Children;
    for (const auto& c : children)
        if (c)
            c->UpdateSizes();
    const Sums sums = Sum([](const CLayoutBox& c) { return c.GetSize(); });
    if (!sums.any) {
        if (!m_Owner)
            return; // an empty spacer keeps its size
        const misc::Vector<float> s = GetSize();
        const misc::Vector<float> t = Max(s, m_Owner->GetPreferredSize());
        if (!(t == s))
            Resize(t.x, t.y);
        return;
    }
    misc::Vector<float> outer = Outer(sums);
    if (m_Owner)
        outer = Max(outer, m_Owner->GetPreferredSize());
    Resize(outer.x, outer.y);
}

void CBaseWidget::CLayoutBox::UpdateOffsets(float x, float y, bool root)
{
    // An owned box moves its widget to the point and places its children from 0 in the widget's
    // coordinates; a free box passes the parent's coordinates on.
    if (m_Owner && !root) {
        m_Owner->SetOffset(x, y);
        x = y = 0.f;
    }
    float sumW = 0.f, sumH = 0.f;
    for (const auto& c : m_Children)
        if (c && !c->m_AbsPos) {
            const misc::Vector<float>& cs = c->GetSize();
            sumW += cs.x;
            sumH += cs.y;
        }
    const misc::Vector<float> size = GetSize();
    const Insets<float> in = GetInsets();
    const float iw = size.x - in.left - in.right;
    const float ih = size.y - in.top - in.bottom;
    float cx = x + in.left;
    float cy = y + in.top;
    // Pack shifts the start by the free main space times 0, 0.5 or 1; centring 80 of width in an
    // inner 200 moves it by 60.
    const float pack = m_Pack == 1 ? 0.5f : (m_Pack == 2 ? 1.f : 0.f);
    if (pack != 0.f)
        m_Horizontal ? cx += (iw - sumW) * pack : cy += (ih - sumH) * pack;
    // Start and stretch both sit at the cross edge; center and end shift each child by its own
    // spare cross space.
    const float align = m_Align == 2 ? 0.5f : (m_Align == 3 ? 1.f : 0.f);
    const auto children = m_Children;
    for (const auto& c : children) {
        if (!c || c->m_AbsPos)
            continue;
        const misc::Vector<float> cs = c->GetSize();
        float px = cx, py = cy;
        if (align != 0.f)
            m_Horizontal ? py += (ih - cs.y) * align : px += (iw - cs.x) * align;
        c->UpdateOffsets(px, py, false);
        m_Horizontal ? cx += cs.x : cy += cs.y;
    }
}

misc::Vector<float> CBaseWidget::CLayoutBox::CalcPreferredSize() const
{
    std::vector<misc::Vector<float>> preferred;
    for (const auto& c : m_Children)
        preferred.push_back(c ? c->CalcPreferredSize() : misc::Vector<float>());
    auto next = preferred.begin();
    // Every child's preference is computed (abs_pos ones too); the sums take the laid-out ones.
    std::vector<misc::Vector<float>> laidOutSizes;
    for (const auto& c : m_Children) {
        const misc::Vector<float> p = *next++;
        if (c && !c->m_AbsPos)
            laidOutSizes.push_back(p);
    }
    auto laid = laidOutSizes.begin();
    // The lambda ignores its argument and hands out the stored preferences in order, so it relies
    // on Sum visiting the same laid-out children in the same order.
    const Sums sums = Sum([&](const CLayoutBox&) { return *laid++; });
    if (sums.any) {
        misc::Vector<float> outer = Outer(sums);
        if (m_Owner)
            outer = Max(outer, m_Owner->GetPreferredSize());
        return Max(outer, m_MinSize);
    }
    // With no laid-out children, an owned box prefers the larger of its owner's preferred and
    // current size, and a free one 0x0.
    if (m_Owner)
        return Max(Max(m_Owner->GetPreferredSize(), GetSize()), m_MinSize);
    return {0.f, 0.f};
}

void CBaseWidget::CLayoutBox::RemoveChildBox(const BoxPtr& box)
{
    // Every equal entry goes, in this box and in all descendant boxes.
    m_Children.remove(box);
    for (const auto& c : m_Children)
        if (c)
            c->RemoveChildBox(box);
}

} // namespace qz::gui
