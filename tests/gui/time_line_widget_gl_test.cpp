// The timeline's scale drawn on the OpenGL device: a short tick at every frame, a longer one with a
// time label every labelled second, and the thumb centred on the current frame.
#include <gtest/gtest.h>

#include "../graphics/device_test_helpers.h"
#include "gui/time_line_scale.h"
#include "gui/time_line_widget.h"
#include "gui_test_helpers.h"
#include "widget_frame.h"
#include "widget_resources.h"

namespace {

using namespace qz;
using gui::CTimeLineWidget;

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;

TEST(TimeLineWidgetGL, ScaleTicksLabelsAndThumb)
{
    qz::testing::WidgetResources resources(
        "qz_timeline_gl_", {{"dark", 4, 4, kBlack}, {"thumb", 4, 20, kRed}, {"close", 64, 16, kBlack}});
    qz::testing::GLRendererWindow window(400, 120);
    ASSERT_TRUE(window.Open());
    ASSERT_TRUE(resources.Load());
    gui::CWidgetManager::RegisterStandardWidgets();

    // 10 frames a second, 5 pixels a frame, frame 0 at 20 in the scale bar; the scale strip starts
    // at x 100 of the timeline and is 20 high. "00:00" is 50 pixels wide in the test font, so a
    // label stands every 2 seconds: frames 0, 20, 40...
    const qz::testing::Description d(
        "<d><t><button_template id=\"close\" image=\"close\"/></t>"
        "<time_line_widget width=\"400\" height=\"120\" length=\"10\" frames_per_second=\"10\" step_line=\"5\" "
        "font=\"main\" back_image=\"dark\" scale_bar_image=\"dark\" thumb_image=\"thumb\" anim_bar_image=\"dark\">"
        "<button_widget id=\"button_close\" abs_pos=\"true\" button_template=\"close\"/>"
        "<image_widget id=\"panel_labels\" abs_pos=\"true\"/><image_widget id=\"panel_main\" abs_pos=\"true\" x=\"100\">"
        "<image_widget id=\"panel_scale\" abs_pos=\"true\" height=\"20\"/>"
        "<image_widget id=\"panel_animations\" abs_pos=\"true\"/></image_widget></time_line_widget></d>");
    gui::WidgetPtr root(new gui::CWidget());
    root->SetSize(400.f, 120.f);
    boost::intrusive_ptr<CTimeLineWidget> timeline(new CTimeLineWidget(gui::WidgetId(), 0, 10, 5.f));
    timeline->Load(d.Element().GetChild("time_line_widget"), d.Element().GetChild("t"));
    ASSERT_TRUE(timeline->GetScaleBar());
    root->AddWidget(timeline);
    timeline->SetCurrentFrame(30, false);
    root->Update();

    const qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *root);
    // A vertical line on a whole x lands on the pixel column that starts there.
    auto x = [](int frame) { return 100 + 20 + frame * 5; };
    const struct {
        int x, y;
        uint32_t colour;
        const char* what;
    } probes[] = {
        {x(1), 2, kWhite, "a frame's tick"},
        {x(1), 8, kBlack, "... a third of the strip long"},
        {x(1) + 2, 2, kBlack, "between two ticks"},
        {x(20), 8, kWhite, "a labelled frame's tick reaches half the strip"},
        {x(21), 8, kBlack, "the next one does not"},
        {x(30), 2, kRed, "the thumb on the current frame"},
        {x(30) - 3, 2, kBlack, "the thumb is 4 wide and centred"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(qz::testing::NearArgb(f.At(p.x, p.y), p.colour))
            << p.what << " at " << p.x << "," << p.y << ": " << std::hex << f.At(p.x, p.y);
    // The label "00:02" under frame 20: glyph ink in the lower half of the strip around its tick.
    int ink = 0;
    for (int px = x(20) - 25; px < x(20) + 25; ++px)
        for (int py = 11; py < 20; ++py)
            ink += qz::testing::NearArgb(f.At(px, py), kWhite);
    EXPECT_GT(ink, 20) << "the time label below the long tick";
}

} // namespace
