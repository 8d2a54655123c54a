/*
 * Drives CWindow directly through its mouse handlers, Load, and open and close calls, asserting on
 * offsets, flags, the widget list and the effect list. Dragging needs the static renderer that
 * CWindow::SetRenderer installs; its 800 by 600 source resolution bounds where a window may be
 * moved, and DragFixture sets and clears it around each drag test. Effects come from the window
 * effect registry by the names a window template gives. Templates and nodes are built from XML
 * strings through Description.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>

#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/effect.h"
#include "gui/image_widget.h"
#include "gui/window.h"
#include "gui/window_effect_registry.h"
#include "gui_test_helpers.h"

// What a window does without Lua: dragging inside the design area, loading from its template,
// and the show and hide effects of the registry.
namespace {

using namespace qz;
using gui::CWindow;
using qz::testing::Description;

// Every window shares the renderer through a static pointer, so the destructor clears it before
// this member renderer is destroyed.
struct DragFixture : ::testing::Test {
    DragFixture()
    {
        renderer.SetSourceResolution(800, 600);
        CWindow::SetRenderer(&renderer);
    }
    ~DragFixture() override { CWindow::SetRenderer(nullptr); }
    graphics::CRenderer renderer;
};

TEST_F(DragFixture, ADraggedWindowStaysInsideTheDesignArea)
{
    boost::intrusive_ptr<CWindow> window(new CWindow);
    window->SetSize(200.f, 100.f);
    window->SetOffset(300.f, 200.f);
    // The last argument true marks the broadcast pass; only the routed pass, with false, can begin
    // a drag.
    EXPECT_FALSE(window->OnMouseDown({10, 10}, 0, 0, true)) << "the broadcast pass starts no drag";
    EXPECT_FALSE(window->IsDragging());
    EXPECT_TRUE(window->OnMouseDown({10, 10}, 1, 0, false)) << "any button drags";
    struct Step {
        misc::Vector<int> pos;
        misc::Vector<float> offset;
    } steps[] = {
        {{20, 30}, {310.f, 220.f}},     // the grabbed point follows the mouse
        {{-900, -900}, {0.f, 0.f}},     // clamped at the top left
        {{2000, 2000}, {600.f, 500.f}}, // and at the bottom right
    };
    // Positions are in the window's own coordinates, as the routing gives them.
    for (const Step& s : steps) {
        EXPECT_TRUE(window->OnMouseMove(s.pos, 0, false));
        // Checked after both passes: the second pass does not move the window again.
        EXPECT_TRUE(window->OnMouseMove(s.pos, 0, true)) << "the broadcast pass of the same move";
        EXPECT_EQ(window->GetOffset(), s.offset) << s.pos.x << "," << s.pos.y;
    }
    window->OnMouseUp({0, 0}, 1, 0, false);
    EXPECT_FALSE(window->IsDragging());
}

TEST_F(DragFixture, APressThatAChildTakesOrThatMissesTheWindowStartsNoDrag)
{
    std::vector<std::string> journal;
    boost::intrusive_ptr<CWindow> window(new CWindow);
    window->SetSize(200.f, 100.f);
    boost::intrusive_ptr<qz::testing::ProbeWidget> child(new qz::testing::ProbeWidget(&journal, "c"));
    child->SetSize(50.f, 50.f);
    window->AddWidget(child);
    // The 50 by 50 child at the origin takes this press, so the window reports it handled without
    // dragging.
    EXPECT_TRUE(window->OnMouseDown({10, 10}, 0, 0, false));
    EXPECT_FALSE(window->IsDragging());
    EXPECT_FALSE(window->OnMouseDown({250, 10}, 0, 0, false)) << "outside the window";
    window->SetCanDrag(false);
    EXPECT_FALSE(window->OnMouseDown({100, 80}, 0, 0, false)) << "not moveable";
    window->SetCanDrag(true);
    // (100, 80) misses the child but lies inside the 200 by 100 window.
    EXPECT_TRUE(window->OnMouseDown({100, 80}, 0, 0, false));
}

// An effect that counts the windows it was added to.
class CountingEffect : public gui::CEffect {
public:
    static inline int made = 0;
    CountingEffect() { ++made; }
};

TEST(WindowEffects, OpenAndCloseAddTheRegisteredEffects)
{
    misc::CNamedCreatorMap& registry = game::GetWindowEffectRegistry();
    registry.Register(u"test_show", [] { return boost::intrusive_ptr<gui::CEffect>(new CountingEffect); });
    EXPECT_FALSE(registry.Register(u"test_show", {})) << "the first registration wins";
    EXPECT_TRUE(registry.Contains(u"test_show"));
    EXPECT_EQ(registry.Create(u"no_such_effect"), nullptr);

    Description templates("<t><window_template id=\"w\" show_effect=\"test_show\" hide_effect=\"test_show\"/>"
                          "<window_template id=\"missing\" show_effect=\"no_such_effect\"/></t>");
    Description node("<window window_template=\"w\" moveable=\"0\"/>");
    boost::intrusive_ptr<CWindow> window(new CWindow);
    window->Load(node.Element(), templates.Element());
    EXPECT_FALSE(window->IsCanDrag()) << "only \"true\" is true";
    // Reset after Load, so the count covers only the opens and closes below.
    CountingEffect::made = 0;
    window->OnOpen();
    window->OnOpen();
    EXPECT_EQ(CountingEffect::made, 1) << "the show effect plays once per Load";
    EXPECT_TRUE(window->OnClose());
    EXPECT_TRUE(window->OnClose());
    // The two closes add one effect, as the two opens did, leaving two in the window's list.
    EXPECT_EQ(CountingEffect::made, 2);
    EXPECT_EQ(window->GetEffects().size(), 2u);

    boost::intrusive_ptr<CWindow> plain(new CWindow);
    Description other("<window window_template=\"missing\"/>");
    plain->Load(other.Element(), templates.Element());
    plain->OnOpen();
    EXPECT_TRUE(plain->GetEffects().empty()) << "an unknown name creates nothing";
}

TEST(WindowLoad, TheSecondConstructorAndLoadLeaveTwoBackgrounds)
{
    // This constructor already adds a background image widget, the only entry in the list.
    boost::intrusive_ptr<CWindow> window(new CWindow(graphics::CImage(), gui::WidgetId("w")));
    ASSERT_NE(window->GetBackground(), nullptr);
    EXPECT_EQ(window->GetWidgetList().size(), 1u);
    Description templates("<t/>");
    Description node("<window/>");
    window->Load(node.Element(), templates.Element());
    EXPECT_EQ(window->GetWidgetList().size(), 2u);
    const gui::CImageWidget* first = dynamic_cast<const gui::CImageWidget*>(window->GetWidgetList().front().get());
    const gui::CImageWidget* second = dynamic_cast<const gui::CImageWidget*>(window->GetWidgetList().back().get());
    ASSERT_TRUE(first && second);
    EXPECT_TRUE((first == window->GetBackground()) != (second == window->GetBackground()))
        << "Load replaces the member but leaves the first background in the list";
}

} // namespace
