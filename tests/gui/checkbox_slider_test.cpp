/*
 * Drives check boxes, radio groups and sliders loaded from the templates below into an event
 * window on the recording device, and checks their layout, events, sounds and fades. The program's
 * time manager reads g_Now, so Advance moves time by exact milliseconds and then updates the
 * window; this lets the check mark's alpha be checked at known points of its fade. The suite
 * shares one set of flat test images built in SetUpTestSuite. Each test gets a fresh window, whose
 * events arrive as "name id" strings, and a fresh sound record.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "core/timer.h"
#include "gui/checkbox_widget.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/slider_widget.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"
#include "widget_resources.h"

// Check boxes, radio groups and sliders on the recording device, with the program's clock on a
// test clock for the check mark's fade.
namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CCheckboxWidget;
using gui::CRadioButtonGroupWidget;
using gui::CSliderWidget;
using qz::testing::Description;
using qz::testing::EventWindow;
using qz::testing::HeardSounds;

// Milliseconds, read by the clock lambda below on every query. Setting that clock during static
// initialisation puts it in place before any test, and the comma expression turns the call into a
// bool that SetUpTestSuite asserts.
double g_Now = 0;
// Before anything asks for the program's time manager.
const bool g_ClockSet = (core::CTimeManager::SetInstanceClock([] { return g_Now; }), true);

// Only "cb" has a gray box, a check time of 200 and sounds. "left" moves the text to the left of
// the box, and "plain" is the bare style the radio groups use. The slider's insets keep 10 pixels
// free at each end of its track.
const char* const kTemplates =
    "<t><checkbox_template id=\"cb\" box_image=\"box\" check_image=\"check\" gray_box_image=\"gray\" "
    "gray_check_image=\"check\" font=\"main\" indent=\"4\" check_time=\"200\" sound_on_check=\"click\" "
    "sound_on_check_true=\"on\" sound_on_check_false=\"off\"/>"
    "<checkbox_template id=\"left\" box_image=\"box\" check_image=\"check\" font=\"main\" indent=\"4\" "
    "text_loc=\"left\"/>"
    "<checkbox_template id=\"plain\" box_image=\"box\" check_image=\"check\" font=\"main\" indent=\"4\"/>"
    "<slider_template id=\"s\" slider_image=\"track\" thumb_image=\"thumb\" sound=\"slide\">"
    "<named_object name=\"insets\"><i left=\"10\" right=\"10\"/></named_object></slider_template></t>";

struct Controls : ::testing::Test {
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(g_ClockSet);
        // Each image is given as id, width, height and one fill colour. The box is 16 x 16, the
        // check mark 10 x 8, the track 200 x 18 and the thumb 20 x 24; the layout numbers in the
        // tests come from these sizes.
        qz::testing::RecordingWidgetSuite::SetUp("qz_checkbox_slider_",
                                                 {{"box", 16, 16, 0xFFFFFFFFu},
                                                  {"check", 10, 8, 0xFFFFFFFFu},
                                                  {"gray", 16, 16, 0xFF808080u},
                                                  {"track", 200, 18, 0xFFFFFFFFu},
                                                  {"thumb", 20, 24, 0xFFFFFFFFu}});
    }
    static void TearDownTestSuite() { qz::testing::RecordingWidgetSuite::TearDown(); }

    // Loads the element, with the fixture's templates, into the window, or into w when one is
    // given; the tests check for a null result before using it.
    template <class W>
    boost::intrusive_ptr<W> Loaded(const std::string& element, boost::intrusive_ptr<W> w = nullptr)
    {
        return described.LoadInto<W>(*window, element, w);
    }
    // The program's clock moves on and every widget of the window gets its frame.
    void Advance(int ms)
    {
        // The time manager takes the new time first, so the widgets' Update reads it.
        g_Now += ms;
        core::CTimeManager::Instance().Update();
        window->Update();
    }
    // The check mark's alpha shows how far its fade has run, from 0 to 255.
    static int Alpha(const CCheckboxWidget& box) { return box.GetCheckImage()->GetColor().Alpha; }

    qz::testing::DescribedWidgets described{kTemplates};
    boost::intrusive_ptr<EventWindow> window{new EventWindow};
    HeardSounds sounds;
};


TEST_F(Controls, CheckBoxPartsFollowTheTextPlace)
{
    const auto right = Loaded<CCheckboxWidget>("<checkbox_widget checkbox_template=\"cb\" text=\"abcde\"/>");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->GetBoxImage()->GetOffset(), misc::Vector<float>(0.f, 0.f));
    // The 10 x 8 mark is centred in the 16 x 16 box: (16 - 10) / 2 = 3 and (16 - 8) / 2 = 4.
    EXPECT_EQ(right->GetCheckImage()->GetOffset(), misc::Vector<float>(3.f, 4.f));
    // The label starts after the box and the indent, at 16 + 4 = 20; five characters make it 50
    // wide, for a total of 70.
    EXPECT_EQ(right->GetLabel()->GetOffset(), misc::Vector<float>(20.f, 0.f));
    EXPECT_EQ(right->GetLabel()->GetSize(), misc::Vector<float>(50.f, 16.f));
    EXPECT_EQ(right->GetSize(), misc::Vector<float>(70.f, 16.f));
    EXPECT_EQ(right->GetPreferredSize(), misc::Vector<float>(66.f, 16.f)) << "the indent is not counted";

    const auto left = Loaded<CCheckboxWidget>("<checkbox_widget checkbox_template=\"left\" text=\"abcde\"/>");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->GetLabel()->GetOffset(), misc::Vector<float>(0.f, 0.f));
    // With the text on the left, the box follows the 50-wide label and the indent, at 54, and the
    // mark sits 3 further in, at 57.
    EXPECT_EQ(left->GetBoxImage()->GetOffset(), misc::Vector<float>(54.f, 0.f));
    EXPECT_EQ(left->GetCheckImage()->GetOffset(), misc::Vector<float>(57.f, 4.f));
    left->SetTextLoc(7);
    EXPECT_EQ(left->GetTextLoc(), 0) << "other places are ignored";
}

TEST_F(Controls, CheckBoxEventsSoundsAndHover)
{
    const auto box = Loaded<CCheckboxWidget>("<checkbox_widget id=\"box\" checkbox_template=\"cb\" text=\"abcde\"/>");
    ASSERT_TRUE(box);
    window->events.clear();
    // Without the notify flag nothing is sent; with it, every call sends check_changed, even one
    // that changes nothing.
    box->Check(true, false);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(window->events.empty());
    box->Check(true, true);
    box->Check(false, true);
    box->Check(false, true);
    EXPECT_EQ(window->events, (std::vector<std::string>(3, "check_changed box"))) << "also when unchanged";

    window->events.clear();
    // The unspecified state reads as unchecked and shows the gray box, without an event.
    box->SetUnspecifiedState();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(window->events.empty());
    EXPECT_FALSE(box->GetGrayBoxImage()->HasFlags(CBaseWidget::FlagHidden));
    // In the direct pass any mouse button toggles; the broadcast pass returns false and leaves the
    // state alone.
    EXPECT_TRUE(box->OnMouseDown({5, 5}, CBaseWidget::RightButton, 0, false)) << "any button";
    EXPECT_TRUE(box->IsChecked()) << "a click from the unspecified state checks";
    EXPECT_TRUE(box->GetGrayBoxImage()->HasFlags(CBaseWidget::FlagHidden));
    EXPECT_FALSE(box->OnMouseDown({5, 5}, 0, 0, true)) << "not in the broadcast pass";
    box->OnMouseDown({5, 5}, 0, 0, false);
    EXPECT_FALSE(box->IsChecked());
    // Only the two clicks made sounds, each playing the check sound and then the sound for the new
    // value; the Check calls above played none.
    EXPECT_EQ(sounds.names, (std::vector<std::string>{"click", "on", "click", "off"}));

    window->events.clear();
    // The direct move at (5, 5) enters. In the broadcast pass (69, 15) is still inside, x = 70
    // leaves, and a further move outside sends nothing more.
    box->OnMouseMove({5, 5}, 0, false);
    box->OnMouseMove({6, 5}, 0, true);
    box->OnMouseMove({69, 15}, 0, true);
    box->OnMouseMove({70, 5}, 0, true);
    box->OnMouseMove({80, 5}, 0, true);
    EXPECT_EQ(window->events, (std::vector<std::string>{"overed box", "lost_over box"})) << "x = width is outside";
}

TEST_F(Controls, CheckMarkFadesOnTheRootClock)
{
    const auto box = Loaded<CCheckboxWidget>("<checkbox_widget checkbox_template=\"cb\" text=\"a\"/>");
    ASSERT_TRUE(box);
    // Advance(0) brings the time manager up to date first, then the mark's clock starts from 0.
    Advance(0);
    box->GetCheckTimer()->SetTime(0);
    box->Check(true, false);
    Advance(100);
    // With a check time of 200, after 100 ms the alpha is 255 * 100 / 200 = 127.5, kept as 127.
    EXPECT_EQ(Alpha(*box), 127);
    box->Check(false, false);
    // Turned back at 100, the clock runs down 50 ms to 50: 255 * 50 / 200 = 63.75, kept as 63.
    Advance(50);
    EXPECT_EQ(Alpha(*box), 63) << "the reversal falls from the value reached";
    box->Check(true, false);
    // 300 ms from 50 would pass 200, so the clock stops there and the mark is opaque.
    Advance(300);
    EXPECT_EQ(Alpha(*box), 255);
    EXPECT_EQ(box->GetCheckTimer()->GetTime(), 200) << "held at the fade time";

    box->SetUnspecifiedState();
    Advance(0);
    // The unspecified state clears the mark at once.
    EXPECT_EQ(Alpha(*box), 0);
    // Unchecking from the unspecified state jumps the mark to opaque and then fades it out, so
    // after 100 ms it is at 127.
    box->Check(false, true);
    EXPECT_TRUE(box->GetGrayCheckImage()->HasFlags(CBaseWidget::FlagHidden));
    Advance(0);
    EXPECT_EQ(Alpha(*box), 255) << "from the unspecified state the mark starts opaque";
    Advance(100);
    EXPECT_EQ(Alpha(*box), 127);

    // Built by hand rather than from a template, the box shows the mark fully on its first Update
    // after a check.
    boost::intrusive_ptr<CCheckboxWidget> made(new CCheckboxWidget(graphics::CImage("box"), graphics::CImage("check"),
                                                                   nullptr, u"", gui::WidgetId(), 0, 0));
    made->Check(true, false);
    made->Update();
    EXPECT_FALSE(made->GetCheckImage()->HasFlags(CBaseWidget::FlagHidden));
    EXPECT_EQ(Alpha(*made), 255) << "a box only constructed shows an opaque mark";
}

TEST_F(Controls, RadioGroupColumnsAndChecks)
{
    const auto group = Loaded<CRadioButtonGroupWidget>(
        "<radio_group_widget id=\"group\" checkbox_template=\"plain\" columns_count=\"2\"><buttons>"
        "<b caption=\"a\"/><b caption=\"bbb\"/><b caption=\"cc\"/><b caption=\"d\"/><b caption=\"e\"/></buttons>"
        "</radio_group_widget>");
    ASSERT_TRUE(group);
    std::vector<CCheckboxWidget*> boxes;
    for (const auto& b : group->GetButtons())
        boxes.push_back(b.get());
    ASSERT_EQ(boxes.size(), 5u);
    // Each box is 16 for the box, plus 4 for the indent, plus 10 per caption character.
    EXPECT_EQ(boxes[1]->GetSize().x, 50.f) << "16 + 4 + 30";
    // With five boxes in two columns, the first column holds three rows of 16 and the second,
    // starting at x = 60, holds the other two.
    const misc::Vector<float> at[] = {{0, 0}, {0, 16}, {0, 32}, {60, 0}, {60, 16}};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(boxes[i]->GetOffset(), at[i]) << i;
    // The width is 60 plus the widest box of the second column, 30 for a one-character caption;
    // the height is three rows of 16.
    EXPECT_EQ(group->GetSize(), misc::Vector<float>(90.f, 48.f));
    EXPECT_EQ(group->GetChecked(), -1) << "no box checked at first";

    window->events.clear();
    // Only the group's change_checked reaches the window; the box's own check_changed does not.
    group->Check(1);
    EXPECT_EQ(group->GetChecked(), 1);
    EXPECT_EQ(window->events, (std::vector<std::string>{"change_checked group"})) << "the boxes' events stop";
    // The first update brings the time up to date, and the 10 ms that follow run past the group's
    // 5 ms fade.
    Advance(0);
    Advance(10);
    EXPECT_EQ(Alpha(*boxes[1]), 255) << "the group's 5 ms fade runs without a template check time";
    window->events.clear();
    // (5, 20) is the second row of the first column, box 1, which is already checked: the call
    // returns false and sends no event.
    EXPECT_FALSE(group->OnMouseDown({5, 20}, 0, 0, false)) << "the checked box";
    EXPECT_TRUE(window->events.empty());
    // (65, 20) is the second row of the second column, box 4.
    EXPECT_TRUE(group->OnMouseDown({65, 20}, 0, 0, false));
    EXPECT_EQ(group->GetChecked(), 4);
    EXPECT_EQ(window->events, (std::vector<std::string>{"change_checked group"}));
    EXPECT_TRUE(sounds.names.empty()) << "the boxes' own clicks do not run in a group";
    window->events.clear();
    // An index past the five boxes leaves none checked and sends no event.
    group->Check(7);
    EXPECT_EQ(group->GetChecked(), -1);
    EXPECT_TRUE(window->events.empty());

    const auto one = Loaded<CRadioButtonGroupWidget>(
        "<radio_group_widget checkbox_template=\"plain\" columns_count=\"-3\"><buttons><b caption=\"a\"/>"
        "<b caption=\"b\"/></buttons></radio_group_widget>");
    EXPECT_EQ(one->GetColumnsCount(), 1) << "a negative count is one column";
    // One column of two 30-wide boxes makes 30 x 32.
    EXPECT_EQ(one->GetSize(), misc::Vector<float>(30.f, 32.f));
}

TEST_F(Controls, SliderPositionsPressesAndDrags)
{
    const auto slider = Loaded<CSliderWidget>("<slider_widget id=\"s\" slider_template=\"s\"/>");
    ASSERT_TRUE(slider);
    // The width comes from the 200 track and the height from the 24-high thumb.
    EXPECT_EQ(slider->GetSize(), misc::Vector<float>(200.f, 24.f)) << "as tall as its taller image from the start";
    EXPECT_EQ(slider->GetThumbImage()->GetOffset().y, 0.f);
    // (24 - 18) / 2 = 3.
    EXPECT_EQ(slider->GetSliderImage()->GetOffset().y, 3.f) << "the track centred";
    // y = 22 is below the 18-high track, which spans 3 to 20, but still on the thumb.
    EXPECT_TRUE(slider->OnMouseDown({15, 22}, 0, 0, false)) << "the thumb's lower end, below the track: a drag";
    EXPECT_TRUE(slider->IsDragging());
    slider->OnMouseUp({15, 22}, 0, 0, false);
    sounds.names.clear();
    // The thumb's left edge runs from the 10 inset to 200 - 10 - 20 = 170, a span of 160 pixels;
    // 0.5 puts it at 10 + 80 = 90.
    const float x[] = {10.f, 170.f, 90.f};
    const float values[] = {0.f, 1.f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        slider->SetValue(values[i], false);
        EXPECT_EQ(slider->GetThumbImage()->GetOffset().x, x[i]) << values[i];
    }
    slider->SetValue(0.f, false);
    window->events.clear();
    // A press puts the thumb's centre on the pointer. The left edge lands at 60 - 10 = 50, which
    // is 40 of the 160 past the inset, so the value is 0.25; the press also sends value_changed
    // and plays the slide sound.
    EXPECT_TRUE(slider->OnMouseDown({60, 12}, 0, 0, false));
    EXPECT_EQ(slider->GetValue(), 0.25f);
    EXPECT_EQ(window->events, (std::vector<std::string>{"value_changed s"}));
    EXPECT_EQ(sounds.names, (std::vector<std::string>{"slide"}));
    // Presses beyond either end clamp to 0 and 1.
    slider->OnMouseDown({5, 12}, 0, 0, false);
    EXPECT_EQ(slider->GetValue(), 0.f);
    slider->OnMouseDown({199, 12}, 0, 0, false);
    EXPECT_EQ(slider->GetValue(), 1.f);
    EXPECT_FALSE(slider->OnMouseDown({100, 40}, 0, 0, false)) << "below the track";

    window->events.clear();
    // Out-of-range values clamp. Without the notify flag there is no event; with it there is one
    // per call, changed or not.
    slider->SetValue(1.5f, false);
    EXPECT_EQ(slider->GetValue(), 1.f);
    EXPECT_TRUE(window->events.empty());
    slider->SetValue(0.3f, true);
    slider->SetValue(0.3f, true);
    EXPECT_EQ(window->events.size(), 2u);

    // Only the width is taken; the height stays that of the images.
    slider->SetSize(300.f, 50.f);
    EXPECT_EQ(slider->GetSize(), misc::Vector<float>(300.f, 24.f)) << "the height follows the images";
    slider->SetSize(200.f, 24.f);

    sounds.names.clear();
    slider->SetValue(0.f, false);
    // A press on the thumb starts a drag without moving the value.
    EXPECT_TRUE(slider->OnMouseDown({15, 12}, 0, 0, false)) << "on the thumb: a drag";
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_EQ(slider->GetValue(), 0.f);
    // While dragging, broadcast moves and the release follow the pointer's x even far off the
    // slider, clamped to 0 and 1.
    EXPECT_TRUE(slider->OnMouseMove({400, 90}, 0, true));
    EXPECT_EQ(slider->GetValue(), 1.f) << "the drag follows the pointer off the slider";
    EXPECT_TRUE(slider->OnMouseUp({-50, 90}, 0, 0, true));
    EXPECT_EQ(slider->GetValue(), 0.f) << "and ends at the release outside";
    EXPECT_FALSE(slider->IsDragging());
    // After the release, a direct move is no longer handled.
    EXPECT_FALSE(slider->OnMouseMove({100, 12}, 0, false));
    EXPECT_EQ(sounds.names, (std::vector<std::string>{"slide", "slide"}));

    // Through the widget manager a drag move over the slider arrives in both passes.
    window->SetSize(400.f, 100.f);
    // A real manager delivers both passes for these mouse calls.
    gui::CWidgetManager manager;
    manager.SetMainWindow(window);
    manager.Update();
    // (15, 5) is on the thumb at value 0, so this starts a drag.
    manager.OnMouseDown({15, 5}, 0, 0);
    window->events.clear();
    // Over the slider the move arrives both direct and broadcast, so the value is set, and
    // reported, twice.
    manager.OnMouseMove({100, 5}, 0);
    EXPECT_EQ(window->events, (std::vector<std::string>(2, "value_changed s")));
    window->events.clear();
    manager.OnMouseMove({100, 80}, 0);
    EXPECT_EQ(window->events, (std::vector<std::string>{"value_changed s"})) << "off the slider: the broadcast only";
    manager.OnMouseUp({100, 80}, 0, 0);
    manager.Shutdown();
}

} // namespace
