/*
 * Tests the quest model's lists (a quest's levels, a level's scenes, a scene's objects and areas,
 * a group's states, an area's points) for anchored insertion and for removal of every entry of a
 * node. It also tests CLevel's script slots, its lookup reporting, object removal across scenes
 * with the focus dropped, deep cloning, and the clearing of the effects list on destruction.
 * CheckAnchors runs the same four anchor cases over each container type, and Order maps the
 * entries back to their ids by pointer.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "qe/area.h"
#include "qe/effects_list.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/quest.h"
#include "qe/scene.h"
#include "qe/scene_group.h"

namespace {

using namespace qe;

// The hint is widened character by character, so only ASCII text converts faithfully.
boost::intrusive_ptr<CImageObject> Image(const char* id, const char* hint = "")
{
    boost::intrusive_ptr<CImageObject> o(new CImageObject);
    o->SetId(ObjectId(id));
    std::string h(hint);
    o->SetHint(std::u16string(h.begin(), h.end()));
    return o;
}

CScenePtr Scene(const char* id)
{
    CScenePtr s(new CScene);
    s->SetId(ObjectId(id));
    return s;
}

template <class List>
std::vector<std::string> Ids(const List& list)
{
    std::vector<std::string> out;
    for (const auto& e : list) out.emplace_back(e->GetId().View());
    return out;
}

TEST(QuestLists, LevelsAndScenesLinkAndRemoveEveryEntry)
{
    CLevel level;
    CScenePtr s = Scene("s");
    level.InsertScene(s, nullptr);
    EXPECT_EQ(s->GetParentLevel(), &level);
    // Removal leaves the scene's parent link in place.
    level.RemoveScene(s);
    EXPECT_EQ(s->GetParentLevel(), &level) << "a removed scene keeps its level";

    CQuest quest;
    CLevelPtr l1(new CLevel), l2(new CLevel);
    l1->SetId(ObjectId("l1"));
    l2->SetId(ObjectId("l2"));
    quest.InsertLevel(l1, nullptr);
    quest.InsertLevel(l2, l1.get());
    // Inserting the same level again makes a second entry, and RemoveLevel then takes both entries
    // of l1.
    quest.InsertLevel(l1, l2.get()); // the same level twice
    EXPECT_EQ(Ids(quest.GetLevelList()), (std::vector<std::string>{"l1", "l2", "l1"}));
    quest.RemoveLevel(l1);
    EXPECT_EQ(Ids(quest.GetLevelList()), std::vector<std::string>{"l2"});
    quest.RemoveLevel(CLevelPtr(new CLevel)); // not listed: ignored
    EXPECT_EQ(quest.EnumLevels(), 1u);
    EXPECT_EQ(quest.GetLevelById(ObjectId("l2")), l2.get());
    EXPECT_EQ(quest.GetLevelById(ObjectId("l1")), nullptr);
}

// Every child list of the model: B then A inserted at the front, then s behind the anchor.
template <class Container, class Node, class Insert, class Read>
void CheckAnchors(const char* kind, Insert insert, Read read)
{
    // B and then A at the front gives "A B". s then goes to the front with no anchor, after A with
    // "A", last with "B", and to the front again with the foreign anchor "x".
    const std::pair<const char*, std::string> cases[] = {{"", "s A B "}, {"A", "A s B "}, {"B", "A B s "}, {"x", "s A B "}};
    for (const auto& [anchor, want] : cases) {
        Container container;
        std::map<std::string, boost::intrusive_ptr<Node>> nodes;
        // All four nodes exist, but "x" is never inserted, which makes it an anchor from outside
        // the list.
        for (const char* id : {"A", "B", "s", "x"}) nodes[id] = new Node;
        insert(container, nodes, "B", "");
        insert(container, nodes, "A", "");
        insert(container, nodes, "s", anchor); // "x" never joins: a foreign anchor
        EXPECT_EQ(read(container, nodes), want) << kind << ", anchor " << anchor;
    }
}

template <class List, class Map>
std::string Order(const List& list, const Map& nodes)
{
    std::string out;
    // Scans the whole map for each entry and matches by pointer identity; &*e works for both raw
    // and smart pointers.
    for (const auto& e : list)
        for (const auto& [id, node] : nodes)
            if (node.get() == &*e) out += id + " ";
    return out;
}

TEST(QuestLists, EveryListInsertsBehindItsAnchorOrAtTheFront)
{
    using Objects = std::map<std::string, boost::intrusive_ptr<CImageObject>>;
    // An empty id means no anchor; any other id looks up its node.
    auto anchorOf = [](auto& nodes, const char* id) { return *id ? nodes[id].get() : nullptr; };
    CheckAnchors<CQuest, CLevel>("levels", [&](CQuest& q, auto& n, const char* id, const char* a) {
        q.InsertLevel(n[id], anchorOf(n, a)); }, [](CQuest& q, auto& n) { return Order(q.GetLevelList(), n); });
    CheckAnchors<CLevel, CScene>("scenes", [&](CLevel& l, auto& n, const char* id, const char* a) {
        l.InsertScene(n[id], anchorOf(n, a)); }, [](CLevel& l, auto& n) { return Order(l.GetSceneList(), n); });
    CheckAnchors<CScene, CImageObject>("objects", [&](CScene& s, Objects& n, const char* id, const char* a) {
        s.InsertObject(n[id], anchorOf(n, a)); }, [](CScene& s, Objects& n) { return Order(s.GetObjectList(), n); });
    CheckAnchors<CScene, CArea>("areas", [&](CScene& s, auto& n, const char* id, const char* a) {
        s.InsertArea(n[id], anchorOf(n, a)); }, [](CScene& s, auto& n) { return Order(s.GetAreaList(), n); });
    CheckAnchors<CSceneGroup, CImageObject>("states", [&](CSceneGroup& g, Objects& n, const char* id, const char* a) {
        g.InsertChild(n[id], anchorOf(n, a)); }, [](CSceneGroup& g, Objects& n) { return Order(g.GetChildList(), n); });
    CheckAnchors<CArea, CAreaPoint>("points", [&](CArea& ar, auto& n, const char* id, const char* a) {
        ar.InsertPoint(n[id], anchorOf(n, a)); }, [](CArea& ar, auto& n) { return Order(ar.GetPointList(), n); });

    // Removal takes every entry of the node and ignores one that is not listed.
    CScene scene;
    boost::intrusive_ptr<CImageObject> a(new CImageObject), b(new CImageObject), other(new CImageObject);
    scene.InsertObject(a, nullptr);
    scene.InsertObject(b, nullptr);
    // a is listed twice, and "other" is never listed.
    scene.InsertObject(a, b.get());
    scene.RemoveObject(*a);
    scene.RemoveObject(*other);
    ASSERT_EQ(scene.EnumObjects(), 1u);
    EXPECT_EQ(scene.GetObjectList().front(), b);
    EXPECT_EQ(a->GetParentScene(), &scene) << "a removed object keeps its scene";
}

TEST(Level, ScriptIndicesOutsideTheTwoReadEmptyAndAreNotWritten)
{
    CLevel level;
    EXPECT_EQ(level.EnumScenes(), 0u);
    level.SetLuaScript("a()", CLevel::ScriptLevel);
    level.SetLuaScript("b()", CLevel::ScriptStart);
    // Only index 0 (ScriptLevel) and index 1 (ScriptStart) are stored; other indices are dropped
    // on write and read back as empty.
    level.SetLuaScript("c()", 2);
    level.SetLuaScript("d()", -1);
    EXPECT_EQ(level.GetLuaScript(0), "a()");
    EXPECT_EQ(level.GetLuaScript(1), "b()");
    EXPECT_EQ(level.GetLuaScript(2), "");
    EXPECT_EQ(level.GetLuaScript(-1), "");
}

TEST(Level, FindObjectByIdInAnUnknownSceneReportsOnceAndGivesNull)
{
    qz::diag::message::Supress(true);
    qz::testing::LogCapture log;
    CLevel level;
    CScenePtr hall = Scene("hall");
    auto door = Image("door");
    hall->InsertObject(door, nullptr);
    level.InsertScene(hall, nullptr);
    EXPECT_EQ(level.FindObjectById(ObjectId("hall"), ObjectId("door"), false, false), door.get());
    EXPECT_FALSE(log.Contains("not found on level"));
    EXPECT_EQ(level.FindObjectById(ObjectId("attic"), ObjectId("door"), false, false), nullptr);
    std::string text = log.Text();
    // The report for the unknown scene must appear, and only once.
    size_t first = text.find("Scene \"attic\" not found on level");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("Scene \"attic\" not found on level", first + 1), std::string::npos);
}

TEST(Level, RemoveObjectTakesTheIdFromTheLaterSceneAndDropsTheFocusSilently)
{
    CLevel level;
    CScenePtr first = Scene("first"), second = Scene("second");
    auto a = Image("key"), b = Image("key");
    first->InsertObject(a, nullptr);
    second->InsertObject(b, nullptr);
    first->UpdateTotalChildList();
    second->UpdateTotalChildList();
    // Inserting "second" and then "first" at the front leaves the list as first, second. Only the
    // later scene's "key" is removed.
    level.InsertScene(second, nullptr);
    level.InsertScene(first, nullptr);

    std::vector<std::u16string> hints;
    // A static sink lets the captureless hook reach the local vector.
    static std::vector<std::u16string>* sink;
    sink = &hints;
    CLevel::FocusHooks hooks;
    hooks.setHintText = [](const std::u16string& h) { sink->push_back(h); };
    CLevel::SetFocusHooks(hooks);
    level.UpdateFocusedObject(b.get());
    // The hint set by focusing is discarded, so only the removal's hint is counted.
    hints.clear();

    level.RemoveObject(ObjectId("key"));
    EXPECT_EQ(first->EnumObjects(), 1u);
    EXPECT_EQ(second->EnumObjects(), 0u);
    EXPECT_EQ(second->EnumChilds(), 0u) << "the flattened list is rebuilt";
    EXPECT_EQ(level.GetFocusedObject(), nullptr);
    // Dropping the focus clears the hint once, to empty.
    EXPECT_EQ(hints, std::vector<std::u16string>{u""});
    level.RemoveObject(ObjectId("nothing"));
    EXPECT_EQ(first->EnumObjects(), 1u);
    CLevel::SetFocusHooks({});
}

TEST(Level, CloneCopiesScenesDeeplyAndKeepsTheFocusedObjectAlive)
{
    CLevelPtr level(new CLevel);
    level->SetId(ObjectId("l"));
    level->SetLuaScript("x()", 0);
    level->SetShowChildSceneAreas(false);
    CScenePtr scene = Scene("room");
    auto cup = Image("cup");
    scene->InsertObject(cup, nullptr);
    scene->UpdateTotalChildList();
    level->InsertScene(scene, nullptr);
    level->UpdateFocusedObject(cup.get());

    // Scenes and their objects are copied, with parent links pointing into the clone. Renaming the
    // copies leaves the source untouched, but the focused object is the source's own.
    CLevelPtr clone(level->Clone());
    EXPECT_EQ(clone->GetId(), level->GetId());
    EXPECT_EQ(clone->GetLuaScript(0), "x()");
    EXPECT_FALSE(clone->GetShowChildSceneAreas());
    ASSERT_EQ(clone->EnumScenes(), 1u);
    CScene* copied = clone->GetSceneList().front().get();
    EXPECT_NE(copied, scene.get());
    EXPECT_EQ(copied->GetParentLevel(), clone.get());
    EXPECT_EQ(scene->GetParentLevel(), level.get());
    CBaseSceneObject* copiedCup = copied->GetObjectList().front().get();
    EXPECT_NE(copiedCup, cup.get());
    EXPECT_EQ(copiedCup->GetParentScene(), copied);
    copiedCup->SetId(ObjectId("mug"));
    copied->SetId(ObjectId("other"));
    EXPECT_EQ(cup->GetId(), ObjectId("cup"));
    EXPECT_EQ(scene->GetId(), ObjectId("room"));
    EXPECT_EQ(clone->GetFocusedObject(), cup.get()) << "the clone shares the source's focus";

    // The focus holds the object: dropping it from the scene by other means leaves no dangling pointer.
    CBaseSceneObject* raw = cup.get();
    // With the scene, the local pointer and the source level all gone, the clone's focus still
    // reaches the object, because the focus holds a reference to it.
    scene->RemoveObject(*raw);
    cup.reset();
    level.reset();
    EXPECT_EQ(clone->GetFocusedObject()->GetId(), ObjectId("cup"));
}

TEST(Level, DestroyingALevelClearsTheEffectsList)
{
    g_EffectsList::Instance().AddEffect(new CBaseEffect);
    { CLevelPtr level(new CLevel); }
    EXPECT_EQ(g_EffectsList::Instance().Count(), 0u);
}

} // namespace
