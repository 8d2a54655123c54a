#include <string>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "bindings/gui/gui_groups.h"
#include "gui/label_widget.h"
#include "gui/time_line_bar.h"
#include "gui/time_line_widget.h"
#include "gui/transformation_widget.h"
#include "misc/generic_iterator.h"

namespace qz::lua {

namespace {

using gui::CTimeLineWidget;
using gui::CTransformationWidget;
using Bar = CTimeLineWidget::CAnimationBarWidget;
using Span = CTimeLineWidget::CAnimationWidget;
using KeyPoint = CTimeLineWidget::CKeyPointWidget;
using BarPtr = boost::intrusive_ptr<Bar>;

luabind::Class<CTransformationWidget> TransformationWidgetClass()
{
    using W = CTransformationWidget;
    return luabind::Class<W>("CTransformationWidget")
        .Base<gui::CWidget>()
        .Constant("FlagCanResize", W::FlagCanResize)
        .Constant("FlagCanRotate", W::FlagCanRotate)
        .Constant("FlagCanDistort", W::FlagCanDistort)
        .Constant("FlagMaintainRatio", W::FlagMaintainRatio)
        .Constant("NoDrag", W::NoDrag)
        .Constant("DragResizePoint", W::DragResizePoint)
        .Constant("DragRotatePoint", W::DragRotatePoint)
        .Constant("DragPivotPoint", W::DragPivotPoint)
        .Constant("DragAll", W::DragAll)
        // The first is the widget factory's own creation, as a description's element makes it.
        .Constructor(+[]() { return static_cast<W*>(gui::CreateTransformationWidget()); })
        .Constructor<const gui::WidgetId&>()
        .Method("SetLocation", &W::SetLocation)
        .Method("GetLocation", &W::GetLocation)
        .Method("AdaptTransformingLocations", &W::AdaptTransformingLocations)
        .Method("FitLocation", &W::FitLocation)
        .Method("SetPivot", &W::SetPivot)
        .Method("GetPivot", &W::GetPivot)
        .Method("PivotToCenter", &W::PivotToCenter)
        .Method("SetTransformFlags", &W::SetTransformFlags)
        .Method("GetTransformFlags", &W::GetTransformFlags)
        .Method("BeginMoving", &W::BeginMoving)
        .Method("EndMoving", &W::EndMoving)
        .Method("Move", &W::Move)
        .Method("ResetTransformingLocations", &W::ResetTransformingLocations)
        .Method("AddTransformingLocation", &W::AddTransformingLocation)
        .Method("GetFirstTransformingLocation", &W::GetFirstTransformingLocation)
        .Method("GetNextTransformingLocation", &W::GetNextTransformingLocation)
        .Method("GetDragType", &W::GetDragType);
}

// Several queries of the timeline and its bars are const in the widget but are offered to scripts
// as plain methods, with a const overload where one exists: the small functions below give each
// its script-side constness.

Bar* AddAnimationBar(CTimeLineWidget& timeLine, const std::u16string& name, int userData)
{
    return timeLine.AddAnimationBar(name, userData);
}

Bar* GetAnimationBarByUserData(CTimeLineWidget& timeLine, int userData)
{
    return timeLine.GetAnimationBarByUserData(userData);
}

const Bar* GetConstAnimationBarByUserData(const CTimeLineWidget& timeLine, int userData)
{
    return timeLine.GetAnimationBarByUserData(userData);
}

luabind::Class<CTimeLineWidget> TimeLineWidgetClass()
{
    using T = CTimeLineWidget;
    return luabind::Class<T>("CTimeLineWidget")
        .Base<gui::CWidget>()
        .Method("GetCurrentFrame", &T::GetCurrentFrame)
        .Method("SetCurrentFrame", &T::SetCurrentFrame)
        .Method("GetFramesPerSecond", &T::GetFramesPerSecond)
        .Method("GetTotalFrames", &T::GetTotalFrames)
        .Method("IsDraggable", &T::IsDraggable)
        .Method("SetDraggable", &T::SetDraggable)
        .Method("FrameToTime", &T::FrameToTime)
        .Method("TimeToFrame", &T::TimeToFrame)
        .Method("GetFrameByPos", +[](T& t, float x) { return t.GetFrameByPos(x); })
        .Method("GetPosByFrame", +[](T& t, int frame) { return t.GetPosByFrame(frame); })
        .Method("EnumAnimationBars", &T::EnumAnimationBars)
        .Method("AddAnimationBar", &AddAnimationBar)
        .Method("GetAnimationBarByUserData", &GetAnimationBarByUserData)
        .Method("GetAnimationBarByUserData", &GetConstAnimationBarByUserData)
        .Method("GetSelectedKeyPoint", +[](T& t) { return t.GetSelectedKeyPoint(); })
        .Method("GetSelectedAnimation", +[](T& t) { return t.GetSelectedAnimation(); })
        // The timeline looks the bar up by a counted reference, held for the call.
        .Method("RemoveAnimationBar", +[](T& t, Bar& bar) { return t.RemoveAnimationBar(BarPtr(&bar)); },
                luabind::Required{1})
        .Method("Clear", &T::Clear)
        .Method("GetAnimationBars", static_cast<misc::CGenericIterator<T::AnimationBarsT> (T::*)()>(&T::GetAnimationBars))
        .Method("GetAnimationBars",
                static_cast<misc::CConstGenericIterator<T::AnimationBarsT> (T::*)() const>(&T::GetAnimationBars))
        .Method("SetScrollValue", &T::SetScrollValue)
        .Method("GetScrollValue", +[](T& t, bool vertical) { return t.GetScrollValue(vertical); });
}

KeyPoint* InsertKeyPoint(Bar& bar, int frame, bool interpolate, int value)
{
    return bar.InsertKeyPoint(frame, interpolate, value);
}

int GetUserData(Bar& bar)
{
    return bar.GetUserData();
}

luabind::Class<Bar> AnimationBarWidgetClass()
{
    return luabind::Class<Bar>("CAnimationBarWidget")
        .Method("EnumKeyPoints", +[](Bar& b) { return b.EnumKeyPoints(); })
        .Method("InsertKeyPoint", &InsertKeyPoint)
        .Method("RemoveKeyPoint", &Bar::RemoveKeyPoint)
        .Method("GetKeyPoints", static_cast<misc::CGenericIterator<Bar::KeyPointsT> (Bar::*)()>(&Bar::GetKeyPoints))
        .Method("GetKeyPoints",
                static_cast<misc::CConstGenericIterator<Bar::KeyPointsT> (Bar::*)() const>(&Bar::GetKeyPoints))
        .Method("GetKeyPointByFrame", +[](Bar& b, int frame) { return b.GetKeyPointByFrame(frame); })
        .Method("GetKeyPointByFrame", +[](const Bar& b, int frame) -> const KeyPoint* { return b.GetKeyPointByFrame(frame); })
        .Method("GetNearestKeyPointByFrame", +[](Bar& b, int frame) { return b.GetNearestKeyPointByFrame(frame); })
        .Method("GetNearestKeyPointByFrame",
                +[](const Bar& b, int frame) -> const KeyPoint* { return b.GetNearestKeyPointByFrame(frame); })
        .Method("IsKeyPointSelected", &Bar::IsKeyPointSelected)
        .Method("GetAnimations", static_cast<misc::CGenericIterator<Bar::AnimationsT> (Bar::*)()>(&Bar::GetAnimations))
        .Method("GetAnimations",
                static_cast<misc::CConstGenericIterator<Bar::AnimationsT> (Bar::*)() const>(&Bar::GetAnimations))
        .Method("Clear", &Bar::Clear)
        .Method("GetSelectedKeyPoint", +[](Bar& b) { return b.GetSelectedKeyPoint(); })
        .Method("GetSelectedAnimation", +[](Bar& b) { return b.GetSelectedAnimation(); })
        .Method("GetUserData", &GetUserData);
}

luabind::Class<Span> AnimationWidgetClass()
{
    return luabind::Class<Span>("CAnimationWidget")
        .Method("SetAssigned", &Span::SetAssigned)
        .Method("GetLeft", +[](const Span& s) -> const KeyPoint* { return s.GetLeft(); })
        .Method("GetRight", +[](const Span& s) -> const KeyPoint* { return s.GetRight(); });
}

luabind::Class<KeyPoint> KeyPointWidgetClass()
{
    return luabind::Class<KeyPoint>("CKeyPointWidget")
        .Method("SetInterpolate", &KeyPoint::SetInterpolate)
        .Method("IsInterpolate", &KeyPoint::IsInterpolate)
        .Method("SetFrame", &KeyPoint::SetFrame)
        .Method("GetFrame", &KeyPoint::GetFrame)
        .Method("SetLock", &KeyPoint::SetLock)
        .Method("IsLock", &KeyPoint::IsLock)
        .Method("IsSelected", &KeyPoint::IsSelected)
        .Method("SetState", &KeyPoint::SetState)
        .Method("AddStateImage", +[](KeyPoint& k, int state, const std::string& name) {
            k.AddStateImage(state, gui::WidgetId(name.c_str()));
        })
        .Method("ClearStates", &KeyPoint::ClearStates);
}

} // namespace

void DeclareEditorWidgets(luabind::Namespace& gui)
{
    gui.Add(TransformationWidgetClass());
    gui.Add(TimeLineWidgetClass());
    // The nested classes live in the class table of CTimeLineWidget. They have no Lua bases: the
    // widget members of their native bases are not for scripts.
    luabind::Namespace nested("CTimeLineWidget");
    nested.Add(AnimationBarWidgetClass());
    nested.Add(AnimationWidgetClass());
    nested.Add(KeyPointWidgetClass());
    nested.Add(luabind::DeclarePairClass<BarPtr, CTimeLineWidget::LabelPtr>());
    nested.Add(luabind::DeclarePtrClass<Bar>("CAnimationBarWidgetPtrT"));
    nested.Add(luabind::DeclarePtrClass<KeyPoint>("CKeyPointWidgetPtrT"));
    nested.Add(luabind::DeclarePtrClass<Span>("CAnimationWidgetPtrT"));
    nested.Add(luabind::DeclareGenericIteratorClass<misc::CGenericIterator<Bar::KeyPointsT>>("KeyPointIteratorT"));
    nested.Add(
        luabind::DeclareGenericIteratorClass<misc::CConstGenericIterator<Bar::KeyPointsT>>("ConstKeyPointIteratorT"));
    nested.Add(luabind::DeclareGenericIteratorClass<misc::CGenericIterator<Bar::AnimationsT>>("AnimationIteratorT"));
    nested.Add(
        luabind::DeclareGenericIteratorClass<misc::CConstGenericIterator<Bar::AnimationsT>>("ConstAnimationIteratorT"));
    // A bar-list element reaches scripts as a copy holding both counted references, so a pair
    // outlives RemoveAnimationBar; writing to its members leaves the timeline's list alone.
    nested.Add(luabind::DeclareGenericIteratorClass<misc::CGenericIterator<CTimeLineWidget::AnimationBarsT>>(
        "AnimationBarIteratorT", luabind::ElementCopies{}));
    nested.Add(luabind::DeclareGenericIteratorClass<misc::CConstGenericIterator<CTimeLineWidget::AnimationBarsT>>(
        "ConstAnimationBarIteratorT", luabind::ElementCopies{}));
    gui.Add(std::move(nested));
}

} // namespace qz::lua
