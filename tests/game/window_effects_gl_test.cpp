// The window effects drawn on the OpenGL device and read back: the shadow of a window opened with
// the show effect, and a closing window that its proxy keeps on screen until it removes itself.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "app/application.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "game/draw_window_widget.h"
#include "game/window_show_hide_effect.h"
#include "gui/base_window.h"
#include "graphics/device_test_helpers.h"
#include "gui/widget_frame.h"
#include "misc/poly.h"
#include "misc/rect.h"

namespace {

using namespace qz;

// This is the time the installed clock returns. At() sets it.
double g_Now = 0;
// Before anything asks for the program's time manager.
const bool g_ClockSet = (core::CTimeManager::SetInstanceClock([] { return g_Now; }), true);

// The show effect grows from half size over 100 ms. The hide effect shrinks to half size over 200
// ms. The shadow is black at alpha 128.
const char* const kEffects = R"(<?xml version="1.0"?><Effects>
  <gui_effect id="show_window_effect" begin_scale="0.5 0.5" end_scale="1 1" time="100" shift_time="0"/>
  <gui_effect id="hide_window_effect" begin_scale="1 1" end_scale="0.5 0.5" time="200" shift_time="0"
              end_color="#255 255 255 255"/>
  <gui_effect id="shadow_window_effect" shadow_color="#128 0 0 0" no_shadow_color="#0 0 0 0"/>
</Effects>)";

// kDimmed is kBackground with each colour channel halved (0x30 to 0x18, 0x80 to 0x40, 0xF0 to
// 0x78), about what the alpha-128 black shadow leaves.
constexpr uint32_t kBackground = 0xFF3080F0u, kDimmed = 0xFF184078u, kRed = 0xFFFF0000u;

// Fills its whole rectangle with one colour.
class Filler : public gui::CWidget {
public:
    explicit Filler(uint32_t argb) : m_Color(argb) {}
    void DoDraw(graphics::CRenderer* renderer) override
    {
        renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0, 0, m_Size.x, m_Size.y)), m_Color);
        gui::CWidget::DoDraw(renderer);
    }

private:
    graphics::Color m_Color;
};

// The window and its Filler child have the same size, so the whole window shows `argb`.
boost::intrusive_ptr<gui::CBaseWindow> FilledWindow(float x, float y, float w, float h, uint32_t argb)
{
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow);
    window->SetOffset(x, y);
    window->SetSize(w, h);
    boost::intrusive_ptr<Filler> fill(new Filler(argb));
    fill->SetSize(w, h);
    window->AddWidget(fill);
    return window;
}

// Sets the clock to a fixed base plus `ms` and updates the time manager, so effects see the new
// time on their next update.
void At(float ms)
{
    g_Now = 1000000.0 + ms;
    core::CTimeManager::Instance().Update();
}

TEST(WindowEffectsGL, AShownWindowDimsTheRestAndAClosingOneStaysUntilItsProxyGoes)
{
    // Checks that the clock was installed before the test builds anything that reads the time
    // manager.
    ASSERT_TRUE(g_ClockSet);
    core::CApplication app;
    ASSERT_TRUE(app.GetSettings()->LoadXmlString(kEffects));
    qz::testing::GLRendererWindow gl(400, 300);
    ASSERT_TRUE(gl.Open());
    At(0);
    auto parent = FilledWindow(0, 0, 400, 300, kBackground);
    EXPECT_TRUE(qz::testing::NearArgb(qz::testing::DrawTree(gl, *parent).At(20, 20), kBackground));

    auto shown = FilledWindow(150, 110, 100, 80, kRed);
    parent->AddChildWindow(shown);
    shown->AddEffect(new game::CWindowShowEffect);
    // At 150 the 100 ms show has ended. After two updates the frame has the full shadow over the
    // parent and the red window on top.
    At(150);
    parent->Update();
    parent->Update();
    const qz::testing::WidgetFrame dimmed = qz::testing::DrawTree(gl, *parent);
    EXPECT_TRUE(qz::testing::NearArgb(dimmed.At(20, 20), kDimmed)) << std::hex << dimmed.At(20, 20);
    EXPECT_TRUE(qz::testing::NearArgb(dimmed.At(200, 150), kRed)) << "the window itself is not dimmed";

    shown->AddEffect(new game::CWindowHideEffect);
    // The hide effect is added before the window is removed, so the proxy it makes keeps drawing
    // the closed window.
    parent->RemoveChildWindow();
    At(250);
    parent->Update();
    const qz::testing::WidgetFrame halfway = qz::testing::DrawTree(gl, *parent);
    EXPECT_TRUE(qz::testing::NearArgb(halfway.At(200, 150), kRed)) << "the proxy draws the closed window";
    // At 250 the hide has run 100 of its 200 ms, so the scale is 0.75 about the centre (200, 150).
    // That gives a 75 x 60 box from (162.5, 120) to (237.5, 180), which leaves (155, 115) outside.
    EXPECT_FALSE(qz::testing::NearArgb(halfway.At(155, 115), kRed)) << "scaled to 3/4 about its centre";
    // At 350 the hide's 200 ms from 150 are over. The second Update lets the proxy go, leaving
    // only the background filler.
    At(350);
    parent->Update();
    parent->Update();
    const qz::testing::WidgetFrame gone = qz::testing::DrawTree(gl, *parent);
    EXPECT_TRUE(qz::testing::NearArgb(gone.At(200, 150), kBackground)) << std::hex << gone.At(200, 150);
    EXPECT_TRUE(qz::testing::NearArgb(gone.At(20, 20), kBackground)) << "no shadow left";
    EXPECT_TRUE(parent->GetWidgetList().size() == 1u) << "the proxy is gone";
}

} // namespace
