#pragma once
#include <map>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/insets.h"
#include "gui/widget.h"
#include "misc/color.h"

namespace qz::graphics {
class CFont;
}

namespace qz::gui {

class CImageWidget;
class CLabelWidget;
class CScrollWidget;

// A column of single-line texts over a background, one of which can be selected, with an optional
// vertical scroll bar whose value counts lines. The lines are labels the list lays out, colours
// and draws itself; they are not children. Reports "line_selected".
class CListWidget : public CWidget {
public:
    enum ListColors : int { ListColorTextNormal = 0, ListColorTextSelected = 1, ListColorTextOver = 2, ListColorSelection = 3 };
    static constexpr unsigned kNoLine = 0xFFFFFFFFu;

    CListWidget(const graphics::CImage& back, const boost::intrusive_ptr<CScrollWidget>& scroll, graphics::CFont* font,
                const WidgetId& id, int layer, uint32_t broadcastMask);
    ~CListWidget() override;

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* name, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void OnLineSelected();

    void AddLine(const std::u16string& text);
    // One line for each "string" element of a description's "strings" group, in document order.
    void AddLinesFrom(const core::CSettingsGroup& strings);
    void RemoveLine(unsigned index);
    void ClearLines();
    void SetLine(unsigned index, const std::u16string& text);
    std::u16string GetLine(unsigned index) const;
    unsigned FindLine(const std::u16string& text) const;
    unsigned EnumLines() const { return unsigned(m_Lines.size()); }
    void SelectLine(int index, bool notify);
    // What was stored, which may name no line (negative or past the last line).
    int GetSelectedLine() const { return m_SelectedLine; }
    // A role outside ListColors is ignored (and logged).
    void SetListColors(int role, const graphics::Color& color);
    graphics::Color GetListColor(int role) const;
    void SetLineJustifications(int h, int v);
    void SetListHeight(int lines) { m_ListHeight = lines < 1 ? 5 : lines; }
    int GetListHeight() const { return m_ListHeight; }
    float CalcHeightToFitLines(unsigned n) const;
    float GetScrollWidth() const;
    void SetSoundOnSelect(const StringA88& sound) { m_SoundOnSelect = sound; }

    CScrollWidget* GetScroll() const { return m_Scroll.get(); }
    CImageWidget* GetBack() const { return m_Back.get(); }
    CLabelWidget* GetLineLabel(unsigned index) const { return index < m_Lines.size() ? m_Lines[index].get() : nullptr; }
    graphics::CFont* GetFont() const { return m_Font; }
    int GetOverLine() const { return m_OverLine; }
    float GetScrollOffset() const { return m_ScrollOffset; }

protected:
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    float LineHeight() const;
    // The selected line when the stored index names one; -1 otherwise.
    int SelectedLineIndex() const;
    void LayOutLines();
    void UpdateScrollRange();
    void RefreshColors();
    int LineAt(const misc::Vector<int>& pos) const;
    void PlaceBackAndScroll(float backWidth);

    boost::intrusive_ptr<CScrollWidget> m_Scroll;
    boost::intrusive_ptr<CImageWidget> m_Back;
    graphics::CFont* m_Font;
    std::vector<boost::intrusive_ptr<CLabelWidget>> m_Lines;
    std::map<int, graphics::Color> m_Colors;
    int m_ListHeight = 5;
    int m_JustificationH = 0;
    int m_JustificationV = 0;
    int m_SelectedLine = -1;
    int m_OverLine = -1;
    float m_ScrollOffset = 0.f;
    StringA88 m_SoundOnSelect;
    Insets<float> m_LabelInsets;
};

using ListWidgetPtr = boost::intrusive_ptr<CListWidget>;

CWidget* CreateListWidget();

} // namespace qz::gui
