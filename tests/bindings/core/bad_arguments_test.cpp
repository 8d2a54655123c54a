// Every member the framework's declaration binds, called with bad arguments of every kind: each
// call gives a report or a defined result, never a crash, a raised error or a box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "diag/log.h"
#include "diag/message.h"
#include "graphics/flash.h"
#include "graphics_scene.h"
#include "misc/anim/clip.h"
#include "lua/lua.h"
#include "luabind/registry_sweep.h"
#include "luabind/test_host.h"
#include "support/work_folder.h"

TEST(BindQZSweep, BadArgumentsGiveReportsOrDefinedResults)
{
    qz::testing::WorkFolder folder("qz_bindqz_sweep_", "data");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    qz::diag::message::Supress(true);
    std::filesystem::current_path(folder / "data");
    {
        // The application is what scripts start from: its members need it.
        qz::core::CApplication app;
        kitfix::ReportingHost<qz::lua::CLua> host("sweep", false);
        qz::lua::BindQZ(host);
        ASSERT_TRUE(host.reports.empty()) << host.reports.front();
        // The drawing classes' samples: a renderer, a font, textures, a clip's object, display
        // modes and a Flash movie (without a player, as here).
        auto world = std::make_unique<gfxscene::RecordedWorld>();
        world->scene.Publish(host, world->renderer);
        qz::graphics::ResolutionsT modes{{800, 600, true}};
        host.SetGlobal("sweep_modes", &modes);
        host.SetGlobal("sweep_mode", &modes.front());
        qz::graphics::CFlash flash(u"movie.swf", 64, 64, "movie");
        host.SetGlobal("sweep_flash", &flash);
        auto clip = std::make_unique<qz::misc::anim::CClip>();
        ASSERT_TRUE(clip->Load("title"));
        host.SetGlobal("sweep_clip_object", clip->FindObject("star"));
        ASSERT_TRUE(world->renderer.BeginScene());
        // The widget base has no constructor: its sample is a window seen as its base.
        ASSERT_EQ(host.Run("sweep_window = qz.gui.CWindow() "
                           "sweep_widget = __cast(sweep_window, 'qz.gui.CBaseWidget') "
                           // A const widget hands out the read-only child-list iterator.
                           "sweep_const_children = __const(qz.gui.CWindow()).GetWidgets() "
                           "sweep_group = qz.core.g_Application.GetSettings().GetChild('settings', false) "
                           "local time = qz.core.g_Application.GetTimeManager() "
                           "sweep_timer = time.AttachTimer(nil) "
                           "sweep_group_timer = time.AttachGroupTimer('sweep', nil) "
                           "sweep_video = qz.graphics.CVideoPlayer(nil) "
                           "sweep_group_ptr = qz.core.SettingsGroupPtrT(qz.core.CSettingsGroup('sweep')) "
                           // Each string's four iterator kinds: const strings hand out the read-only ones.
                           "sweep_iterators = {} "
                           "for _, S in ipairs({std.string, std.wstring}) do "
                           "  local s, c = S('ab'), __const(S('ab')) "
                           "  for _, it in ipairs({s.begin(), s.rbegin(), c.begin(), c.rbegin()}) do "
                           "    sweep_iterators[#sweep_iterators + 1] = it "
                           "  end "
                           "end "
                           // The display-mode list's four, from a list of its own.
                           "local l = qz.graphics.CRenderer.ResolutionsT(2) "
                           "local cl = __const(qz.graphics.CRenderer.ResolutionsT(2)) "
                           "sweep_list_iterators = {l.begin(), l.rbegin(), cl.begin(), cl.rbegin()}"),
                  "");
        kitfix::SweepResult result = kitfix::RunRegistrySweep(host);
        RecordProperty("calls", result.calls);
        EXPECT_GT(result.calls, 10000);
        for (const std::string& f : result.failures) ADD_FAILURE() << f;
        world->renderer.EndScene();
        clip.reset();
        gfxscene::RecordedWorld::Close(world);
    }
    qz::diag::message::Supress(false);
    qz::diag::CLog::Instance().Close();
}
