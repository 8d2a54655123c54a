// The sample game's loading window drawn on the OpenGL device, checked by reading the frame back.
// (A process builds its texture information once: this test has its own.)
#include <gtest/gtest.h>

#include <filesystem>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "gui/base_window.h"
#include "gui/label_widget.h"
#include "gui/widget_manager.h"
#include "misc/string_table.h"
#include "widget_frame.h"

namespace {

using namespace qz;

// The colour the frame reads wherever nothing is drawn, as the checks beside the logo and around
// the label expect.
constexpr uint32_t kBlack = 0xFF000000u;

// The sample game's loading window, from a copy of the staged game folder.
TEST(LoadingWindowGL, SampleLoadingWindowCentresLogoAndLabel)
{
    // The staged properties, images and fonts are copied to relative paths, the same relative
    // paths the loads below read from.
    const std::filesystem::path staged = std::filesystem::path(QZ_BINARY_DIR) / "game";
    ASSERT_TRUE(std::filesystem::exists(staged / "images/logo.png")) << "the sample game is staged by the build";
    const qz::testing::WorkFolder folder("qz_loading_gl_");
    for (const char* sub : {"properties", "images", "fonts"})
        std::filesystem::copy(staged / sub, sub, std::filesystem::copy_options::recursive);
    gui::CWidgetManager::RegisterStandardWidgets();
    {
        qz::testing::GLRendererWindow window(1024, 768);
        ASSERT_TRUE(window.Open());
        qz::testing::GameResources resources;
        ASSERT_TRUE(resources.Load(qz::testing::ReadAll("properties/fonts.xml")));
        const std::string strings = qz::testing::ReadAll("properties/strings.xml");
        ASSERT_TRUE(misc::CStringTable::Instance().LoadXml(strings.data(), strings.size()));
        core::CSettings settings;
        ASSERT_TRUE(settings.LoadXmlString(qz::testing::ReadAll("properties/guitemplates.xml")));
        const core::CSettingsGroup& templates = settings.GetChild("GUITemplates");

        gui::BaseWindowPtr loading(new gui::CBaseWindow());
        loading->Load(templates.GetChildByAttribute("window", "id", "loading"), templates);
        // The layout pass runs before any size or offset is read.
        loading->UpdateLayout();
        auto logo = loading->GetWidget("logo", false);
        auto label = boost::dynamic_pointer_cast<gui::CLabelWidget>(loading->GetWidget("loading_text", false));
        ASSERT_NE(logo, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), u"Loading...");
        EXPECT_EQ(logo->GetSize(), misc::Vector<float>(160.f, 80.f));
        const misc::Vector<float> labelSize = label->GetSize();
        ASSERT_GT(labelSize.x, 0.f);
        // Centred both ways: logo, a 24-high spacer and the label row, stacked.
        const float top = (768.f - (80.f + 24.f + labelSize.y)) / 2.f;
        // The logo's x is (1024 - 160) / 2 = 432; the label starts 80 + 24 = 104 below the logo's
        // top and is centred across the 1024 width.
        EXPECT_EQ(logo->GetOffset(), misc::Vector<float>(432.f, top));
        EXPECT_EQ(label->GetOffset(), misc::Vector<float>((1024.f - labelSize.x) / 2.f, top + 104.f));

        const qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *loading);
        // Pixels one inside the logo's corners must show its colour, and pixels just left of and
        // just below it the background; NearArgb is used for the logo colour, exact equality for
        // the background.
        const int lx = 432, ly = int(top);
        constexpr uint32_t kLogo = 0xFFC03070u;
        EXPECT_TRUE(qz::testing::NearArgb(f.At(lx + 1, ly + 1), kLogo));
        EXPECT_TRUE(qz::testing::NearArgb(f.At(lx + 159, ly + 79), kLogo));
        EXPECT_EQ(f.At(lx - 1, ly + 1), kBlack);
        EXPECT_EQ(f.At(lx + 1, ly + 80), kBlack);
        // Scans the label's rectangle with a 10-pixel margin: more than 50 drawn pixels must lie
        // inside and none in the margin, so the text is both drawn and kept within the label.
        int lit = 0, outside = 0;
        const int x0 = int(label->GetOffset().x), y0 = int(label->GetOffset().y);
        for (int y = y0 - 10; y < y0 + int(labelSize.y) + 10; ++y)
            for (int x = x0 - 10; x < x0 + int(labelSize.x) + 10; ++x) {
                const bool inside = x >= x0 && x < x0 + int(labelSize.x) && y >= y0 && y < y0 + int(labelSize.y);
                if (f.At(x, y) != kBlack)
                    ++(inside ? lit : outside);
            }
        EXPECT_GT(lit, 50) << "the label's text is drawn in its rectangle";
        EXPECT_EQ(outside, 0);
        // The window and the string table's contents go before the device is released.
        loading.reset();
        misc::CStringTable::Instance().Free();
    }
    graphics::CDirect3D::Instance()->Release(false);
}

} // namespace
