/*
 * Checks the widget factory after the standard widgets are registered. Name lookup is exact, so
 * "Label_widget" is not found. A second registration under a taken name is refused, and Create
 * still makes the first creator's widget. Create with an unknown name returns null and logs the
 * name. Loading a description skips unknown elements without logging. A label template is the
 * first direct child of the template group whose id matches.
 */
#include <gtest/gtest.h>

#include <string>

#include "../graphics/device_test_helpers.h"
#include "gui/label_widget.h"
#include "gui/layout_box.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"

namespace {

using namespace qz;
using gui::CWidget;
using gui::WidgetFactory;
using gui::WidgetPtr;

// Gives its widget a telltale text, which would show up had the refused registration replaced the
// label creator.
CWidget* MakeMarked()
{
    return new CWidget("made by the second creator");
}

TEST(WidgetFactory, FirstRegistrationWinsAndUnknownNamesGiveNull)
{
    gui::CWidgetManager::RegisterStandardWidgets();
    WidgetFactory& factory = WidgetFactory::Instance();
    EXPECT_TRUE(factory.IsRegistered("label_widget"));
    EXPECT_TRUE(factory.IsRegistered("image_widget"));
    EXPECT_FALSE(factory.IsRegistered("Label_widget"));
    EXPECT_FALSE(factory.Register("label_widget", WidgetFactory::Creator(&MakeMarked)));
    WidgetPtr made(factory.Create("label_widget"));
    EXPECT_NE(dynamic_cast<gui::CLabelWidget*>(made.get()), nullptr);

    qz::testing::LogCapture log;
    EXPECT_EQ(factory.Create("image_box"), nullptr);
    EXPECT_TRUE(log.Contains("image_box")) << log.Text();
}

TEST(WidgetFactory, UnknownElementsAreSkippedSilently)
{
    gui::CWidgetManager::RegisterStandardWidgets();
    qz::testing::LogCapture log;
    qz::testing::Description d("<w><image_box id='lost'/><image_widget id='kept'/><label_widget id='too'/></w>");
    WidgetPtr root(new CWidget());
    // "image_box" has no creator, so only "kept" and "too" become children, both in the widget
    // list and in the layout box.
    root->Load(d.Element(), core::CSettingsGroup::Empty());
    EXPECT_EQ(root->GetWidgetList().size(), 2u);
    EXPECT_NE(root->GetWidget("kept", false), nullptr);
    EXPECT_NE(root->GetWidget("too", false), nullptr);
    EXPECT_EQ(log.Text().find("image_box"), std::string::npos) << log.Text();
    EXPECT_EQ(root->GetLayoutBox()->GetChildren().size(), 2u);
}

TEST(WidgetFactory, TemplateRuleTakesTheFirstMatchingDirectChild)
{
    gui::CWidgetManager::RegisterStandardWidgets();
    qz::testing::Description templates(
        "<templates>"
        "<group><label_template id='big' label_font_scale='9'/></group>"
        "<label_template id='big' label_font_scale='2'/>"
        "<label_template id='big' label_font_scale='3'/>"
        "<label_template label_font_scale='5'/>"
        "</templates>");
    qz::testing::Description withEmptyId("<templates><label_template id='' label_font_scale='4'/></templates>");
    struct Case {
        const char* element;
        const core::CSettingsGroup* templates;
        float scale;
    };
    // The nested 'big' (9) is not a direct child, and the first direct 'big' (2) beats the later
    // one (3). An empty id matches a widget that names no template, giving 4. The widget's own
    // scale of 7 overrides the template. With 0.001, the expected scale is the template's 2.
    const Case cases[] = {
        {"<label_widget label_template='big'/>", &templates.Element(), 2.f},
        {"<label_widget label_template='missing'/>", &templates.Element(), 1.f},
        {"<label_widget/>", &templates.Element(), 1.f}, // an element without "id" never matches
        {"<label_widget/>", &withEmptyId.Element(), 4.f},
        {"<label_widget label_template='big' label_font_scale='7'/>", &templates.Element(), 7.f},
        {"<label_widget label_template='big' label_font_scale='0.001'/>", &templates.Element(), 2.f},
    };
    for (const Case& c : cases) {
        qz::testing::Description d(c.element);
        boost::intrusive_ptr<gui::CLabelWidget> label(new gui::CLabelWidget());
        label->Load(d.Element(), *c.templates);
        EXPECT_FLOAT_EQ(label->GetFontScale(), c.scale) << c.element;
    }
}

} // namespace
