// Windows and the cursor sprite drawn on the OpenGL device: the nine-part background's tile steps,
// the tool tip kept inside its window, a child window over a hidden parent, and the custom cursor
// centred on the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "fake_shell.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "gui/cursor.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/widget_manager.h"
#include "gui/window.h"
#include "widget_frame.h"

namespace {

using namespace qz;

// Colours of the clear, of the red image, and of the green image and pointer sprite.
constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

// Each test gets a work folder holding a font and four opaque images listed in resources.xml, the
// standard widgets registered, a 200 by 100 GL window open and the fonts loaded. Members are built
// in declaration order, so the folder exists before SetUp writes into it.
struct WindowGL : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(qz::testing::WriteMainFont());
        // 48 by 48, so a window with this background and no size starts at 48 by 48.
        ASSERT_TRUE(fixtures::WriteBytes("img/frame.png", fixtures::MakePng(std::vector<uint32_t>(48 * 48, 0xFFFFFFFFu), 48, 48)));
        ASSERT_TRUE(fixtures::WriteBytes("img/red.png", fixtures::MakePng(std::vector<uint32_t>(40 * 40, kRed), 40, 40)));
        ASSERT_TRUE(fixtures::WriteBytes("img/green.png", fixtures::MakePng(std::vector<uint32_t>(20 * 20, kGreen), 20, 20)));
        // The cursor test below expects this 8 by 8 green sprite.
        ASSERT_TRUE(fixtures::WriteBytes("img/pointer.png", fixtures::MakePng(std::vector<uint32_t>(8 * 8, kGreen), 8, 8)));
        std::ofstream("properties/resources.xml")
            << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"fonts/main.png\"/><surface path=\"img/frame.png\"/>"
               "<surface path=\"img/red.png\"/><surface path=\"img/green.png\"/><surface path=\"img/pointer.png\"/>"
               "</surfaces><group id=\"g\"><image id=\"font_main\" path=\"fonts/main.png\"/>"
               "<image id=\"frame\" path=\"img/frame.png\"/><image id=\"red\" path=\"img/red.png\"/>"
               "<image id=\"green\" path=\"img/green.png\"/><image id=\"gui_cursors_pointer\" path=\"img/pointer.png\"/>"
               "</group></r>";
        gui::CWidgetManager::RegisterStandardWidgets();
        ASSERT_TRUE(window.Open());
        ASSERT_TRUE(resources.Load("<?xml version=\"1.0\"?><fonts><font id=\"main\" image=\"font_main\" "
                                   "file=\"fonts/main.xml\"/></fonts>"));
    }
    void TearDown() override
    {
        // The cursor is a process-wide instance. It is reset and its shell pointer cleared because
        // the shell it was given is a local of the test and dies with it.
        gui::CCursor::Instance().Reset();
        gui::CCursor::Instance().SetSystemIntegration(nullptr);
        graphics::CDirect3D::Instance()->Release(false);
    }

    // A window of the template "wt" (given here), with the label template "lt" in the font "main".
    static boost::intrusive_ptr<gui::CWindow> LoadWindow(const std::string& windowTemplate)
    {
        core::CSettings gui;
        if (!gui.LoadXmlString("<?xml version=\"1.0\"?><d><t><label_template id=\"lt\" font=\"main\"/>" + windowTemplate +
                               "</t><window window_template=\"wt\"/></d>"))
            return nullptr;
        const core::CSettingsGroup& d = gui.GetChild("d");
        boost::intrusive_ptr<gui::CWindow> w(new gui::CWindow);
        w->Load(d.GetChild("window"), d.GetChild("t"));
        return w;
    }

    const qz::testing::WorkFolder folder{"qz_window_gl_", "properties"};
    qz::testing::GLRendererWindow window{200, 100};
    qz::testing::GameResources resources;
};

