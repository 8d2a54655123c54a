/*
 * Exposes the timeline's nested parts to Lua. Animation bars get key-point insertion, lookup,
 * selection and iteration; animation spans get their left and right key points; key points get
 * frame, interpolation, lock, selection and state images. Free functions and lambdas fix which
 * const form each script name reaches. DeclareTimeLineParts puts these classes, the bar-and-label
 * pair, the pointer classes and the iterator classes in a namespace named CTimeLineWidget and
 * moves it into gui.
 */
#include <string>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "bindings/gui/gui_groups.h"
#include "gui/label_widget.h"
#include "gui/time_line_bar.h"
#include "gui/time_line_widget.h"
#include "misc/generic_iterator.h"

namespace qz::lua {

namespace {

using gui::CTimeLineWidget;
using Bar = CTimeLineWidget::CAnimationBarWidget;
using Span = CTimeLineWidget::CAnimationWidget;
using KeyPoint = CTimeLineWidget::CKeyPointWidget;
using BarPtr = boost::intrusive_ptr<Bar>;

// As on the timeline, the bars' and spans' const queries are offered to scripts with the constness
// of their script-side rows.

KeyPoint* InsertKeyPoint(Bar& bar, int frame, bool interpolate, int value)
{
    // The frame, the interpolate flag and the value are forwarded in that order, and the key point
    // the bar returns is handed back as a raw pointer.
    return bar.InsertKeyPoint(frame, interpolate, value);
}

int GetUserData(Bar& bar)
{
    // This takes a non-const bar, so GetUserData is bound on the mutable side only.
    return bar.GetUserData();
}

luabind::Class<Bar> AnimationBarWidgetClass()
{
    // GetKeyPointByFrame and GetNearestKeyPointByFrame each get two lambdas: one on a mutable bar,
    // and one on a const bar that returns a const key point. GetKeyPoints and GetAnimations are
    // cast to their mutable and const iterator forms in the same way.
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
    // GetLeft and GetRight are bound only on a const span, so scripts get const key points from a
    // span; SetAssigned is the only mutating call.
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
            // The state image's WidgetId is built from the script string's C string.
            k.AddStateImage(state, gui::WidgetId(name.c_str()));
        })
        .Method("ClearStates", &KeyPoint::ClearStates);
}

} // namespace

void DeclareTimeLineParts(luabind::Namespace& gui)
{
    // The nested classes live in the class table of CTimeLineWidget. They have no Lua bases: the
    // widget members of their native bases are not for scripts.
    luabind::Namespace nested("CTimeLineWidget");
    nested.Add(AnimationBarWidgetClass());
    nested.Add(AnimationWidgetClass());
    nested.Add(KeyPointWidgetClass());
    // The bar-and-label pair is the element type the bar-list iterators hand out as copies, so it
    // is declared before them.
    nested.Add(luabind::DeclarePairClass<BarPtr, CTimeLineWidget::LabelPtr>());
    nested.Add(luabind::DeclarePtrClass<Bar>("CAnimationBarWidgetPtrT"));
    nested.Add(luabind::DeclarePtrClass<KeyPoint>("CKeyPointWidgetPtrT"));
    nested.Add(luabind::DeclarePtrClass<Span>("CAnimationWidgetPtrT"));
    // The mutable and const iterator classes for key points and animations match the two
    // GetKeyPoints and GetAnimations forms bound on the bar.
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
    // The const bar-list iterator also hands out copies, so a pair read through either iterator
    // holds its own references.
    nested.Add(luabind::DeclareGenericIteratorClass<misc::CConstGenericIterator<CTimeLineWidget::AnimationBarsT>>(
        "ConstAnimationBarIteratorT", luabind::ElementCopies{}));
    // Moved last, after every nested class is in the namespace.
    gui.Add(std::move(nested));
}

} // namespace qz::lua
