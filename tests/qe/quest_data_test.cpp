// The quest dump: the converter's bytes, the level builder, the damaged images it refuses and the
// file it writes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "diag/message.h"
#include "qe/area.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/quest_data.h"
#include "qe/quest_dump.h"
#include "qe/quest_dump_reader.h"
#include "qe/quest_dump_writer.h"
#include "qe/scene_group.h"
#include "support/log_capture.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace {

using namespace qe;
using namespace qe::dump;
using Bytes = std::vector<uint8_t>;

// Loads the XML text into settings and converts it. The EXPECTs mark a failure but do not stop the
// test, so a refused conversion hands back whatever ConvertQuest left in the image, which the
// refusal test shows is empty.
Bytes Convert(const std::string& xml)
{
    qz::core::CSettings settings;
    EXPECT_TRUE(settings.LoadXmlString(xml));
    Bytes image;
    EXPECT_TRUE(ConvertQuest(settings, image)) << xml;
    return image;
}

// Wraps level elements in an XML declaration and a Quest root. Quest("") gives a quest with no
// levels.
std::string Quest(const std::string& levels)
{
    return "<?xml version=\"1.0\"?><Quest>" + levels + "</Quest>";
}

// Reads a T at any byte offset through memcpy, so fields need no alignment in the image. Callers
// add the offset up from record sizes and padded string lengths.
template <class T>
T At(const Bytes& image, size_t offset)
{
    T value;
    EXPECT_LE(offset + sizeof(T), image.size());
    std::memcpy(&value, image.data() + offset, sizeof(T));
    return value;
}

// Overwrites a T at a byte offset, which is how the damage cases spoil a valid image. When the
// value would run past the end, ASSERT_LE returns from this void helper without writing and marks
// the test failed.
template <class T>
void Put(Bytes& image, size_t offset, T value)
{
    ASSERT_LE(offset + sizeof(T), image.size());
    std::memcpy(image.data() + offset, &value, sizeof(T));
}

// The image must pass ValidateImage first, and a refusal prints its reason and offset. BuildLevel
// then returns null when no level has the id, and CLevelPtr holds that as empty.
CLevelPtr Build(const Bytes& image, const char* id)
{
    DumpError error;
    EXPECT_TRUE(ValidateImage(image.data(), image.size(), error)) << error.what << " at " << error.offset;
    return CLevelPtr(BuildLevel(image.data(), image.size(), id));
}

// Collects the id of each element in list order, so that orders can be compared as plain string
// vectors.
std::vector<std::string> Ids(const auto& list)
{
    std::vector<std::string> ids;
    for (const auto& item : list) ids.emplace_back(item->GetId().View());
    return ids;
}

// An image holding one level with no strings and no scenes is 112 bytes. After a fixed 14-byte
// head, every byte before offset 100 is zero, and so are the two 16-bit fields and the 32-bit
// field that follow.
TEST(QuestDump, OneEmptyLevelIsTheHundredAndTwelveBytesOfTheFormat)
{
    const Bytes image = Convert(Quest("<level id=\"L\"/>"));
    ASSERT_EQ(image.size(), 112u);
    const Bytes head = {0x01, 0xA6, 0xBC, 0xE9, 0x01, 0x00, 0x58, 0x00, 0x4C, 0x00, 0x00, 0x00, 0x4C, 0x00};
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 14), head);
    for (size_t i = 14; i < 4 + 96; ++i) EXPECT_EQ(image[i], 0) << "byte " << i;
    EXPECT_EQ(At<uint16_t>(image, 100), 0);
    EXPECT_EQ(At<uint16_t>(image, 102), 0);
    EXPECT_EQ(At<int32_t>(image, 104), 0);
    // The 32-bit value at offset 108 is the level's byte count. It reads 108, which is the
    // 112-byte image less its 4 leading bytes; the layout test checks the same rule through
    // LevelBytes.
    EXPECT_EQ(At<int32_t>(image, 108), 108);
}

