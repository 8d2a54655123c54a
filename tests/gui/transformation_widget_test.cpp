/*
 * Checks the transformation widget's drags, hover cursors and attached locations by calling its
 * mouse handlers directly and reading its location, pivot, cursor kind and the event strings its
 * EventWindow records. The suite makes the images once; each test loads the widget from the frame
 * template into a fresh window, sets the Frame location and puts the pivot at its centre. A drag
 * is a mouse-down outside the broadcast pass and then a broadcast move; each step that changes the
 * shape adds a changed event, and the mouse-up adds transform_ended.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "gui/cursor.h"
#include "gui/image_widget.h"
#include "gui/transformation_widget.h"
#include "gui_test_helpers.h"
#include "misc/float_matrix.h"
#include "widget_resources.h"

// The transformation widget on the recording device, worked by hand on the frame 100 by 60 around
// (100, 100): corners (50, 70), (150, 70), (150, 130), (50, 130); 8 by 8 resize handles.
namespace {

using namespace qz;
using gui::CTransformationWidget;
using misc::Vector;
using qz::testing::EventWindow;

// Modifier bits, OR-ed together where a case needs several keys at once.
constexpr int kShift = gui::CBaseWidget::ShiftPressed;
constexpr int kCtrl = gui::CBaseWidget::ControlPressed;
constexpr int kAlt = gui::CBaseWidget::AltPressed;

// Two templates: frame gives all three cursor images and a line colour; nolines gives only the
// resize point image, so the colour test can see the default line colour.
const char* const kTemplates =
    "<t><transformation_template id=\"frame\" resize_point_image=\"point\" pivot_point_image=\"point\" "
    "resize_cursor_image=\"cursor\" rotate_cursor_image=\"cursor\" distort_cursor_image=\"cursor\" "
    "color_lines=\"#255 0 255 0\"/><transformation_template id=\"nolines\" resize_point_image=\"point\"/></t>";

// Returns a new value on each call, so a case can reset the widget after the previous case's drag;
// the contour is relative to Pos with angle 0.
misc::Location Frame()
{
    misc::Poly<4> contour;
    contour.Points[0] = {-50.f, -30.f};
    contour.Points[1] = {50.f, -30.f};
    contour.Points[2] = {50.f, 30.f};
    contour.Points[3] = {-50.f, 30.f};
    return misc::Location({100.f, 100.f}, contour, 0.f);
}

struct TransformationTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        // Runs once for the suite; TearDownTestSuite undoes it after the last test.
        qz::testing::RecordingWidgetSuite::SetUp("qz_transform_",
                                                 {{"point", 8, 8, 0xFFFFFFFFu}, {"cursor", 16, 16, 0xFFFFFFFFu}});
    }
    static void TearDownTestSuite() { qz::testing::RecordingWidgetSuite::TearDown(); }

    void SetUp() override
    {
        // Loaded into window, so the events the widget raises land in window->events.
        widget = described.LoadInto<CTransformationWidget>(
            *window, "<transformation_widget id=\"tf\" transformation_template=\"frame\"/>");
        ASSERT_TRUE(widget);
        widget->SetLocation(Frame());
        widget->PivotToCenter();
    }
    // Presses at `from`, moves to `to` in the broadcast pass with the modifiers.
    void Drag(Vector<int> from, Vector<int> to, int modifiers)
    {
        // The mouse-down must hit a handle to return true; the move goes in the broadcast pass,
        // the only pass the widget serves per the hover test.
        ASSERT_TRUE(widget->OnMouseDown(from, 0, modifiers, false));
        widget->OnMouseMove(to, modifiers, true);
    }
    // Compares within 0.01 in the location's own coordinates, relative to Pos, so a change of Pos
    // alone would not show here.
    void ExpectContour(std::vector<Vector<float>> expected, const char* what)
    {
        const misc::Location& l = widget->GetLocation();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(l.Contour.Points[i].x, expected[size_t(i)].x, 0.01f) << what << " corner " << i;
            EXPECT_NEAR(l.Contour.Points[i].y, expected[size_t(i)].y, 0.01f) << what << " corner " << i;
        }
    }

    qz::testing::DescribedWidgets described{kTemplates};
    boost::intrusive_ptr<EventWindow> window{new EventWindow};
    boost::intrusive_ptr<CTransformationWidget> widget;
};

TEST_F(TransformationTest, CornerDragsByModifier)
{
    struct Case {
        const char* what;
        int modifiers, flags;
        std::vector<Vector<float>> contour;
    } cases[] = {
        {"no modifier: the opposite corner stays", 0, 7, {{-50, -30}, {60, -30}, {60, 50}, {-50, 50}}},
        {"Ctrl without distortion resizes the same", kCtrl, 3, {{-50, -30}, {60, -30}, {60, 50}, {-50, 50}}},
        {"Alt: the centre stays", kAlt, 7, {{-60, -50}, {60, -50}, {60, 50}, {-60, 50}}},
        {"Ctrl with distortion: the corner alone", kCtrl, 7, {{-50, -30}, {50, -30}, {60, 50}, {-50, 30}}},
        {"Shift: along the diagonal", kShift, 7, {{-50, -30}, {66.176f, -30}, {66.176f, 39.706f}, {-50, 39.706f}}},
        {"ratio flag: as Shift", 0, 15, {{-50, -30}, {66.176f, -30}, {66.176f, 39.706f}, {-50, 39.706f}}},
    };
    // Each case resets the location and flags and clears the events, so cases do not build on each
    // other.
    for (const Case& c : cases) {
        widget->SetLocation(Frame());
        widget->SetTransformFlags(c.flags);
        window->events.clear();
        // Corner 2 goes from (150, 130) to (160, 150), a step of (10, 20). With Shift its target
        // (110, 80) from corner 0 is projected on the diagonal (100, 60): (11000 + 4800) / 13600 =
        // 1.16176, giving 116.176 by 69.706, so the corner ends at (66.176, 39.706).
        Drag({150, 130}, {160, 150}, c.modifiers);
        ExpectContour(c.contour, c.what);
        // Whatever the modifier, the contour changes around Pos and Pos stays.
        EXPECT_EQ(widget->GetLocation().Pos, Vector<float>(100.f, 100.f)) << c.what;
        EXPECT_EQ(widget->GetCursorKind(), c.modifiers & kCtrl ? 3 : 1) << c.what;
        widget->OnMouseUp({160, 150}, 0, 0, true);
        // One move makes one changed event and the mouse-up adds transform_ended.
        EXPECT_EQ(window->events, (std::vector<std::string>{"changed tf", "transform_ended tf"})) << c.what;
    }
    // Checked with the last case's flags, 15, still set.
    EXPECT_TRUE(widget->GetResizeHandle(1)->HasFlags(gui::CBaseWidget::FlagHidden)) << "the ratio hides edge handles";
    EXPECT_FALSE(widget->GetResizeHandle(2)->HasFlags(gui::CBaseWidget::FlagHidden));
}

TEST_F(TransformationTest, ThePivotKeepsItsPlaceInTheShape)
{
    // The shape grows from x 50..150, y 70..130 to x 50..160, y 70..150, so the pivot at its
    // centre moves from (100, 100) to (105, 110).
    Drag({150, 130}, {160, 150}, 0);
    EXPECT_NEAR(widget->GetPivot().x, 105.f, 0.01f);
    EXPECT_NEAR(widget->GetPivot().y, 110.f, 0.01f);
}

TEST_F(TransformationTest, FoldingAndDegenerateStepsAreIgnored)
{
    // Ctrl with distortion moves the corner alone across the other diagonal.
    Drag({150, 130}, {70, 80}, kCtrl);
    // The corner would reach local (-30, -20), past the diagonal from corner 1 to corner 3, so the
    // step is refused and no changed event is sent.
    ExpectContour({{-50, -30}, {50, -30}, {50, 30}, {-50, 30}}, "folded");
    EXPECT_TRUE(window->events.empty());
    widget->OnMouseUp({0, 0}, 0, 0, true);

    // A new widget's location has every point at (0, 0).
    widget->SetLocation(misc::Location());
    window->events.clear();
    // Every handle of the empty location sits at (0, 0), so each press hits one; the only check is
    // that no modifier mix yields NaN or infinity.
    for (int modifiers : {0, kShift, kAlt, kShift | kAlt, kCtrl | kShift | kAlt}) {
        Drag({0, 0}, {7, 9}, modifiers);
        widget->OnMouseUp({7, 9}, 0, 0, true);
        for (const Vector<float>& p : widget->GetLocation().Contour.Points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << modifiers;
        EXPECT_TRUE(std::isfinite(widget->GetPivot().x)) << modifiers;
    }
}

TEST_F(TransformationTest, ShiftPressedMidDragRebasesOnTheShapeReached)
{
    // The first move, with no modifier, gives the 110 by 80 shape.
    ASSERT_TRUE(widget->OnMouseDown({150, 130}, 0, 0, false));
    widget->OnMouseMove({160, 150}, 0, true);
    widget->OnMouseMove({170, 160}, kShift, true);
    ExpectContour({{-50, -30}, {60, -30}, {60, 50}, {-50, 50}}, "the rebase itself moves nothing");
    // Only this later Shift move scales, and it keeps the 110 to 80 ratio of the shape reached.
    widget->OnMouseMove({180, 170}, kShift, true);
    const misc::Location& l = widget->GetLocation();
    const float w = l.Contour.Points[2].x - l.Contour.Points[0].x, h = l.Contour.Points[2].y - l.Contour.Points[0].y;
    EXPECT_NEAR(w / h, 110.f / 80.f, 0.001f) << "the ratio of the shape reached, not of the start";
    EXPECT_GT(w, 110.f);
}

TEST_F(TransformationTest, RotationAboutThePivot)
{
    // Rotation handles are twice a resize handle: (43, 63) misses resize handle 0 but hits them.
    ASSERT_TRUE(widget->OnMouseDown({43, 63}, 0, 0, false));
    // Corner 0 is at (50, 70), and x 43 is 7 away: outside the 8 by 8 resize handle, which reaches
    // 4, but inside the 16 by 16 rotation handle, which reaches 8.
    EXPECT_EQ(widget->GetDragType(), CTransformationWidget::DragRotatePoint);
    widget->OnMouseMove({100, 100}, 0, true);
    // From the pivot there is no direction to measure an angle from, so the step changes nothing
    // and sends no event.
    EXPECT_EQ(widget->GetLocation().Angle, 0.f) << "the pointer on the pivot does nothing";
    EXPECT_TRUE(window->events.empty());
    widget->OnMouseMove({43, 70}, 0, true);
    const float angle = widget->GetLocation().Angle;
    EXPECT_LT(angle, 0.f) << "moving down on the left turns counter-clockwise on screen";
    // The pivot was put on Pos at (100, 100), so turning about it leaves Pos in place.
    EXPECT_EQ(widget->GetLocation().Pos, Vector<float>(100.f, 100.f)) << "Pos on the pivot stays";
    EXPECT_EQ(widget->GetCursorKind(), 2);
    widget->SetPivot({0.f, 0.f});
    widget->OnMouseMove({43, 77}, 0, true);
    EXPECT_NE(widget->GetLocation().Pos, Vector<float>(100.f, 100.f)) << "about another pivot Pos moves";
    // Only the two moves that turned the frame send changed; the move onto the pivot sent none.
    EXPECT_EQ(window->events, (std::vector<std::string>{"changed tf", "changed tf"}));
}

TEST_F(TransformationTest, PivotDragsAndWholeFrameMoves)
{
    ASSERT_TRUE(widget->OnMouseDown({100, 100}, 0, 0, false));
    EXPECT_EQ(widget->GetDragType(), CTransformationWidget::DragPivotPoint);
    widget->OnMouseMove({110, 95}, 0, true);
    // The pivot follows the pointer exactly, with no offset from the press point.
    EXPECT_EQ(widget->GetPivot(), Vector<float>(110.f, 95.f));
    EXPECT_TRUE(widget->OnMouseUp({110, 95}, 1, 0, true)) << "any button ends it";
    widget->BeginMoving({10.7f, 10.f});
    widget->OnMouseMove({20, 30}, 0, true);
    // BeginMoving keeps (10, 10), so the move to (20, 30) shifts Pos by (10, 20) to (110, 120).
    EXPECT_EQ(widget->GetLocation().Pos, Vector<float>(110.f, 120.f)) << "the start point is truncated";
    EXPECT_TRUE(widget->OnMouseUp({20, 30}, 0, 0, true));
    EXPECT_FALSE(widget->OnMouseUp({20, 30}, 0, 0, true)) << "no drag: nothing to end";
    // Move shifts Pos straight back to (100, 100) and sends changed without transform_ended.
    widget->Move({-10.f, -20.f});
    EXPECT_EQ(widget->GetLocation().Pos, Vector<float>(100.f, 100.f));
    EXPECT_EQ(window->events, (std::vector<std::string>{"pivot_moved tf", "changed tf", "transform_ended tf",
                                                        "changed tf"}));
}

TEST_F(TransformationTest, HoveredHandlesHideTheSystemCursorAndTurnTheirOwn)
{
    gui::CCursor::Instance().SetCursor(gui::CCursor::CursorPointer);
    // Away from every handle the move is not taken, the cursor kind is 0 and the system cursor is
    // left as set.
    EXPECT_FALSE(widget->OnMouseMove({300, 300}, 0, true));
    EXPECT_EQ(widget->GetCursorKind(), 0);
    EXPECT_EQ(gui::CCursor::Instance().GetCursor(), gui::CCursor::CursorPointer);
    // Over corner 4: s points from corner 0 along the diagonal (100, 60).
    EXPECT_TRUE(widget->OnMouseMove({150, 130}, 0, true));
    EXPECT_EQ(widget->GetCursorKind(), 1);
    EXPECT_EQ(gui::CCursor::Instance().GetCursor(), gui::CCursor::CursorNone);
    // The diagonal's angle, atan2(60, 100), plus about an eighth turn.
    const float theta = std::atan2(60.f, 100.f) + 0.785375f;
    // The 16 by 16 cursor image is placed with its centre on the pointer, (150 - 8, 130 - 8) =
    // (142, 122), and turned about the pointer.
    const misc::FloatMatrix expected =
        misc::MatrixTranslation(142.f, 122.f) * misc::MatrixRotation(theta, 150.f, 130.f);
    const misc::FloatMatrix& m = widget->GetCursorImage(1).GetTransformationMatrix();
    EXPECT_NEAR(m.m00, expected.m00, 1e-4f);
    EXPECT_NEAR(m.m01, expected.m01, 1e-4f);
    EXPECT_NEAR(m.m20, expected.m20, 1e-3f);
    EXPECT_NEAR(m.m21, expected.m21, 1e-3f);
    // Ctrl over the same corner gives cursor kind 3 in place of 1.
    EXPECT_TRUE(widget->OnMouseMove({150, 130}, kCtrl, true));
    EXPECT_EQ(widget->GetCursorKind(), 3);
    EXPECT_FALSE(widget->OnMouseMove({150, 130}, 0, false)) << "only the broadcast pass is served";
}

TEST_F(TransformationTest, FlagsAndTemplateColours)
{
    // The nolines template gives no color_lines, so every channel of the line colour stays 0.
    const auto bare = described.Load<CTransformationWidget>("<transformation_widget transformation_template=\"nolines\"/>");
    const graphics::Color& c = bare->GetLineColor();
    EXPECT_EQ(c.Alpha + c.Red + c.Green + c.Blue, 0) << "no colour_lines: invisible";
    // A widget that was never loaded has no enabled handles, so a press anywhere, even on its zero
    // location, is not taken.
    boost::intrusive_ptr<CTransformationWidget> fresh(new CTransformationWidget("x"));
    EXPECT_FALSE(fresh->OnMouseDown({0, 0}, 0, 0, false)) << "unloaded handles stay disabled";
    // With only the rotate flag a press on corner 2 may be taken, but not as a resize drag.
    widget->SetTransformFlags(CTransformationWidget::FlagCanRotate);
    EXPECT_FALSE(widget->OnMouseDown({150, 130}, 0, 0, false) &&
                 widget->GetDragType() == CTransformationWidget::DragResizePoint);
    widget->SetTransformFlags(CTransformationWidget::FlagCanResize);
    EXPECT_FALSE(widget->OnMouseDown({100, 100}, 0, 0, false)) << "no rotation: no pivot handle";
}

TEST_F(TransformationTest, OneAttachedLocationBecomesTheFrame)
{
    misc::Poly<4> contour;
    contour.Points[0] = {-20.f, -10.f};
    contour.Points[1] = {20.f, -10.f};
    contour.Points[2] = {20.f, 10.f};
    contour.Points[3] = {-20.f, 10.f};
    const misc::Location attached({200.f, 150.f}, contour, 0.3f);
    widget->AddTransformingLocation(attached);
    // With one attached location the frame takes its angle and its Pos becomes the pivot.
    widget->FitLocation(false);
    EXPECT_NEAR(widget->GetLocation().Angle, 0.3f, 1e-6f);
    EXPECT_NEAR(widget->GetPivot().x, 200.f, 0.01f);
    EXPECT_NEAR(widget->GetPivot().y, 150.f, 0.01f);
    misc::Location out;
    // Read back through the frame, the location comes out as it went in, and there is no second
    // one.
    ASSERT_TRUE(widget->GetFirstTransformingLocation(out));
    EXPECT_NEAR(out.Angle, 0.3f, 1e-5f);
    EXPECT_NEAR(out.Pos.x, 200.f, 0.01f);
    EXPECT_NEAR(out.Pos.y, 150.f, 0.01f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out.Contour.Points[i].x, contour.Points[i].x, 0.01f) << i;
        EXPECT_NEAR(out.Contour.Points[i].y, contour.Points[i].y, 0.01f) << i;
    }
    EXPECT_FALSE(widget->GetNextTransformingLocation(out));

    // A bounding box of two: the axis-aligned rectangle around both.
    widget->ResetTransformingLocations();
    widget->AddTransformingLocation(Frame());
    // The second contour spans x 280..320 and y 290..310, so the box around it and Frame's x
    // 50..150, y 70..130 runs from (50, 70) to (320, 310).
    widget->AddTransformingLocation(misc::Location({300.f, 300.f}, contour, 0.f));
    widget->FitLocation(false);
    const misc::Poly<4> frame = widget->GetLocation().GetPoly();
    EXPECT_NEAR(frame.Points[0].x, 50.f, 0.01f);
    EXPECT_NEAR(frame.Points[0].y, 70.f, 0.01f);
    EXPECT_NEAR(frame.Points[2].x, 320.f, 0.01f);
    EXPECT_NEAR(frame.Points[2].y, 310.f, 0.01f);
    // Moving the frame moves the attached locations by the same step: the second one's Pos goes
    // from 300 to 305.
    widget->Move({5.f, 5.f});
    ASSERT_TRUE(widget->GetFirstTransformingLocation(out));
    ASSERT_TRUE(widget->GetNextTransformingLocation(out));
    EXPECT_NEAR(out.Pos.x, 305.f, 0.01f) << "attached locations follow the frame";
}

} // namespace
