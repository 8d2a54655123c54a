// The sample game's quest, loaded from a copy of the staged game folder: it round-trips exactly
// and its hit tests follow the pictures that tools/samplemaker draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../graphics/device_test_helpers.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "qe/quest.h"
#include "qe/scene_group.h"

namespace {

using namespace qe;
using qz::misc::Vector;
using Obj = CBaseSceneObject;

bool Blocked(const CBaseSceneObject& o)
{
    const int bits = Obj::ObjectFlagDisable | Obj::ObjectFlagHidden | Obj::ObjectFlagRemoved;
    return o.ReadObjectFlag(bits) || (o.GetParentGroup() && o.GetParentGroup()->ReadObjectFlag(bits));
}

// The topmost object under the point, then the first area, as the scene widget tests them.
std::string HitAt(const CScene& scene, Vector<float> point)
{
    for (const auto& o : scene.GetChildList())
        if (!Blocked(*o) && o->IsContains(point)) return std::string(o->GetId().View());
    for (const auto& a : scene.GetAreaList())
        if (!Blocked(*a) && a->IsContains(point)) return "area " + std::string(a->GetId().View());
    return "";
}

TEST(SampleQuest, LoadsRoundTripsAndHitsWhereThePicturesAre)
{
    const std::filesystem::path staged = std::filesystem::path(QZ_BINARY_DIR) / "game";
    ASSERT_TRUE(std::filesystem::exists(staged / "images/key.png")) << "the sample game is staged by the build";
    const qz::testing::WorkFolder folder("qz_sample_quest_");
    for (const char* sub : {"properties", "images"})
        std::filesystem::copy(staged / sub, sub, std::filesystem::copy_options::recursive);
    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    auto* dump = new qz::core::CTexturesBindump(); // read by the manager to the end
    ASSERT_TRUE(dump->Load());
    qz::core::CTextureManager::Instance().BuildTextureInformation(dump);

    CQuest quest;
    quest.Load();
    std::ifstream in("properties/quest.xml", std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_EQ(quest.SaveToText(), file.str()) << "written back byte for byte";

    CLevel* level = quest.GetLevelById(ObjectId("level1"));
    ASSERT_NE(level, nullptr);
    CScene* room = level->GetSceneById(ObjectId("room"));
    CScene* closeup = level->GetSceneById(ObjectId("closeup"));
    ASSERT_TRUE(room && closeup);
    EXPECT_TRUE(closeup->ReadFlag(CScene::FlagSceneInNewWindow));
    EXPECT_EQ(closeup->GetOffset(), Vector<float>(212, 134));

    struct Case {
        Vector<float> point;
        const char* hit;
    };
    const Case cases[] = {
        {{200, 600}, "key"},          // the key's body
        {{172, 572}, ""},             // its transparent corner: the background is never hit
        {{350, 300}, "feather"},      // the group's visible state
        {{700, 520}, "closed"},       // the closed drawer covers the ring
        {{940, 300}, "area door"},    // the door, where no object is
        {{600, 200}, "star"},
        {{470, 430}, "starbox"},     // the mini-game's box
        {{500, 500}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HitAt(*room, c.point), c.hit) << c.point.x << ", " << c.point.y;

    auto& drawer = static_cast<CSceneGroup&>(*room->FindObjectById(ObjectId("drawer"), false, false));
    drawer.SetCurrent(ObjectId("open"), false, 0, nullptr);
    EXPECT_EQ(HitAt(*room, Vector<float>(700, 520)), "ring") << "through the open drawer's middle";
    EXPECT_EQ(HitAt(*room, Vector<float>(625, 520)), "open") << "on the open drawer's frame";
    EXPECT_EQ(HitAt(*closeup, Vector<float>(300, 250)), "letter");
}

} // namespace