TEST(QuestDump, StringsAreStoredWithOneToFourZerosToAMultipleOfFour)
{
    const struct {
        const char* hint;
        uint16_t stored;
    } cases[] = {{"", 0}, {"a", 4}, {"abc", 4}, {"abcd", 8}, {"abcde", 8}};
    // Each string is padded with zeros to the next multiple of four, and at least one zero is
    // added. So "a" takes 1+3 = 4 bytes, "abc" takes 3+1 = 4 and "abcd" takes 4+4 = 8. An empty
    // hint takes no bytes at all.
    for (const auto& c : cases) {
        const Bytes image = Convert(Quest(std::string("<level id=\"l\"><scene id=\"s\"><objects><object id=\"o\" "
                                                      "type=\"image\" s2=\"x\" hint=\"") +
                                          c.hint + "\"/></objects></scene></level>"));
        // Neither level "l" nor scene "s" carries a string, so the object header follows the two
        // records directly.
        const size_t header = 4 + sizeof(LevelRecord) + sizeof(SceneRecord);
        const auto object = At<ObjectHeader>(image, header);
        EXPECT_EQ(object.HintLength, c.stored) << c.hint;
        // The s2 value "x" is stored as one character and three zeros.
        EXPECT_EQ(object.ScriptLengths[1], 4) << c.hint;
        const size_t text = header + sizeof(ObjectHeader);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + text), std::strlen(c.hint)), c.hint);
        // Every padding byte after the hint's characters must be zero.
        for (size_t i = std::strlen(c.hint); i < c.stored; ++i) EXPECT_EQ(image[text + i], 0) << c.hint;
        EXPECT_EQ(image[text + c.stored], 'x') << "s2 follows the hint directly";
    }
}

// Level "lv" with script "start()". Scene P holds image A, group G (two images and a clip that
// uses alpha), clip B, area X with three points and area Y with a script but no points. Scene Q is
// empty and has only an offset.
const char* const kLayoutLevel =
    "<level id=\"lv\" s1=\"start()\">"
    "<scene id=\"P\" flags=\"1\" size=\"800 600\"><objects>"
    "<object id=\"A\" type=\"image\" offset=\"1 2\" size=\"3 4\" angle=\"0.5\" color=\"-2130706433\"/>"
    "<group id=\"G\" hint=\"Drawer\" s1=\"open()\">"
    "<object id=\"g1\" type=\"image\"/><object id=\"g2\" type=\"image\" object_flags=\"2\"/>"
    "<object id=\"g3\" type=\"clip\" use_alpha=\"true\"/></group>"
    "<object id=\"B\" type=\"clip\"/>"
    "</objects><areas>"
    "<area id=\"X\"><point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"10 10\"/></area>"
    "<area id=\"Y\" s1=\"door()\"/></areas></scene>"
    "<scene id=\"Q\" flags=\"2\" offset=\"5 6\"/></level>";

TEST(QuestDump, GroupSubtreeAndAreaPointsLieWhereTheirByteCountsSay)
{
    const Bytes image = Convert(Quest(kLayoutLevel));
    const size_t scene = 4 + sizeof(LevelRecord) + 8; // s1 "start()" takes 8 bytes
    const auto record = At<SceneRecord>(image, scene);
    // Only the three top-level objects A, G and B are counted here; the group's states are not.
    EXPECT_EQ(record.ObjectCount, 3);
    EXPECT_EQ(record.AreaCount, 2);
    const size_t a = scene + sizeof(SceneRecord);
    // A has no strings, so G's header starts right after A's header and image record.
    const size_t g = a + sizeof(ObjectHeader) + sizeof(ImageRecord);
    const size_t groupRecord = g + sizeof(ObjectHeader) + 8 + 8; // hint "Drawer", s1 "open()"
    ASSERT_EQ(At<ObjectHeader>(image, g).Kind, KindGroup);
    const auto group = At<GroupRecord>(image, groupRecord);
    EXPECT_EQ(group.ChildCount, 3);
    // The subtree count includes the group record's own 8 bytes plus the header and kind record of
    // each state: two images and one clip. Adding it to the group record's offset therefore lands
    // on B's header.
    EXPECT_EQ(group.SubtreeBytes, int32_t(8 + 2 * (112 + 124) + (112 + 128)));
    const size_t b = groupRecord + size_t(group.SubtreeBytes);
    EXPECT_EQ(std::string(At<ObjectHeader>(image, b).Id.Text), "B");
    const size_t x = b + sizeof(ObjectHeader) + sizeof(ClipRecord);
    // Area X has no strings, so its AreaRecord follows its header directly.
    const auto area = At<AreaRecord>(image, x + sizeof(ObjectHeader));
    EXPECT_EQ(area.PointCount, 3);
    // Each point takes 8 bytes, so the third point starts 16 bytes into the point list.
    const auto third = At<PointRecord>(image, x + sizeof(ObjectHeader) + sizeof(AreaRecord) + 16);
    EXPECT_EQ(third.Offset[0], 10.0f);
    EXPECT_EQ(third.Offset[1], 10.0f);
    const size_t y = x + sizeof(ObjectHeader) + sizeof(AreaRecord) + 3 * sizeof(PointRecord);
    EXPECT_EQ(At<ObjectHeader>(image, y).Kind, KindArea);
    // SceneBytes runs from the start of the scene record to the end of area Y. That end is Y's
    // header, then its 8-byte script "door()" (six characters and two zeros), then its AreaRecord
    // with no points after it.
    EXPECT_EQ(size_t(record.SceneBytes), y + sizeof(ObjectHeader) + 8 + sizeof(AreaRecord) - scene);
    // The level byte count covers everything after the 4 leading bytes, which here is the single
    // level up to the end of the image.
    EXPECT_EQ(size_t(At<int32_t>(image, 4 + offsetof(LevelRecord, LevelBytes))), image.size() - 4);
}

