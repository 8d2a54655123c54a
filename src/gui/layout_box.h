#pragma once
#include <list>

#include <boost/shared_ptr.hpp>

#include "gui/base_widget.h"
#include "gui/insets.h"
#include "misc/vector.h"

namespace qz::gui {

// A horizontal or vertical box with flexible parts. A widget's box mirrors the widget's size and
// insets; anonymous boxes ("vbox", "hbox", "spacer") group children without being widgets. Sizes
// are computed bottom-up, positions top-down; nothing is rounded.
class CBaseWidget::CLayoutBox {
public:
    using BoxPtr = boost::shared_ptr<CLayoutBox>;

    explicit CLayoutBox(CBaseWidget* owner);

    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates, CBaseWidget* widget);
    void Update();
    void UpdateSizes();
    void UpdateOffsets(float x, float y, bool root);
    void Resize(float w, float h);
    void FitChildren();
    misc::Vector<float> CalcPreferredSize() const;

    void SetMinSize(float w, float h);
    const misc::Vector<float>& GetMinSize() const { return m_MinSize; }
    const misc::Vector<float>& GetSize() const;
    const Insets<float>& GetInsets() const;
    void SetInsets(const Insets<float>& insets);
    unsigned GetFlex() const { return m_Flex; }
    void SetHorizontal(bool horizontal) { m_Horizontal = horizontal; }
    const std::list<BoxPtr>& GetChildren() const { return m_Children; }

    void RemoveChildBox(const BoxPtr& box);

private:
    struct Sums {
        float flexSum = 0.f, fixed = 0.f, cross = 0.f, flexMain = 0.f;
        bool any = false;
    };
    float Main(const misc::Vector<float>& s) const { return m_Horizontal ? s.x : s.y; }
    float Cross(const misc::Vector<float>& s) const { return m_Horizontal ? s.y : s.x; }
    // Main and cross sums over the laid-out children, each child measured by `size`.
    template <class SizeOf>
    Sums Sum(SizeOf size) const;
    misc::Vector<float> Outer(const Sums& s) const;

    CBaseWidget* m_Owner;
    std::list<BoxPtr> m_Children;
    mutable misc::Vector<float> m_Size;
    misc::Vector<float> m_MinSize;
    bool m_Horizontal = true;
    bool m_AbsPos = false;
    int m_Pack = 0;
    int m_Align = 0;
    unsigned m_Flex = 0;
    mutable Insets<float> m_Insets;
};

} // namespace qz::gui
