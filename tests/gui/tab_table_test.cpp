#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "gui/button_widget.h"
#include "gui/image_widget.h"
#include "gui/tab_widget.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"
#include "widget_resources.h"

// The tab widget on the recording device, with images and the font "main" (glyphs 10 apart, 12
// high) loaded as the game loads them.
namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CTabWidget;
using qz::testing::Description;
using qz::testing::EventWindow;

const char* const kTemplates =
    "<t><button_template id=\"tab80\" image=\"tab80\"/><label_template id=\"lt\" font=\"main\"/>"
    "<button_template id=\"text\" image=\"tiny\" label_template=\"lt\"/>"
    "<tab_template id=\"top\" button_template=\"tab80\" tab_offset_left=\"10\" tab_space=\"6\" back_image=\"back\" "
    "tab_offset_bottom=\"4\"/>"
    "<tab_template id=\"left\" button_template=\"text\" alignment_left=\"true\"/></t>";

struct Tabs : ::testing::Test {
    static void SetUpTestSuite()
    {
        ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
        s_Resources = std::make_unique<qz::testing::WidgetResources>(
            "qz_tab_table_", std::vector<qz::testing::TestImage>{{"tab80", 320, 30, 0xFFFFFFFFu},
                                                                 {"tiny", 4, 1, 0xFFFFFFFFu},
                                                                 {"back", 400, 300, 0xFFFFFFFFu}});
        ASSERT_TRUE(s_Resources->Load());
        gui::CWidgetManager::RegisterStandardWidgets();
    }
    static void TearDownTestSuite()
    {
        s_Resources.reset();
        graphics::CDirect3D::Instance()->Release(false);
    }

    template <class W>
    boost::intrusive_ptr<W> Loaded(const std::string& element, boost::intrusive_ptr<W> w = nullptr)
    {
        m_Descriptions.push_back(std::make_unique<Description>("<d>" + std::string(kTemplates) + element + "</d>"));
        const core::CSettingsGroup& d = m_Descriptions.back()->Element();
        const core::CSettingsGroup& node = *d.GetChildren().back();
        if (!w)
            w = dynamic_cast<W*>(gui::WidgetFactory::Instance().Create(node.GetId()));
        EXPECT_TRUE(w);
        if (w) {
            w->Load(node, d.GetChild("t"));
            window->AddWidget(w);
        }
        return w;
    }

    static std::unique_ptr<qz::testing::WidgetResources> s_Resources;
    std::vector<std::unique_ptr<Description>> m_Descriptions;
    boost::intrusive_ptr<EventWindow> window{new EventWindow};
};

std::unique_ptr<qz::testing::WidgetResources> Tabs::s_Resources;

const char* const kThreeTabs =
    "<tab_widget id=\"tabs\" tab_template=\"top\"><named_object name=\"tabs\"><list>"
    "<tab id=\"one\" caption=\"One\"/><tab id=\"two\" caption=\"Two\"/><other/><tab id=\"three\"/>"
    "</list></named_object></tab_widget>";

