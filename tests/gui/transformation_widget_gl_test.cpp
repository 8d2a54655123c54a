// The transformation widget on the OpenGL device: a hovered corner handle hides the system cursor
// and the widget draws its own cursor image at the pointer, turned towards the drag direction.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "fixtures/imagewriter.h"
#include "gui/cursor.h"
#include "gui/transformation_widget.h"
#include "gui_test_helpers.h"
#include "widget_frame.h"

namespace {

using namespace qz;

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

TEST(TransformationWidgetGL, HoveredCornerDrawsTheCursorTurnedAlongTheDiagonal)
{
    const qz::testing::WorkFolder folder("qz_transform_gl_", "properties");
    // The cursor: a red bar 32 long and 8 wide, lying along x before it is turned.
    ASSERT_TRUE(fixtures::WriteBytes("img/bar.png", fixtures::MakePng(std::vector<uint32_t>(32 * 8, kRed), 32, 8)));
    ASSERT_TRUE(fixtures::WriteBytes("img/point.png", fixtures::MakePng(std::vector<uint32_t>(64, kWhite), 8, 8)));
    std::ofstream("properties/resources.xml")
        << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/bar.png\"/><surface path=\"img/point.png\"/>"
           "</surfaces><group id=\"g\"><image id=\"bar\" path=\"img/bar.png\"/>"
           "<image id=\"point\" path=\"img/point.png\"/></group></r>";
    qz::testing::GLRendererWindow window(240, 200);
    ASSERT_TRUE(window.Open());
    qz::testing::GameResources resources;
    ASSERT_TRUE(resources.Load("<?xml version=\"1.0\"?><fonts/>"));

    const qz::testing::Description d(
        "<d><t><transformation_template id=\"f\" resize_point_image=\"point\" pivot_point_image=\"point\" "
        "resize_cursor_image=\"bar\" rotate_cursor_image=\"bar\" distort_cursor_image=\"bar\" "
        "color_lines=\"#255 0 255 0\"/></t><transformation_widget transformation_template=\"f\"/></d>");
    gui::WidgetPtr root(new gui::CWidget());
    root->SetSize(240.f, 200.f);
    boost::intrusive_ptr<gui::CTransformationWidget> frame(new gui::CTransformationWidget("tf"));
    frame->Load(d.Element().GetChild("transformation_widget"), d.Element().GetChild("t"));
    root->AddWidget(frame);
    misc::Poly<4> contour;
    contour.Points[0] = {-50.f, -30.f};
    contour.Points[1] = {50.f, -30.f};
    contour.Points[2] = {50.f, 30.f};
    contour.Points[3] = {-50.f, 30.f};
    frame->SetLocation(misc::Location({100.f, 100.f}, contour, 0.f));
    frame->PivotToCenter();

    qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *root);
    EXPECT_TRUE(qz::testing::NearArgb(f.At(160, 100), kBlack)) << "no cursor drawn before a hover";

    // Over corner 4 at (150, 130): the bar turns by the diagonal's angle plus an eighth turn,
    // about 76 degrees, so it runs nearly up and down through the pointer.
    gui::CCursor::Instance().SetCursor(gui::CCursor::CursorPointer);
    ASSERT_TRUE(frame->OnMouseMove({150, 130}, 0, true));
    EXPECT_EQ(gui::CCursor::Instance().GetCursor(), gui::CCursor::CursorNone);
    f = qz::testing::DrawTree(window, *root);
    const struct {
        int x, y;
        uint32_t colour;
        const char* what;
    } probes[] = {
        {153, 141, kRed, "below the pointer, along the turned bar"},
        {147, 119, kRed, "above the pointer"},
        {162, 127, kBlack, "right of the pointer: the bar no longer lies along x"},
        {138, 133, kBlack, "left of the pointer"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(qz::testing::NearArgb(f.At(p.x, p.y), p.colour))
            << p.what << " at " << p.x << "," << p.y << ": " << std::hex << f.At(p.x, p.y);

    bool outline = false;
    for (int y = 68; y <= 72; ++y)
        outline = outline || qz::testing::NearArgb(f.At(75, y), 0xFF00FF00u);
    EXPECT_TRUE(outline) << "the outline from corner 0 to corner 1 in the line colour";

    EXPECT_FALSE(frame->OnMouseMove({10, 10}, 0, true));
    f = qz::testing::DrawTree(window, *root);
    EXPECT_TRUE(qz::testing::NearArgb(f.At(153, 141), kBlack)) << "the cursor goes with the hover";
}

} // namespace
