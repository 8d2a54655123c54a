/*
 * Lays out and draws a grid of cells loaded from settings. Load reads the style and the rows;
 * LoadRow turns each "cell" child into a hidden content widget and a hidden background image;
 * FillRows pads short rows with empty cells. For sizing, Measure collects preferred cell sizes and
 * flex weights, SetSize turns them into column widths and row heights, UpdateScroll sets up the
 * scroll bar, and PlaceCells shifts every cell by the scroll value. DoDraw then draws the cells
 * itself and lays grid lines over them, cut from a strip of kLineParts pieces, with the title row
 * held in place while the body scrolls.
 */
#include "gui/table_widget.h"

#include <algorithm>
#include <numeric>

#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "gui/image_widget.h"
#include "gui/layout_box.h"
#include "gui/scroll_widget.h"
#include "misc/poly.h"

namespace qz::gui {

namespace {

// Set on every cell background, both when it is created and again after each image change in
// SetSelected.
constexpr uint32_t kBoxFlags = graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest;

// An image id that only a present key changes.
void ReadImageId(const core::CSettingsGroup& group, const char* key, WidgetId& id)
{
    if (group.IsValue(key))
        group.ReadValue(key, id);
}

// Gives 0 past the end, so filler cells and rows without a measured size get zero width or height
// instead of reading out of range.
float At(const std::vector<float>& v, size_t i)
{
    return i < v.size() ? v[i] : 0.f;
}

} // namespace

// Keeps the size in the cell and passes it to both widgets; a filler cell only records it.
void TableCell::SetSize(float w, float h)
{
    size = {w, h};
    if (widget)
        widget->SetSize(w, h);
    if (back)
        back->SetSize(w, h);
}

void TableCell::SetOffset(float x, float y)
{
    if (widget)
        widget->SetOffset(x, y);
    if (back)
        back->SetOffset(x, y);
}

// Deselecting passes no image, so the background goes back to the cell's own backImage.
void TableCell::SetSelected(bool selected, const WidgetId& image)
{
    if (!back)
        return;
    back->SetImage(selected ? image : backImage);
    graphics::CImage& i = back->GetImage();
    i.SetFlags(i.GetFlags() | kBoxFlags);
}

// Builds a table with an empty id, layer 0 and no broadcast mask; Load supplies the rest.
CWidget* CreateTableWidget()
{
    return new CTableWidget(WidgetId(), 0, 0);
}

// Clipped drawing keeps scrolled rows from being drawn outside the table's bounds.
CTableWidget::CTableWidget(const WidgetId& id, int layer, uint32_t broadcastMask) : CWidget(id, layer, broadcastMask)
{
    AddFlags(FlagClipDraw);
}

CTableWidget::~CTableWidget()
{
    m_StoredRows.clear();
    m_Scroll = nullptr;
    m_Rows.clear();
}

// Checks the counters and the real vector sizes, so an index that passes one check but not the
// other still gives null.
CWidget* CTableWidget::GetCell(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_RowsCount || column >= m_ColumnsCount || size_t(row) >= m_Rows.size() ||
        size_t(column) >= m_Rows[size_t(row)].size())
        return nullptr;
    return m_Rows[size_t(row)][size_t(column)].widget.get();
}

// The bounds check is left to GetCell, so both getters accept exactly the same indices.
CImageWidget* CTableWidget::GetCellBack(int row, int column) const
{
    if (!GetCell(row, column))
        return nullptr;
    return m_Rows[size_t(row)][size_t(column)].back.get();
}

