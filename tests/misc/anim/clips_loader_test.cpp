// The clip store: descriptions from XML, the dump written and read back in place, and the
// checks that keep a bad dump or an oversized description from being read out of bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "clip_test_support.h"
#include "core/game_pack.h"
#include "misc/string_conversion.h"

namespace {

using namespace cliptest;
using Store = CClipsLoader;
using Base = CClipsLoader::ClipObjectBase;

// Exercises CClipsLoader. XML descriptions are parsed into a clip map and built into one
// contiguous image of records, which can be saved as a dump and attached back without being owned,
// and clips are found by name through the image's index. Objects walks a clip's object records
// through Next, and the walk ends at a record of size 0. The layout test pins the byte size of
// each kind of record, and the damage test writes bytes at offsets derived from that layout to
// trip each check in IsValidImage and Attach. The limit tests show that a clip breaking a rule is
// dropped from the map while the clips around it are kept.
const char* kXml = R"(<?xml version="1.0"?>
<Clip id="walk" x="10" y="20" w="300" h="200">
  <path id="road" closed="0" p="5 6">
    <p p1="0 0" p2="0 0" a="0 0"/>
    <p p1="1 1" p2="1 1" a="1 1"/>
    <p a="2 0.5"/>
    <kp t="0"/>
  </path>
  <image id="hero" i_id="hero_img" p="1.5 -2" py="0 0 4 0 4 4 0 4" a="0.25" c="-1" flip="3" uflags="7"
         at="1" ad="1" path="road" snap="true" add_b="true" vis="true">
    <kp t="0" p="1 2" itpl="true" c="-16777216" fl="1" cf="2"/>
    <kp t="500" p="3 4" k="0.5" c="4294967295"/>
    <kp/>
    <sd k="500" id="step"/>
  </image>
  <text id="label" ft="big" tx_fl="1170" bnd="0 0 100 20" bk="panel" ins="1 2 3 4" tx="Hello $1" vis="yes"/>
  <clip id="inner" clip_id="other"/>
  <particle id="smoke" p_id="fire" adv_time="250" fix_emit="true" scale="false"/>
</Clip>)";

// Steps forward index times from the first object; callers pick indexes up to the end record.
const Base* Objects(const Store::ClipRecord* clip, int index)
{
    const Base* o = clip->FirstObject();
    for (int i = 0; i < index; ++i) o = o->Next();
    return o;
}

