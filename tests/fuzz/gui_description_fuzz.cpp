// GUI descriptions from untrusted XML: every "window" element is loaded as a window with the
// sample's style templates, laid out, updated, drawn on the recording device and given a few
// events routed by the widget manager.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/settings.h"
#include "fuzz/driver/seeds.h"
#include "graphics/direct3d.h"
#include "graphics/renderer.h"
#include "gui/base_window.h"
#include "gui/widget_manager.h"
#include "gui/window.h"
#include "misc/messages.h"
#include "platforms/gl/recording_device.h"
#include "support/read_file.h"

namespace {

using namespace qz;

// Factory given to the graphics singleton, so the renderer's system is a recording device rather
// than a real one.
std::unique_ptr<device::ISystem> MakeRecordingSystem()
{
    return std::make_unique<device::CRecordingSystem>();
}

struct World {
    // Order matters here: widget kinds are registered and the recording factory is installed
    // before the renderer's window is initialised, and the style templates from the sample's
    // guitemplates.xml are read last.
    World()
    {
        gui::CWidgetManager::RegisterStandardWidgets();
        graphics::CDirect3D::Instance()->SetSystemFactory(&MakeRecordingSystem);
        renderer.InitWindow(false, true, 800, 600);
        const std::string text =
            qz::testing::ReadAll(std::string(QZ_SOURCE_DIR) + "/sample/properties/guitemplates.xml");
        templates.LoadXmlString(text);
    }
    graphics::CRenderer renderer;
    core::CSettings templates;
};

World& TheWorld()
{
    // Allocated on the first call and never deleted, so the renderer and templates outlive every
    // run, and no destructor for them runs at process exit.
    static World* world = new World();
    return *world;
}

// Takes one window element through its whole life: loading with the templates, layout, resizing to
// 640 by 480, attaching to a fresh widget manager, drawing, mouse and key input, then closing,
// emptying and shutting down.
void Exercise(const core::CSettingsGroup& element, const core::CSettingsGroup& templates, graphics::CRenderer& r)
{
    using namespace qz::platform;
    gui::WindowPtr window(new gui::CWindow());
    window->Load(element, templates);
    window->UpdateLayout();
    window->SetSize(640, 480);
    gui::CWidgetManager manager;
    manager.SetViewport({80.f, 0.f, 640.f, 480.f}, {1.f, 1.f});
    manager.SetMainWindow(window);
    // Two frames, so whatever the first update set up is updated and drawn a second time.
    for (int frame = 0; frame < 2; ++frame) {
        manager.Update();
        manager.Draw(&r);
    }
    // Three points: near the top-left corner, at the centre of the 640 by 480 window, and one
    // outside it with a negative x and a y past 480.
    for (const misc::Vector<int>& p : {misc::Vector<int>(10, 10), misc::Vector<int>(320, 240), misc::Vector<int>(-5, 700)}) {
        const LPARAM at = MakeLParam(p.x, p.y);
        // At each point the sequence is a move, a press, a move, a release, a double click with
        // its release, and a right click, all sent with no window handle.
        for (uint32_t m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                           WM_RBUTTONDOWN, WM_RBUTTONUP})
            manager.ProcessMessage(nullptr, m, 0, at);
        // MakeWParam(0, unsigned(-120)) puts -120 in the high word, which is one wheel notch
        // backwards in the Windows convention.
        manager.ProcessMessage(nullptr, WM_MOUSEWHEEL, MakeWParam(0, unsigned(-120)), at);
    }
    // The tooltip is placed at (600, 5), near the top-right corner of the 640-wide window.
    window->ShowToolTip({600, 5}, u"tip");
    manager.ProcessMessage(nullptr, WM_KEYDOWN, 'A', 0);
    manager.ProcessMessage(nullptr, WM_CHAR, 'a', 0);
    // Editing keys and characters for a focused edit box (the presses above may have focused one).
    for (WPARAM key : {VK_LEFT, VK_HOME, VK_END, VK_UP, VK_DOWN, VK_BACK, VK_DELETE, VK_RETURN, VK_PRIOR, VK_NEXT})
        manager.ProcessMessage(nullptr, WM_KEYDOWN, key, 0);
    // 0xD83D is a lone high surrogate and 0x0436 is a Cyrillic letter, so an edit box also
    // receives an unpaired surrogate and non-ASCII input.
    for (WPARAM ch : {WPARAM(' '), WPARAM('\n'), WPARAM(0xD83D), WPARAM(0x0436), WPARAM('z')})
        manager.ProcessMessage(nullptr, WM_CHAR, ch, 0);
    manager.ProcessMessage(nullptr, WM_KEYUP, VK_ESCAPE, 0);
    // One more update after the input, so the changes the messages caused are processed before
    // teardown.
    manager.Update();
    window->HideToolTip();
    // Teardown order: close, remove every widget, update once more with the window empty, then
    // shut the manager down before it and the window go out of scope.
    window->OnClose();
    window->RemoveAllWidgets();
    manager.Update();
    manager.Shutdown();
}

