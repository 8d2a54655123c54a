#pragma once
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/image_widget.h"
#include "gui/time_line_widget.h"

namespace qz::gui {

// The current-frame marker on the timeline's scale, centred on the x it is placed at.
class CThumbWidget : public CImageWidget {
public:
    explicit CThumbWidget(const graphics::CImage& image);

    void SetOffset(float x, float y) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
};

// The time axis strip above the bars: pressing or dragging on it sets the current frame.
class CTimeLineWidget::CScaleBarWidget : public CImageWidget {
public:
    CScaleBarWidget(CTimeLineWidget* timeLine, const WidgetId& imageId);

    void SetOffset(float x, float y) override;
    void SetSize(float w, float h) override;
    void OnChildAction(const char* name, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    void UpdateDrawerRange();
    CThumbWidget* GetThumb() const { return m_Thumb.get(); }
    CScaleDrawerWidget* GetDrawer() const;
    bool IsDragging() const { return m_Dragging; }
    void DetachTimeLine() { m_TimeLine = nullptr; }

protected:
    void DoUpdate() override;

private:
    void Scrub(const misc::Vector<int>& pos);

    CTimeLineWidget* m_TimeLine;
    boost::intrusive_ptr<CThumbWidget> m_Thumb;
    bool m_Dragging = false;
};

// Ticks for every visible frame and minute-and-second labels at whole seconds, spaced so that
// the labels never overlap.
class CTimeLineWidget::CScaleDrawerWidget : public CWidget {
public:
    explicit CScaleDrawerWidget(CTimeLineWidget* timeLine);

    void SetRange(int first, int last)
    {
        m_FirstFrame = first;
        m_LastFrame = last;
    }
    int GetFirstFrame() const { return m_FirstFrame; }
    int GetLastFrame() const { return m_LastFrame; }
    void DetachTimeLine() { m_TimeLine = nullptr; }

    // Frames between two labels: a whole number of seconds wider than a label.
    static int LabelStep(int labelWidth, int framesPerSecond, float stepLine);
    // "mm:ss" of a time in seconds; each part gets a leading "0" below 10, negative ones too.
    static std::u16string LabelText(float seconds);

protected:
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    CTimeLineWidget* m_TimeLine;
    int m_FirstFrame = -1;
    int m_LastFrame = -1;
};

} // namespace qz::gui