TEST_F(Tabs, TabsInARowTheirLayersAndTheSelection)
{
    const auto tabs = Loaded<CTabWidget>(kThreeTabs);
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->EnumPanels(), 3) << "only \"tab\" elements make panels";
    const float x[] = {10.f, 84.f, 158.f};
    const int layers[] = {int(gui::CWidget::LayerAlwaysOnTop), 4, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->GetPanelTab(i)->GetOffset(), misc::Vector<float>(x[i], 0.f)) << i;
        EXPECT_EQ(tabs->GetPanelTab(i)->GetLayer(), layers[i]) << i;
    }
    EXPECT_EQ(tabs->GetSelectedPanel(), 0) << "\"selected\" absent: the first";
    EXPECT_FALSE(tabs->GetPanelContent(0)->HasFlags(CBaseWidget::FlagHidden));
    EXPECT_TRUE(tabs->GetPanelContent(1)->HasFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled));

    window->events.clear();
    tabs->SelectPanel(1);
    EXPECT_EQ(tabs->GetPanelTab(0)->GetLayer(), 5);
    EXPECT_EQ(tabs->GetPanelTab(1)->GetLayer(), int(gui::CWidget::LayerAlwaysOnTop));
    tabs->SelectPanel(2);
    EXPECT_EQ(tabs->GetPanelTab(1)->GetLayer(), 4) << "3 - 1 + 2";
    EXPECT_EQ(window->events, (std::vector<std::string>(2, "panel_selected tabs")));
    window->events.clear();
    tabs->SelectPanel(5);
    tabs->SelectPanel(2);
    EXPECT_TRUE(window->events.empty());

    // A press on the selected tab does nothing; on another, "pressed" goes up before the selection.
    gui::CButtonWidget* selected = tabs->GetPanelTab(2);
    selected->OnMouseDown({5, 5}, 0, 0, false);
    selected->OnMouseUp({5, 5}, 0, 0, false);
    EXPECT_TRUE(window->events.empty());
    gui::CButtonWidget* first = tabs->GetPanelTab(0);
    first->OnMouseDown({5, 5}, 0, 0, false);
    first->OnMouseUp({5, 5}, 0, 0, false);
    ASSERT_EQ(window->events.size(), 2u);
    EXPECT_EQ(window->events[0].rfind("pressed", 0), 0u);
    EXPECT_EQ(window->events[1], "panel_selected tabs");
    EXPECT_EQ(tabs->GetSelectedPanel(), 0);

    EXPECT_EQ(tabs->GetPanelContent(gui::WidgetId("two")), tabs->GetPanelContent(1));
    EXPECT_EQ(tabs->GetPanelContent(gui::WidgetId("none")), nullptr);
    EXPECT_EQ(tabs->FindPanel(gui::WidgetId("three")), 2);
}

TEST_F(Tabs, PanelsFitTheBackgroundUnderTheTabs)
{
    const auto tabs = Loaded<CTabWidget>(kThreeTabs);
    ASSERT_TRUE(tabs);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->GetPanelContent(i)->GetSize(), misc::Vector<float>(400.f, 296.f)) << i;
    EXPECT_EQ(tabs->GetSize(), misc::Vector<float>(400.f, 326.f));
    EXPECT_EQ(tabs->GetBackImage()->GetOffset(), misc::Vector<float>(0.f, 26.f));
    EXPECT_EQ(tabs->GetBackImage()->GetSize(), misc::Vector<float>(400.f, 300.f));
}

TEST_F(Tabs, AColumnOfTabsTakesTheWidestTab)
{
    const auto tabs = Loaded<CTabWidget>(
        "<tab_widget tab_template=\"left\"><named_object name=\"tabs\"><list><tab caption=\"123456789\"/>"
        "<tab caption=\"12345678901\"/><tab caption=\"1234567890\"/></list></named_object></tab_widget>");
    ASSERT_TRUE(tabs);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->GetPanelTab(i)->GetSize().x, 110.f) << i;
        EXPECT_EQ(tabs->GetPanelContent(i)->GetOffset().x, 110.f) << i;
    }
}

TEST_F(Tabs, WithoutTabsTheCommonKeysAreNotRead)
{
    boost::intrusive_ptr<CTabWidget> kept(new CTabWidget(gui::WidgetId("keep"), 0, 0));
    kept->SetOffset(5.f, 6.f);
    Loaded<CTabWidget>("<tab_widget id=\"other\" x=\"50\" tab_template=\"top\"/>", kept);
    EXPECT_EQ(kept->GetId(), gui::WidgetId("keep"));
    EXPECT_EQ(kept->GetOffset(), misc::Vector<float>(5.f, 6.f));
    EXPECT_EQ(kept->EnumPanels(), 0);
    EXPECT_EQ(kept->GetPreferredSize(), misc::Vector<float>(0.f, 0.f));
}

} // namespace
