#pragma once
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/widget.h"

namespace qz::core {
class CSettingsGroup;
}

namespace qz::gui {

class CImageWidget;
class CScrollWidget;

// One cell of a table: its content and background (both empty for a filler cell).
struct TableCell {
    boost::intrusive_ptr<CWidget> widget;
    boost::intrusive_ptr<CImageWidget> back;
    int flex = 0;
    WidgetId backImage;
    misc::Vector<float> size;

    void SetSize(float w, float h);
    void SetOffset(float x, float y);
    void SetSelected(bool selected, const WidgetId& image = WidgetId());
};

// A grid of cells in rows and columns with grid lines cut from one strip image, an optional
// fixed title row, a vertical scroll bar for tables taller than "table_height" rows, and a
// selectable row ("row_selected"). The cells are hidden children the table draws itself.
class CTableWidget : public CWidget {
public:
    static constexpr int kLineParts = 15;

    CTableWidget(const WidgetId& id, int layer, uint32_t broadcastMask);
    ~CTableWidget() override;

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* name, CWidget* sender) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void OnRowSelected();

    void LoadRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates);
    void LoadStoredRow(int index);
    CWidget* GetCell(int row, int column) const;
    // (columns, rows)
    misc::Vector<int> GetCellsCount() const { return {m_ColumnsCount, m_RowsCount}; }
    void SelectRow(int row);
    int GetSelectedRow() const { return m_SelectedRow; }
    void FitCells();
    void ClearTable();
    void RemoveRow(int row);

    CScrollWidget* GetScroll() const { return m_Scroll.get(); }
    const std::vector<float>& GetColumnWidths() const { return m_ColumnWidths; }
    const std::vector<float>& GetRowHeights() const { return m_RowHeights; }
    const graphics::CImage& GetLinePart(int k) const { return m_LineParts[k]; }
    CImageWidget* GetCellBack(int row, int column) const;

protected:
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    struct Measures {
        std::vector<float> widths, heights;
        std::vector<int> flex;
        float fixed = 0.f;
        int flexSum = 0;
    };
    Measures Measure() const;
    bool IsScrolling() const { return m_TableHeight > 0 && m_TableHeight < m_RowsCount; }
    bool IsRow(int row) const { return row >= 0 && row < m_RowsCount && size_t(row) < m_Rows.size(); }
    float VisibleHeight() const;
    void FillRows();
    void UpdateScroll();
    void PlaceCells();
    void DrawRow(graphics::CRenderer* renderer, int row);
    template <class Call>
    void ForHitCells(const misc::Vector<int>& pos, Call call) const;

    std::vector<std::vector<TableCell>> m_Rows;
    WidgetId m_DefaultBackImage;
    int m_ColumnsCount = 0;
    int m_RowsCount = 0;
    std::vector<float> m_ColumnWidths;
    std::vector<float> m_RowHeights;
    int m_TableHeight = 0;
    boost::intrusive_ptr<CScrollWidget> m_Scroll;
    bool m_HasTitle = false;
    bool m_EnableSelection = false;
    WidgetId m_SelectionBack;
    int m_SelectedRow = -1;
    graphics::CImage m_LineParts[kLineParts];
    std::vector<std::unique_ptr<core::CSettingsGroup>> m_StoredRows;
    // A copy of the templates of the last Load: stored rows are loaded with it later, and the
    // caller's group need not outlive the table.
    std::unique_ptr<core::CSettingsGroup> m_Templates;
};

CWidget* CreateTableWidget();

} // namespace qz::gui
