// GUI descriptions from untrusted XML: every "window" element is built through the widget factory
// (the sample's style templates), laid out, updated, drawn on the recording device and given a few
// routed events.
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
#include "platforms/gl/recording_device.h"
#include "support/read_file.h"

namespace {

using namespace qz;

std::unique_ptr<device::ISystem> MakeRecordingSystem()
{
    return std::make_unique<device::CRecordingSystem>();
}

struct World {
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
    static World* world = new World();
    return *world;
}

void Exercise(const core::CSettingsGroup& element, const core::CSettingsGroup& templates, graphics::CRenderer& r)
{
    gui::BaseWindowPtr window(new gui::CBaseWindow());
    window->Load(element, templates);
    window->UpdateLayout();
    window->SetSize(640, 480);
    for (int frame = 0; frame < 2; ++frame) {
        window->Update();
        window->Draw(&r);
    }
    for (const misc::Vector<int>& p : {misc::Vector<int>(10, 10), misc::Vector<int>(320, 240), misc::Vector<int>(-5, 700)})
        for (bool pass : {false, true}) {
            window->OnMouseMove(p, 0, pass);
            window->OnMouseDown(p, gui::CBaseWidget::LeftButton, 0, pass);
            window->OnMouseUp(p, gui::CBaseWidget::LeftButton, 0, pass);
            window->OnMouseWheel(p, -1, 0, pass);
        }
    window->OnKeyDown('A', 0, 0, false);
    window->OnChar(u'a', 0, 0, false);
    window->RemoveAllWidgets();
    window->Update();
}

// Depth first, so nested windows are found too.
void FindWindows(const core::CSettingsGroup& group, const core::CSettingsGroup& templates, graphics::CRenderer& r,
                 int& budget)
{
    for (const core::CSettingsGroup* c = group.GetFirstChildRef(); c && budget > 0; c = c->GetNextSiblingRef()) {
        if (c->GetId().Equals(core::SettingsName("window"))) {
            --budget;
            Exercise(*c, templates, r);
        }
        FindWindows(*c, templates, r, budget);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = TheWorld();
    core::CSettings doc;
    if (!core::CSettings::ParseInto(doc, reinterpret_cast<const char*>(data), size))
        return 0;
    const core::CSettingsGroup& templates = world.templates.GetChild("GUITemplates");
    int budget = 8;
    FindWindows(doc, templates, world.renderer, budget);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    std::vector<std::string> seeds = {
        qz::testing::ReadAll(std::string(QZ_SOURCE_DIR) + "/sample/properties/guitemplates.xml"),
        qz::testing::ReadAll(std::string(QZ_SOURCE_DIR) + "/sample/properties/gui.xml"),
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
    };
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& s : seeds)
        out.emplace_back(s.begin(), s.end());
    return out;
}
