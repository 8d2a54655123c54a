#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "gui/widget.h"
#include "misc/generic_iterator.h"

namespace qz::graphics {
class CFont;
}

namespace qz::gui {

class CLabelWidget;
class CScrollWidget;

// The animation-timing editor: a time axis in frames with a scale strip and current-frame thumb
// on top, one animation bar per animated item below it (each with a label on the left) holding
// key points and the spans between them, two scroll bars and a close button. Selections, frame
// changes and group moves of key points are reported to the parent as widget events.
class CTimeLineWidget : public CWidget {
public:
    class CSelectable;
    class CKeyPointWidget;
    class CAnimationWidget;
    class CAnimationBarWidget;
    class CScaleBarWidget;
    class CScaleDrawerWidget;

    using BarPtr = boost::intrusive_ptr<CAnimationBarWidget>;
    using LabelPtr = boost::intrusive_ptr<CLabelWidget>;
    using AnimationBarsT = std::list<std::pair<BarPtr, LabelPtr>>;
    using GroupKeyPointsT = std::map<CAnimationBarWidget*, std::vector<std::pair<CKeyPointWidget*, int>>>;

    CTimeLineWidget(const WidgetId& id, int totalFrames, int framesPerSecond, float stepLine);
    ~CTimeLineWidget() override;

    void OnChildAction(const char* name, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    int GetCurrentFrame() const { return m_CurrentFrame; }
    void SetCurrentFrame(int frame, bool notify);
    int GetFramesPerSecond() const { return m_FramesPerSecond; }
    int GetTotalFrames() const { return m_TotalFrames; }
    bool IsDraggable() const { return m_Draggable; }
    void SetDraggable(bool draggable) { m_Draggable = draggable; }
    int FrameToTime(int frame) const;
    int TimeToFrame(int ms) const;
    int GetFrameByPos(float x) const;
    float GetPosByFrame(int frame) const;
    CAnimationBarWidget* AddAnimationBar(const std::u16string& text, int userData);
    unsigned EnumAnimationBars() const { return unsigned(m_AnimationBars.size()); }
    // The iterators see every change of the bar list, not only a change of its length.
    misc::CGenericIterator<AnimationBarsT> GetAnimationBars()
    {
        return misc::CGenericIterator<AnimationBarsT>(m_AnimationBars, &m_BarChanges);
    }
    misc::CConstGenericIterator<AnimationBarsT> GetAnimationBars() const
    {
        return misc::CConstGenericIterator<AnimationBarsT>(m_AnimationBars, &m_BarChanges);
    }
    CAnimationBarWidget* GetAnimationBarByUserData(int value);
    const CAnimationBarWidget* GetAnimationBarByUserData(int value) const;
    CKeyPointWidget* GetSelectedKeyPoint() const;
    CAnimationWidget* GetSelectedAnimation() const;
    bool RemoveAnimationBar(const BarPtr& bar);
    void Clear();
    void SetScrollValue(bool vertical, float value);
    float GetScrollValue(bool vertical) const;

    // The bars tell the timeline when a key point leaves them or they are emptied: the group
    // references must never outlive what they name.
    void OnKeyPointRemoved(CKeyPointWidget* keyPoint);
    void OnBarCleared(CAnimationBarWidget* bar);

    // What the bars, the scale and tests read.
    float GetStepLine() const { return m_StepLine; }
    float GetScaleOffset() const { return m_ScaleOffset; }
    graphics::CFont* GetFont() const { return m_Font; }
    CWidget* GetPanelScale() const { return m_PanelScale.get(); }
    CWidget* GetAnimationsContainer() const { return m_AnimationsContainer.get(); }
    CWidget* GetLabelsContainer() const { return m_LabelsContainer.get(); }
    CScaleBarWidget* GetScaleBar() const { return m_ScaleBar.get(); }
    CScrollWidget* GetScroll(bool vertical) const;
    const std::string& GetImageId(const std::string& key) const;
    CKeyPointWidget* GetGroupKeyPoint() const { return m_GroupKeyPoint; }
    CAnimationBarWidget* GetGroupBar() const { return m_GroupBar; }
    const GroupKeyPointsT& GetGroupKeyPoints() const { return m_GroupKeyPoints; }
    bool IsMoving() const { return m_Moving; }

private:
    float ContentWidth() const;
    float ContentHeight() const;
    void UpdateContainerSizes();
    void UpdateVerticalScroll();
    void UpdateHorizontalScroll();
    void UpdateScaleBarPosition();
    void UpdateContainerOffsets();
    void ForgetGroup();
    void CollectGroup(CAnimationBarWidget& bar, CKeyPointWidget& leader, int modifiers);
    void MoveGroup();
    void SendToParent(const char* name);
    misc::Vector<float> ToParent(const misc::Vector<int>& pos) const;

    int m_TotalFrames;
    int m_FramesPerSecond;
    float m_StepLine;
    int m_CurrentFrame = 0;
    bool m_Draggable = true;
    graphics::CFont* m_Font = nullptr;
    boost::intrusive_ptr<CWidget> m_PanelScale;
    boost::intrusive_ptr<CWidget> m_AnimationsContainer;
    boost::intrusive_ptr<CWidget> m_LabelsContainer;
    boost::intrusive_ptr<CScaleBarWidget> m_ScaleBar;
    AnimationBarsT m_AnimationBars;
    uint32_t m_BarChanges = 0;
    boost::intrusive_ptr<CScrollWidget> m_HorizontalScroll;
    boost::intrusive_ptr<CScrollWidget> m_VerticalScroll;
    std::map<std::string, std::string> m_Images;
    bool m_Moving = false;
    misc::Vector<float> m_PressPos;
    misc::Vector<float> m_PressOffset;
    GroupKeyPointsT m_GroupKeyPoints;
    CAnimationBarWidget* m_GroupBar = nullptr;
    CKeyPointWidget* m_GroupKeyPoint = nullptr;
    float m_ScaleOffset = 20.f;
};

using TimeLineWidgetPtr = boost::intrusive_ptr<CTimeLineWidget>;

CWidget* CreateTimeLineWidget();

} // namespace qz::gui