TEST(QuestDump, LevelsAreBuiltFreshWithScenesReversedAndEverythingElseInOrder)
{
    qz::testing::UseRecordingDevice();
    const Bytes image = Convert(Quest(kLayoutLevel));
    CLevelPtr level = Build(image, "lv");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetLuaScript(CLevel::ScriptLevel), "start()");
    // The built level lists its scenes in reverse of their XML order, Q before P. Objects, areas,
    // group states and points keep their order.
    EXPECT_EQ(Ids(level->GetSceneList()), (std::vector<std::string>{"Q", "P"}));
    CScene* p = level->GetSceneById(ObjectId("P"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetFlags(), 1);
    EXPECT_EQ(level->GetSceneById(ObjectId("Q"))->GetOffset().x, 5.0f);
    EXPECT_EQ(Ids(p->GetObjectList()), (std::vector<std::string>{"A", "G", "B"}));
    EXPECT_EQ(Ids(p->GetAreaList()), (std::vector<std::string>{"X", "Y"}));
    // The flattened child list puts G's three states where G stands, between A and B; the group
    // itself is not in it.
    EXPECT_EQ(Ids(p->GetChildList()), (std::vector<std::string>{"A", "g1", "g2", "g3", "B"}));

    const CBaseSceneObject* a = p->GetObjectList().front().get();
    EXPECT_EQ(a->GetPos().y, 2.0f);
    EXPECT_EQ(a->GetSize().x, 3.0f);
    EXPECT_EQ(a->GetAngle(), 0.5f);
    // The colour attribute -2130706433 is the signed decimal form of the 32-bit ARGB pattern
    // 0x80FFFFFF, which is white at half alpha.
    EXPECT_EQ(a->GetColor().ToARGB(), 0x80FFFFFFu);
    EXPECT_EQ(a->GetParentScene(), p);
    auto* group = dynamic_cast<CSceneGroup*>(p->FindObjectById(ObjectId("G"), false, true));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetHint(), u"Drawer");
    EXPECT_EQ(group->GetLuaScript(CBaseSceneObject::ScriptMouseClick), "open()");
    EXPECT_EQ(Ids(group->GetChildList()), (std::vector<std::string>{"g1", "g2", "g3"}));
    for (const auto& state : group->GetChildList()) {
        EXPECT_EQ(state->GetParentGroup(), group);
        EXPECT_EQ(state->GetParentScene(), p);
    }
    // g2's object_flags value 2 reads back as the hidden flag.
    EXPECT_TRUE(group->GetChildList()[1]->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    EXPECT_TRUE(dynamic_cast<CClipObject&>(*group->GetChildList()[2]).IsUsingAlpha());
    // B has no use_alpha attribute, so it reads back as false.
    EXPECT_FALSE(dynamic_cast<CClipObject&>(*p->GetObjectList().back()).IsUsingAlpha());
    const auto& door = dynamic_cast<CArea&>(*p->GetAreaList().front());
    ASSERT_EQ(door.EnumPoints(), 3u);
    EXPECT_EQ(door.GetPointList()[1]->GetPos().x, 10.0f);
    // Area Y's s1 script comes back as script 0.
    EXPECT_EQ(p->GetAreaList().back()->GetLuaScript(0), "door()");

    // Building the same id a second time yields new objects rather than the ones from the first
    // build.
    CLevelPtr again = Build(image, "lv");
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), level.get());
    EXPECT_NE(again->GetSceneById(ObjectId("P")), p);
    // An id that no level has yields null.
    EXPECT_EQ(Build(image, "missing"), nullptr);
    // An image with no levels still passes validation but builds nothing.
    EXPECT_EQ(Build(Convert(Quest("")), "lv"), nullptr);
}

