#pragma once
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "gui/image_widget.h"

namespace qz::gui {

// A frame image with a progress image over it, revealed from the left in proportion to a value
// between 0 and 1: the progress image keeps the full widget size and its widget clips it.
class CProgressBarWidget : public CWidget {
public:
    explicit CProgressBarWidget(const WidgetId& id = WidgetId(), int layer = 0, uint32_t broadcastMask = 0);
    ~CProgressBarWidget() override;

    void SetImages(const graphics::CImage& frame, const graphics::CImage& progress);
    // Clamped to [0, 1].
    void SetValue(float value);
    float GetValue() const { return m_Value; }
    CImageWidget* GetFrameWidget() const { return m_Frame.get(); }
    CImageWidget* GetProgressWidget() const { return m_Progress.get(); }

    void SetSize(float w, float h) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

private:
    void UpdateProgress();

    boost::intrusive_ptr<CImageWidget> m_Frame;
    boost::intrusive_ptr<CImageWidget> m_Progress;
    float m_Value = 0.f;
};

CWidget* CreateProgressBarWidget();

} // namespace qz::gui