TEST(ClipsLoader, BuildsRecordsWithTheDescribedLayoutAndDefaults)
{
    ScratchFolder folder("qz_clips_layout");
    LoadStore(kXml);
    Store& store = Store::Instance();
    const Store::ClipRecord* clip = store.FindClip("walk");
    ASSERT_NE(clip, nullptr);
    // The rectangle is x, y, w and h as written: 10, 20, 300 and 200.
    EXPECT_EQ(clip->rect, qz::misc::Rect<float>(10, 20, 300, 200));

    const Base* path = Objects(clip, 0);
    // Type codes seen in this image: path 1, image 2, clip view 4, text 5.
    EXPECT_EQ(path->type, 1u);
    EXPECT_EQ(path->Part<Base::PathPart>()->count, 3);
    EXPECT_FALSE(path->Part<Base::PathPart>()->closed);
    // A path record is 280 bytes plus 24 per path point and 72 per key point, so three points and
    // one key point give 424.
    EXPECT_EQ(path->size, 280u + 3 * 24 + 72);
    EXPECT_EQ(path->KeyPoints()[0].t, 0);

    const Base* image = Objects(clip, 1);
    EXPECT_EQ(image->type, 2u);
    // An image record is 372 bytes plus 72 per key point and 100 per sound point, so three key
    // points and one sound point give 688.
    EXPECT_EQ(image->size, 372u + 3 * 72 + 100);
    EXPECT_STREQ(image->id.c_str(), "hero");
    EXPECT_STREQ(image->Part<Base::ImagePart>()->imageId.c_str(), "hero_img");
    EXPECT_EQ(image->p, qz::misc::Vector<float>(1.5f, -2));
    EXPECT_EQ(image->py.Points[2], qz::misc::Vector<float>(4, 4));
    EXPECT_FLOAT_EQ(image->a, 0.25f);
    // Read as a 32-bit value, c="-1" is opaque white.
    EXPECT_EQ(image->c.ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(image->flip, 3u);
    EXPECT_EQ(image->uflags, 7u);
    EXPECT_EQ(image->at, 1u);
    EXPECT_EQ(image->ad, 1u);
    EXPECT_STREQ(image->path.c_str(), "road");
    EXPECT_TRUE(image->snap && image->add_b && image->vis);
    ASSERT_EQ(image->keyPointCount, 3);
    const KeyPoint* kp = image->KeyPoints();
    EXPECT_TRUE(kp[0].itpl);
    // Read as a 32-bit value, -16777216 is 0xFF000000, opaque black.
    EXPECT_EQ(kp[0].c.ToARGB(), 0xFF000000u);
    EXPECT_EQ(kp[0].fl, 1u);
    EXPECT_EQ(kp[0].cf, 2u);
    // 4294967295 clamps to 2147483647: alpha 127, white.
    EXPECT_EQ(kp[1].c.ToARGB(), 0x7FFFFFFFu);
    EXPECT_FLOAT_EQ(kp[1].k, 0.5f);
    // A bare kp: time 0, transparent black, not interpolated.
    EXPECT_EQ(kp[2].t, 0);
    EXPECT_EQ(kp[2].c.ToARGB(), 0u);
    EXPECT_FALSE(kp[2].itpl);
    ASSERT_EQ(image->soundPointCount, 1);
    EXPECT_EQ(image->SoundPoints()[0].key, 500);
    EXPECT_STREQ(image->SoundPoints()[0].id.c_str(), "step");

    const Base* text = Objects(clip, 2);
    EXPECT_EQ(text->type, 5u);
    // The text record has no key points, so its size is its base of 576 bytes.
    EXPECT_EQ(text->size, 576u);
    EXPECT_FALSE(text->vis); // only "true" is true
    // With no c attribute, the colour defaults to opaque white, and so does the background colour.
    EXPECT_EQ(text->c.ToARGB(), 0xFFFFFFFFu);
    const auto* t = text->Part<Base::TextPart>();
    EXPECT_STREQ(t->font.c_str(), "big");
    EXPECT_EQ(t->flags, 1170u);
    EXPECT_EQ(t->bounds, qz::misc::Rect<float>(0, 0, 100, 20));
    EXPECT_EQ(t->backgroundColor.ToARGB(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(t->insets[3], 4);
    EXPECT_STREQ(t->text.c_str(), "Hello $1");

    // The clip view record holds nothing extra and takes 372 bytes in the sum below.
    EXPECT_EQ(Objects(clip, 3)->type, 4u);
    EXPECT_STREQ(Objects(clip, 3)->Part<Base::ClipViewPart>()->clipId.c_str(), "other");
    const Base* particle = Objects(clip, 4);
    EXPECT_EQ(particle->size, 380u);
    EXPECT_EQ(particle->Part<Base::ParticlePart>()->advTime, 250);
    EXPECT_TRUE(particle->Part<Base::ParticlePart>()->fixEmit);
    // The list of objects ends with a record whose size is 0.
    EXPECT_EQ(Objects(clip, 5)->size, 0u);
    // 116 bytes for the clip record, then 424 + 688 + 576 + 372 + 380 for the five objects, and 4
    // bytes more.
    EXPECT_EQ(clip->size, 116u + 424 + 688 + 576 + 372 + 380 + 4);
}

TEST(ClipsLoader, DumpRoundTripReadsBackTheSameImage)
{
    ScratchFolder folder("qz_clips_dump");
    // With only the XML present, the first Load builds the image from it and owns that memory.
    folder.Write("properties/clips.xml", std::string(kXml));
    qz::core::CGamePack pack("");
    Store built;
    ASSERT_TRUE(built.Load(pack));
    ASSERT_TRUE(built.IsOwned());
    ASSERT_TRUE(built.SaveBindump());
    // The save leaves no temporary file behind.
    EXPECT_FALSE(fs::exists("properties/clips.bindump.tmp"));

    Store dumped;
    // The same pack now finds the dump, so this Load uses it without owning the bytes, and they
    // match the built image byte for byte.
    ASSERT_TRUE(dumped.Load(pack));
    EXPECT_FALSE(dumped.IsOwned());
    ASSERT_EQ(dumped.Size(), built.Size());
    EXPECT_EQ(std::memcmp(dumped.Data(), built.Data(), built.Size()), 0);
    ASSERT_NE(dumped.FindClip("walk"), nullptr);
    // Only an image built from the XML is written.
    EXPECT_FALSE(dumped.SaveBindump());
}

TEST(ClipsLoader, FindsFirstLastAndOnlyClips)
{
    ScratchFolder folder("qz_clips_find");
    Store::ClipMap map;
    // The clips are inserted out of order; the index comes out sorted by name, with "a" before
    // "ab" and "zz" last.
    for (const char* id : {"m", "b", "zz", "a", "q", "ab"}) {
        const std::string one = std::string("<?xml version=\"1.0\"?><Clip id=\"") + id + "\" w=\"1\" h=\"1\"/>";
        Store::ParseClipXml(one.data(), one.size(), map, "test");
    }
    Store store;
    store.BuildImage(map);
    ASSERT_EQ(store.GetClipCount(), 6u);
    EXPECT_STREQ(store.Index()[0].name.c_str(), "a");
    EXPECT_STREQ(store.Index()[1].name.c_str(), "ab");
    EXPECT_STREQ(store.Index()[5].name.c_str(), "zz");
    for (const char* id : {"a", "ab", "b", "m", "q", "zz"}) {
        const Store::ClipRecord* clip = store.FindClip(id);
        ASSERT_NE(clip, nullptr) << id;
        EXPECT_STREQ(clip->id.c_str(), id);
    }
    // A missing name that sorts between existing ones finds nothing, and so does the empty name.
    EXPECT_EQ(store.FindClip("c"), nullptr);
    EXPECT_EQ(store.FindClip(""), nullptr);

    Store::ClipMap single;
    const std::string one = "<?xml version=\"1.0\"?><Clip id=\"solo\"/>";
    Store::ParseClipXml(one.data(), one.size(), single, "test");
    Store solo;
    solo.BuildImage(single);
    EXPECT_NE(solo.FindClip("solo"), nullptr);
    // A store that was never built finds nothing.
    Store empty;
    EXPECT_EQ(empty.FindClip("solo"), nullptr);
}

TEST(ClipsLoader, ClipsFolderWhenNoClipsXmlLaterFileWinsGroupsSkipped)
{
    ScratchFolder folder("qz_clips_folder");
    // Both files describe "same"; the later one, b.xml, wins with a width of 2.
    folder.Write("clips/a.xml", "<?xml version=\"1.0\"?><Clip id=\"same\" w=\"1\" h=\"1\"/>");
    folder.Write("clips/b.xml", "<?xml version=\"1.0\"?><Clip id=\"same\" w=\"2\" h=\"1\"/>");
    // groups.xml is not read as a clip file, so "group" never reaches the store.
    folder.Write("clips/groups.xml", "<?xml version=\"1.0\"?><Clip id=\"group\" w=\"1\" h=\"1\"/>");
    qz::core::CGamePack pack("");
    Store store;
    ASSERT_TRUE(store.Load(pack));
    EXPECT_EQ(store.GetClipCount(), 1u);
    EXPECT_EQ(store.FindClip("group"), nullptr);
    const Store::ClipRecord* clip = store.FindClip("same");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->rect.width, 2);
    const std::string log = folder.Log();
    EXPECT_NE(log.find("Found 3 clips"), std::string::npos);
    // The missing clips.xml is logged before the folder is read.
    EXPECT_NE(log.find("Can't load clip: 'properties/clips.xml'"), std::string::npos);
    EXPECT_NE(log.find("Clips loaded"), std::string::npos);
}

TEST(ClipsLoader, DumpOfAnotherVersionIsReportedAndLoadsNothing)
{
    ScratchFolder folder("qz_clips_version");
    folder.Write("properties/clips.xml", std::string(kXml));
    // A header whose format field does not match; the log quotes format 2 against the supported 1.
    const uint8_t dump[8] = {0x43, 0x4C, 0x50, 0x02, 0, 0, 0, 0};
    folder.Write("properties/clips.bindump", std::string(reinterpret_cast<const char*>(dump), 8));
    qz::core::CGamePack pack("");
    Store store;
    // Load still succeeds but holds no clips, and the XML beside the dump is not read.
    EXPECT_TRUE(store.Load(pack));
    EXPECT_EQ(store.GetClipCount(), 0u);
    EXPECT_EQ(store.FindClip("walk"), nullptr); // the XML is not read then
    EXPECT_NE(folder.Log().find("'properties/clips.bindump' has wrong format version or is corrupted.\n"
                                "Supported format: 1, format in bindump: 2"),
              std::string::npos);
}

// Every kind of damage to a good image is refused before anything reads through it.
TEST(ClipsLoader, DamagedDumpsAreRefused)
{
    ScratchFolder folder("qz_clips_damaged");
    Store::ClipMap map;
    Store::ParseClipXml(kXml, std::strlen(kXml), map, "test");
    Store good;
    good.BuildImage(map);
    // A copy of a valid image; every case damages its own copy of it.
    const std::vector<uint8_t> image(good.Data(), good.Data() + good.Size());
    ASSERT_TRUE(Store::IsValidImage(image.data(), image.size()));

    // The image starts with an 8-byte header and a 100-byte index entry for its one clip, whose
    // offset field sits at 8 + 96. The 116-byte clip record follows, and after it the first
    // object, the path "road".
    const size_t clipAt = 8 + 100;
    const size_t firstObject = clipAt + 116;
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
        size_t cut = 0;
    };
    // Each case writes its bytes at offset over the good image, or drops cut bytes from the end.
    // The key point flag offset skips 276 + 4 bytes of the path record and its three 24-byte
    // points, and lands 68 bytes into its only key point.
    const std::vector<Case> cases = {
        {"magic", 0, {0x43, 0x4C, 0x51}},
        {"count past the end", 4, {0xFF, 0xFF, 0xFF, 0x0F}},
        {"index offset past the end", 8 + 96, {0xFF, 0xFF, 0, 0}},
        {"index offset inside the index", 8 + 96, {4, 0, 0, 0}},
        {"unaligned index offset", 8 + 96, {uint8_t(clipAt + 1), 0, 0, 0}},
        {"name longer than its field", 8, {200, 0}},
        {"name with a wrong hash", 8 + 4, {0x12, 0x34}},
        {"clip size past the end", clipAt, {0xFF, 0xFF, 0, 0}},
        {"clip size too small", clipAt, {8, 0, 0, 0}},
        {"object size too large", firstObject, {0xFC, 0x7F, 0, 0}},
        {"object size not its contents", firstObject, {0x1C, 0x02, 0, 0}},
        {"unknown object type", firstObject + 4, {9}},
        {"key-point count beyond the record", firstObject + 271, {200}},
        {"path point count beyond the record", firstObject + 277, {200}},
        {"flag that is no bool", firstObject + 268, {7}},
        {"key point flag that is no bool", firstObject + 276 + 4 + 3 * 24 + 68, {2}},
        {"truncated", 0, {}, 40},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = image;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.offset));
        // A case with cut 0 keeps the full length.
        if (c.cut) bad.resize(bad.size() - c.cut);
        EXPECT_FALSE(Store::IsValidImage(bad.data(), bad.size())) << c.what;
        Store store;
        // Attach must refuse the same bytes, and the refused store must find nothing.
        EXPECT_FALSE(store.Attach(bad.data(), bad.size())) << c.what;
        EXPECT_EQ(store.FindClip("walk"), nullptr) << c.what;
    }
    // Four bytes are too short for the header, and null with size 0 is refused as well.
    EXPECT_FALSE(Store::IsValidImage(image.data(), 4));
    EXPECT_FALSE(Store::IsValidImage(nullptr, 0));
}

