#pragma once
// Draws a widget tree on a GL renderer window and reads the frame back; loads the images and fonts
// a description names, as the game does.
#include <cstdint>
#include <string>
#include <vector>

#include <fstream>

#include "../graphics/gl_renderer_window.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "core/resource_declarations.h"
#include "graphics/font_manager.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "gui/base_widget.h"
#include "misc/color.h"

namespace qz::testing {

struct WidgetFrame {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    // Opaque: the back buffer's alpha says nothing here.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + size_t(x)] | 0xFF000000u; }
};

// The tree drawn on a black frame.
inline WidgetFrame DrawTree(GLRendererWindow& window, gui::CBaseWidget& root)
{
    graphics::CRenderer& renderer = window.Renderer();
    EXPECT_TRUE(renderer.BeginScene());
    renderer.Clear(graphics::Color(0xFF000000u));
    root.Draw(&renderer);
    WidgetFrame f;
    f.pixels = window.ReadFrame(f.width, f.height);
    renderer.EndScene();
    return f;
}

// fonts/main.png and fonts/main.xml in the working folder: glyphs 10 apart, 8-pixel blocks, 12 high.
inline bool WriteMainFont()
{
    fixtures::FontSpec spec;
    spec.advance = 10;
    spec.ink = 8;
    const fixtures::FontFiles font = fixtures::MakeBitmapFont(spec);
    if (!fixtures::WriteBytes("fonts/main.png", font.png))
        return false;
    std::ofstream("fonts/main.xml", std::ios::binary) << font.properties;
    return true;
}

// The images of properties/resources.xml (working folder) and the fonts of a fonts description. The
// texture manager keeps the dump: keep this alive while anything draws.
struct GameResources {
    ::testing::AssertionResult Load(const std::string& fontsXml)
    {
        if (!dump.Load())
            return ::testing::AssertionFailure() << "properties/resources.xml did not load";
        core::CTextureManager::Instance().BuildTextureInformation(&dump);
        if (!declarations.Parse(fontsXml.data(), fontsXml.size(), nullptr))
            return ::testing::AssertionFailure() << "fonts description did not parse";
        core::CFontManager::Instance().CreateItems(declarations, nullptr);
        return ::testing::AssertionSuccess();
    }
    core::CTexturesBindump dump;
    core::CResourceDeclarations declarations;
};

} // namespace qz::testing
