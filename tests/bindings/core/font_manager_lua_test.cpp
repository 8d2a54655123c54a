// The font manager seen from a script: GetItem finds the manager's fonts by id (nothing for an
// unknown or over-long id) and GetItemId names only the manager's own font objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "core/resource_declarations.h"
#include "diag/log.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "graphics/font.h"
#include "graphics/font_manager.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "lua/lua.h"
#include "luabind/declare.h"
#include "luabind/test_host.h"
#include "support/work_folder.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

TEST(CoreFontManagerLua, ItemsAndTheirIds)
{
    // Works in a scratch folder. The resource list declares the font's surface and the image
    // font_main, and the fonts text maps id main to that image and its description file.
    qz::testing::WorkFolder folder("qz_core_fonts_lua_", "game");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    std::filesystem::current_path(folder / "game");
    std::filesystem::create_directories("properties");
    const qz::fixtures::FontFiles font = qz::fixtures::MakeBitmapFont();
    ASSERT_TRUE(qz::fixtures::WriteBytes("fonts/main.png", font.png));
    std::ofstream("fonts/main.xml", std::ios::binary) << font.properties;
    std::ofstream("properties/resources.xml")
        << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"fonts/main.png\"/></surfaces>"
           "<group id=\"g\"><image id=\"font_main\" path=\"fonts/main.png\"/></group></r>";
    const std::string fonts = "<?xml version=\"1.0\"?><fonts><font id=\"main\" image=\"font_main\" "
                              "file=\"fonts/main.xml\"/></fonts>";
    {
        qz::core::CApplication app;
        auto* dump = new qz::core::CTexturesBindump(); // read by the texture manager to the end
        // The texture manager needs its descriptions before any font can find its image.
        ASSERT_TRUE(dump->Load());
        qz::core::CTextureManager::Instance().BuildTextureInformation(dump);
        qz::core::CResourceDeclarations declarations;
        // Parses the fonts text and builds the font items, then checks that main exists before the
        // script asks for it.
        ASSERT_TRUE(declarations.Parse(fonts.data(), fonts.size(), nullptr));
        qz::core::CFontManager::Instance().CreateItems(declarations, nullptr);
        ASSERT_NE(qz::core::CFontManager::Instance().GetItem("main"), nullptr);

        QzHost host("core_fonts_lua", false);
        qz::lua::BindQZ(host);
        // A font the manager did not create, to show that GetItemId gives no id for outside
        // objects.
        qz::graphics::CFont foreign;
        {
            // SetGlobal needs the CFont class declared on the host, and declaring needs a current
            // host, which this scope supplies.
            qz::luabind::CurrentHost scope(host);
            // Until the graphics declarations give the font class, a bare stand-in serves.
            if (!host.Find<qz::graphics::CFont>()) {
                qz::luabind::Namespace graphics("qz.graphics");
                graphics.Add(qz::luabind::Class<qz::graphics::CFont>("CFont"));
                host.Insert(graphics);
            }
            ASSERT_TRUE(host.SetGlobal("foreign", &foreign));
        }
        // Checks lookups through the const view as well: its GetItem returns a const font. An
        // unknown id, or main padded to over 100 characters, finds nothing.
        EXPECT_EQ(host.Run("local fonts = qz.core.g_Application.GetFontManager() "
                           "local main = fonts.GetItem('main') "
                           "assert(main ~= nil) "
                           "assert(fonts.GetItemId(main) == 'main') "
                           "assert(__const(fonts).GetItemId(main) == 'main') "
                           "assert(__get_typeex(__const(fonts).GetItem('main')) == 'qz.graphics.CFont const') "
                           "assert(fonts.GetItemId(foreign) == nil, 'a font made elsewhere has no id') "
                           "assert(fonts.GetItem('nosuch') == nil) "
                           "assert(fonts.GetItem('main' .. string.rep(' ', 100)) == nil)"),
                  "");
        EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    }
    // Closed after the application's scope has ended.
    qz::diag::CLog::Instance().Close();
}

} // namespace