// Depth first, so nested windows are found too.
void FindWindows(const core::CSettingsGroup& group, const core::CSettingsGroup& templates, graphics::CRenderer& r,
                 int& budget)
{
    // budget is shared by reference across the recursion and is checked before each child, so no
    // more windows are exercised over the whole document than the starting budget, however deeply
    // they are nested.
    for (const core::CSettingsGroup* c = group.GetFirstChildRef(); c && budget > 0; c = c->GetNextSiblingRef()) {
        // Only elements whose id is "window" are exercised; other elements are only searched.
        if (c->GetId().Equals(core::SettingsName("window"))) {
            --budget;
            Exercise(*c, templates, r);
        }
        // The recursion also enters a window that was just exercised, so a window nested inside
        // another, like the seed's "nested", is exercised separately as well.
        FindWindows(*c, templates, r, budget);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The shared world is built on the first input and reused by every later one.
    World& world = TheWorld();
    core::CSettings doc;
    // Input that does not parse is skipped.
    if (!core::CSettings::ParseInto(doc, reinterpret_cast<const char*>(data), size))
        return 0;
    // Every window gets the GUITemplates child of the sample's template file as its templates,
    // whatever the input contains.
    const core::CSettingsGroup& templates = world.templates.GetChild("GUITemplates");
    // At most eight windows per input, which bounds the time a single input can take.
    int budget = 8;
    FindWindows(doc, templates, world.renderer, budget);
    return 0;
}

// The seeds are the sample's two GUI files plus hand-written documents with out-of-range numbers
// (negative sizes, nan, 1e30, a flex of 4294967295), unknown templates and widgets, empty
// attributes, and nested windows and boxes.
std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    std::vector<std::string> seeds = {
        qz::testing::ReadAll(std::string(QZ_SOURCE_DIR) + "/sample/properties/guitemplates.xml"),
        qz::testing::ReadAll(std::string(QZ_SOURCE_DIR) + "/sample/properties/gui.xml"),
        R"(<?xml version="1.0"?><GUI><window id="small" width="500" height="400">
<lua_widget id="lw" lua="main" lua_overload_table="Cursor" x="0" y="0" width="500" height="400" layer="-1"/>
<lua_widget lua="" lua_overload_table=""/><alpha_image_widget id="sign" image="gui_cursors_hand" x="20" y="20"/>
<alpha_image_widget/><image_box_widget imagebox_template="none" frame_image="logo" stretch="Fill"/>
<image_box_widget frame_image="" stretch="height" width="-4" height="1e30"><named_object name="insets">
<insets left="-1" top="nan" right="1e38"/></named_object><label_widget label_template="default" text="in"/>
</image_box_widget><progress_bar_widget frame="logo" progress="logo" width="200" height="20"/>
<progress_bar_widget frame="" progress="none"/><clip_widget clip="no_such_clip" x="5" y="300"/><clip_widget/>
<toolbar_widget back_image="logo" draggable="false" x="250" y="10"><button_widget button_template="icon_button"/>
</toolbar_widget><toolbar_widget back_image="" x="10" y="10" width="300" height="300"/>
<flash_widget id="movie" x="100" y="100"/></window></GUI>)",
        R"(<?xml version="1.0"?><GUI><window id="w" width="300" height="200" orient="vertical" pack="center" align="end">
<insets left="5" top="6" right="7" bottom="8"/>
<hbox flex="1" pack="end"><image_widget id="i" image="logo" x="3" y="4" color="#0x80 255 010 0" layer="2"/>
<spacer flex="2" width="10"/><label_widget id="l" label_template="default" text="$3 $$ x" justification="right top"
multi_string_flag="true" label_font_scale="0"/></hbox>
<vbox align="stretch"><image_widget abs_pos="true" x="-40" y="1e9" width="-5"/><unknown_widget/></vbox>
<window id="nested"><label_widget label_template="" text="" layer="-1"/></window></window></GUI>)",
        R"(<?xml version="1.0"?><window width="1" height="1"><hbox><hbox><hbox><vbox><spacer flex="4294967295"/>
<spacer flex="-3"/><label_widget id="a" label_template="default" text="Loading" multi_string_flag="true"/>
</vbox></hbox></hbox></hbox></window>)",
        R"(<?xml version="1.0"?><GUI><window id="menu" window_template="window_template" lua="main"
