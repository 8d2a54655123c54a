#pragma once
#include "gui/widget.h"
#include "qe/objects_box.h"

namespace qe {

// A row of inventory cells showing the first items of a box; reports "mouse_over" and
// "object_selected" to its parent on every move and press over it.
class CObjectsBoxWidget : public qz::gui::CWidget {
public:
    CObjectsBoxWidget();
    ~CObjectsBoxWidget() override;

    bool OnMouseMove(const qz::misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates) override;

    // The widget keeps the box alive while it shows it.
    void SetObjectsBox(CObjectsBox* box) { m_Box = box; }
    CObjectsBox* GetObjectsBox() const { return m_Box.get(); }
    CBaseSceneObject* GetOverObject() const { return ItemAt(m_OverIndex); }
    CBaseSceneObject* GetSelectedObject() const { return ItemAt(m_SelectedIndex); }
    int GetOverIndex() const { return m_OverIndex; }
    int GetSelectedIndex() const { return m_SelectedIndex; }
    int GetVisibleCellsCount() const { return m_VisibleCellsCount; }
    const qz::misc::Vector<float>& GetCellSize() const { return m_CellSize; }

protected:
    void DoDraw(qz::graphics::CRenderer* renderer) override;
    void DoUpdate() override {}

private:
    CBaseSceneObject* ItemAt(int index) const;
    // The item index under x, or -1; false when the point lies beyond the widget.
    bool CellAt(const qz::misc::Vector<int>& pos, int& index) const;

    CObjectsBoxPtr m_Box;
    qz::misc::Vector<float> m_CellSize;
    int m_VisibleCellsCount = 1;
    int m_SelectedIndex = -1;
    int m_OverIndex = -1;
};

qz::gui::CWidget* CreateObjectsBoxWidget();
// Makes "objects_box_widget" known to the widget factory (done before the program starts).
void RegisterObjectsBoxWidget();

} // namespace qe