TEST(QuestDump, AnObjectWithoutColourIsStoredOpaqueWhiteAsQuestXmlReadsIt)
{
    const Bytes image = Convert(Quest("<level id=\"l\"><scene id=\"s\"><objects><object id=\"o\" type=\"image\"/>"
                                      "</objects></scene></level>"));
    // The level, scene and object have no strings, so the image record follows the object header
    // directly.
    const auto record = At<ImageRecord>(image, 4 + sizeof(LevelRecord) + sizeof(SceneRecord) + sizeof(ObjectHeader));
    // With no colour attribute, each of the four 16-bit channels is stored as 255.
    for (uint16_t channel : record.Color) EXPECT_EQ(channel, 255);
}

TEST(QuestDump, ObjectsWithoutAKindRecordAreSkippedWithALogLine)
{
    qz::testing::UseRecordingDevice();
    qz::testing::LogCapture log;
    // "odd" is of a type with no kind record, yet its hint and s3 still take bytes after its
    // header. The reader has to step over them to reach "after".
    const Bytes image = Convert(Quest("<level id=\"l\"><scene id=\"s\"><objects><object id=\"odd\" type=\"video\" "
                                      "hint=\"h\" s3=\"x()\"/><object id=\"after\" type=\"image\"/>"
                                      "<group id=\"G\"><object id=\"first\" type=\"image\"/>"
                                      "<object id=\"stop\" type=\"video\"/><object id=\"lost\" type=\"image\"/></group>"
                                      "<object id=\"last\" type=\"image\"/></objects></scene></level>"));
    CLevelPtr level = Build(image, "l");
    ASSERT_TRUE(level);
    CScene* scene = level->GetSceneById(ObjectId("s"));
    // G stays in the object list even though one of its states stops it.
    EXPECT_EQ(Ids(scene->GetObjectList()), (std::vector<std::string>{"after", "G", "last"}));
    // Only "first" of G's states survives. "stop" ends the group, and "lost", which comes after
    // it, is dropped along with it.
    EXPECT_EQ(Ids(scene->GetChildList()), (std::vector<std::string>{"after", "first", "last"}));
    EXPECT_TRUE(log.Contains("object without a kind record skipped: \"odd\""));
    EXPECT_TRUE(log.Contains("group state of another kind ends its group: \"stop\""));

    // An area's kind (4) in the object list has no kind record there either.
    Bytes areaKind = image;
    // "odd" is the first object and neither level nor scene carries a string, so its header
    // follows the scene record directly.
    const size_t odd = 4 + sizeof(LevelRecord) + sizeof(SceneRecord);
    ASSERT_EQ(std::string(At<ObjectHeader>(areaKind, odd).Id.Text), "odd");
    // With its kind rewritten to the area kind, "odd" is still skipped and the rest of the list
    // reads on as before.
    Put<uint16_t>(areaKind, odd + offsetof(ObjectHeader, Kind), KindArea);
    CLevelPtr again = Build(areaKind, "l");
    ASSERT_TRUE(again);
    EXPECT_EQ(Ids(again->GetSceneById(ObjectId("s"))->GetObjectList()), (std::vector<std::string>{"after", "G", "last"}));
}

