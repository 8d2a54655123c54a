/*
 * Makes a toolbar panel the user can drag. A press that no child takes starts a drag, and each
 * move shifts the panel by the pointer's travel from the press point. The release applies one last
 * step and ends the drag. Load rebuilds the stretched background image and sizes the panel to it.
 */
#include "gui/toolbar_widget.h"

#include "core/settings_group.h"

namespace qz::gui {

CWidget* CreateToolbarWidget()
{
    return new CToolbarWidget();
}

CToolbarWidget::CToolbarWidget() : CWidget(WidgetId(), 0, BroadcastOnMouseMove | BroadcastOnMouseUp) {}

CToolbarWidget::~CToolbarWidget() = default;

// The grabbed point stays under the pointer.
void CToolbarWidget::DragTo(const misc::Vector<int>& pos)
{
    // E.g. offset (100, 50), press at (10, 5) and pointer at (14, 7) give the new offset (104,
    // 52).
    SetOffset(m_Offset.x + float(pos.x) - m_DragStart.x, m_Offset.y + float(pos.y) - m_DragStart.y);
}

bool CToolbarWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // Children get the press first; only an unclaimed press can start a drag.
    if (CWidget::OnMouseDown(pos, button, modifiers, pass))
        return true;
    if (!m_IsDraggable)
        return false;
    m_IsDragging = true;
    m_DragStart = {float(pos.x), float(pos.y)};
    return true;
}

bool CToolbarWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    if (m_IsDragging)
        DragTo(pos);
    return CWidget::OnMouseMove(pos, modifiers, pass);
}

bool CToolbarWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // The release point counts as a final drag step before the drag ends.
    if (m_IsDragging)
        DragTo(pos);
    m_IsDragging = false;
    return CWidget::OnMouseUp(pos, button, modifiers, pass);
}

void CToolbarWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // A reload drops the previous background, so images do not pile up.
    if (m_BackImage)
        RemoveWidget(m_BackImage.get());
    node.ReadValue("draggable", m_IsDraggable);
    m_BackImage = new CImageWidget(WidgetId(node.GetValue("back_image").c_str()), WidgetId(), 0, 0);
    m_BackImage->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    m_BackImage->SetOffset(0.f, 0.f);
    m_BackImage->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    const misc::Vector<float> size = m_BackImage->GetSize();
    // The panel takes the background texture's size before the base settings are loaded.
    SetSize(size.x, size.y);
    AddWidget(m_BackImage);
    CWidget::Load(node, templates);
}

} // namespace qz::gui