// Appends one row: each "cell" child gets a content widget loaded from it and an image background,
// both hidden and then drawn by DoDraw. A cell with no back_image uses the style's default.
void CTableWidget::LoadRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates)
{
    const core::SettingsName cellName("cell");
    std::vector<TableCell> cells;
    // Counts every child from the first "cell" on, including non-cell children that follow it, and
    // this count can raise m_ColumnsCount.
    int visited = 0;
    bool counting = false;
    for (const auto& child : row.GetChildren()) {
        if (!child)
            continue;
        const bool isCell = child->GetId() == cellName;
        counting = counting || isCell;
        if (counting)
            ++visited;
        if (!isCell)
            continue;
        TableCell cell;
        cell.widget = new CWidget();
        cell.widget->Load(*child, templates);
        cell.widget->AddFlags(FlagHidden);
        cell.backImage = WidgetId(child->GetValue("back_image").c_str());
        if (cell.backImage.Empty())
            cell.backImage = m_DefaultBackImage;
        cell.back = new CImageWidget(cell.backImage, WidgetId(), 0, 0);
        cell.back->AddFlags(FlagHidden);
        graphics::CImage& image = cell.back->GetImage();
        image.SetFlags(image.GetFlags() | kBoxFlags);
        // A cell's flex weight makes its column share the free width in SetSize; 0 keeps the
        // column at its preferred width.
        cell.flex = child->GetValue<int>("flex");
        AddWidget(cell.back);
        AddWidget(cell.widget);
        cells.push_back(cell);
    }
    m_Rows.push_back(std::move(cells));
    m_ColumnsCount = std::max(m_ColumnsCount, visited);
    ++m_RowsCount;
    // Pads the new row, or every older row if this one widened the table, so all rows have
    // m_ColumnsCount entries.
    FillRows();
}

void CTableWidget::FillRows()
{
    for (auto& row : m_Rows)
        if (row.size() < size_t(m_ColumnsCount))
            row.resize(size_t(m_ColumnsCount));
}

// Needs a prior Load for the stored row copies and the templates. The row is added at the end,
// whatever its stored index.
void CTableWidget::LoadStoredRow(int index)
{
    if (index < 0 || size_t(index) >= m_StoredRows.size() || !m_Templates)
        return;
    LoadRow(*m_StoredRows[size_t(index)], *m_Templates);
}

// A column's width and flex are the largest among its cells, and a row's height is its tallest
// cell. Cells with no layout box count as 0 by 0. fixed sums only the widths of columns with no
// flex.
CTableWidget::Measures CTableWidget::Measure() const
{
    Measures m;
    m.widths.assign(size_t(m_ColumnsCount), 0.f);
    m.flex.assign(size_t(m_ColumnsCount), 0);
    m.heights.assign(m_Rows.size(), 0.f);
    for (size_t i = 0; i < m_Rows.size(); ++i)
        for (size_t j = 0; j < m_Rows[i].size() && j < m.widths.size(); ++j) {
            const TableCell& cell = m_Rows[i][j];
            if (!cell.widget)
                continue;
            misc::Vector<float> p;
            if (const auto box = cell.widget->GetLayoutBox())
                p = box->CalcPreferredSize();
            m.widths[j] = std::max(m.widths[j], p.x);
            m.heights[i] = std::max(m.heights[i], p.y);
            m.flex[j] = std::max(m.flex[j], cell.flex);
        }
    for (size_t j = 0; j < m.widths.size(); ++j) {
        m.flexSum += m.flex[j];
        if (m.flex[j] == 0)
            m.fixed += m.widths[j];
    }
    return m;
}

float CTableWidget::VisibleHeight() const
{
    // While scrolling, only the first m_TableHeight rows count, which makes the viewport's height.
    const size_t rows = IsScrolling() ? size_t(m_TableHeight) : m_RowHeights.size();
    float h = 0.f;
    for (size_t i = 0; i < rows && i < m_RowHeights.size(); ++i)
        h += m_RowHeights[i];
    return h;
}

misc::Vector<float> CTableWidget::GetPreferredSize() const
{
    const Measures m = Measure();
    // Finds the smallest total for the flex columns that still gives each one its preferred width.
    // Example: widths 40 and 30 with flex 1 and 2 give flexSum 3, so max(40*3/1, 30*3/2) = 120,
    // and SetSize later hands out 40 and 80.
    float flexible = 0.f;
    for (size_t j = 0; j < m.widths.size(); ++j)
        if (m.flex[j] > 0)
            flexible = std::max(flexible, m.widths[j] * float(m.flexSum) / float(m.flex[j]));
    float width = flexible + m.fixed;
    // Room for the bar is counted whenever a bar exists, even while it is hidden.
    if (m_Scroll)
        width += m_Scroll->GetSize().x;
    const size_t rows = IsScrolling() ? size_t(m_TableHeight) : m.heights.size();
    float height = 0.f;
    for (size_t i = 0; i < rows && i < m.heights.size(); ++i)
        height += m.heights[i];
    return {width, height};
}