// One test: the texture manager and fonts are the process's, and load once.
TEST_F(WindowGL, WindowsAndTheCursorSprite)
{
    {
    SCOPED_TRACE("tile steps and tool tip");
    const boost::intrusive_ptr<gui::CWindow> w = LoadWindow(
        "<window_template id=\"wt\" background=\"frame\" tile_step_x=\"8\" tile_step_y=\"8\" label_template=\"lt\"/>");
    ASSERT_NE(w, nullptr);
    // With steps of 8, a middle of 16 leaves 32 for the borders.
    EXPECT_EQ(w->GetSize(), misc::Vector<float>(48.f, 48.f)) << "the background's size; its middle is two steps";
    w->SetSize(100.f, 100.f);
    // 100 less the 32 of the borders is 68, which rounds up to 72, the next multiple of 8, and 72
    // + 32 = 104.
    EXPECT_EQ(w->GetSize(), misc::Vector<float>(104.f, 104.f)) << "inner 68 rounded up to 72";
    EXPECT_EQ(w->GetBackground()->GetSize(), misc::Vector<float>(104.f, 104.f));

    ASSERT_NE(w->GetToolTipLabel(), nullptr);
    w->ShowToolTip({5, 10}, u"ABCDEFGHIJ");
    EXPECT_FALSE(w->GetToolTipLabel()->HasFlags(gui::CBaseWidget::FlagHidden));
    EXPECT_GE(w->GetToolTipLabel()->GetSize().x, 90.f);
    // A label about 100 wide centred on x = 5 would start at -45; it is moved to the window's left
    // edge instead.
    EXPECT_EQ(w->GetToolTipLabel()->GetOffset(), misc::Vector<float>(0.f, 10.f)) << "not -45";
    w->HideToolTip();
    // Hiding leaves FlagHidden as the only flag.
    EXPECT_EQ(w->GetToolTipLabel()->GetFlags(), uint32_t(gui::CBaseWidget::FlagHidden));
    }
    {
    SCOPED_TRACE("tool-tip background insets");
    // Negative insets: the background reaches 6 beyond the label on the sides and 4 above and
    // below it, and it is the background that is kept inside the window.
    const boost::intrusive_ptr<gui::CWindow> w = LoadWindow(
        "<window_template id=\"wt\" background=\"frame\" label_template=\"lt\" tool_tip_background=\"green\">"
        "<tool_tip_background_insets left=\"-6.9\" top=\"-4\" right=\"-6\" bottom=\"-4\"/></window_template>");
    ASSERT_NE(w, nullptr);
    w->SetSize(200.f, 100.f);
    gui::CLabelWidget* label = w->GetToolTipLabel();
    ASSERT_NE(label, nullptr);
    w->ShowToolTip({5, 90}, u"AB");
    const misc::Vector<float> size = label->GetSize();
    ASSERT_GT(size.x, 0.f);
    ASSERT_GT(size.y, 0.f);
    // Left -6.9 counts as -6, so the label sits 6 right of the background's left edge at 0 and 4
    // above its bottom edge at 100.
    EXPECT_EQ(label->GetOffset(), misc::Vector<float>(6.f, 100.f - size.y - 4.f))
        << "the background's left edge at 0 (insets are whole numbers), its bottom edge at the window's";
    w->Update();
    const gui::CImageWidget* back = w->GetToolTipBackground();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetOffset(), misc::Vector<float>(0.f, 100.f - size.y - 8.f)) << "fitted at the next update";
    // The width is the label's whole width plus 6 on each side, and the height is plus 4 above and
    // below.
    EXPECT_EQ(back->GetSize(), misc::Vector<float>(std::trunc(size.x) + 12.f, std::trunc(size.y) + 8.f));

    w->ShowToolTip({100, 20}, u"AB");
    EXPECT_EQ(label->GetOffset(), misc::Vector<float>(100.f - size.x / 2.f, 20.f)) << "room enough: centred on the point";
    }
    {
    SCOPED_TRACE("child window over a hidden parent");
    boost::intrusive_ptr<gui::CBaseWindow> parent(new gui::CBaseWindow);
    parent->SetSize(200.f, 100.f);
    parent->AddWidget(new gui::CImageWidget(gui::WidgetId("red"), gui::WidgetId(), 0, 0));
    boost::intrusive_ptr<gui::CBaseWindow> child(new gui::CBaseWindow);
    child->SetOffset(10.f, 10.f);
    // The red 40 by 40 image sits at the parent's origin. The green 20 by 20 child window at (10,
    // 10) covers 10 to 29, so (20, 20) is over both and (35, 35) is over the red only.
    child->AddWidget(new gui::CImageWidget(gui::WidgetId("green"), gui::WidgetId(), 0, 0));
    parent->AddChildWindow(child);

    qz::testing::WidgetFrame f = qz::testing::DrawTree(window, *parent);
    EXPECT_EQ(f.At(20, 20), kGreen) << "the child window over the parent's children";
    EXPECT_EQ(f.At(35, 35), kRed);
    parent->AddFlags(gui::CBaseWidget::FlagHidden);
    f = qz::testing::DrawTree(window, *parent);
    EXPECT_EQ(f.At(35, 35), kBlack) << "a hidden window shows none of its children";
    EXPECT_EQ(f.At(20, 20), kGreen) << "but still its child window";
    }
    SCOPED_TRACE("custom cursor");
    qz::testing::FakeShell shell;
    // Client position (50, 40). The 8 by 8 sprite centred there covers columns 46 to 53 and rows
    // 36 to 43, which the four probes below straddle.
    shell.cursorPos = {150, 90}; // the shell's client area starts at (100, 50) on the screen
    gui::CCursor& cursor = gui::CCursor::Instance();
    cursor.Reset();
    cursor.SetSystemIntegration(&shell);
    cursor.EnableCustomCursors(true);
    cursor.Update();
    ASSERT_NE(cursor.GetCurrentImage(), nullptr);

    graphics::CRenderer& r = window.Renderer();
    // Clears to black each time, so only the cursor shows in the frame it returns.
    auto drawCursor = [&] {
        EXPECT_TRUE(r.BeginScene());
        r.Clear(graphics::Color(kBlack));
        cursor.Draw(&r);
        qz::testing::WidgetFrame f;
        f.pixels = window.ReadFrame(f.width, f.height);
        r.EndScene();
        return f;
    };
    qz::testing::WidgetFrame f = drawCursor();
    EXPECT_EQ(f.At(50, 40), kGreen);
    EXPECT_EQ(f.At(47, 37), kGreen);
    EXPECT_EQ(f.At(44, 40), kBlack) << "the sprite's centre is the hot spot";
    EXPECT_EQ(f.At(55, 40), kBlack);

    // A square picture in the middle of the window: bars 50 wide on both sides.
    r.SetSourceResolution(100, 100);
    // Client (20, 40), inside the left bar.
    shell.cursorPos = {100 + 20, 50 + 40};
    f = drawCursor();
    EXPECT_EQ(f.At(20, 40), kBlack) << "nothing over a windowed letterbox bar";
    EXPECT_EQ(f.At(50, 40), kBlack) << "not even clamped to the edge";
    // Client (100, 50) maps to design (50, 50); the sprite is drawn centred on window pixel (100,
    // 50).
    shell.cursorPos = {100 + 100, 50 + 50};
    f = drawCursor();
    EXPECT_EQ(f.At(100, 50), kGreen) << "design (50, 50) is the window's middle";

    cursor.SetCursor(gui::CCursor::CursorNone);
    cursor.Update();
    f = drawCursor();
    EXPECT_EQ(f.At(100, 50), kBlack) << "CursorNone draws nothing";
}

} // namespace