TEST(QuestDump, TheConverterRefusesWhatTheFormatCannotHold)
{
    // 88 bytes is one more than the 87-byte id limit.
    const std::string longId(88, 'i');
    // 65532 characters need four padding zeros, making 65536 stored bytes, one over what a 16-bit
    // length holds. 65531 characters need one zero, giving 65532, which fits.
    const std::string longHint(65532, 'h');
    std::string manyAreas;
    // 65536 areas is one more than the 16-bit area count can hold.
    for (int i = 0; i < 65536; ++i) manyAreas += "<area/>";
    const struct {
        std::string xml;
        const char* logged;
    } cases[] = {
        {Quest("<level id=\"" + longId + "\"/>"), "level \"iiii"},
        {Quest("<level id=\"l\"><scene id=\"s\"><objects><object id=\"o\" type=\"image\" image_id=\"" + longId +
               "\"/></objects></scene></level>"),
         "object \"o\": id longer than 87 bytes"},
        {Quest("<level id=\"l\"><scene id=\"s\"><objects><group id=\"g\"><object id=\"o\" hint=\"" + longHint +
               "\"/></group></objects></scene></level>"),
         "object \"o\": string too long for its 16-bit length"},
        {Quest("<level id=\"l\"><scene id=\"s\"><areas>" + manyAreas + "</areas></scene></level>"),
         "scene \"s\": more than 65535 areas"},
    };
    for (const auto& c : cases) {
        qz::testing::LogCapture log;
        qz::core::CSettings settings;
        ASSERT_TRUE(settings.LoadXmlString(c.xml));
        // Starting from a non-empty image shows that a refusal clears it rather than leaving stale
        // bytes behind.
        Bytes image = {1, 2, 3};
        EXPECT_FALSE(ConvertQuest(settings, image)) << c.logged;
        EXPECT_TRUE(image.empty());
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
    // The longest strings that fit still convert.
    EXPECT_FALSE(Convert(Quest("<level id=\"" + longId.substr(1) + "\" s1=\"" + longHint.substr(1) + "\"/>")).empty());
}

// A valid two-level image to damage: "one" with a scene holding an image, a group and an area,
// then "two" with nothing.
Bytes DamageBase()
{
    // The level script "go()" takes 4+4 = 8 bytes, the scene script "x=1" takes 3+1 = 4 and the
    // hint "Img" takes 3+1 = 4. The k-offsets below are built from these padded lengths.
    return Convert(Quest("<level id=\"one\" s1=\"go()\"><scene id=\"s\" script=\"x=1\"><objects>"
                         "<object id=\"img\" type=\"image\" hint=\"Img\"/><group id=\"g\"><object id=\"c\" "
                         "type=\"clip\"/></group></objects><areas><area id=\"a\"><point offset=\"1 1\"/>"
                         "<point offset=\"2 2\"/></area></areas></scene></level><level id=\"two\"/>"));
}

constexpr size_t kLevel = 4;
// Scene s begins after level one's record and its 8-byte script.
constexpr size_t kScene = kLevel + sizeof(LevelRecord) + 8;
// The image object img begins after the scene record and the scene's 4-byte script.
constexpr size_t kImage = kScene + sizeof(SceneRecord) + 4;
// Group g begins after img's header, its 4-byte hint and its image record.
constexpr size_t kGroup = kImage + sizeof(ObjectHeader) + 4 + sizeof(ImageRecord);
// The group has no strings, so its state c follows the group record. The damages below treat kClip
// - 8 and kClip - 4 as the subtree byte count and the child count.
constexpr size_t kClip = kGroup + sizeof(ObjectHeader) + sizeof(GroupRecord);
// Area a begins after c's header and clip record.
constexpr size_t kArea = kClip + sizeof(ObjectHeader) + sizeof(ClipRecord);

TEST(QuestDump, DamagedImagesAreRefusedWithTheirOffsetAndNothingReadPastTheEnd)
{
    const Bytes base = DamageBase();
    ASSERT_EQ(Build(base, "two")->GetId(), ObjectId("two"));
    // The image ends with area a's header and record, its two 8-byte points, and then the bare
    // record of level "two".
    ASSERT_EQ(base.size(), kArea + sizeof(ObjectHeader) + sizeof(AreaRecord) + 16 + sizeof(LevelRecord));
    // Each case spoils a copy of base and gives the reason and offset ValidateImage must report.
    // The offset is either the field found wrong or the place where a record that does not fit
    // would begin.
    const struct {
        const char* name;
        void (*damage)(Bytes&);
        size_t offset;
    } cases[] = {
        {"shorter than its magic", [](Bytes& b) { b.resize(3); }, 0},
        {"bad magic", [](Bytes& b) { b[3] = 0xE8; }, 0},
        {"level bytes out of range", [](Bytes& b) { Put<int32_t>(b, kLevel + 104, 0); }, kLevel + 104},
        {"level bytes out of range", [](Bytes& b) { Put<int32_t>(b, kLevel + 104, int32_t(b.size())); }, kLevel + 104},
        {"level record cut short", [](Bytes& b) { b.resize(b.size() - 1); }, kArea + 112 + 24 + 16},
        {"scene record cut short", [](Bytes& b) { Put<int32_t>(b, kLevel + 100, 2); }, kArea + 112 + 24 + 16},
        {"scene bytes out of range", [](Bytes& b) { Put<int32_t>(b, kScene + 120, 0); }, kScene + 120},
        {"scene bytes out of range", [](Bytes& b) { Put<int32_t>(b, kScene + 120, 100000); }, kScene + 120},
        {"string past its record", [](Bytes& b) { Put<uint16_t>(b, kLevel + 96, 60000); }, kLevel + 108},
        {"string past its record", [](Bytes& b) { Put<uint32_t>(b, kScene + 116, 0xFFFFFFF0u); }, kScene + 128},
        {"string without terminator", [](Bytes& b) { b[kLevel + 108 + 7] = 'x'; }, kLevel + 108 + 7},
        {"id longer than 87 bytes", [](Bytes& b) { Put<uint16_t>(b, kImage, 88); }, kImage},
        {"id without terminator", [](Bytes& b) { b[kScene + 8 + 1] = 'x'; }, kScene + 8 + 1},
        {"id without terminator", [](Bytes& b) { Put<uint16_t>(b, kScene, 3); }, kScene + 8 + 3},
        {"unknown object kind", [](Bytes& b) { Put<uint16_t>(b, kImage + 110, 5); }, kImage + 110},
        {"object header past its scene", [](Bytes& b) { Put<uint16_t>(b, kScene + 124, 40); }, kArea + 112},
        {"group subtree past its scene", [](Bytes& b) { Put<int32_t>(b, kClip - 8, 4000); }, kClip - 8},
        {"group subtree past its scene", [](Bytes& b) { Put<int32_t>(b, kClip - 8, 4); }, kClip - 8},
        {"object header past its scene", [](Bytes& b) { Put<int32_t>(b, kClip - 4, 2); }, kArea},
        {"negative child count", [](Bytes& b) { Put<int32_t>(b, kClip - 4, -1); }, kClip - 4},
        {"area record of another kind", [](Bytes& b) { Put<uint16_t>(b, kArea + 110, 2); }, kArea + 110},
        {"points past their scene", [](Bytes& b) { Put<int32_t>(b, kArea + 112 + 20, 3); }, kArea + 112 + 20},
        {"points past their scene", [](Bytes& b) { Put<int32_t>(b, kArea + 112 + 20, -1); }, kArea + 112 + 20},
        {"object header past its scene", [](Bytes& b) { Put<uint16_t>(b, kScene + 126, 2); }, kArea + 112 + 24 + 16},
    };
    // Messages are suppressed while damaged images are fed in, yet LogCapture still sees the log
    // lines checked below.
    qz::diag::message::Supress(true);
    for (const auto& c : cases) {
        Bytes image = base;
        c.damage(image);
        DumpError error;
        EXPECT_FALSE(ValidateImage(image.data(), image.size(), error)) << c.name;
        EXPECT_EQ(error.what, c.name);
        EXPECT_EQ(error.offset, c.offset) << c.name;

        // Copied to a block of its exact size, so that ASan sees any read past the end.
        qz::testing::LogCapture log;
        // TakeDump applies the same check. A refused image leaves no data, so no level can be
        // created from it.
        CQuestData data;
        EXPECT_FALSE(data.TakeDump(qz::misc::CDumpBytes::Copy(image.data(), image.size()))) << c.name;
        EXPECT_EQ(data.GetData(), nullptr);
        EXPECT_EQ(data.CreateLevel("one"), nullptr);
        EXPECT_TRUE(log.Contains("quest.bindump has incompatible version."));
        EXPECT_TRUE(log.Contains(std::string(c.name) + " at offset " + std::to_string(c.offset))) << log.Text();
    }
    // Every cut of the image either ends at a level's end or is refused.
    for (size_t cut = 0; cut < base.size(); ++cut) {
        const qz::misc::CDumpBytes shorter = qz::misc::CDumpBytes::Copy(base.data(), cut);
        DumpError error;
        // Only two cuts are whole. One is the 4 leading bytes alone, an image with no levels. The
        // other ends exactly where level "one" ends and the record of "two" would start.
        const bool whole = cut == 4 || cut == base.size() - sizeof(LevelRecord);
        EXPECT_EQ(ValidateImage(shorter.Data(), shorter.Size(), error), whole) << "cut at " << cut;
    }
    qz::diag::message::Supress(false);
}

TEST(QuestData, LoadPrefersTheDumpWritesItOnlyFromXmlAndRefusesADamagedOne)
{
    qz::testing::UseRecordingDevice();
    const qz::testing::WorkFolder folder("qz_quest_data_");
    std::filesystem::create_directories("properties");
    std::ofstream("properties/quest.xml") << Quest("<level id=\"xml\"/>");
    CQuestData data;
    // There is no quest.bindump yet, so Load reads quest.xml and converts it.
    data.Load();
    EXPECT_TRUE(data.IsLoadedFromXml());
    CLevelPtr level(data.CreateLevel("xml"));
    ASSERT_TRUE(level);
    // SaveBindump writes the image converted from XML. The file matches the in-memory bytes, and
    // no .tmp file is left behind.
    ASSERT_TRUE(data.SaveBindump());
    const std::string written = qz::testing::ReadAll("properties/quest.bindump");
    EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(data.GetData()), data.GetSize()));
    EXPECT_FALSE(std::filesystem::exists("properties/quest.bindump.tmp"));

    // From now on the dump is read; quest.xml is no longer looked at.
    std::ofstream("properties/quest.xml") << Quest("<level id=\"other\"/>");
    data.Load();
    EXPECT_FALSE(data.IsLoadedFromXml());
    EXPECT_TRUE(CLevelPtr(data.CreateLevel("xml")));
    EXPECT_FALSE(CLevelPtr(data.CreateLevel("other")));
    EXPECT_FALSE(data.SaveBindump()) << "a dump read from its file is not written back";
    // Release drops the image, yet the level created earlier still answers, so a built level does
    // not depend on it.
    data.Release();
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(level->GetId(), ObjectId("xml")) << "levels outlive the image";

    qz::diag::message::Supress(true);
    {
        qz::testing::LogCapture log;
        // A two-byte file is shorter than the 4 leading bytes and is refused. Load then does not
        // fall back to quest.xml, even though that file is still present.
        std::ofstream("properties/quest.bindump", std::ios::binary | std::ios::trunc) << "QZ";
        data.Load();
        EXPECT_EQ(data.GetData(), nullptr);
        EXPECT_FALSE(CLevelPtr(data.CreateLevel("other"))) << "quest.xml is not read after a damaged dump";
        EXPECT_TRUE(log.Contains("quest.bindump has incompatible version."));
    }
    qz::diag::message::Supress(false);

    std::filesystem::remove("properties/quest.bindump");
    std::filesystem::remove("properties/quest.xml");
    // With neither file present, Load leaves only the 4 leading bytes: no levels, so CreateLevel
    // returns null.
    data.Load();
    EXPECT_EQ(data.GetSize(), 4u) << "no quest: the magic alone";
    EXPECT_FALSE(CLevelPtr(data.CreateLevel("xml")));
}

TEST(QuestData, ARefusedConversionLeavesNoImageAndNoDumpToWrite)
{
    const qz::testing::WorkFolder folder("qz_quest_data_refused_");
    std::filesystem::create_directories("properties");
    // A 90-character level id is over the 87-byte limit, so the conversion is refused.
    std::ofstream("properties/quest.xml") << Quest("<level id=\"" + std::string(90, 'x') + "\"/>");
    CQuestData data;
    data.Load();
    EXPECT_EQ(data.GetData(), nullptr);
    // With no image there is nothing to save, and no dump file appears.
    EXPECT_FALSE(data.SaveBindump());
    EXPECT_FALSE(std::filesystem::exists("properties/quest.bindump"));
}

} // namespace
