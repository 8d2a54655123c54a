// The "debug_render" setting is read once per process, at the first widget drawn: this test has a
// process of its own.
#include <gtest/gtest.h>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "graphics/renderer.h"
#include "graphics/vertex.h"
#include "gui/widget.h"

namespace {

using namespace qz;

// Loads settings whose debug_render attribute is "true" and installs them for every widget. It
// then draws one 10 x 20 widget on the recording device and checks the vertices that reached
// DrawPrimitiveUP.
TEST(DebugOutline, EveryWidgetOutlinesItsRectangleWhenTheSettingIsExactlyTrue)
{
    core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlString("<?xml version=\"1.0\"?><settings debug_render=\"true\"/>"));
    gui::CBaseWidget::SetApplicationSettings(&settings);
    auto* device = qz::testing::UseRecordingDevice();
    ASSERT_NE(device, nullptr);
    {
        graphics::CRenderer renderer;
        renderer.InitWindow(false, true, 100, 100);
        gui::WidgetPtr w(new gui::CWidget("w", 1));
        w->SetSize(10, 20);
        w->SetColor(graphics::Color(255, 0, 255, 0));
        ASSERT_TRUE(renderer.BeginScene());
        // Clearing after BeginScene leaves only the calls made by the widget's draw and by the
        // flush that follows.
        device->ClearCalls();
        w->Draw(&renderer);
        // The calls are read only after Flush, so the count also covers what the renderer sends
        // when flushing.
        renderer.Flush();
        size_t vertices = 0;
        for (const auto* call : device->CallsOf(device::Call::DrawPrimitiveUP)) {
            // Data holds raw vertices, so its byte size divided by sizeof(Vertex) gives the count
            // in each call.
            const auto* v = reinterpret_cast<const graphics::Vertex*>(call->Data.data());
            const size_t n = call->Data.size() / sizeof(graphics::Vertex);
            for (size_t i = 0; i < n; ++i)
                EXPECT_EQ(v[i].diffuse, 0xFF00FF00u) << "drawn in the widget's colour";
            vertices += n;
        }
        // Eight is two vertices for each of the four sides.
        EXPECT_EQ(vertices, 8u) << "four edges";
        renderer.EndScene();
    }
    // Clearing the global settings pointer and releasing the device leave nothing behind for later
    // code in the process.
    gui::CBaseWidget::SetApplicationSettings(nullptr);
    graphics::CDirect3D::Instance()->Release(false);
}

} // namespace
