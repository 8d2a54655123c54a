/*
 * Exposes two editor widgets to Lua. CTransformationWidget gets its flag and drag-type constants
 * and its location, pivot, moving and transforming-location calls; CTimeLineWidget gets frame,
 * timing, scroll and animation-bar calls. Lambdas and small free functions fix the receiver, the
 * parameter types and the const form that each script name reaches. DeclareEditorWidgets adds both
 * classes, then lets DeclareTimeLineParts add the timeline's nested classes to the same namespace.
 */
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "bindings/gui/gui_groups.h"
#include "gui/time_line_bar.h"
#include "gui/time_line_widget.h"
#include "gui/transformation_widget.h"

namespace qz::lua {

namespace {

using gui::CTimeLineWidget;
using gui::CTransformationWidget;
using Bar = CTimeLineWidget::CAnimationBarWidget;
using BarPtr = boost::intrusive_ptr<Bar>;

luabind::Class<CTransformationWidget> TransformationWidgetClass()
{
    using W = CTransformationWidget;
    // The constants are registered before the constructors and methods. The second constructor
    // takes only a widget id.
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

// Several queries of the timeline are const in the widget but are offered to scripts as plain
// methods, with a const overload where one exists: the small functions below give each its
// script-side constness.

Bar* AddAnimationBar(CTimeLineWidget& timeLine, const std::u16string& name, int userData)
{
    // This takes a non-const timeline, so the bar it returns is mutable on the script side.
    return timeLine.AddAnimationBar(name, userData);
}

Bar* GetAnimationBarByUserData(CTimeLineWidget& timeLine, int userData)
{
    // This is the first of two functions under the name GetAnimationBarByUserData. The two differ
    // only in the constness of the timeline and of the bar returned.
    return timeLine.GetAnimationBarByUserData(userData);
}

const Bar* GetConstAnimationBarByUserData(const CTimeLineWidget& timeLine, int userData)
{
    // A const timeline yields a const bar, matching the const overload of the widget's query.
    return timeLine.GetAnimationBarByUserData(userData);
}

luabind::Class<CTimeLineWidget> TimeLineWidgetClass()
{
    using T = CTimeLineWidget;
    // GetFrameByPos, GetPosByFrame, the two selection getters and GetScrollValue go through
    // lambdas that take a non-const timeline with fixed parameter types. RemoveAnimationBar wraps
    // the script's bar in a temporary intrusive_ptr, which adds a count for the call and drops it
    // when the call returns. GetAnimationBars is bound twice, as its mutable and its const
    // iterator.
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

} // namespace

// The timeline class goes in before DeclareTimeLineParts, which adds a namespace with the
// timeline's name to the same gui namespace.
void DeclareEditorWidgets(luabind::Namespace& gui)
{
    gui.Add(TransformationWidgetClass());
    gui.Add(TimeLineWidgetClass());
    DeclareTimeLineParts(gui);
}

} // namespace qz::lua
