/*
 * Checks how quest.xml is written and read. A small quest built in code must save to an exact
 * expected text, and that text must load and save back to itself. Saving to a file must produce
 * the same bytes and must report a failed write. A level also has a shorter state-only form that
 * loads back without its flattened child list. Further checks pin down tolerances of the reader:
 * sibling elements taken as levels and scenes, numbers that do not parse, ids that are too long,
 * escaped ids and colour forms.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "misc/xml_writer.h"
#include "qe/area.h"
#include "qe/image_object.h"
#include "qe/quest.h"
#include "qe/scene_group.h"

namespace {

using namespace qe;
using qz::misc::Vector;
using Obj = CBaseSceneObject;

// The text the rules of quest.xml give for the quest of SmallQuest.
const char* const kSmallQuestXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Quest >\n"
    "<level id=\"l1\" s1=\"say(&quot;hi&quot;)&#x0A;done()\" s2=\"\" >\n"
    "<scene id=\"room\" size=\"800 600\" offset=\"10.250 10\" flags=\"2\" script=\"\" group_id=\"\" >\n"
    "<objects >\n"
    "<object object_flags=\"0\" id=\"cup\" hint=\"Cup &amp; saucer\" ud=\"\" editor_flags=\"2\" s1=\"take()\" s2=\"\" "
    "s3=\"\" s4=\"\" offset=\"10.250 10\" angle=\"-0.785\" size=\"40 20\" type=\"image\" color=\"-1\" image_id=\"\" />\n"
    "<object object_flags=\"32\" id=\"glass\" hint=\"\" ud=\"u\" editor_flags=\"0\" s1=\"\" s2=\"\" s3=\"\" s4=\"\" "
    "offset=\"0 0\" angle=\"0\" size=\"0 0\" type=\"image\" color=\"-2130706433\" image_id=\"\" />\n"
    "<group object_flags=\"0\" id=\"drawer\" hint=\"Drawer\" ud=\"\" editor_flags=\"0\" s1=\"\" s2=\"\" s3=\"\" s4=\"\" >\n"
    "<object object_flags=\"2\" id=\"open\" hint=\"\" ud=\"\" editor_flags=\"0\" s1=\"\" s2=\"\" s3=\"\" s4=\"\" "
    "offset=\"1 2\" angle=\"0\" size=\"0 0\" type=\"image\" color=\"-1\" image_id=\"\" />\n"
    "</group>\n"
    "</objects>\n"
    "<areas >\n"
    "<area object_flags=\"0\" id=\"door\" hint=\"\" ud=\"\" editor_flags=\"0\" s1=\"\" s2=\"\" s3=\"\" s4=\"\" >\n"
    "<point offset=\"0 0\" />\n"
    "<point offset=\"10 0\" />\n"
    "<point offset=\"10 10\" />\n"
    "</area>\n"
    "</areas>\n"
    "</scene>\n"
    "</level>\n"
    "</Quest>\n";

// Inserting with nullptr as the place puts the new item first, so drawer, glass and cup, inserted
// in that order, come out as cup, glass, drawer in the text. Points are each inserted after the
// previous one, which keeps them in order.
CQuest SmallQuest()
{
    CQuest quest;
    CLevelPtr level(new CLevel);
    level->SetId(ObjectId("l1"));
    level->SetLuaScript("say(\"hi\")\ndone()", CLevel::ScriptLevel);
    quest.InsertLevel(level, nullptr);
    CScenePtr scene(new CScene);
    scene->SetId(ObjectId("room"));
    scene->SetSize(Vector<float>(800, 600));
    scene->SetOffset(Vector<float>(10.25f, 10));
    // This flag is written as flags="2".
    scene->SetFlags(CScene::FlagSceneInNewWindow);
    level->InsertScene(scene, nullptr);

    boost::intrusive_ptr<CArea> door(new CArea);
    door->SetId(ObjectId("door"));
    CAreaPoint* after = nullptr;
    for (Vector<float> p : {Vector<float>(0, 0), Vector<float>(10, 0), Vector<float>(10, 10)}) {
        CAreaPointPtr point(new CAreaPoint(p));
        door->InsertPoint(point, after);
        after = point.get();
    }
    scene->InsertArea(door, nullptr);

    boost::intrusive_ptr<CSceneGroup> drawer(new CSceneGroup);
    drawer->SetId(ObjectId("drawer"));
    drawer->SetHint(u"Drawer");
    boost::intrusive_ptr<CImageObject> open(new CImageObject);
    open->SetId(ObjectId("open"));
    open->SetPos(Vector<float>(1, 2));
    open->RaiseObjectFlag(Obj::ObjectFlagHidden);
    // The state's parent group is set by hand before InsertChild.
    open->SetParentGroup(drawer.get());
    drawer->InsertChild(open, nullptr);
    scene->InsertObject(drawer, nullptr);

    boost::intrusive_ptr<CImageObject> glass(new CImageObject);
    glass->SetId(ObjectId("glass"));
    // ObjectFlagSavePos is written as object_flags 32, and in the state form it keeps glass's
    // offset as well.
    glass->SetObjectFlags(Obj::ObjectFlagSavePos);
    glass->SetUserData("u");
    // This colour appears in the text as -2130706433.
    glass->SetColor(qz::graphics::Color(128, 255, 255, 255));
    scene->InsertObject(glass, nullptr);

    boost::intrusive_ptr<CImageObject> cup(new CImageObject);
    cup->SetId(ObjectId("cup"));
    cup->SetHint(u"Cup & saucer");
    // Both flags are set, but editor_flags is written as 2 and the reload keeps only FlagNoDrag,
    // so the selection does not survive.
    cup->SetFlags(Obj::FlagSelected | Obj::FlagNoDrag);
    cup->SetLuaScript("take()", Obj::ScriptMouseClick);
    cup->SetPos(Vector<float>(10.25f, 10));
    cup->SetAngle(-0.785f);
    cup->SetSize(Vector<float>(40, 20));
    scene->InsertObject(cup, nullptr);
    // Builds the flattened child list; the expected text depends only on the objects, not on this
    // list.
    scene->UpdateTotalChildList();
    return quest;
}

// Loads a quest from XML text; a parse failure is marked but an empty quest is still returned.
CQuest Reload(const std::string& text)
{
    qz::core::CSettings settings;
    EXPECT_TRUE(settings.LoadXmlString(text));
    CQuest quest;
    quest.LoadFrom(settings);
    return quest;
}

TEST(QuestXml, SmallQuestIsWrittenByteForByte)
{
    EXPECT_EQ(SmallQuest().SaveToText(), kSmallQuestXml);
}

TEST(QuestXml, LoadSaveLoadKeepsTheTreeButNotTheSelection)
{
    CQuest first = Reload(kSmallQuestXml);
    std::string again = first.SaveToText();
    EXPECT_EQ(again, kSmallQuestXml);
    // A second round gives the same text, so load and save are stable.
    EXPECT_EQ(Reload(again).SaveToText(), again);

    CLevel* level = first.GetLevelById(ObjectId("l1"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLuaScript(CLevel::ScriptLevel), "say(\"hi\")\ndone()");
    CScene* room = level->GetSceneById(ObjectId("room"));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetParentLevel(), level);
    auto* cup = room->FindObjectById(ObjectId("cup"), false, false);
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->GetFlags(), Obj::FlagNoDrag);
    EXPECT_EQ(cup->GetHint(), u"Cup & saucer");
    EXPECT_FLOAT_EQ(cup->GetAngle(), -0.785f);
    EXPECT_EQ(room->FindObjectById(ObjectId("glass"), false, false)->GetColor(), qz::graphics::Color(128, 255, 255, 255));
    // open lies inside drawer and is found with the second argument set to true; after loading it
    // still knows its group.
    auto* open = room->FindObjectById(ObjectId("open"), true, false);
    ASSERT_NE(open, nullptr);
    EXPECT_NE(open->GetParentGroup(), nullptr);
    // The three entries are cup, glass and open: the group is replaced by its single state.
    EXPECT_EQ(room->EnumChilds(), 3u);
}

TEST(QuestXml, QuestSaveWritesTheFileAndReportsFailure)
{
    qz::testing::WorkFolder folder("qz_qe_questxml_");
    ASSERT_TRUE(SmallQuest().Save(u"quest.xml"));
    std::ifstream in("quest.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), kSmallQuestXml);
    // A path inside a folder that does not exist fails, and Save returns false.
    EXPECT_FALSE(SmallQuest().Save(u"missing/folder/quest.xml"));
}

TEST(QuestXml, StateOnlyFormOfALevel)
{
    CQuest quest = SmallQuest();
    CLevel& level = *quest.GetLevelList().front();
    qz::misc::CXmlWriter writer;
    {
        qz::misc::CXmlElement root(writer, "state");
        level.Save(root, true);
    }
    // The state form keeps only some fields. cup keeps its id, hint and type; glass keeps its
    // object_flags, ud, offset and colour. Scripts, sizes, angles, editor flags, level and scene
    // attributes and area points are all left out.
    EXPECT_EQ(writer.GetText(),
              "<state >\n"
              "<level id=\"l1\" >\n"
              "<scene id=\"room\" >\n"
              "<objects >\n"
              "<object id=\"cup\" hint=\"Cup &amp; saucer\" type=\"image\" />\n"
              "<object object_flags=\"32\" id=\"glass\" ud=\"u\" offset=\"0 0\" type=\"image\" color=\"-2130706433\" />\n"
              "<group id=\"drawer\" hint=\"Drawer\" >\n"
              "<object object_flags=\"2\" id=\"open\" type=\"image\" />\n"
              "</group>\n"
              "</objects>\n"
              "<areas >\n"
              "<area id=\"door\" />\n"
              "</areas>\n"
              "</scene>\n"
              "</level>\n"
              "</state>\n");

    // Read back onto a fresh level: new objects with just these fields, no flattened list.
    qz::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlString("<?xml version=\"1.0\"?>" + writer.GetText()));
    CLevel restored;
    // Loaded in state mode, the level gets new objects with just these fields: three objects, an
    // empty flattened child list and an area with no points.
    restored.Load(settings.GetChildRef("level", true), true);
    ASSERT_EQ(restored.EnumScenes(), 1u);
    CScene& scene = *restored.GetSceneList().front();
    EXPECT_EQ(scene.EnumObjects(), 3u);
    EXPECT_EQ(scene.EnumChilds(), 0u);
    EXPECT_EQ(scene.FindObjectById(ObjectId("open"), true, false)->GetObjectFlags(), Obj::ObjectFlagHidden);
    EXPECT_EQ(static_cast<CArea&>(*scene.GetAreaList().front()).EnumPoints(), 0u);
}

TEST(QuestXml, ReadingQuirks)
{
    qz::testing::LogCapture log;
    const std::string longId(100, 'x');
    // The root and wrapper names do not matter here; the first level element lies two levels deep,
    // and the siblings after it are read too.
    CQuest quest = Reload(
        "<?xml version=\"1.0\"?><any><wrapper><level id=\"a\"><scene id=\"s1\"/><scene id=\"s2\"/>"
        "<extra id=\"s3\"/></level><other id=\"b\" s1=\"x()\"/></wrapper></any>");
    ASSERT_EQ(quest.EnumLevels(), 2u) << "every sibling after the first level is a level";
    CLevel& a = *quest.GetLevelList().front();
    EXPECT_EQ(a.EnumScenes(), 3u) << "every sibling after the first scene is a scene";
    // The element named "other" is read as a level, along with its s1 script.
    EXPECT_EQ(quest.GetLevelList().back()->GetLuaScript(0), "x()");

    // A lone level element loads by itself, and loading appends.
    qz::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlString("<?xml version=\"1.0\"?><level id=\"solo\"><scene id=\"only\" flags=\"abc\"/></level>"));
    CLevel solo;
    solo.Load(settings.GetChildRef("level"), false);
    // Loading a second time into the same level appends its scenes rather than replacing them.
    solo.Load(settings.GetChildRef("level"), false);
    EXPECT_EQ(solo.GetId(), ObjectId("solo"));
    EXPECT_EQ(solo.EnumScenes(), 2u);
    EXPECT_EQ(solo.GetSceneList().front()->GetFlags(), 0) << "a number that does not parse reads as 0";

    // Ids: cut to 87 with a warning; the five special characters are escaped on writing.
    ASSERT_TRUE(settings.LoadXmlString("<?xml version=\"1.0\"?><object type=\"image\" id=\"" + longId + "\"/>"));
    CImageObject image;
    // An id over 87 characters is cut and logged here, whereas the converter refuses it outright.
    image.Load(settings.GetChildRef("object"), true);
    EXPECT_EQ(image.GetId().View(), std::string(87, 'x'));
    EXPECT_TRUE(log.Contains("cut to 87 characters"));
    image.SetId(ObjectId("a\"b&c"));
    qz::misc::CXmlWriter writer;
    {
        qz::misc::CXmlElement root(writer, "o");
        image.Save(root, true);
    }
    // The quote and the ampersand are written as entities, and reading them back gives the
    // original id.
    EXPECT_NE(writer.GetText().find("id=\"a&quot;b&amp;c\""), std::string::npos);
    ASSERT_TRUE(settings.LoadXmlString("<?xml version=\"1.0\"?>" + writer.GetText()));
    CImageObject back;
    back.Load(settings.GetChildren().back()->GetChildRef("object"), true);
    EXPECT_EQ(back.GetId(), ObjectId("a\"b&c"));

    // Colours: the "#" form and the empty value.
    ASSERT_TRUE(settings.LoadXmlString("<?xml version=\"1.0\"?><c><object type=\"image\" color=\"#128 255 255 255\"/>"
                                       "<object type=\"image\" color=\"\"/></c>"));
    const auto& objects = settings.GetChildren().back()->GetChildren();
    CImageObject hashed, empty;
    hashed.Load(objects.front().get(), true);
    empty.Load(objects.back().get(), true);
    EXPECT_EQ(hashed.GetColor(), qz::graphics::Color(128, 255, 255, 255));
    // An empty colour value reads as ARGB 0, that is, transparent black.
    EXPECT_EQ(empty.GetColor().ToARGB(), 0u);
}

} // namespace
