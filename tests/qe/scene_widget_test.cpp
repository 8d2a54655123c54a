// The scene widget: its size and place for a scene, the mapping of the mouse into the scene, the
// hit test, and the exact Lua calls of the click flow, hover and closing, recorded by a fixture
// quest script in the level's state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "../gui/gui_test_helpers.h"
#include "diag/message.h"
#include "gui/button_widget.h"
#include "gui/image_widget.h"
#include "gui/widget_factory.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "luabind/declare.h"
#include "qe/area.h"
#include "qe/area_point.h"
#include "qe/level.h"
#include "qe/lua_thread_manager.h"
#include "qe/object.h"
#include "qe/scene.h"
#include "qe/scene_group.h"
#include "qe/scene_widget.h"
#include "level_lua.h"
#include "support/log_capture.h"

namespace {

using namespace qe;
using qz::misc::Vector;

// A rectangle object: hit inside its rectangle (no picture needed).
class Box : public CObject {
public:
    // pos is the rectangle's centre: back at (100,100) with size 100 covers 50 to 150, which is
    // why (70,70) hits it.
    Box(const char* id, Vector<float> pos, Vector<float> size)
    {
        SetId(ObjectId(id));
        Place(pos);
        SetSize(size);
    }
    Vector<float> GetPos() const override { return m_Position; }
    // Copies the box, so a cloned scene keeps its boxes as boxes.
    CBaseSceneObject* Clone() override { return new Box(*this); }
};

CBaseSceneObjectPtr AddBox(CScene& scene, const char* id, Vector<float> pos, Vector<float> size,
                           const std::string& click = "")
{
    // The click script is set even when it is empty. With no anchor the box goes in front of
    // earlier boxes, which decides the hit order.
    CBaseSceneObjectPtr box(new Box(id, pos, size));
    box->SetLuaScript(click, CBaseSceneObject::ScriptMouseClick);
    scene.InsertObject(box, nullptr);
    return box;
}

// Each point is inserted after the previous one, so the polygon keeps the given order.
boost::intrusive_ptr<CArea> AddArea(CScene& scene, const char* id, std::vector<Vector<float>> points)
{
    boost::intrusive_ptr<CArea> area(new CArea);
    area->SetId(ObjectId(id));
    CAreaPoint* after = nullptr;
    for (Vector<float> p : points) {
        CAreaPointPtr point(new CAreaPoint(p));
        area->InsertPoint(point, after);
        after = point.get();
    }
    scene.InsertArea(area, nullptr);
    return area;
}

// The level's state "qe_level" with the recording quest script (cases/flow_quest.lua), held by
// the thread manager too, and the widget's input for the case files: press(x, y, button),
// move(x, y, broadcast), focused() (the focused object's id or nil), and two child scene widgets
// showing "closeup" and the room (add_child_scene_widgets()): close_child_scene_by_id(id, flag),
// close_child_scenes(), child_dead(n).
class SceneWidgetFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Diagnostic messages are turned off for the test and turned back on in TearDown.
        qz::diag::message::Supress(true);
        lua = std::make_unique<qetest::LevelLua>();
        {
            // The classes are registered while this Lua is the current host. They give scripts the
            // X and Y of vectors and an object's GetId.
            qz::luabind::CurrentHost scope(*lua);
            qz::luabind::Namespace list("");
            list.Add(qz::luabind::Class<Vector<float>>("FloatVector")
                         .Property("X", &Vector<float>::x)
                         .Property("Y", &Vector<float>::y));
            list.Add(qz::luabind::Class<CBaseSceneObject>("CBaseSceneObject")
                         .Method("GetId", +[](const CBaseSceneObject& o) -> const char* { return o.GetId().c_str(); }));
            list.Add(qz::luabind::Class<CSceneWidget>("CSceneWidget"));
            lua->Insert(list);
        }
        ASSERT_TRUE(lua->Run("dofile(\"" + std::string(QZ_SOURCE_DIR) + "/tests/qe/cases/flow_quest.lua\")"));
        RegisterDriver();
        // The widget's event calls look for the level's state through the thread manager. Without
        // it each event logs one warning, as the errors test shows.
        g_LuaThreadManager::Instance().SetLua(*lua);
        level.reset(new CLevel);
        scene.reset(new CScene);
        scene->SetId(ObjectId("room"));
        scene->SetSize({400, 300});
        level->InsertScene(scene, nullptr);
        widget.reset(new CSceneWidget);
        // Insets are left, right, top, bottom. The 400 by 300 scene therefore makes the widget 420
        // by 360, with the scene starting at (10,20).
        widget->SetInsets({10.f, 10.f, 20.f, 40.f});
        widget->SetScene(scene.get());
    }
    void TearDown() override
    {
        // The manager's hold and the widgets and level that call into the state go first, and the
        // Lua state is reset last.
        g_LuaThreadManager::Instance().Clear();
        children.clear();
        widget.reset();
        level.reset();
        lua.reset();
        qz::diag::message::Supress(false);
    }
    // Two child scene widgets of the widget: the first shows "closeup", the second the room.
    void AddChildSceneWidgets()
    {
        // Held by the fixture so the scene outlives the child widget that shows it. Children are
        // kept so child_dead can still ask them after closing.
        closeup.reset(new CScene);
        closeup->SetId(ObjectId("closeup"));
        for (CScene* shown : {closeup.get(), scene.get()}) {
            CSceneWidgetPtr child(new CSceneWidget);
            child->SetScene(shown);
            widget->AddWidget(child);
            children.push_back(child);
        }
    }

    std::unique_ptr<qetest::LevelLua> lua;
    boost::intrusive_ptr<CLevel> level;
    CScenePtr scene, closeup;
    CSceneWidgetPtr widget;
    std::vector<CSceneWidgetPtr> children;

