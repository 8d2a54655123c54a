// Widget trees built from descriptions and drawn on the OpenGL device, checked by reading the
// frame back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "gui/base_window.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/widget_manager.h"
#include "misc/string_table.h"
#include "widget_frame.h"

namespace {

using namespace qz;
using graphics::Color;

// The colour the probes expect wherever nothing was drawn.
constexpr uint32_t kBlack = 0xFF000000u;

// An hbox of a white image and a red label inside a clipping, tinted parent.
TEST(WidgetsGL, BoxesClipAndTintTheirChildren)
{
    const qz::testing::WorkFolder folder("qz_widgets_gl_", "properties");
    ASSERT_TRUE(qz::testing::WriteMainFont());
    // A 40 by 20 opaque white image. With the root at (20, 10) it covers columns 20 to 59 and rows
    // 10 to 29, and it pushes the label 40 to the right in the hbox.
    ASSERT_TRUE(fixtures::WriteBytes("img/white.png", fixtures::MakePng(std::vector<uint32_t>(40 * 20, 0xFFFFFFFFu), 40, 20)));
    std::ofstream("properties/resources.xml")
        << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"fonts/main.png\"/><surface path=\"img/white.png\"/>"
           "</surfaces><group id=\"g\"><image id=\"font_main\" path=\"fonts/main.png\"/>"
           "<image id=\"white\" path=\"img/white.png\"/></group></r>";
    // -65536 is 0xFFFF0000 read as a signed 32-bit value, the opaque red that the glyph probes
    // expect.
    const std::string fonts = "<?xml version=\"1.0\"?><fonts><font id=\"main\" image=\"font_main\" "
                              "file=\"fonts/main.xml\" color=\"-65536\"/></fonts>";
    gui::CWidgetManager::RegisterStandardWidgets();
    {
        // The window, resources and tree live in this scope so that they are gone before the
        // device is released at the end of the test.
        qz::testing::GLRendererWindow window(200, 100);
        ASSERT_TRUE(window.Open());
        qz::testing::GameResources resources;
        ASSERT_TRUE(resources.Load(fonts));

        core::CSettings gui;
        ASSERT_TRUE(gui.LoadXmlString("<?xml version=\"1.0\"?><d><templates><label_template id=\"t\" font=\"main\"/>"
                                      "</templates><w width=\"100\" height=\"30\"><hbox>"
                                      "<image_widget id=\"img\" image=\"white\"/>"
                                      "<label_widget id=\"lbl\" label_template=\"t\" text=\"ABCDEFGHIJ\"/>"
                                      "</hbox></w></d>"));
        const core::CSettingsGroup& d = gui.GetChild("d");
        gui::WidgetPtr root(new gui::CWidget());
        root->Load(d.GetChild("w"), d.GetChild("templates"));
        root->UpdateLayoutOffsets();
        root->SetOffset(20, 10);
        root->AddFlags(gui::CBaseWidget::FlagClipDraw);
        // Each channel is multiplied by the tint. White gives 255, 255 times 128/255 and 0, that
        // is 0xFFFF8000. The red font stays 0xFFFF0000 because its green and blue are already 0.
        root->SetColor(Color(255, 255, 128, 0)); // alpha, red, green, blue
        // 40 is the image's width, so the label starts at window column 20 + 40 = 60.
        ASSERT_EQ(root->GetWidget("lbl", false)->GetOffset(), misc::Vector<float>(40.f, 0.f));

        const qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *root);
        // The root clips to columns 20 to 119. Glyphs sit every 10 columns from 60 and are 8 wide,
        // so the sixth spans 110 to 117 and the seventh, from 120, falls outside.
        const struct {
            int x, y;
            uint32_t colour;
            const char* what;
        } probes[] = {
            {21, 11, 0xFFFF8000u, "image, white times the tint"},
            {59, 29, 0xFFFF8000u, "image's last pixel"},
            {59, 30, kBlack, "below the image"},
            {19, 11, kBlack, "left of the parent"},
            {62, 15, 0xFFFF0000u, "first glyph, red font times the tint"},
            {112, 15, 0xFFFF0000u, "sixth glyph, inside the clip"},
            {117, 15, 0xFFFF0000u, "sixth glyph's last column"},
            {122, 15, kBlack, "seventh glyph, clipped"},
            {69, 15, kBlack, "gap between glyphs"},
        };
        for (const auto& p : probes)
            EXPECT_TRUE(qz::testing::NearArgb(f.At(p.x, p.y), p.colour))
                << p.what << " at " << p.x << "," << p.y << ": " << std::hex << f.At(p.x, p.y);

        // Scale 2: the label's update scales it about its own origin, so each glyph doubles.
        auto label = boost::dynamic_pointer_cast<gui::CLabelWidget>(root->GetWidget("lbl", false));
        ASSERT_NE(label, nullptr);
        label->SetFontScale(2);
        label->ResizeToFitText(true);
        // Twice the unscaled height of 12.
        EXPECT_EQ(label->GetSize().y, 24.f);
        // The scale takes effect in the update, so the tree is updated before it is drawn again.
        root->Update();
        const qz::testing::WidgetFrame scaled = qz::testing::DrawTree(window, *root);
        EXPECT_TRUE(qz::testing::NearArgb(scaled.At(74, 32), 0xFFFF0000u)) << std::hex << scaled.At(74, 32);
        // At a pitch of 20 the first glyph spans 60 to 75 and the gap spans 76 to 79.
        EXPECT_EQ(scaled.At(77, 15), kBlack) << "the doubled gap";
        EXPECT_TRUE(qz::testing::NearArgb(scaled.At(81, 15), 0xFFFF0000u)) << "second glyph starts at 80";
        // Released while the window and resources still exist.
        root.reset();
    }
    graphics::CDirect3D::Instance()->Release(false);
}

} // namespace
