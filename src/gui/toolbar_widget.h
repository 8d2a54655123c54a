#pragma once
#include <boost/intrusive_ptr.hpp>

#include "gui/image_widget.h"

namespace qz::gui {

// A panel on a stretchable background that the user drags by any point its children do not
// take. It asks for moves and releases in the broadcast pass, so a drag follows the pointer and
// ends even outside the toolbar.
class CToolbarWidget : public CWidget {
public:
    CToolbarWidget();
    ~CToolbarWidget() override;

    void SetDraggable(bool draggable) { m_IsDraggable = draggable; }
    bool IsDraggable() const { return m_IsDraggable; }
    bool IsDragging() const { return m_IsDragging; }
    CImageWidget* GetBackImage() const { return m_BackImage.get(); }

    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

private:
    void DragTo(const misc::Vector<int>& pos);

    bool m_IsDraggable = true;
    bool m_IsDragging = false;
    misc::Vector<float> m_DragStart;
    boost::intrusive_ptr<CImageWidget> m_BackImage;
};

CWidget* CreateToolbarWidget();

} // namespace qz::gui