void CTableWidget::SetSize(float w, float h)
{
    CWidget::SetSize(w, h);
    float available = w;
    // A disabled bar takes no width, so a table that does not scroll uses its full width for
    // columns.
    if (m_Scroll && !m_Scroll->HasFlags(FlagDisabled))
        available -= m_Scroll->GetSize().x;
    const Measures m = Measure();
    m_RowHeights = m.heights;
    m_ColumnWidths = m.widths;
    // Example: available 300, fixed 100, flex 1 and 3 give flex columns of 50 and 150 wide, and
    // their measured widths are dropped.
    for (size_t j = 0; j < m_ColumnWidths.size(); ++j)
        if (m.flex[j] > 0)
            m_ColumnWidths[j] = float(m.flex[j]) * (available - m.fixed) / float(m.flexSum);
    for (size_t i = 0; i < m_Rows.size(); ++i)
        for (size_t j = 0; j < m_Rows[i].size(); ++j)
            m_Rows[i][j].SetSize(At(m_ColumnWidths, j), At(m_RowHeights, i));
    // Also re-places the cells, except in an empty table, where UpdateScroll returns early.
    UpdateScroll();
}

void CTableWidget::FitCells()
{
    const misc::Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
}

void CTableWidget::UpdateScroll()
{
    // An empty table keeps its bar as it was and skips PlaceCells.
    if (m_ColumnsCount < 1 || m_RowsCount < 1)
        return;
    if (const boost::intrusive_ptr<CScrollWidget> bar = m_Scroll) {
        if (IsScrolling()) {
            float total = std::accumulate(m_RowHeights.begin(), m_RowHeights.end(), 0.f);
            float visible = VisibleHeight();
            // The title row stays outside the scroll range, and the bar starts below it.
            const float title = m_HasTitle ? At(m_RowHeights, 0) : 0.f;
            total -= title;
            visible -= title;
            bar->RemFlags(FlagHidden | FlagDisabled);
            bar->SetMaxValue(total);
            bar->SetPageSize(visible);
            // One wheel step moves a fifth of the visible body height.
            bar->SetMouseWheelK(0.2f * visible);
            bar->SetOffset(m_Size.x - bar->GetSize().x, title);
            bar->SetSize(bar->GetSize().x, m_Size.y - title);
        } else {
            bar->SetMaxValue(0.f);
            bar->SetPageSize(0.f);
            bar->AddFlags(FlagHidden | FlagDisabled);
        }
    }
    PlaceCells();
}

void CTableWidget::PlaceCells()
{
    // Every body row moves up by the scroll value. Rows above the viewport get negative offsets
    // and are cut off by the clip.
    const float scrolled = m_Scroll ? m_Scroll->GetValue() : 0.f;
    float y = -scrolled;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        float x = 0.f;
        for (size_t j = 0; j < m_Rows[i].size(); ++j) {
            // The title row stays at the top, but y still grows by its height, so the first body
            // row starts below it.
            m_Rows[i][j].SetOffset(x, i == 0 && m_HasTitle ? 0.f : y);
            x += At(m_ColumnWidths, j);
        }
        y += At(m_RowHeights, i);
    }
}

void CTableWidget::SelectRow(int row)
{
    // The title row cannot be selected, and choosing the selected row again neither fires
    // OnRowSelected nor repaints.
    if (!IsRow(row) || row == m_SelectedRow || (row == 0 && m_HasTitle))
        return;
    // A selection left behind by RemoveRow may name no row any more.
    if (IsRow(m_SelectedRow))
        for (TableCell& cell : m_Rows[size_t(m_SelectedRow)])
            cell.SetSelected(false);
    m_SelectedRow = row;
    for (TableCell& cell : m_Rows[size_t(row)])
        cell.SetSelected(true, m_SelectionBack);
    OnRowSelected();
}

void CTableWidget::OnRowSelected()
{
    if (m_Parent)
        m_Parent->OnChildAction("row_selected", this);
}

