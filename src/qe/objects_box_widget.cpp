/*
 * Shows the first items of an inventory box as a row of equal cells and turns mouse positions into
 * item indexes. Load fixes the cell count and derives the cell size from the widget size. CellAt
 * maps a point to an index, which both mouse handlers store before they notify the parent. DoDraw
 * reads the box's list on each draw.
 */
#include "qe/objects_box_widget.h"

#include "core/settings_group.h"
#include "diag/log.h"
#include "graphics/renderer.h"
#include "gui/widget_factory.h"
#include "misc/float_matrix.h"
#include "qe/scene_object.h"

namespace qe {

using qz::misc::Vector;

qz::gui::CWidget* CreateObjectsBoxWidget()
{
    return new CObjectsBoxWidget();
}

void RegisterObjectsBoxWidget()
{
    qz::gui::WidgetFactory::Instance().Register("objects_box_widget",
                                                qz::gui::WidgetFactory::Creator(&CreateObjectsBoxWidget));
}

CObjectsBoxWidget::CObjectsBoxWidget() : CWidget(qz::gui::WidgetId(), 0, 0) {}

CObjectsBoxWidget::~CObjectsBoxWidget() = default;

void CObjectsBoxWidget::Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates)
{
    CWidget::Load(node, templates);
    // A count below 1 would give a zero or negative divisor below, so it becomes 1 with a warning.
    node.ReadValue("visible_cells_count", m_VisibleCellsCount);
    if (m_VisibleCellsCount < 1) {
        qz::diag::CLog::Instance().Write("qe", qz::diag::LogWarning,
                                         "objects_box_widget '%s': visible_cells_count %d, using 1", GetId().c_str(),
                                         m_VisibleCellsCount);
        m_VisibleCellsCount = 1;
    }
    // Example: a widget 300 wide with 3 cells gives cells 100 wide and as tall as the widget.
    m_CellSize = Vector<float>(m_Size.x / float(m_VisibleCellsCount), m_Size.y);
}

CBaseSceneObject* CObjectsBoxWidget::ItemAt(int index) const
{
    if (!m_Box || index < 0)
        return nullptr;
    const BoxItem* item = m_Box->GetObject(unsigned(index));
    return item ? item->Item.get() : nullptr;
}

bool CObjectsBoxWidget::CellAt(const Vector<int>& pos, int& index) const
{
    if (float(pos.x) > m_Size.x || float(pos.y) > m_Size.y)
        return false;
    // Set only after the bounds check, so a point outside the widget leaves the stored index
    // untouched.
    index = -1;
    // A cell width of 0 (a widget never sized) has no cells to point at.
    if (m_CellSize.x == 0.f)
        return true;
    // Example: with cells 100 wide, x 250 gives cell 2; with only 2 items in the box that cell is
    // empty, so the index stays -1.
    const int k = int(float(pos.x) / m_CellSize.x);
    const int n = m_Box ? int(m_Box->EnumObjects()) : 0;
    if (n > 0 && k + 1 <= n)
        index = k;
    return true;
}

bool CObjectsBoxWidget::OnMouseMove(const Vector<int>& pos, int, bool)
{
    // The parent hears of every move inside, even over an empty cell, where the over index is -1.
    if (!CellAt(pos, m_OverIndex))
        return false;
    if (m_Parent)
        m_Parent->OnChildAction("mouse_over", this);
    return true;
}

bool CObjectsBoxWidget::OnMouseDown(const Vector<int>& pos, int, int, bool)
{
    // A press on an empty cell clears the selection to -1 and is still reported.
    if (!CellAt(pos, m_SelectedIndex))
        return false;
    if (m_Parent)
        m_Parent->OnChildAction("object_selected", this);
    return true;
}

void CObjectsBoxWidget::DoDraw(qz::graphics::CRenderer* renderer)
{
    if (!m_Box)
        return;
    int i = 0;
    for (const BoxItem& item : m_Box->GetObjectList()) {
        if (i >= m_VisibleCellsCount)
            break;
        // An item without a state leaves its cell empty, since i still advances.
        if (const CSceneObject* state = item.InventState.get()) {
            renderer->PushState();
            const Vector<float> p = state->GetPos();
            // The centre lands one unit right of the cell's centre.
            renderer->ApplyMatrix(qz::misc::MatrixTranslation(1.f - p.x + float(i) * m_CellSize.x + m_CellSize.x / 2.f,
                                                              m_CellSize.y / 2.f - p.y));
            state->DrawGame(renderer);
            renderer->PopState();
        }
        ++i;
    }
    // The base drawing follows the items, so it lies over them.
    CWidget::DoDraw(renderer);
}

} // namespace qe
