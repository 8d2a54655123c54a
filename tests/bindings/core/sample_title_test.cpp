// The sample's main-menu title script (MenuTitle.DoDraw of scripts/main.lua), run as a Lua widget
// would run it, on the sample's clip and particle descriptions: it loads its clip, starts its
// sparkles on the "ui" timers and draws the clip, the sparkles and the caption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "core/group_timer.h"
#include "diag/message.h"
#include "graphics/particles_loader.h"
#include "graphics/vertex.h"
#include "graphics_scene.h"
#include "lua/lua.h"
#include "luabind/test_host.h"
#include "support/read_file.h"

TEST(SampleTitle, DrawsItsClipSparklesAndCaption)
{
    qz::testing::WorkFolder folder("qz_sample_title_", "data");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    qz::diag::message::Supress(true);
    std::filesystem::current_path(folder / "data");
    {
        qz::core::CApplication app;
        auto world = std::make_unique<gfxscene::RecordedWorld>();
        const std::string sample = std::string(QZ_SOURCE_DIR) + "/sample/";
        cliptest::LoadStore(qz::testing::ReadAll(sample + "properties/clips.xml"));
        const std::string particles = qz::testing::ReadAll(sample + "properties/particle.xml");
        qz::graphics::CParticlesLoader::Instance().LoadXmlData(particles.data(), particles.size());

        kitfix::ReportingHost<qz::lua::CLua> host("sample_title", false);
        qz::lua::BindQZ(host);
        world->scene.Publish(host, world->renderer);
        ASSERT_EQ(host.Run(("dofile('" + sample + "scripts/main.lua')").c_str()), "");
        // The font manager is not reachable from scripts yet: the test hands the title its font.
        ASSERT_EQ(host.Run("MenuTitle.font = font"), "");

        ASSERT_TRUE(world->renderer.BeginScene());
        gfxscene::TakeDrawnVertices(world->renderer, *world->device);
        ASSERT_EQ(host.Run("MenuTitle.DoDraw(nil, renderer)"), "");
        const size_t first = gfxscene::TakeDrawnVertices(world->renderer, *world->device).size();
        ASSERT_EQ(host.Run("title_clip_ok = MenuTitle.clip.FindObject('left_star') ~= nil "
                           "title_sparks = MenuTitle.sparkles.GetEmission() "
                           "MenuTitle.DoDraw(nil, renderer)"),
                  "");
        world->renderer.EndScene();
        for (const std::string& r : host.reports) ADD_FAILURE() << r;

        const size_t glyphs = 12; // "HIDDEN GARDEN" without its blank
        EXPECT_GE(first / sizeof(qz::graphics::Vertex), glyphs * 6 + 2 * 6) << "caption and the two stars";
        EXPECT_NE(qz::core::CTimeManager::Instance().GetTimer("ui"), nullptr);
        lua_State* L = host.GetLuaState();
        lua_getglobal(L, "title_clip_ok");
        EXPECT_TRUE(lua_toboolean(L, -1));
        lua_getglobal(L, "title_sparks");
        EXPECT_EQ(lua_tonumber(L, -1), 40) << "the sample's sparks";
        lua_pop(L, 2);
        ASSERT_EQ(host.Run("MenuTitle = nil collectgarbage()"), "");
        gfxscene::RecordedWorld::Close(world);
    }
    qz::diag::message::Supress(false);
}
