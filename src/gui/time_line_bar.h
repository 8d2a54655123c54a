#pragma once
#include <cstdint>
#include <list>
#include <map>

#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/button_widget.h"
#include "gui/image_widget.h"
#include "gui/time_line_widget.h"
#include "misc/generic_iterator.h"

namespace qz::graphics {
class CTexture;
}

namespace qz::gui {

// A button that stays selected: shows the pressed picture beside its own state while selected and
// reports "selected" to its parent when a press selects it. Its release never completes a click.
class CTimeLineWidget::CSelectable : public CButtonWidget {
public:
    CSelectable(const graphics::CImage& image, const WidgetId& id);

    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    virtual void OnSelected();

    void SetSelected(bool selected, bool notify);
    bool IsSelected() const { return m_Selected; }
    int GetPressModifiers() const { return m_PressModifiers; }

protected:
    bool m_Selected = false;
    int m_PressModifiers = 0;
};

// A key point of an animation bar at one whole frame, centred on that frame.
class CTimeLineWidget::CKeyPointWidget : public CSelectable {
public:
    explicit CKeyPointWidget(const graphics::CImage& image);

    void SetOffset(float x, float y) override;

    int GetFrame() const { return m_Frame; }
    void SetFrame(int frame, bool notify);
    bool IsLock() const { return m_Lock; }
    void SetLock(bool lock) { m_Lock = lock; }
    bool IsInterpolate() const { return m_Interpolate; }
    void SetInterpolate(bool interpolate) { m_Interpolate = interpolate; }
    int GetUserValue() const { return m_UserValue; }
    void SetUserValue(int value) { m_UserValue = value; }
    void SetState(int state) { m_StateIndex = state; }
    int GetState() const { return m_StateIndex; }
    void AddStateImage(int state, const WidgetId& imageId);
    void ClearStates() { m_StateImages.clear(); }

protected:
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    friend class CAnimationBarWidget;

    int m_UserValue = 0;
    bool m_Interpolate = false;
    int m_Frame = 0;
    bool m_Lock = false;
    // The state picture drawn over the key point (the button keeps its own m_State).
    int m_StateIndex = -1;
    std::map<int, graphics::CTexture*> m_StateImages;
};

// The span between two neighbouring key points; assigned (an animation runs between them) while
// its left key point interpolates.
class CTimeLineWidget::CAnimationWidget : public CSelectable {
public:
    using KeyPointPtr = boost::intrusive_ptr<CKeyPointWidget>;

    CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right, const graphics::CImage& normal,
                     const graphics::CImage& assigned);

    CKeyPointWidget* GetLeft() const { return m_Left.get(); }
    CKeyPointWidget* GetRight() const { return m_Right.get(); }
    void SetLeft(CKeyPointWidget* keyPoint) { m_Left = keyPoint; }
    void SetRight(CKeyPointWidget* keyPoint) { m_Right = keyPoint; }
    bool IsAssigned() const { return m_Assigned; }
    void SetAssigned(bool assigned);
    void UpdatePosition();
    void UpdateImage();

protected:
    void DoUpdate() override;

private:
    const graphics::CImage& ImageInUse() const { return m_Assigned ? m_ImageAssigned : m_ImageNormal; }

    KeyPointPtr m_Left;
    KeyPointPtr m_Right;
    bool m_Assigned = false;
    graphics::CImage m_ImageNormal;
    graphics::CImage m_ImageAssigned;
};

// One animated item's row on the timeline: key points in frame order (frames unique) and the
// spans between them; a pressed key point follows the pointer between its neighbours.
class CTimeLineWidget::CAnimationBarWidget : public CImageWidget {
public:
    using KeyPointPtr = boost::intrusive_ptr<CKeyPointWidget>;
    using AnimationPtr = boost::intrusive_ptr<CAnimationWidget>;
    using KeyPointsT = std::list<KeyPointPtr>;
    using AnimationsT = std::list<AnimationPtr>;

    CAnimationBarWidget(CTimeLineWidget* timeLine, const WidgetId& imageId, int userData);

    void OnChildAction(const char* name, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;

    CKeyPointWidget* InsertKeyPoint(int frame, bool interpolate, int userValue);
    bool RemoveKeyPoint(CKeyPointWidget* keyPoint);
    unsigned EnumKeyPoints() const { return unsigned(m_KeyPoints.size()); }
    // The iterators see every change of the bar's lists, not only a change of their lengths.
    misc::CGenericIterator<KeyPointsT> GetKeyPoints()
    {
        return misc::CGenericIterator<KeyPointsT>(m_KeyPoints, &m_Changes);
    }
    misc::CConstGenericIterator<KeyPointsT> GetKeyPoints() const
    {
        return misc::CConstGenericIterator<KeyPointsT>(m_KeyPoints, &m_Changes);
    }
    misc::CGenericIterator<AnimationsT> GetAnimations()
    {
        return misc::CGenericIterator<AnimationsT>(m_Animations, &m_Changes);
    }
    misc::CConstGenericIterator<AnimationsT> GetAnimations() const
    {
        return misc::CConstGenericIterator<AnimationsT>(m_Animations, &m_Changes);
    }
    CKeyPointWidget* GetKeyPointByFrame(int frame) const;
    CKeyPointWidget* GetNearestKeyPointByFrame(int frame) const;
    bool IsKeyPointSelected() const { return m_SelectedKeyPoint != nullptr; }
    CKeyPointWidget* GetSelectedKeyPoint() const { return m_SelectedKeyPoint; }
    CAnimationWidget* GetSelectedAnimation() const;
    void Clear();
    int GetUserData() const { return m_UserData; }
    void SetUserData(int value) { m_UserData = value; }
    void DeselectAll();
    void SetSelectedKeyPoint(CKeyPointWidget* keyPoint, bool limits, int minFrame, CKeyPointWidget* maxKeyPoint);

    // The drag limits and state, and the owner (null once the timeline is gone).
    int GetMinFrame() const { return m_MinFrame; }
    CKeyPointWidget* GetMaxKeyPoint() const { return m_MaxKeyPoint; }
    bool IsDragging() const { return m_Dragging; }
    const KeyPointsT& GetKeyPointList() const { return m_KeyPoints; }
    const AnimationsT& GetAnimationList() const { return m_Animations; }
    void DetachTimeLine() { m_TimeLine = nullptr; }

protected:
    void DoUpdate() override;

private:
    void UpdateLayers();
    void RemoveAnimation(AnimationsT::iterator it);

    CTimeLineWidget* m_TimeLine;
    KeyPointsT m_KeyPoints;
    AnimationsT m_Animations;
    CKeyPointWidget* m_SelectedKeyPoint = nullptr;
    int m_MinFrame = -1;
    CKeyPointWidget* m_MaxKeyPoint = nullptr;
    bool m_Dragging = false;
    int m_UserData;
    // Raised on every change of the key-point or span list.
    uint32_t m_Changes = 0;
};

} // namespace qz::gui
