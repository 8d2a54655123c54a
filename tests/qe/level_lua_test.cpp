// The level's and the scene's scripts and the focus change, on a Lua state "qe_level".
#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "diag/message.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "luabind/kit.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_group.h"
#include "level_lua.h"

namespace {

using namespace qe;
using qetest::LevelLua;

TEST(LevelLua, LevelScriptsDefineTheirFunctionAndCallItOnce)
{
    LevelLua lua;
    CLevel empty;
    empty.RunLevelScript();
    // Stores the answer as a Lua global so the case file run below can read it.
    ASSERT_TRUE(lua.Run("empty_left_nothing = quest.runlevelscript == nil"));
    CLevel level;
    // A level script that counts its own calls; both run methods are called next.
    level.SetLuaScript("level_script_calls = (level_script_calls or 0) + 1", CLevel::ScriptLevel);
    level.RunLevelScript();
    level.RunStartLevelScript();

    qetest::RunCaseFile(lua, "level_scripts.lua");
}

TEST(LevelLua, StartScriptIsDefinedAsOnBoxTake)
{
    LevelLua lua;
    CLevel level;
    level.SetLuaScript("took = (took or 0) + 1", CLevel::ScriptStart);
    level.RunStartLevelScript();
    // The start script becomes quest.on_box_take, and the call to RunStartLevelScript runs it
    // exactly once.
    EXPECT_TRUE(lua.Check("assert(type(quest.on_box_take) == 'function' and took == 1)"));
}

TEST(LevelLua, SceneScriptRunsOnceWithTheSceneAsArgument)
{
    LevelLua lua;
    CScenePtr scene(new CScene);
    scene->RunSceneScript();
    EXPECT_TRUE(lua.Check("assert(quest.on_show_scene == nil)")) << "an empty script leaves the state alone";
    {
        // The scene class declared, so the scene can reach the script.
        qz::luabind::CurrentHost scope(lua);
        // Registers CScene with this state while it is the current host, so the scene can be
        // handed to its script as userdata.
        qz::luabind::Namespace ns("qetest");
        ns.Add(qz::luabind::Class<CScene>("CScene"));
        lua.Insert(ns);
    }
    scene->SetScript("shown = (shown or 0) + 1; got = type(_current_scene)");
    scene->RunSceneScript();
    // gtest evaluates the streamed message only on failure, which is when reports holds an entry.
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    EXPECT_TRUE(lua.Check("assert(type(quest.on_show_scene) == 'function' and shown == 1 and got == 'userdata')"));
}

struct FocusLog {
    // The hooks' lambdas capture nothing, so the log they append to is a static.
    static inline std::string text;
};

TEST(LevelLua, FocusChangesCallTheCursorWidgetAndSetTheHint)
{
    qz::diag::message::Supress(true);
    LevelLua lua;
    // The cursor functions are fields called with the id as their only argument, not methods. Each
    // call appends to calls, which is reset before every step.
    ASSERT_TRUE(lua.Run("calls = ''\n"
                        "cursor_lua_widget = { SetGameCursor = function(id) calls = calls .. 'set ' .. id .. ';' end,\n"
                        "  DropGameCursor = function() calls = calls .. 'drop;' end }"));
    CLevel::FocusHooks hooks;
    hooks.runMouseEnter = [](CBaseSceneObject* o) { FocusLog::text += "enter " + std::string(o->GetId().View()) + ";"; };
    hooks.runMouseLeave = [](CBaseSceneObject* o) { FocusLog::text += "leave " + std::string(o->GetId().View()) + ";"; };
    hooks.setHintText = [](const std::u16string& h) { FocusLog::text += "hint " + std::string(h.begin(), h.end()) + ";"; };
    CLevel::SetFocusHooks(hooks);

    CLevel level;
    CScenePtr room(new CScene);
    room->SetId(ObjectId("room"));
    boost::intrusive_ptr<CImageObject> a(new CImageObject), b(new CImageObject), state(new CImageObject);
    a->SetId(ObjectId("a"));
    a->SetHint(u"A hint");
    b->SetId(ObjectId("b"));
    state->SetId(ObjectId("open"));
    boost::intrusive_ptr<CSceneGroup> drawer(new CSceneGroup);
    drawer->SetId(ObjectId("drawer"));
    drawer->SetHint(u"Drawer");
    drawer->InsertChild(state, nullptr);
    state->SetParentGroup(drawer.get());
    room->InsertObject(a, nullptr);
    room->InsertObject(b, nullptr);
    room->InsertObject(drawer, nullptr);
    level.InsertScene(room, nullptr);

    struct Step {
        CBaseSceneObject* to;
        const char* hooks;
        const char* calls;
    };
    // For a group's state, the enter and leave hooks see the state "open", while the cursor id and
    // the hint come from the group. b has no hint, so an empty hint is set.
    const Step steps[] = {
        {nullptr, "", ""},                                        // null to null: nothing
        {a.get(), "enter a;hint A hint;", "set room/a;"},
        {a.get(), "", ""},                                        // the same object again: nothing at all
        {b.get(), "leave a;enter b;hint ;", "set room/b;"},        // no drop between two objects
        {state.get(), "leave b;enter open;hint Drawer;", "set room/drawer;"}, // the group's id and hint
        {nullptr, "leave open;hint ;", "drop;"},
    };
    for (const Step& s : steps) {
        FocusLog::text.clear();
        ASSERT_TRUE(lua.Run("calls = ''"));
        level.UpdateFocusedObject(s.to);
        EXPECT_EQ(FocusLog::text, s.hooks);
        EXPECT_EQ(lua.Global("calls"), s.calls);
        EXPECT_EQ(level.GetFocusedObject(), s.to);
    }

    // UpdateHint refreshes only for the focused object.
    level.UpdateFocusedObject(a.get());
    FocusLog::text.clear();
    // Neither b (not focused) nor null sets the hint.
    level.UpdateHint(b.get());
    level.UpdateHint(nullptr);
    EXPECT_EQ(FocusLog::text, "");
    level.UpdateHint(a.get());
    EXPECT_EQ(FocusLog::text, "hint A hint;");
    // Clears the hooks so later tests do not write into FocusLog.
    CLevel::SetFocusHooks({});
}

TEST(LevelLua, AMissingCursorFunctionIsReportedAndTheFocusStillChanges)
{
    LevelLua lua;
    CLevel level;
    boost::intrusive_ptr<CImageObject> a(new CImageObject);
    // No cursor_lua_widget exists on this state, so the call fails. The error reaches this state's
    // ReportError, yet the focus still moves.
    level.UpdateFocusedObject(a.get());
    EXPECT_EQ(level.GetFocusedObject(), a.get());
    ASSERT_FALSE(lua.reports.empty());
    EXPECT_NE(lua.reports.front().find("CallLuaFunction: error - can't find function cursor_lua_widget.SetGameCursor."),
              std::string::npos);
}

} // namespace
