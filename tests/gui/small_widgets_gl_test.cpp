// The progress bar and the image box drawn on the OpenGL device: the progress image is cut, not
// squeezed; the hosted widget of an image box is clipped to the insets.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "fixtures/imagewriter.h"
#include "gui/image_box_widget.h"
#include "gui/image_widget.h"
#include "gui/progress_bar_widget.h"
#include "widget_frame.h"

namespace {

using namespace qz;

// Fully opaque ARGB colours. The probes compare pixels with NearArgb rather than for exact
// equality.
constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

TEST(SmallWidgetsGL, TheProgressImageIsCutAtTheValueAndTheHostedWidgetAtTheInsets)
{
    const qz::testing::WorkFolder folder("qz_small_widgets_gl_", "properties");
    // "halves": 40 x 4, red on the left, blue on the right.
    std::vector<uint32_t> halves(40 * 4);
    // i % 40 is the column, so columns 0 to 19 are red and 20 to 39 are blue, in every one of the
    // 4 rows.
    for (size_t i = 0; i < halves.size(); ++i)
        halves[i] = i % 40 < 20 ? kRed : kBlue;
    ASSERT_TRUE(fixtures::WriteBytes("img/halves.png", fixtures::MakePng(halves, 40, 4)));
    ASSERT_TRUE(fixtures::WriteBytes("img/white.png", fixtures::MakePng(std::vector<uint32_t>(64, kWhite), 8, 8)));
    // The resources file declares both surfaces and places the images "halves" and "white" in
    // group "g", so CImage can find them by id.
    std::ofstream("properties/resources.xml")
        << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/halves.png\"/><surface path=\"img/white.png\"/>"
           "</surfaces><group id=\"g\"><image id=\"halves\" path=\"img/halves.png\"/>"
           "<image id=\"white\" path=\"img/white.png\"/></group></r>";
    qz::testing::GLRendererWindow window(240, 120);
    ASSERT_TRUE(window.Open());
    qz::testing::GameResources resources;
    ASSERT_TRUE(resources.Load("<?xml version=\"1.0\"?><fonts/>"));

    gui::WidgetPtr root(new gui::CWidget());
    root->SetSize(240.f, 120.f);
    boost::intrusive_ptr<gui::CProgressBarWidget> bar(new gui::CProgressBarWidget(gui::WidgetId("bar"), 0, 0));
    // The frame image is empty, so only the progress image draws over the black background.
    bar->SetImages(graphics::CImage(), graphics::CImage("halves"));
    bar->SetSize(200.f, 20.f);
    // A value of 0.25 on a width of 200 leaves 50 pixels of progress. The image is still mapped
    // over all 200 pixels, so pixel 45 reads texture column 45 * 40 / 200 = 9, which is red.
    bar->SetValue(0.25f);
    root->AddWidget(bar);

    // A box 100 x 40 at (0, 60) with insets 10 all round; its hosted red image is 200 x 80.
    boost::intrusive_ptr<gui::CImageBoxWidget> box(new gui::CImageBoxWidget(gui::WidgetId(), gui::WidgetId(), 0, 0));
    box->SetSize(100.f, 40.f);
    box->SetOffset(0.f, 60.f);
    box->SetInsets({10.f, 10.f, 10.f, 10.f});
    boost::intrusive_ptr<gui::CImageWidget> hosted(
        new gui::CImageWidget(graphics::CImage("white"), gui::WidgetId(), 0, 0));
    // The box's inner area is 80 x 20, from (10, 70) to (90, 90). The larger hosted widget is cut
    // to that area, so a probe at (88, 88) is white and probes in the insets are black.
    hosted->SetSize(200.f, 80.f);
    box->SetWidget(hosted.get());
    root->AddWidget(box);

    qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *root);
    const struct {
        int x, y;
        uint32_t colour;
        const char* what;
    } probes[] = {
        {2, 10, kRed, "the left of the progress image"},
        {45, 10, kRed, "still the left half at the cut: the image is not squeezed"},
        {52, 10, kBlack, "past the value"},
        {150, 10, kBlack, "the rest of the bar"},
        {12, 72, kWhite, "the hosted widget inside the insets"},
        {88, 88, kWhite, "its last pixel inside"},
        {5, 80, kBlack, "left inset"},
        {50, 95, kBlack, "bottom inset"},
        {95, 65, kBlack, "right inset"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(qz::testing::NearArgb(f.At(p.x, p.y), p.colour))
            << p.what << " at " << p.x << "," << p.y << ": " << std::hex << f.At(p.x, p.y);

    // The value is clamped to 1, so the whole bar shows. Pixel 196 reads texture column 196 * 40 /
    // 200 = 39, which is blue.
    bar->SetValue(1.7f);
    f = qz::testing::DrawTree(window, *root);
    // A box image: its right edge keeps the picture's right part.
    EXPECT_TRUE(qz::testing::NearArgb(f.At(196, 10), kBlue)) << std::hex << f.At(196, 10);
    // The value is clamped to 0, so no progress is drawn and pixel 2 stays black.
    bar->SetValue(-1.f);
    f = qz::testing::DrawTree(window, *root);
    EXPECT_TRUE(qz::testing::NearArgb(f.At(2, 10), kBlack)) << std::hex << f.At(2, 10);
    // Drops the surfaces this test loaded that are no longer in use.
    core::CTextureManager::Instance().PurgeUnusedSurfaces();
}

} // namespace
