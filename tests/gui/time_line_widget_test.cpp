/*
 * Exercises CTimeLineWidget without drawing. Each test loads a fresh timeline from the XML that
 * Element builds, with kTemplates supplying the scroll bars and the close button, into an
 * EventWindow that records reported events as strings such as "key_point_changed tl". The tests
 * drive the timeline through direct calls and synthetic presses, moves and releases, then read
 * back frames, offsets, scroll values and event counts. Moves and releases carry a pass flag, and
 * the checks show the handlers acting only when it is true. Frames and Spans turn a bar's key
 * points and spans into strings, so a whole order is compared in one check.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "gui/button_widget.h"
#include "gui/scroll_widget.h"
#include "gui/time_line_bar.h"
#include "gui/time_line_scale.h"
#include "gui/time_line_widget.h"
#include "gui_test_helpers.h"
#include "support/log_capture.h"
#include "widget_resources.h"

// The timeline with its bars, key points, spans and scale on the recording device. The described
// timeline is 400 by 200: labels 100 wide on the left, a scale strip 20 high, 10 seconds at 10
// frames a second (100 frames), 5 pixels a frame and 20 pixels before frame 0. Its panels are
// placed by the timeline, so the description keeps them out of the layout boxes (abs_pos).
namespace {

using namespace qz;
using gui::CTimeLineWidget;
using Bar = CTimeLineWidget::CAnimationBarWidget;
using KeyPoint = CTimeLineWidget::CKeyPointWidget;
using Span = CTimeLineWidget::CAnimationWidget;
using qz::testing::EventWindow;

// Templates named by Element's description: v and h give the vertical and horizontal scroll bars
// their images, and close gives the close button its image.
const char* const kTemplates =
    "<t><scroll_template id=\"v\" vertical=\"true\" thumb_image=\"vthumb\" back_image=\"vtrack\" top_image=\"arrow\" "
    "bottom_image=\"arrow\"/>"
    "<scroll_template id=\"h\" vertical=\"false\" thumb_image=\"hthumb\" back_image=\"htrack\" top_image=\"arrow\" "
    "bottom_image=\"arrow\"/>"
    "<button_template id=\"close\" image=\"close\"/></t>";

// Returns the timeline description with every child panel except the one whose id is leaveOut.
// extra is pasted into the opening tag as further attributes. An empty leaveOut keeps every panel.
std::string Element(const std::string& leaveOut = "", const std::string& extra = "")
{
    std::string children;
    auto add = [&](const std::string& id, const std::string& xml) {
        if (id != leaveOut)
            children += xml;
    };
    add("button_close", "<button_widget id=\"button_close\" abs_pos=\"true\" button_template=\"close\"/>");
    add("panel_labels", "<image_widget id=\"panel_labels\" abs_pos=\"true\"/>");
    add("panel_main", "<image_widget id=\"panel_main\" abs_pos=\"true\" x=\"100\">"
                      "<image_widget id=\"panel_scale\" abs_pos=\"true\" height=\"20\"/>"
                      "<image_widget id=\"panel_animations\" abs_pos=\"true\"/></image_widget>");
    add("panel_animation_bar", "<image_widget id=\"panel_animation_bar\" abs_pos=\"true\" height=\"30\"/>");
    // panel_scale and panel_animations sit inside panel_main's text, which add cannot drop, so
    // their element is cut out by search. The cut runs from `<image_widget id="..." abs_pos`
    // through the next "/>", which needs the element to be self-closing. For panel_main itself,
    // add has already dropped it and the search finds nothing.
    if (!leaveOut.empty() && leaveOut != "button_close" && leaveOut != "panel_labels" && leaveOut != "panel_animation_bar") {
        // The scale and bar panels sit inside the main panel.
        const std::string inner = "<image_widget id=\"" + leaveOut + "\" abs_pos";
        const size_t at = children.find(inner);
        if (at != std::string::npos)
            children.erase(at, children.find("/>", at) + 2 - at);
    }
    return "<time_line_widget id=\"tl\" width=\"400\" height=\"200\" length=\"10\" frames_per_second=\"10\" "
           "step_line=\"5\" font=\"main\" keypoint_image=\"key\" anim_image_normal=\"span\" "
           "anim_image_assigned=\"span2\" anim_bar_image=\"bar\" back_image=\"back\" scale_bar_image=\"bar\" "
           "thumb_image=\"thumb\" " +
           extra + "><named_object name=\"vertical_scroll\"><s scroll_template=\"v\"/></named_object><named_object name=\"horizontal_scroll\"><s scroll_template=\"h\"/></named_object>" + children +
           "</time_line_widget>";
}

// Replaces only the first match. When from is absent the text comes back unchanged, so a mistyped
// pattern loads the default description.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

struct TimeLineTest : ::testing::Test {
    // Generates the images once for the whole suite. Key point, span and thumb sizes come from
    // here; the bar height of 30 comes from the description's panel_animation_bar.
    static void SetUpTestSuite()
    {
        qz::testing::RecordingWidgetSuite::SetUp("qz_timeline_", {{"vtrack", 16, 100, 0xFFFFFFFFu},
                                                                  {"vthumb", 16, 10, 0xFFFFFFFFu},
                                                                  {"htrack", 100, 16, 0xFFFFFFFFu},
                                                                  {"hthumb", 10, 16, 0xFFFFFFFFu},
                                                                  {"arrow", 16, 16, 0xFFFFFFFFu},
                                                                  {"close", 64, 16, 0xFFFFFFFFu},
                                                                  {"back", 10, 10, 0xFFFFFFFFu},
                                                                  {"bar", 10, 10, 0xFFFFFFFFu},
                                                                  {"thumb", 8, 20, 0xFFFFFFFFu},
                                                                  {"key", 40, 20, 0xFFFFFFFFu},
                                                                  {"span", 40, 10, 0xFFFFFFFFu},
                                                                  {"span2", 40, 12, 0xFFFFFFFFu}});
    }
    static void TearDownTestSuite() { qz::testing::RecordingWidgetSuite::TearDown(); }

    void SetUp() override
    {
        // Each test gets a new timeline. A present animations container shows that Load found
        // every required panel, since a missing panel leaves the container null.
        timeline = described.LoadInto<CTimeLineWidget>(*window, Element());
        ASSERT_TRUE(timeline);
        ASSERT_TRUE(timeline->GetAnimationsContainer());
    }
    // Counts exact matches only, so the event name must include the widget id, as in
    // "value_changed tl".
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : window->events)
            n += e == event;
        return n;
    }
    // Key point frames in list order, each followed by a space, such as "10 20 30 ".
    static std::string Frames(const Bar& bar)
    {
        std::string s;
        for (const auto& k : bar.GetKeyPointList())
            s += std::to_string(k->GetFrame()) + " ";
        return s;
    }
    // Each span as the frames of its left and right key points, such as "10-20 20-30 ".
    static std::string Spans(const Bar& bar)
    {
        std::string s;
        for (const auto& span : bar.GetAnimationList())
            s += std::to_string(span->GetLeft()->GetFrame()) + "-" + std::to_string(span->GetRight()->GetFrame()) + " ";
        return s;
    }
    // Presses a key point as the pointer would, with the given modifiers.
    static void Press(KeyPoint* k, int modifiers = 0) { k->OnMouseDown({5, 10}, 0, modifiers, false); }
    // Drags the bar's selected key point to the bar's x of a frame (second routing pass).
    void DragTo(Bar* bar, int frame) { bar->OnMouseMove({int(timeline->GetPosByFrame(frame)) + 1, 5}, 0, true); }

    qz::testing::DescribedWidgets described{kTemplates};
    // Records the events the timeline reports; SetUp loads the timeline into this window.
    boost::intrusive_ptr<EventWindow> window{new EventWindow};
    boost::intrusive_ptr<CTimeLineWidget> timeline;
};

TEST_F(TimeLineTest, TimeModelInWholeNumbers)
{
    // A timeline at 30 frames a second with 5 pixels a frame; as GetPosByFrame(2) = 30 shows,
    // frame 0 sits at x 20.
    boost::intrusive_ptr<CTimeLineWidget> t(new CTimeLineWidget("t", 100, 30, 5.f));
    EXPECT_EQ(t->FrameToTime(30), 990) << "1000 / 30 is taken first: 33 ms a frame";
    EXPECT_EQ(t->TimeToFrame(1000), 30);
    EXPECT_EQ(t->GetPosByFrame(2), 30.f);
    // Positions map back to frames as (x - 20) / 5, truncated: 19 gives -0.2, which becomes 0, and
    // 29.9 gives 1.98, which becomes 1.
    EXPECT_EQ(t->GetFrameByPos(19.f), 0) << "just left of the offset: toward zero, not -1";
    EXPECT_EQ(t->GetFrameByPos(29.9f), 1);
    EXPECT_EQ(t->AddAnimationBar(u"x", 0), nullptr) << "before Load";

    // No frame rate or a step below a pixel would divide by zero.
    const qz::testing::LogCapture log;
    // A rate of 0 becomes 20 frames a second and a step of 0.25 becomes 1, each with a log line.
    // At 20 frames a second a frame lasts 1000 / 20 = 50 ms, so frame 4 is at 200.
    boost::intrusive_ptr<CTimeLineWidget> bad(new CTimeLineWidget("b", 10, 0, 0.25f));
    EXPECT_TRUE(log.Contains("0 frames per second taken as 20")) << log.Text();
    EXPECT_TRUE(log.Contains("step_line 0.25 taken as 1")) << log.Text();
    EXPECT_EQ(bad->GetFramesPerSecond(), 20);
    EXPECT_EQ(bad->GetStepLine(), 1.f);
    EXPECT_EQ(bad->FrameToTime(4), 200);
    // Load applies the same corrections: a length of 10 at the corrected 20 frames a second gives
    // 200 frames.
    const auto loaded = described.Load<CTimeLineWidget>(Replace(
        Replace(Element(), "frames_per_second=\"10\"", "frames_per_second=\"0\""), "step_line=\"5\"", "step_line=\"0\""));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetFramesPerSecond(), 20);
    EXPECT_EQ(loaded->GetTotalFrames(), 200);
    EXPECT_GE(loaded->GetStepLine(), 1.f);
}

TEST_F(TimeLineTest, LoadLaysOutPanelsScrollBarsAndScale)
{
    EXPECT_EQ(timeline->GetTotalFrames(), 100);
    const gui::CScrollWidget& h = *timeline->GetScroll(false);
    const gui::CScrollWidget& v = *timeline->GetScroll(true);
    // The horizontal range adds the 20-pixel offset, as 20 / 5 = 4 frames, to the 100 frames.
    EXPECT_EQ(h.GetMaxValue(), 104.f) << "frames plus the offset in frames";
    EXPECT_FLOAT_EQ(h.GetButtonValue(), 104.f / 20.f);
    // 400 minus the 16-wide vertical bar puts that bar at x 384, just below the 20-high scale
    // strip.
    EXPECT_EQ(v.GetOffset(), misc::Vector<float>(384.f, 20.f));
    const auto main = timeline->GetWidget("panel_main", true);
    // The main panel starts at x 100 and ends at the vertical bar, so it is 384 - 100 = 284 wide;
    // it stops above the horizontal bar.
    EXPECT_EQ(main->GetSize(), misc::Vector<float>(284.f, 200.f - h.GetSize().y));
    EXPECT_EQ(timeline->GetPanelScale()->GetSize(), misc::Vector<float>(284.f, 20.f));
    // A page is what the panel shows: 284 pixels at 5 pixels a frame.
    EXPECT_FLOAT_EQ(h.GetPageSize(), 284.f / 5.f);
    EXPECT_EQ(timeline->GetScaleBar()->GetSize().x, 520.f) << "100 frames of 5 plus 20";
    EXPECT_EQ(timeline->GetScaleBar()->GetDrawer()->GetFirstFrame(), 0) << "leftmost: frame 0 first";
    EXPECT_EQ(timeline->GetWidget("button_close", false)->GetOffset().x, 384.f);
    EXPECT_EQ(v.GetMaxValue(), 1.f) << "no bars yet";
}

TEST_F(TimeLineTest, MissingPanelsLeaveTheTimelineInert)
{
    // Each required panel is left out in turn. Load still returns a timeline and logs the missing
    // child, but the calls that need the panels do nothing, and scrolling or clearing must not
    // fail.
    for (const char* panel : {"button_close", "panel_labels", "panel_main", "panel_scale", "panel_animations"}) {
        const qz::testing::LogCapture log;
        const auto t = described.Load<CTimeLineWidget>(Element(panel));
        EXPECT_TRUE(log.Contains(std::string("CTimeLineWidget 'tl': no child '") + panel + "'")) << log.Text();
        ASSERT_TRUE(t) << panel;
        EXPECT_EQ(t->GetAnimationsContainer(), nullptr) << panel;
        EXPECT_EQ(t->AddAnimationBar(u"x", 1), nullptr) << panel;
        EXPECT_EQ(t->GetScaleBar(), nullptr) << panel;
        t->SetScrollValue(true, 3.f);
        t->Clear();
    }
    // Without panel_animation_bar, bars are still added, with a height of 0.
    const auto noBarPanel = described.Load<CTimeLineWidget>(Element("panel_animation_bar"));
    ASSERT_TRUE(noBarPanel->GetAnimationsContainer()) << "the bar height panel is optional";
    EXPECT_EQ(noBarPanel->AddAnimationBar(u"x", 1)->GetSize().y, 0.f);
}

// An iterator made before a change of its list is no longer valid, even when a removal and an
// insertion left the length as it was: it never reads a different element as the one it was at.
TEST_F(TimeLineTest, IteratorsSeeEveryChangeOfTheirLists)
{
    Bar* a = timeline->AddAnimationBar(u"a", 1);
    timeline->AddAnimationBar(u"b", 2);
    auto bars = timeline->GetAnimationBars();
    const auto constBars = static_cast<const CTimeLineWidget&>(*timeline).GetAnimationBars();
    // Removing b and adding c leaves two bars, as before, yet both views taken earlier, the
    // mutable one and the const one, report themselves invalid.
    timeline->RemoveAnimationBar(timeline->GetAnimationBarByUserData(2));
    timeline->AddAnimationBar(u"c", 3);
    EXPECT_EQ(timeline->EnumAnimationBars(), 2u);
    EXPECT_FALSE(bars.IsValid());
    EXPECT_FALSE(constBars.IsValid());

    // Key point lists behave the same way, and a key point change also invalidates the span view.
    // Clear invalidates a view taken after the last change.
    KeyPoint* first = a->InsertKeyPoint(1, false, 0);
    a->InsertKeyPoint(9, false, 0);
    auto keys = a->GetKeyPoints();
    auto spans = a->GetAnimations();
    EXPECT_TRUE(keys.IsValid());
    ASSERT_TRUE(a->RemoveKeyPoint(first));
    a->InsertKeyPoint(5, false, 0);
    EXPECT_EQ(a->EnumKeyPoints(), 2u);
    EXPECT_FALSE(keys.IsValid());
    EXPECT_FALSE(spans.IsValid());
    auto afterwards = a->GetKeyPoints();
    a->Clear();
    EXPECT_FALSE(afterwards.IsValid());
}

// A negative state means no picture: none is stored for it, so it never draws one.
TEST_F(TimeLineTest, NegativeKeyPointStatesStoreNoPicture)
{
    // The call only logs; the log line is what the test checks.
    KeyPoint* k = timeline->AddAnimationBar(u"a", 1)->InsertKeyPoint(1, false, 0);
    qz::testing::LogCapture log;
    k->AddStateImage(-2, "key");
    EXPECT_TRUE(log.Contains("CKeyPointWidget::AddStateImage: no state -2"));
}

TEST_F(TimeLineTest, BarsStackAndTheOnlyBarLeavesNothingBehind)
{
    Bar* a = timeline->AddAnimationBar(u"a", 7);
    Bar* b = timeline->AddAnimationBar(u"b", 8);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(timeline->EnumAnimationBars(), 2u);
    // Each bar is 30 high, from panel_animation_bar, so the second bar sits at y 30 and the
    // vertical range is 2 × 30 = 60. A bar's width matches the scale bar's 520.
    EXPECT_EQ(b->GetOffset().y, 30.f);
    EXPECT_EQ(a->GetSize(), misc::Vector<float>(520.f, 30.f));
    EXPECT_EQ(timeline->GetScroll(true)->GetMaxValue(), 60.f);
    EXPECT_EQ(timeline->GetAnimationBarByUserData(8), b);
    // A bar that was never added to the timeline is not removed.
    EXPECT_FALSE(timeline->RemoveAnimationBar(boost::intrusive_ptr<Bar>(new Bar(timeline.get(), "bar", 0))));
    EXPECT_TRUE(timeline->RemoveAnimationBar(a));
    // Removing a bar moves the bars below it up.
    EXPECT_EQ(b->GetOffset().y, 0.f);
    EXPECT_TRUE(timeline->RemoveAnimationBar(b));
    // With no bars left, the range returns to 1, both containers go back to the top, and the
    // labels column is empty.
    EXPECT_EQ(timeline->GetScroll(true)->GetMaxValue(), 1.f);
    EXPECT_EQ(timeline->GetAnimationsContainer()->GetOffset().y, 0.f);
    EXPECT_EQ(timeline->GetLabelsContainer()->GetOffset().y, 0.f);
    EXPECT_EQ(timeline->GetLabelsContainer()->GetSize().y, 0.f);
}

TEST_F(TimeLineTest, KeyPointsKeepFrameOrderWithSpansBetween)
{
    Bar* bar = timeline->AddAnimationBar(u"a", 0);
    // Inserting in the order 10, 30, 20 still leaves the list sorted by frame, with one span
    // between each pair of neighbours.
    KeyPoint* k10 = bar->InsertKeyPoint(10, true, 1);
    KeyPoint* k30 = bar->InsertKeyPoint(30, false, 3);
    KeyPoint* k20 = bar->InsertKeyPoint(20, false, 2);
    // Inserting at an occupied frame returns the key point already there, which keeps its user
    // value of 2.
    EXPECT_EQ(bar->InsertKeyPoint(20, true, 9), k20) << "an occupied frame gives the key point there";
    EXPECT_EQ(k20->GetUserValue(), 2);
    EXPECT_EQ(Frames(*bar), "10 20 30 ");
    EXPECT_EQ(Spans(*bar), "10-20 20-30 ");
    // Layers start at 100 for spans and at 200 for key points and count up in list order, so every
    // key point sits above every span.
    std::vector<int> layers;
    for (const auto& span : bar->GetAnimationList())
        layers.push_back(span->GetLayer());
    for (const auto& k : bar->GetKeyPointList())
        layers.push_back(k->GetLayer());
    EXPECT_EQ(layers, (std::vector<int>{100, 101, 200, 201, 202}));
    bar->InsertKeyPoint(5, false, 0);
    bar->InsertKeyPoint(40, false, 0);
    EXPECT_EQ(Spans(*bar), "5-10 10-20 20-30 30-40 ");
    // The nearest key point is the last one at or before the frame: 29 gives 20, not the closer
    // 30, and 4 gives none because the first is at 5.
    EXPECT_EQ(bar->GetNearestKeyPointByFrame(29), k20);
    EXPECT_EQ(bar->GetNearestKeyPointByFrame(4), nullptr);

    // The span that starts at an interpolating key point turns assigned at the next update.
    window->Update();
    // The second span is 10-20, which starts at k10, the key point inserted with true.
    EXPECT_TRUE((*std::next(bar->GetAnimationList().begin()))->IsAssigned());
    EXPECT_EQ(k10->GetOffset().x, timeline->GetPosByFrame(10) - 5.f) << "centred on its frame";

    // Removing a middle key point joins its two spans, so 10-20 and 20-30 become 10-30. Removing
    // an end key point drops its only span.
    EXPECT_TRUE(bar->RemoveKeyPoint(k20));
    EXPECT_EQ(Spans(*bar), "5-10 10-30 30-40 ");
    EXPECT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPointByFrame(5)));
    EXPECT_EQ(Spans(*bar), "10-30 30-40 ");
    EXPECT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPointByFrame(40)));
    EXPECT_EQ(Spans(*bar), "10-30 ");
    EXPECT_FALSE(bar->RemoveKeyPoint(k20)) << "no longer on the bar";
    EXPECT_TRUE(bar->RemoveKeyPoint(k30));
    EXPECT_EQ(Spans(*bar), "");
    EXPECT_TRUE(bar->RemoveKeyPoint(k10));
    EXPECT_EQ(bar->EnumKeyPoints(), 0u);
}

TEST_F(TimeLineTest, DraggingAKeyPointStaysBetweenItsNeighbours)
{
    Bar* bar = timeline->AddAnimationBar(u"a", 0);
    bar->InsertKeyPoint(5, false, 0);
    KeyPoint* k = bar->InsertKeyPoint(7, false, 0);
    bar->InsertKeyPoint(9, false, 0);
    // A press selects the key point, reports it and moves the current frame to its frame.
    Press(k);
    EXPECT_EQ(Count("key_point_selected tl"), 1);
    EXPECT_EQ(timeline->GetCurrentFrame(), 7);
    EXPECT_EQ(timeline->GetSelectedKeyPoint(), k);
    window->events.clear();
    // The neighbours at 5 and 9 limit k to frames 6 through 8, so 0 clamps to 6 and 50 to 8. The
    // moves 7 to 6, 6 to 8 and 8 to 6 each report a change, but 8 to 8 does not, giving 3.
    for (int to : {0, 50, 8, 6}) {
        DragTo(bar, to);
        EXPECT_EQ(k->GetFrame(), to == 0 ? 6 : to == 50 ? 8 : to) << to;
    }
    EXPECT_EQ(Count("key_point_changed tl"), 3) << "one report for each frame change, none for 8 to 8";
    // The release ends the drag only on its second pass; later moves leave k where it is.
    EXPECT_FALSE(bar->OnMouseUp({0, 0}, 0, 0, false)) << "the first pass ends nothing";
    bar->OnMouseUp({0, 0}, 0, 0, true);
    EXPECT_EQ(Count("key_point_changing_ended tl"), 1);
    DragTo(bar, 8);
    EXPECT_EQ(k->GetFrame(), 6) << "the drag is over";

    // Control at the press frees the upper bound up to the last frame.
    Press(k, gui::CBaseWidget::ControlPressed);
    // Frame 500 clamps to 99, the last of the 100 frames, carrying k past its upper neighbour at
    // 9.
    DragTo(bar, 500);
    EXPECT_EQ(k->GetFrame(), 99);
    EXPECT_TRUE(k->OnMouseUp({5, 10}, 0, 0, false));
    EXPECT_EQ(k->GetButtonState(), gui::CButtonWidget::StatePressed) << "a key point never completes a click";
}

TEST_F(TimeLineTest, ControlMovesTheKeyPointsAfterTheLeader)
{
    Bar* a = timeline->AddAnimationBar(u"a", 0);
    Bar* b = timeline->AddAnimationBar(u"b", 1);
    KeyPoint* a10 = a->InsertKeyPoint(10, false, 0);
    KeyPoint* a20 = a->InsertKeyPoint(20, false, 0);
    KeyPoint* a30 = a->InsertKeyPoint(30, false, 0);
    KeyPoint* b15 = b->InsertKeyPoint(15, false, 0);
    KeyPoint* b22 = b->InsertKeyPoint(22, false, 0);

    // A leader with nothing after it: an empty group, one report per move.
    Press(a30, gui::CBaseWidget::ControlPressed);
    // a30 is the last key point on a, so the group is empty and the move reports once.
    EXPECT_EQ(timeline->GetGroupKeyPoint(), a30);
    window->events.clear();
    DragTo(a, 33);
    EXPECT_EQ(Count("key_point_changed tl"), 1);

    // Control + Alt: at or after the leader on every bar; the lower limit keeps every member off
    // its left neighbour (b22 is 7 after b15).
    a->OnMouseUp({0, 0}, 0, 0, true);
    // The second-pass release just before this ends the drag of a30 at 33. With a20 leading, the
    // group is a30 and b22.
    Press(a20, gui::CBaseWidget::ControlPressed | gui::CBaseWidget::AltPressed);
    // The lower bound is exclusive and is the tightest one over the group. b22 sits 7 above b15,
    // so the leader may fall toward 20 - 7 = 13 but not reach it, while a10 alone would allow 10.
    EXPECT_EQ(a->GetMinFrame(), 13);
    // The group moves with the leader: +3 takes a30 from 33 to 36 and b22 to 25, while the key
    // points before 20 stay put.
    DragTo(a, 23);
    EXPECT_EQ(a20->GetFrame(), 23);
    EXPECT_EQ(a30->GetFrame(), 36);
    EXPECT_EQ(b22->GetFrame(), 25);
    EXPECT_EQ(a10->GetFrame(), 10);
    EXPECT_EQ(b15->GetFrame(), 15);
    // Dragging to 0 stops at 14, a move of -9: b22 lands on 16, one above b15, and a30 lands on
    // 27.
    DragTo(a, 0);
    EXPECT_EQ(a20->GetFrame(), 14);
    EXPECT_EQ(b22->GetFrame(), 16) << "still right of b15";
    EXPECT_EQ(a30->GetFrame(), 27);
    EXPECT_EQ(a->GetSelectedKeyPoint(), a20) << "the leader stays selected";
    EXPECT_EQ(b->GetSelectedKeyPoint(), nullptr);

    // Removing members, the leader or the leader's bar drops the group.
    EXPECT_TRUE(b->RemoveKeyPoint(b22));
    // Without b22 the group still holds a30, so +4 takes it to 31. Removing the leader ends the
    // group, and the next drag moves nothing.
    DragTo(a, 18);
    EXPECT_EQ(a30->GetFrame(), 31);
    EXPECT_TRUE(a->RemoveKeyPoint(a20));
    EXPECT_EQ(timeline->GetGroupKeyPoint(), nullptr);
    DragTo(a, 40);
    EXPECT_EQ(a30->GetFrame(), 31);
    Press(a30, gui::CBaseWidget::ControlPressed | gui::CBaseWidget::AltPressed);
    EXPECT_TRUE(timeline->RemoveAnimationBar(a));
    EXPECT_EQ(timeline->GetGroupBar(), nullptr);
    EXPECT_TRUE(timeline->GetGroupKeyPoints().empty());
}

TEST_F(TimeLineTest, RemovingADragLimitOrClearingMidDragIsSafe)
{
    // The test holds its own reference, so the bar outlives Clear and the later calls reach a bar
    // that is no longer on the timeline.
    const boost::intrusive_ptr<Bar> bar(timeline->AddAnimationBar(u"a", 0));
    KeyPoint* k = bar->InsertKeyPoint(5, false, 0);
    KeyPoint* limit = bar->InsertKeyPoint(9, false, 0);
    Press(k);
    // The drag's upper limit is the next key point, at 9. Removing it clears the limit, so the
    // drag reaches 60.
    EXPECT_EQ(bar->GetMaxKeyPoint(), limit);
    EXPECT_TRUE(bar->RemoveKeyPoint(limit));
    EXPECT_EQ(bar->GetMaxKeyPoint(), nullptr);
    DragTo(bar.get(), 60);
    EXPECT_EQ(k->GetFrame(), 60) << "no upper neighbour left";
    Press(k, gui::CBaseWidget::ControlPressed);
    // Clear during a Ctrl drag drops every bar and the group. Dragging and releasing afterwards
    // must leave the timeline alone, and its vertical range is back to 1.
    timeline->Clear();
    EXPECT_EQ(timeline->EnumAnimationBars(), 0u);
    EXPECT_EQ(timeline->GetGroupKeyPoint(), nullptr);
    DragTo(bar.get(), 10);
    bar->OnMouseUp({0, 0}, 0, 0, true);
    EXPECT_EQ(timeline->GetScroll(true)->GetMaxValue(), 1.f);
}

TEST_F(TimeLineTest, SpansSelectAndOnlyTheTimelineScrollsItself)
{
    Bar* bar = timeline->AddAnimationBar(u"a", 0);
    bar->InsertKeyPoint(10, false, 0);
    bar->InsertKeyPoint(20, false, 0);
    Span* span = bar->GetAnimationList().front().get();
    // Pressing a span selects it and reports animation_selected.
    span->OnMouseDown({1, 1}, 0, 0, false);
    EXPECT_EQ(Count("animation_selected tl"), 1);
    EXPECT_EQ(timeline->GetSelectedAnimation(), span);

    window->events.clear();
    timeline->SetScrollValue(false, 10.f);
    EXPECT_EQ(Count("value_changed tl"), 0) << "a scroll bar's change stays inside";
    // The scroll value counts frames of the 104-frame range across the 520-pixel bar: 10 × 520 /
    // 104 = 50 pixels, so the scale and the bars both move to x -50.
    EXPECT_FLOAT_EQ(timeline->GetScaleBar()->GetOffset().x, -520.f * 10.f / 104.f);
    EXPECT_FLOAT_EQ(timeline->GetAnimationsContainer()->GetOffset().x, -520.f * 10.f / 104.f);
    // A frame change is reported only when asked for, and then even if the frame stays the same.
    timeline->SetCurrentFrame(12, false);
    EXPECT_EQ(Count("value_changed tl"), 0);
    timeline->SetCurrentFrame(12, true);
    EXPECT_EQ(Count("value_changed tl"), 1) << "also when the frame is unchanged";

    auto* close = dynamic_cast<gui::CButtonWidget*>(timeline->GetWidget("button_close", false).get());
    ASSERT_TRUE(close);
    // A full click on the close button reports timeline_close.
    close->OnMouseDown({2, 2}, 0, 0, false);
    close->OnMouseUp({2, 2}, 0, 0, false);
    EXPECT_EQ(Count("timeline_close tl"), 1);
}

TEST_F(TimeLineTest, ScaleLabelsAndVisibleRange)
{
    using Drawer = CTimeLineWidget::CScaleDrawerWidget;
    // The result counts frames: at 10 frames a second, 10 is one second and 30 is three.
    EXPECT_EQ(Drawer::LabelStep(40, 10, 5.f), 10) << "50 pixels a second: a label every second";
    EXPECT_EQ(Drawer::LabelStep(40, 10, 2.f), 30) << "20 pixels a second: every three seconds";
    // Labels show minutes and seconds. 3600 is not wrapped into hours, half a second truncates to
    // 00:00, and a negative time shows its sign inside each field.
    struct Case {
        float seconds;
        std::u16string text;
    } cases[] = {{75.f, u"01:15"}, {3599.f, u"59:59"}, {3600.f, u"60:00"}, {0.5f, u"00:00"}, {-5.f, u"00:0-5"},
                 {-65.f, u"0-1:0-5"}};
    for (const Case& c : cases)
        EXPECT_EQ(Drawer::LabelText(c.seconds), c.text) << c.seconds;

    CTimeLineWidget::CScaleBarWidget& scale = *timeline->GetScaleBar();
    // The axis starts 20 pixels into the bar, so an offset of -32.5 lies 12.5 pixels, or 2.5
    // frames, into it, and the first whole frame drawn is 3. At -40 it is exactly frame 4.
    scale.SetOffset(-32.5f, 0.f);
    EXPECT_EQ(scale.GetDrawer()->GetFirstFrame(), 3) << "12.5 pixels into the axis: the next whole frame";
    scale.SetOffset(-40.f, 0.f);
    EXPECT_EQ(scale.GetDrawer()->GetFirstFrame(), 4);
}

TEST_F(TimeLineTest, ScrubbingClampsToTheAxis)
{
    CTimeLineWidget::CScaleBarWidget& scale = *timeline->GetScaleBar();
    // x 2 lies left of frame 0's x 20, so the press clamps to frame 0 and reports a value change.
    EXPECT_TRUE(scale.OnMouseDown({2, 5}, 0, 0, false));
    EXPECT_EQ(timeline->GetCurrentFrame(), 0);
    EXPECT_EQ(Count("value_changed tl"), 1);
    // x 5000 clamps to the last frame, 99; x 71 gives (71 - 20) / 5 = 10.2, which is frame 10.
    scale.OnMouseMove({5000, 5}, 0, true);
    EXPECT_EQ(timeline->GetCurrentFrame(), 99);
    scale.OnMouseMove({71, 5}, 0, false);
    EXPECT_EQ(timeline->GetCurrentFrame(), 99) << "the first pass is not served";
    scale.OnMouseMove({71, 5}, 0, true);
    EXPECT_EQ(timeline->GetCurrentFrame(), 10);
    // After the release, moves no longer scrub.
    scale.OnMouseUp({71, 5}, 0, 0, true);
    scale.OnMouseMove({100, 5}, 0, true);
    EXPECT_EQ(timeline->GetCurrentFrame(), 10);
    window->Update();
    const gui::CThumbWidget& thumb = *scale.GetThumb();
    EXPECT_EQ(thumb.GetOffset().x + thumb.GetSize().x / 2.f, timeline->GetPosByFrame(10)) << "centred on the frame";

    // An axis of no frames scrubs to frame 0.
    const auto empty =
        described.LoadInto<CTimeLineWidget>(*window, Replace(Element(), "length=\"10\"", "length=\"0\""));
    // With length="0" the range is only the 4 offset frames, and a press anywhere gives frame 0.
    ASSERT_TRUE(empty && empty->GetScaleBar());
    EXPECT_EQ(empty->GetScroll(false)->GetMaxValue(), 4.f);
    empty->GetScaleBar()->OnMouseDown({300, 5}, 0, 0, false);
    EXPECT_EQ(empty->GetCurrentFrame(), 0);
}

TEST_F(TimeLineTest, DraggingTheFreeAreaMovesTheWidget)
{
    timeline->SetOffset(10.f, 10.f);
    // The press lands on the timeline itself, away from its children, and starts a move.
    EXPECT_TRUE(timeline->OnMouseDown({50, 150}, 0, 0, false));
    EXPECT_FALSE(timeline->OnMouseMove({60, 160}, 0, false));
    // Each second-pass move shifts the widget by the pointer's distance from the press point:
    // (60,160) - (50,150) = (10,10). The release at (55,150), 5 right of the press, moves it 5
    // more in x, ending at (25,20).
    EXPECT_TRUE(timeline->OnMouseMove({60, 160}, 0, true));
    EXPECT_EQ(timeline->GetOffset(), misc::Vector<float>(20.f, 20.f));
    EXPECT_TRUE(timeline->OnMouseUp({55, 150}, 0, 0, true));
    EXPECT_EQ(timeline->GetOffset(), misc::Vector<float>(25.f, 20.f)) << "the release makes the last move";
    EXPECT_FALSE(timeline->IsMoving());
    // A timeline that is not draggable declines the press.
    timeline->SetDraggable(false);
    EXPECT_FALSE(timeline->OnMouseDown({50, 150}, 0, 0, false));
}

} // namespace