private:
    static SceneWidgetFlow& Self(lua_State* L)
    {
        // Each driver function gets the fixture's address as its only upvalue, pushed in
        // RegisterDriver.
        return *static_cast<SceneWidgetFlow*>(lua_touserdata(L, lua_upvalueindex(1)));
    }
    // Reads Lua arguments 1 and 2 as integer coordinates. luaL_checkinteger raises a Lua error for
    // anything that is not a number.
    static Vector<int> At(lua_State* L) { return {int(luaL_checkinteger(L, 1)), int(luaL_checkinteger(L, 2))}; }
    void RegisterDriver()
    {
        // Captureless lambdas convert to lua_CFunction, so each driver is a plain C function that
        // finds the fixture through its upvalue.
        const std::pair<const char*, lua_CFunction> functions[] = {
            {"press",
             [](lua_State* L) {
                 // The button comes from argument 3. The other two arguments to OnMouseDown are
                 // fixed at 0 and false.
                 lua_pushboolean(L, Self(L).widget->OnMouseDown(At(L), int(luaL_checkinteger(L, 3)), 0, false));
                 return 1;
             }},
            {"move",
             [](lua_State* L) {
                 // Argument 3 is the broadcast flag, read as a Lua truth value.
                 lua_pushboolean(L, Self(L).widget->OnMouseMove(At(L), 0, lua_toboolean(L, 3) != 0));
                 return 1;
             }},
            {"focused",
             [](lua_State* L) {
                 const CBaseSceneObject* object = Self(L).level->GetFocusedObject();
                 if (object) lua_pushstring(L, object->GetId().c_str());
                 else lua_pushnil(L);
                 return 1;
             }},
            {"add_child_scene_widgets",
             [](lua_State* L) {
                 Self(L).AddChildSceneWidgets();
                 return 0;
             }},
            {"close_child_scene_by_id",
             [](lua_State* L) {
                 Self(L).widget->CloseChildSceneById(ObjectId(luaL_checkstring(L, 1)), lua_toboolean(L, 2) != 0);
                 return 0;
             }},
            {"close_child_scenes",
             [](lua_State* L) {
                 Self(L).widget->CloseChildScenes();
                 return 0;
             }},
            {"child_dead",
             [](lua_State* L) {
                 const auto& children = Self(L).children;
                 const lua_Integer n = luaL_checkinteger(L, 1);
                 // Children are numbered from 1 as in Lua. A number outside 1 to the child count
                 // raises a Lua argument error.
                 luaL_argcheck(L, n >= 1 && size_t(n) <= children.size(), 1, "no such child");
                 lua_pushboolean(L, children[size_t(n - 1)]->IsDead());
                 return 1;
             }},
        };
        lua_State* L = lua->GetLuaState();
        for (const auto& [name, function] : functions) {
            // Pushed before each closure so that it becomes that closure's upvalue 1.
            lua_pushlightuserdata(L, this);
            lua_pushcclosure(L, function, 1);
            lua_setglobal(L, name);
        }
        // Lets the case files press the right button without knowing its value.
        lua_pushinteger(L, qz::gui::CBaseWidget::RightButton);
        lua_setglobal(L, "RIGHT_BUTTON");
    }
};