void CTableWidget::ClearTable()
{
    // Focus is dropped first so no removed cell keeps it.
    if (m_RowsCount > 0 && m_ColumnsCount > 0)
        SetChildFocused(nullptr);
    for (const auto& row : m_Rows)
        for (const TableCell& cell : row) {
            RemoveWidget(cell.widget.get());
            RemoveWidget(cell.back.get());
        }
    // PurgeDeadWidgets comes before m_Rows.clear(), and these vectors may hold the last references
    // to the cell widgets.
    PurgeDeadWidgets();
    m_Rows.clear();
    m_RowsCount = 0;
    m_ColumnsCount = 0;
    m_SelectedRow = -1;
}

void CTableWidget::RemoveRow(int row)
{
    // The index comes from scripts: one that names no row erases nothing.
    if (!IsRow(row))
        return;
    for (const TableCell& cell : m_Rows[size_t(row)]) {
        RemoveWidget(cell.widget.get());
        RemoveWidget(cell.back.get());
    }
    PurgeDeadWidgets();
    m_Rows.erase(m_Rows.begin() + row);
    --m_RowsCount;
    // Recounted from the remaining rows, which FillRows padded to the old width.
    m_ColumnsCount = 0;
    for (const auto& r : m_Rows)
        m_ColumnsCount = std::max(m_ColumnsCount, int(r.size()));
    PlaceCells();
}

void CTableWidget::OnChildAction(const char* name, CWidget* sender)
{
    CWidget::OnChildAction(name, sender);
    // Scrolling by the bar's own controls only reports value_changed, and the cells follow here.
    if (sender && sender == m_Scroll.get() && IsEventName(name, "value_changed"))
        PlaceCells();
}

// Calls back once for each cell under pos, so one row can be reported more than once.
template <class Call>
void CTableWidget::ForHitCells(const misc::Vector<int>& pos, Call call) const
{
    for (size_t i = 0; i < m_Rows.size(); ++i)
        for (const TableCell& cell : m_Rows[i])
            if (cell.widget && misc::IsContains(cell.widget->GetPoly(), pos))
                call(int(i));
}

bool CTableWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // Holds a reference while selection callbacks run, if this widget is already
    // reference-counted.
    const boost::intrusive_ptr<CTableWidget> hold(GetRefCount() > 0 ? this : nullptr);
    if (m_EnableSelection) {
        std::vector<int> rows;
        // Hit rows are gathered before any selection, so callbacks fired by SelectRow do not run
        // while m_Rows is being walked.
        ForHitCells(pos, [&](int row) { rows.push_back(row); });
        for (int row : rows)
            SelectRow(row);
    }
    return CWidget::OnMouseDown(pos, button, modifiers, pass);
}

bool CTableWidget::OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    const boost::intrusive_ptr<CTableWidget> hold(GetRefCount() > 0 ? this : nullptr);
    int hits = 0;
    // Title cells are not counted, and one "table_double_click" goes out for each other hit cell.
    ForHitCells(pos, [&](int row) {
        if (!(m_HasTitle && row == 0))
            ++hits;
    });
    for (int i = 0; i < hits; ++i)
        if (m_Parent)
            m_Parent->OnChildAction("table_double_click", this);
    return CWidget::OnDoubleClick(pos, modifiers, pass);
}

bool CTableWidget::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    // The wheel goes to the bar only when no child took it. The table reports it as handled
    // whenever it has a bar.
    const bool taken = CWidget::OnMouseWheel(pos, steps, modifiers, pass);
    if (!taken && m_Scroll) {
        const boost::intrusive_ptr<CScrollWidget> bar = m_Scroll;
        bar->OnMouseWheel(pos, steps, modifiers, pass);
    }
    return taken || m_Scroll;
}

void CTableWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    ClearTable();
    // The copy is the one that m_Templates' comment describes, and LoadStoredRow depends on it.
    m_Templates = std::make_unique<core::CSettingsGroup>();
    templates.CopyTo(*m_Templates);
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("table_template", "id", node.GetValue("table_template"), false);
    ReadImageId(style, "default_back_image", m_DefaultBackImage);

    graphics::CImage lines(style.GetValue("lines_image").c_str());
    lines.SetFlags(graphics::CImage::FlagIntDest);
    const misc::Vector<int> texture = lines.GetTextureSize();
    // The strip is split into kLineParts equal pieces, each cut in by 1 pixel on both sides.
    // Example: a texture 150 wide gives part 10 and source rectangles at x = k*10+1, each 8 wide.
    const int part = texture.x / kLineParts;
    for (int k = 0; k < kLineParts; ++k) {
        // A strip narrower than 45 pixels leaves no room inside its cells: no line parts.
        if (part - 2 <= 0 || !lines.GetTexture()) {
            m_LineParts[k] = graphics::CImage();
            continue;
        }
        m_LineParts[k] = lines;
        m_LineParts[k].SetSourceRect(misc::Rect<int>(k * part + 1, 0, part - 2, texture.y));
    }

    node.ReadValue("table_height", m_TableHeight);
    node.ReadValue("has_title", m_HasTitle);
    node.ReadValue("enable_selection", m_EnableSelection);
    ReadImageId(node, "selection_back", m_SelectionBack);
    // The node's selection_back takes priority; only when that is empty does the style default
    // apply.
    if (m_SelectionBack.Empty())
        ReadImageId(style, "default_selection_back", m_SelectionBack);

    // The bar is rebuilt only when the style names a scroll template; otherwise a bar from an
    // earlier Load stays.
    if (!style.GetValue("scroll_template").empty()) {
        if (m_Scroll)
            RemoveWidget(m_Scroll.get());
        PurgeDeadWidgets();
        m_Scroll = new CScrollWidget(graphics::CImage(), graphics::CImage(), graphics::CImage(), graphics::CImage(),
                                     true, WidgetId(), 0, 0);
        m_Scroll->Load(style, templates);
        m_Scroll->AddFlags(FlagHidden | FlagDisabled);
        m_Scroll->SetButtonValue(35.f);
    }

    const core::SettingsName rowName("row");
    m_StoredRows.clear();
    for (const auto& child : node.GetNamedChild("rows").GetChildren()) {
        if (!child || !(child->GetId() == rowName))
            continue;
        auto stored = std::make_unique<core::CSettingsGroup>();
        child->CopyTo(*stored);
        m_StoredRows.push_back(std::move(stored));
        // A copy of each row is stored before it loads, so LoadStoredRow can rebuild it later.
        LoadRow(*child, templates);
        // Right after the first row loads, its cells move to the always-on-top layer when it is
        // the title.
        if (m_RowsCount == 1 && m_HasTitle)
            for (const TableCell& cell : m_Rows[0]) {
                if (cell.widget)
                    cell.widget->SetLayer(LayerAlwaysOnTop);
                if (cell.back)
                    cell.back->SetLayer(LayerAlwaysOnTop);
            }
    }
    FillRows();
    FitCells();
    // The bar is added only after FitCells, so the table's own size is set before the bar is
    // placed at the right edge.
    if (const boost::intrusive_ptr<CScrollWidget> bar = m_Scroll) {
        bar->SetValue(0.f);
        bar->SetAnchors(AnchorRight | AnchorTop | AnchorBottom);
        bar->SetOffset(m_Size.x - bar->GetSize().x, 0.f);
        bar->SetSize(0.f, m_Size.y);
        AddWidget(bar);
        UpdateScroll();
    }
    // The base widget's Load runs last, after the cells and the bar are in place.
    CWidget::Load(node, templates);
}

// The row index must be valid. The cells are hidden children, so this is their only drawing path.
void CTableWidget::DrawRow(graphics::CRenderer* renderer, int row)
{
    for (const TableCell& cell : m_Rows[size_t(row)]) {
        if (cell.back)
            cell.back->Draw(renderer);
        if (cell.widget)
            cell.widget->Draw(renderer);
    }
}

void CTableWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    // With no line texture the source rect is empty, so w and h are 0 and every draw below does
    // nothing.
    const misc::Rect<short> source = m_LineParts[0].GetTexture() ? m_LineParts[0].GetSourceRect() : misc::Rect<short>();
    const float w = float(source.width), h = float(source.height);
    const float W = std::accumulate(m_ColumnWidths.begin(), m_ColumnWidths.end(), 0.f);
    const float Hv = VisibleHeight();
    const float Ht2 = std::accumulate(m_RowHeights.begin(), m_RowHeights.end(), 0.f);
    // G is the scroll shift, which applies only while the bar is enabled.
    const float G = m_Scroll && !m_Scroll->HasFlags(FlagDisabled) ? -m_Scroll->GetValue() : 0.f;
    std::vector<float> xs, ys;
    // xs holds the inner column borders, one fewer than the number of columns, so the outer edges
    // get no inner line.
    for (int j = 0, n = int(m_ColumnWidths.size()); j + 1 < n; ++j)
        xs.push_back((xs.empty() ? 0.f : xs.back()) + m_ColumnWidths[size_t(j)]);
    float yAt = G;
    // ys holds the inner row borders, shifted by G so they scroll with the rows.
    for (int i = 0, n = int(m_RowHeights.size()); i + 1 < n; ++i) {
        yAt += m_RowHeights[size_t(i)];
        ys.push_back(yAt);
    }
    auto draw = [&](int k, float x, float y, float dw, float dh) {
        if (m_LineParts[k].GetTexture())
            m_LineParts[k].Draw(renderer, misc::Rect<float>(x, y, dw, dh));
    };

    int first = 0;
    bool clipped = false;
    // When a title and scrolling are both in effect, the title row and its grid are drawn first,
    // unclipped. Everything after is clipped to the body area from the title's bottom down to the
    // visible height.
    if (m_HasTitle && IsScrolling() && !m_Rows.empty()) {
        const float r0 = At(m_RowHeights, 0);
        DrawRow(renderer, 0);
        draw(9, 0.f, 0.f, W, h);
        draw(11, 0.f, 0.f, w, Hv);
        draw(12, W - w, 0.f, w, Hv);
        draw(13, 0.f, r0 - h / 2.f, W, h);
        for (float x : xs) {
            draw(14, x - w / 2.f, 0.f, w, r0);
            draw(8, x - w / 2.f, r0 - h / 2.f, w, h);
        }
        draw(4, 0.f, r0 - h / 2.f, w, h);
        draw(6, W - w, r0 - h / 2.f, w, h);
        renderer->PushState();
        misc::Poly<4> clip;
        clip.Points[0] = {0.f, r0};
        clip.Points[1] = {W, r0};
        clip.Points[2] = {W, Hv};
        clip.Points[3] = {0.f, Hv};
        renderer->SetClipPoly(clip);
        clipped = true;
        first = 1;
    }
    // Rows are drawn from last to first, so an upper row's cells are drawn over the row below.
    for (int i = int(m_Rows.size()) - 1; i >= first; --i)
        DrawRow(renderer, i);
    for (float y : ys)
        draw(13, 0.f, y - h / 2.f, W, h);
    for (float x : xs)
        draw(14, x - w / 2.f, G, w, Ht2);
    for (float x : xs)
        for (float y : ys)
            draw(8, x - w / 2.f, y - h / 2.f, w, h);
    // The frame, its T joins and its corners are drawn last over the visible height, so they cover
    // line ends at the border.
    draw(9, 0.f, 0.f, W, h);
    draw(10, 0.f, Hv - h, W, h);
    draw(11, 0.f, 0.f, w, Hv);
    draw(12, W - w, 0.f, w, Hv);
    for (float x : xs) {
        draw(5, x - w / 2.f, 0.f, w, h);
        draw(7, x - w / 2.f, Hv - h, w, h);
    }
    for (float y : ys) {
        draw(4, 0.f, y - h / 2.f, w, h);
        draw(6, W - w, y - h / 2.f, w, h);
    }
    draw(0, 0.f, 0.f, w, h);
    draw(1, W - w, 0.f, w, h);
    draw(3, W - w, Hv - h, w, h);
    draw(2, 0.f, Hv - h, w, h);
    // Restores the renderer state pushed for the title case.
    if (clipped)
        renderer->PopState();
}

} // namespace qz::gui