TEST(ClipsLoader, OversizedAndMisorderedDescriptionsSkipOnlyTheirClip)
{
    ScratchFolder folder("qz_clips_limits");
    std::string xml = "<?xml version=\"1.0\"?><all>";
    xml += "<Clip id=\"many\"><image id=\"i\">";
    // 256 key points is one more than the 255 that a single object may hold.
    for (int i = 0; i < 256; ++i) xml += "<kp t=\"" + std::to_string(i) + "\"/>";
    xml += "</image></Clip>";
    xml += "<Clip id=\"sounds\"><image id=\"i\">";
    for (int i = 0; i < 256; ++i) xml += "<sd k=\"1\" id=\"x\"/>";
    xml += "</image></Clip>";
    // 9 objects of 255 key points each exceed the 131072-byte record.
    xml += "<Clip id=\"huge\">";
    // Each image is 372 + 255 × 72 = 18732 bytes, so nine make 168588.
    for (int o = 0; o < 9; ++o) {
        xml += "<image id=\"o\">";
        for (int i = 0; i < 255; ++i) xml += "<kp/>";
        xml += "</image>";
    }
    xml += "</Clip>";
    // A path point after a key point here, and a key point after a sound point in the next clip,
    // break the order the parser needs: path points, then key points, then sound points.
    xml += "<Clip id=\"order\"><path id=\"p\"><kp/><p a=\"0 0\"/></path></Clip>";
    xml += "<Clip id=\"order2\"><image id=\"i\"><sd k=\"0\" id=\"s\"/><kp/></image></Clip>";
    // 1024 bytes is one more than the 1023 that an attribute value may hold.
    xml += "<Clip id=\"longattr\" w=\"5\"><image id=\"i\" i_id=\"" + std::string(1024, 'x') + "\"/></Clip>";
    // The same elements as order2 but in the right order, so this clip is kept.
    xml += "<Clip id=\"fine\" w=\"1\"><image id=\"i\"><kp/><sd k=\"0\" id=\"s\"/></image></Clip>";
    xml += "</all>";
    Store::ClipMap map;
    Store::ParseClipXml(xml.data(), xml.size(), map, "limits.xml");
    EXPECT_EQ(map.count("many"), 0u);
    EXPECT_EQ(map.count("sounds"), 0u);
    EXPECT_EQ(map.count("huge"), 0u);
    EXPECT_EQ(map.count("order"), 0u);
    EXPECT_EQ(map.count("order2"), 0u);
    ASSERT_EQ(map.count("fine"), 1u);
    // The over-long value is dropped, the clip kept.
    ASSERT_EQ(map.count("longattr"), 1u);
    Store store;
    store.BuildImage(map);
    const Store::ClipRecord* clip = store.FindClip("longattr");
    ASSERT_NE(clip, nullptr);
    // Dropping the value leaves the image id empty.
    EXPECT_TRUE(clip->FirstObject()->Part<Base::ImagePart>()->imageId.Empty());
    const std::string log = folder.Log();
    EXPECT_NE(log.find("ClipsLoader - clip can't have more than 255 keypoints, aborting"), std::string::npos);
    EXPECT_NE(log.find("ClipsLoader - clip can't have more than 255 soundpoints, aborting"), std::string::npos);
    EXPECT_NE(log.find("Clip 'huge' in 'limits.xml' skipped: the record is larger than 131072 bytes"),
              std::string::npos);
    EXPECT_NE(log.find("Clip 'order' in 'limits.xml' skipped"), std::string::npos);
    EXPECT_NE(log.find("Clip attribute 'i_id' in 'limits.xml' is longer than 1023 bytes"), std::string::npos);
}