// Reads and clears the fixture's journal.
std::vector<std::string> TakeJournal(qz::lua::CLua& lua)
{
    std::string text;
    EXPECT_TRUE(qz::luabind::CallLuaFunction(lua, "take_journal", text));
    std::vector<std::string> lines;
    size_t at = 0;
    // Entries are separated by '|', so "a|b" gives a and b. An empty journal gives no lines, and a
    // trailing bar adds one empty last line.
    while (!text.empty() && at <= text.size()) {
        const size_t bar = text.find('|', at);
        lines.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos)
            break;
        at = bar + 1;
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST_F(SceneWidgetFlow, SizePlaceAndMapping)
{
    EXPECT_EQ(widget->GetSize(), Vector<float>(420, 360));
    EXPECT_EQ(widget->GetSceneOrigin(), Vector<float>(10, 20));
    Vector<int> q;
    // (110,220) minus the scene origin (10,20) is (100,200).
    ASSERT_TRUE(widget->MapToScene({110, 220}, q));
    EXPECT_EQ(q, Vector<int>(100, 200));

    CScenePtr window(new CScene);
    window->SetSize({100, 100});
    window->SetOffset({300, 200});
    window->RaiseFlag(CScene::FlagSceneInNewWindow);
    CSceneWidgetPtr closeup(new CSceneWidget);
    closeup->SetInsets({10.f, 0.f, 20.f, 0.f});
    closeup->SetScene(window.get());
    // A scene in a new window places its widget at the scene's offset minus the left and top
    // insets: (300,200) minus (10,20) is (290,180).
    EXPECT_EQ(closeup->GetOffset(), Vector<float>(290, 180));

    // A transformation that flattens the scene maps no point, and a press then runs nothing.
    widget->SetTransformationMatrix(qz::misc::MatrixScale(0.f, 1.f));
    EXPECT_FALSE(widget->MapToScene({110, 220}, q));
    // The press is still reported as handled, but the empty journal shows that no script ran.
    EXPECT_TRUE(widget->OnMouseDown({110, 220}, 0, 0, false));
    EXPECT_TRUE(TakeJournal(*lua).empty());
    widget->SetTransformationMatrix(qz::misc::MatrixScale(2.f, 2.f));
    // Scaling by 2 halves the mapped point: (100,200) becomes (50,100).
    ASSERT_TRUE(widget->MapToScene({110, 220}, q));
    EXPECT_EQ(q, Vector<int>(50, 100));

    widget->SetScene(nullptr);
    // With no scene only the insets remain: 10 plus 10 by 20 plus 40.
    EXPECT_EQ(widget->GetSize(), Vector<float>(20, 60));
    EXPECT_EQ(widget->GetSceneId(), ObjectId());
}

TEST_F(SceneWidgetFlow, CloseButtonSitsOnTheBottomEdge)
{
    qz::testing::Description templates(
        "<t><scene_widget_template id=\"frame\" background=\"none\"><insets left=\"10\" right=\"10\" top=\"20\" "
        "bottom=\"40\"/></scene_widget_template></t>");
    CSceneWidgetPtr framed(new CSceneWidget("frame", true, templates.Element()));
    // A framed widget is put on layer 10, while the unframed one below stays at 0.
    EXPECT_EQ(framed->GetLayer(), 10);
    ASSERT_NE(framed->GetCloseButton(), nullptr);
    ASSERT_NE(framed->GetBackground(), nullptr);
    framed->GetCloseButton()->SetSize(80, 30);
    framed->SetScene(scene.get());
    EXPECT_EQ(framed->GetSize(), Vector<float>(420, 360));
    // Centred on the bottom edge: x is (420 minus 80) / 2 = 170 and y is 360 minus 30 = 330.
    EXPECT_EQ(framed->GetCloseButton()->GetOffset(), Vector<float>(170, 330));
    EXPECT_EQ(framed->GetBackground()->GetSize(), Vector<float>(420, 360));

    // "pressed" reaches the parent, then "close_button_pressed", then the three close calls.
    struct Parent : qz::gui::CWidget {
        void OnChildAction(const char* name, qz::gui::CWidget*) override { events.push_back(name); }
        Lines events;
    };
    boost::intrusive_ptr<Parent> parent(new Parent);
    parent->AddWidget(framed);
    framed->GetCloseButton()->OnButtonPressed();
    EXPECT_EQ(parent->events, (Lines{"pressed", "close_button_pressed"}));
    // Pressing the close button leaves the widget dead before the journal is checked.
    EXPECT_TRUE(framed->IsDead());
    EXPECT_EQ(TakeJournal(*lua), (Lines{"quest._OnCloseScene false", "quest.OnCloseScene false", "quest.OnLevelChanged"}));

    // Unframed widgets have no close button and no background.
    CSceneWidgetPtr plain(new CSceneWidget("frame", false, templates.Element()));
    EXPECT_EQ(plain->GetCloseButton(), nullptr);
    EXPECT_EQ(plain->GetLayer(), 0);
}

TEST_F(SceneWidgetFlow, HitTestOrder)
{
    // The door square spans (0,0) to (200,200), under both boxes.
    AddArea(*scene, "door", {{0, 0}, {200, 0}, {200, 200}, {0, 200}});
    auto back = AddBox(*scene, "back", {100, 100}, {100, 100});
    // front is added after back and so lies in front. At (120,100) both boxes contain the point
    // and front wins.
    auto front = AddBox(*scene, "front", {120, 100}, {40, 40});
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
    group->SetId(ObjectId("drawer"));
    CBaseSceneObjectPtr state(new Box("open", {300, 200}, {50, 50}));
    state->SetParentGroup(group.get());
    group->InsertChild(state, nullptr);
    scene->InsertObject(group, nullptr);
    // Rebuilt so the group's state is in the flattened list.
    scene->UpdateTotalChildList();
    auto id = [&](Vector<float> p) {
        CBaseSceneObject* hit = widget->FindObjectAt(p);
        return hit ? std::string(hit->GetId().c_str()) : std::string("none");
    };
    EXPECT_EQ(id({120, 100}), "front");
    EXPECT_EQ(id({70, 70}), "back") << "objects before areas";
    EXPECT_EQ(id({10, 190}), "door");
    EXPECT_EQ(id({300, 200}), "open");
    group->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    EXPECT_EQ(id({300, 200}), "none") << "a hidden group hides its states";
    front->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
    // A removed object is skipped, so the point falls through to back.
    EXPECT_EQ(id({120, 100}), "back");
}

TEST_F(SceneWidgetFlow, ClickSequences)
{
    auto own = AddBox(*scene, "key", {50, 50}, {20, 20}, "quest.SetModifyFlag(true)");
    auto plain = AddBox(*scene, "pebble", {150, 50}, {20, 20});
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
    group->SetId(ObjectId("drawer"));
    group->SetLuaScript("note('group script of ' .. self.GetId())", CBaseSceneObject::ScriptMouseClick);
    CBaseSceneObjectPtr closed(new Box("closed", {250, 50}, {20, 20}));
    closed->SetParentGroup(group.get());
    group->InsertChild(closed, nullptr);
    scene->InsertObject(group, nullptr);
    scene->UpdateTotalChildList();
    widget->SetOffset(5, 6);
    // The case file sends the presses and compares the journal, while this side only builds the
    // scene.
    qetest::RunCaseFile(*lua, "click_flow.lua");
}

TEST_F(SceneWidgetFlow, ErrorsAndRemovalsMidFlow)
{
    // A failing script is reported and the verdict calls still come.
    auto failing = AddBox(*scene, "bad", {50, 50}, {20, 20}, "error('half way')");
    scene->UpdateTotalChildList();
    // Earlier entries are dropped so the journal holds only this press.
    TakeJournal(*lua);
    qz::testing::LogCapture log;
    // (60,70) minus the origin (10,20) is (50,50), the centre of bad.
    widget->OnMouseDown({60, 70}, 0, 0, false);
    const Lines calls = TakeJournal(*lua);
    ASSERT_GE(calls.size(), 3u);
    // After the failing script the quest is still asked for its modify flag, then told of a wrong
    // click at the press point, and the cursor is cleared last.
    EXPECT_EQ(Lines(calls.end() - 3, calls.end()), (Lines{"quest.GetModifyFlag", "wrong_click 60,70", "clear_cursor"}));
    ASSERT_FALSE(lua->reports.empty());
    EXPECT_NE(lua->reports.back().find("half way"), std::string::npos) << lua->reports.back();

    // A script that drops the widget, its scene and the level while they are on the stack.
    struct Holder : qz::gui::CWidget {};
    boost::intrusive_ptr<Holder> parent(new Holder);
    parent->AddWidget(widget);
    CSceneWidget* raw = widget.get();
    // Static so that the captureless C callback can reach the test's locals through it.
    static std::function<void()> drop;
    drop = [&] {
        parent->RemoveWidget(raw);
        parent->Update();
        widget.reset();
        scene.reset();
        level.reset();
    };
    lua_register(lua->GetLuaState(), "drop_everything", [](lua_State*) {
        drop();
        return 0;
    });
    failing->SetLuaScript("drop_everything()", CBaseSceneObject::ScriptMouseClick);
    // With this pointer released, the scene is the box's remaining holder in this test.
    failing.reset();
    // Called through the raw pointer because the fixture's own pointer is reset during the call.
    // The journal must still end with clear_cursor.
    raw->OnMouseDown({60, 70}, 0, 0, false);
    EXPECT_EQ(TakeJournal(*lua).back(), "clear_cursor");

    // Without the level's state nothing is called: one warning per event.
    g_LuaThreadManager::Instance().Clear();
    // With the manager cleared and the state gone, a new widget has no state to call.
    lua.reset();
    CSceneWidgetPtr orphan(new CSceneWidget);
    orphan->OnMouseDown({1, 1}, 0, 0, false);
    EXPECT_EQ(log.Count("no Lua state \"qe_level\" for a click"), 1);
}

// A click script that closes the widget's scene and shows another one in its place while the
// first scene and its hit object are still on the stack.
TEST_F(SceneWidgetFlow, AScriptSwapsTheSceneMidFlow)
{
    CScenePtr other(new CScene);
    other->SetId(ObjectId("other"));
    other->SetSize({400, 300});
    level->InsertScene(other, nullptr);
    static std::function<void()> swap;
    // Removes the scene from the level, points the widget at other, then drops the fixture's
    // reference to the first scene.
    swap = [&] {
        level->RemoveScene(scene);
        widget->SetScene(other.get());
        scene.reset();
    };
    lua_register(lua->GetLuaState(), "show_other", [](lua_State*) {
        swap();
        return 0;
    });
    AddBox(*scene, "door", {50, 50}, {20, 20}, "show_other()");
    scene->UpdateTotalChildList();
    TakeJournal(*lua);
    widget->OnMouseDown({60, 70}, 0, 0, false);
    const Lines calls = TakeJournal(*lua);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "clear_cursor");
    // The widget ends up on the other scene, and the next line expects no reported script errors.
    EXPECT_EQ(widget->GetSceneId(), ObjectId("other"));
    EXPECT_TRUE(lua->reports.empty()) << lua->reports.front();
}

TEST_F(SceneWidgetFlow, HoverRunsEnterAndLeaveScriptsAndCloseById)
{
    auto key = AddBox(*scene, "key", {50, 50}, {20, 20});
    key->SetLuaScript("note('enter')", CBaseSceneObject::ScriptMouseEnter);
    key->SetLuaScript("note('leave')", CBaseSceneObject::ScriptMouseLeave);
    scene->UpdateTotalChildList();
    // The case file moves over key to drive its enter and leave scripts and uses the child widget
    // functions to test closing.
    qetest::RunCaseFile(*lua, "hover_and_close.lua");
    // The widget factory must also know the name scene_widget.
    EXPECT_TRUE(qz::gui::WidgetFactory::Instance().IsRegistered("scene_widget"));
}

} // namespace