lua_overload_table="MainMenu" moveable="true" x="100" y="50"><vbox><label_widget label_template="default" text="Menu"/>
</vbox></window><window id="quit" window_template="no_such_template" lua="" on_action_script="Quit" moveable="false">
<hbox><image_widget image="gui_cursors_hand"/></hbox></window></GUI>)",
        R"(<?xml version="1.0"?><GUI><window id="widgets" width="400" height="300" tool_tip_text="window">
<edit_widget id="e" edit_template="name_edit" text="abc" max_chars="-4" multiline="true" horz_scroll="true"
vert_scroll="true" x="0" y="0" tool_tip_text="edit"/>
<edit_widget edit_template="missing" text="" max_chars="2"/>
<scroll_widget scroll_template="scroll" max_value="-3" page_size="1e30" value="nan" mouse_wheel_k="-2" button_value="0"/>
<scroll_widget scroll_template="" vertical="false" max_value="0"/>
<list_widget id="l" list_template="credits_list" list_height="-3" selected="-7" x="10" y="10"><named_object name="strings">
<strings><string text="a"/><string/><string text="$3"/></strings></named_object></list_widget>
<list_widget list_template="combo_list" selected="99"/>
<combobox_widget id="c" combobox_template="level_combo" list_height="0" selected="-1"><named_object name="strings">
<strings><string text="x"/><string text="y"/></strings></named_object></combobox_widget>
<combobox_widget combobox_template="none" selected="5"/>
<button_widget button_template="icon_button" tool_tip_text=""/></window></GUI>)",
        R"(<?xml version="1.0"?><GUI><window id="more" width="500" height="400">
<checkbox_widget checkbox_template="sound_check" text="Sound" checked="true" x="5" y="5"/>
<checkbox_widget checkbox_template="none"/>
<radio_group_widget checkbox_template="sound_check" columns_count="-5"><buttons><b caption="a"/><b/><c caption="c"/>
</buttons></radio_group_widget>
<radio_group_widget columns_count="0"/>
<slider_widget slider_template="volume" value="7.5" x="300" y="5"/><slider_widget slider_template="" value="-1"/>
<tab_widget tab_template="options_tabs" selected="9"><named_object name="tabs"><list><tab caption="A"><label_widget
label_template="default" text="x"/></tab><tab/><tab caption="C" selected="1"/></list></named_object></tab_widget>
<tab_widget tab_template="options_tabs"/>
<table_widget table_template="records_table" table_height="2" has_title="true" enable_selection="true"
selection_back="" x="10" y="200"><named_object name="rows"><rows><row><cell flex="-3" width="40" height="10"/>
<cell flex="2"><label_widget label_template="default" text="t"/></cell></row><row/><row><x/><cell back_image="none"
flex="99999999"/></row><row><cell/><cell/><cell/></row></rows></named_object></table_widget>
<table_widget table_template="none" table_height="-1"/></window></GUI>)",
        R"(<?xml version="1.0"?><GUI><window id="editors" width="640" height="480">
<tree_widget id="tree" tree_template="none" x="0" y="0"/><tree_widget tree_template=""/>
<time_line_widget id="tl" x="0" y="200" width="600" height="200" length="3" frames_per_second="-4" step_line="0.1"
scale_offset="-20" draggable="true" font="default" keypoint_image="logo" anim_image_normal="logo"
anim_image_assigned="" anim_bar_image="logo" back_image="logo" scale_bar_image="logo" thumb_image="logo">
<named_object name="vertical_scroll"><s scroll_template="scroll"/></named_object>
<named_object name="horizontal_scroll"><s scroll_template="scroll"/></named_object>
<button_widget id="button_close" abs_pos="true" button_template="icon_button"/>
<image_widget id="panel_labels" abs_pos="true"/><image_widget id="panel_main" abs_pos="true" x="100">
<image_widget id="panel_scale" abs_pos="true" height="20"/><image_widget id="panel_animations" abs_pos="true"/>
</image_widget><image_widget id="panel_animation_bar" abs_pos="true" height="30"/></time_line_widget>
<time_line_widget id="no_scale" length="100000000" frames_per_second="0"><button_widget id="button_close"/>
<image_widget id="panel_labels"/><image_widget id="panel_main"><image_widget id="panel_animations"/></image_widget>
</time_line_widget><time_line_widget/>
<transformation_widget id="frame" transformation_template="none" x="10" y="10" width="300" height="300"/>
<transformation_widget/></window></GUI>)",
    };
    // Each text seed is copied byte for byte into a seed vector.
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& s : seeds)
        out.emplace_back(s.begin(), s.end());
    return out;
}