// A damaged description file keeps the clips completed before the damage, and the log says what
// was lost: the file, and the clip that was open.
TEST(ClipsLoader, DamagedDescriptionFilesSayWhatTheyLost)
{
    // "first" is closed before "title" begins, so damage inside "title" cannot take "first" with
    // it.
    const std::string whole = "<?xml version=\"1.0\"?><Clip id=\"first\"><image id=\"i\"/></Clip>"
                              "<Clip id=\"title\" w=\"5\"><image id=\"a\"><kp t=\"0\"/></image><image id=\"b\"/></Clip>";
    std::string unclosed = whole;
    // find returns the opening quote, so +3 is the slash of "/>", and overwriting it leaves the
    // key point element open.
    unclosed[unclosed.find("\"0\"/>") + 3] = ' '; // one byte: the key point is never closed
    struct Case {
        const char* what;
        std::string xml;
        bool firstKept;
        const char* line;
    } cases[] = {
        {"cut inside a clip", whole.substr(0, whole.find("<image id=\"b\"")), true,
         "Clip 'title' in 'damaged.xml' skipped: the file ends before the clip does"},
        {"one byte changed", unclosed, true, "Clip 'title' in 'damaged.xml' skipped: the file ends before the clip does"},
        {"cut before any clip", whole.substr(0, whole.find("<Clip") + 3), false, "Clip file 'damaged.xml' holds no clip"},
        {"not XML", "garbage", false, "Clip file 'damaged.xml' is not XML: no clip read from it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so each case's log holds only its own lines.
        ScratchFolder folder("qz_clips_damaged");
        Store::ClipMap map;
        Store::ParseClipXml(c.xml.data(), c.xml.size(), map, "damaged.xml");
        EXPECT_EQ(map.count("first"), c.firstKept ? 1u : 0u);
        EXPECT_EQ(map.count("title"), 0u);
        // Lines from this loader carry the prefix "[anim][3]: ".
        EXPECT_NE(folder.Log().find(std::string("[anim][3]: ") + c.line), std::string::npos) << folder.Log();
    }
}

TEST(ClipsLoader, PathPointsOutsidePathsAndObjectsInsideObjectsAreIgnored)
{
    ScratchFolder folder("qz_clips_nesting");
    // The path point inside an image, the image nested in an image and the path under g are all
    // ignored, while the key point after them still belongs to a.
    const std::string xml = "<?xml version=\"1.0\"?><Clip id=\"c\"><image id=\"a\"><p a=\"0 0\"/><image id=\"b\"/>"
                            "<kp t=\"5\"/></image><g><path id=\"deep\"/></g></Clip>";
    Store::ClipMap map;
    Store::ParseClipXml(xml.data(), xml.size(), map, "test");
    Store store;
    store.BuildImage(map);
    const Store::ClipRecord* clip = store.FindClip("c");
    ASSERT_NE(clip, nullptr);
    const Base* a = clip->FirstObject();
    // One key point and nothing else: 372 + 72.
    EXPECT_EQ(a->size, 372u + 72);
    EXPECT_EQ(a->KeyPoints()[0].t, 5);
    EXPECT_EQ(a->Next()->size, 0u); // neither the nested image nor the deep path
    EXPECT_TRUE(Store::IsValidImage(store.Data(), store.Size()));
}

} // namespace

namespace {

// The sample game's clips parse whole and make a dump that passes its own check.
TEST(ClipsLoader, SampleGameClipsLoad)
{
    using namespace cliptest;
    ScratchFolder folder("qz_clips_sample");
    Store::ClipMap map;
    // Read from the source tree through QZ_SOURCE_DIR and converted to a wide path.
    ASSERT_TRUE(Store::LoadClipFile(qz::misc::Utf8ToWide(QZ_SOURCE_DIR "/sample/properties/clips.xml"), map));
    Store store;
    store.BuildImage(map);
    EXPECT_TRUE(Store::IsValidImage(store.Data(), store.Size()));
    const Store::ClipRecord* title = store.FindClip("title");
    ASSERT_NE(title, nullptr);
    int objects = 0;
    // Counts the records up to the zero-size one that ends the list.
    for (const Base* o = title->FirstObject(); o->size; o = o->Next()) ++objects;
    EXPECT_EQ(objects, 4); // background, star, sparks, caption
    // None of the parser's checks skipped a clip in the file.
    EXPECT_EQ(folder.Log().find("skipped"), std::string::npos);
}

} // namespace
