/*
 * Turns a quest.xml settings tree into one flat byte image: a magic value, then for each level a
 * level record, its two scripts and its scenes, and for each scene a scene record, its script, its
 * objects and then its areas. Writer appends fixed-size records and zero-padded strings to the
 * caller's vector. Any block whose byte size is known only after its children are written is put
 * with a zero size and patched later by offset. Ids, string lengths and counts are checked before
 * the record holding them is put. A failure logs one line through Refuse and unwinds with false,
 * and ConvertQuest then empties the image.
 */
#include "qe/quest_dump_writer.h"

#include <climits>
#include <cstring>
#include <string>

#include "core/settings_group.h"
#include "diag/log.h"
#include "misc/color.h"
#include "misc/vector.h"
#include "misc/xml_writer.h"
#include "qe/quest_dump.h"
#include "qe/quest_values.h"

namespace qe::dump {

namespace {

using qz::core::CSettingsGroup;
using qz::misc::Vector;

// Compares the element's id, which the writer treats as the element's name, such as "level",
// "scene" or "group".
bool Named(const CSettingsGroup& node, const char* name)
{
    return node.GetId() == name;
}

// Counts the direct children named a, or b when b is given; a null parent counts zero. Counts are
// stored ahead of the children, so each must use the same name test as the loop that writes those
// children.
int CountNamed(const CSettingsGroup* parent, const char* a, const char* b = nullptr)
{
    int count = 0;
    if (parent)
        for (const auto& child : parent->GetChildren())
            if (Named(*child, a) || (b && Named(*child, b))) ++count;
    return count;
}

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_Out(out) {}

    // Only the first child of root is read as the document, and only its "level" children are
    // written. A root without children still yields the magic and true.
    bool Quest(const CSettingsGroup& root)
    {
        Put(kMagic);
        const CSettingsGroup* document = root.GetFirstChildRef();
        if (!document) return true;
        for (const auto& child : document->GetChildren())
            if (Named(*child, "level") && !Level(*child)) return false;
        return true;
    }

private:
    // The id value is cut to 100 bytes by %.100s in the log only. The result is always false, so
    // callers can return it directly.
    bool Refuse(const CSettingsGroup& element, const char* what)
    {
        qz::diag::CLog::Instance().Write("quest", qz::diag::LogError,
                                         "quest.xml: %s \"%.100s\": %s; the quest dump is not made",
                                         element.GetId().c_str(), element.GetValue("id").c_str(), what);
        return false;
    }

    // Appends the raw bytes of a record and returns its offset rather than a pointer, because
    // later resizes may move the buffer; Patch takes that offset.
    template <class T>
    size_t Put(const T& record)
    {
        const size_t at = m_Out.size();
        m_Out.resize(at + sizeof(T));
        std::memcpy(m_Out.data() + at, &record, sizeof(T));
        return at;
    }

    // The sizeof(T) bytes at `at` must already exist, that is, `at` came from an earlier Put of a
    // record containing this field.
    template <class T>
    void Patch(size_t at, const T& value)
    {
        std::memcpy(m_Out.data() + at, &value, sizeof(T));
    }

    void PutString(const std::string& text)
    {
        const size_t at = m_Out.size();
        // Example: a 5-byte text takes StoredLength(5) bytes, and resize zero-fills every byte
        // after the fifth.
        m_Out.resize(at + StoredLength(text.size())); // the terminator and padding stay zero
        if (!text.empty()) std::memcpy(m_Out.data() + at, text.data(), text.size());
    }

    // A byte count from `start` to the end so far, for an i32 field.
    bool BlockBytes(const CSettingsGroup& element, size_t start, int32_t& bytes)
    {
        // The count covers the record at `start` and everything written after it. For example, a
        // level record put at offset 4 with the image now 200 bytes long gives 196.
        const size_t count = m_Out.size() - start;
        if (count > size_t(INT32_MAX)) return Refuse(element, "block larger than 2 GB");
        bytes = int32_t(count);
        return true;
    }

    // A long id is refused here, whereas ReadQuestId would cut it to 87 characters and go on.
    bool Id(const CSettingsGroup& element, const char* key, IdField& field)
    {
        const std::string& text = element.GetValue(key);
        if (text.size() > kMaxIdLength) return Refuse(element, "id longer than 87 bytes");
        if (text.find('\0') != std::string::npos) return Refuse(element, "id with a zero byte");
        const ObjectId id{std::string_view(text)};
        id.GetHash();
        // The ObjectId is copied byte for byte into the record field; the assertion keeps the two
        // the same size.
        static_assert(sizeof(ObjectId) == sizeof(IdField));
        std::memcpy(&field, &id, sizeof field);
        return true;
    }

    // The stored length (text plus terminator and padding), not the text size, is what must fit in
    // 16 bits and what is recorded.
    bool ShortString(const CSettingsGroup& element, const std::string& text, uint16_t& length)
    {
        if (StoredLength(text.size()) > 0xFFFF) return Refuse(element, "string too long for its 16-bit length");
        length = uint16_t(StoredLength(text.size()));
        return true;
    }

    // The level record is put with LevelBytes zero, followed by s1, s2 and every "scene" child.
    // Only LevelBytes is patched afterwards, because the local record's other fields were already
    // copied by Put.
    bool Level(const CSettingsGroup& node)
    {
        const size_t start = m_Out.size();
        LevelRecord record{};
        // Scripts are converted to ANSI before their lengths are taken, so the lengths measure the
        // bytes PutString writes.
        const std::string s1 = ReadQuestScript(node, "s1"), s2 = ReadQuestScript(node, "s2");
        if (!Id(node, "id", record.Id) || !ShortString(node, s1, record.S1Length) ||
            !ShortString(node, s2, record.S2Length))
            return false;
        // Counted from the same "scene" test as the loop below, before any scene is written.
        record.SceneCount = CountNamed(&node, "scene");
        Put(record);
        PutString(s1);
        PutString(s2);
        for (const auto& child : node.GetChildren())
            if (Named(*child, "scene") && !Scene(*child)) return false;
        if (!BlockBytes(node, start, record.LevelBytes)) return false;
        Patch(start + offsetof(LevelRecord, LevelBytes), record.LevelBytes);
        return true;
    }

    // `record{}` zero-fills flags, size and offset, so values not read stay zero. Objects are all
    // written before areas, each block in child order.
    bool Scene(const CSettingsGroup& node)
    {
        const size_t start = m_Out.size();
        SceneRecord record{};
        if (!Id(node, "id", record.Id)) return false;
        node.ReadValue("flags", record.Flags);
        ReadPair(node, "size", record.Size);
        ReadPair(node, "offset", record.Offset);
        const std::string script = ReadQuestScript(node, "script");
        // Checked against UINT32_MAX because size_t may be wider than the 32-bit length field.
        if (StoredLength(script.size()) > UINT32_MAX) return Refuse(node, "script too long");
        record.ScriptLength = uint32_t(StoredLength(script.size()));
        const CSettingsGroup* objects = node.GetChildRef("objects");
        const CSettingsGroup* areas = node.GetChildRef("areas");
        // Only top-level "object" and "group" children of "objects" are counted. Objects nested in
        // a group are counted by that group's own record.
        const int objectCount = CountNamed(objects, "object", "group");
        const int areaCount = CountNamed(areas, "area");
        if (objectCount > 0xFFFF) return Refuse(node, "more than 65535 objects");
        if (areaCount > 0xFFFF) return Refuse(node, "more than 65535 areas");
        record.ObjectCount = uint16_t(objectCount);
        record.AreaCount = uint16_t(areaCount);
        Put(record);
        PutString(script);
        if (objects)
            for (const auto& child : objects->GetChildren())
                if ((Named(*child, "object") || Named(*child, "group")) && !Object(*child)) return false;
        if (areas)
            for (const auto& child : areas->GetChildren())
                if (Named(*child, "area") && !Area(*child)) return false;
        if (!BlockBytes(node, start, record.SceneBytes)) return false;
        Patch(start + offsetof(SceneRecord, SceneBytes), record.SceneBytes);
        return true;
    }

    // Prefix shared by objects and areas: the record holds the id, flags, kind and five lengths,
    // then the strings follow as hint, s1, s2, s3, s4. Every length is checked before anything is
    // put.
    bool Header(const CSettingsGroup& node, uint16_t kind)
    {
        ObjectHeader header{};
        if (!Id(node, "id", header.Id)) return false;
        header.ObjectFlags = node.GetValue<int>("object_flags");
        header.Kind = kind;
        const std::string hint = qz::misc::Utf8ToAnsi(node.GetValue("hint"));
        std::string scripts[4];
        static const char* const kKeys[4] = {"s1", "s2", "s3", "s4"};
        if (!ShortString(node, hint, header.HintLength)) return false;
        for (int i = 0; i < 4; ++i) {
            scripts[i] = ReadQuestScript(node, kKeys[i]);
            if (!ShortString(node, scripts[i], header.ScriptLengths[i])) return false;
        }
        Put(header);
        PutString(hint);
        for (const std::string& script : scripts) PutString(script);
        return true;
    }

    // An "x y" value as two floats; zero where missing.
    static void ReadPair(const CSettingsGroup& node, const char* key, float (&pair)[2])
    {
        Vector<float> value;
        node.ReadValue(key, value);
        pair[0] = value.x;
        pair[1] = value.y;
    }

    // "offset", "size" and "angle" of images, clips and areas.
    template <class Record>
    static void Placement(const CSettingsGroup& node, Record& record)
    {
        ReadPair(node, "offset", record.Position);
        ReadPair(node, "size", record.Size);
        node.ReadValue("angle", record.Angle);
    }

    // Image and clip records share their layout up to the clip's use-alpha flag.
    template <class Record>
    bool Visible(const CSettingsGroup& node, const char* idKey, IdField& id, Record& record)
    {
        if (!Id(node, idKey, id)) return false;
        // Without a colour quest.xml gives opaque white; so does the dump, or the dumped game
        // would hide what the XML game shows.
        qz::graphics::Color color(255, 255, 255, 255);
        node.ReadValue("color", color);
        // Each colour channel is widened into its own 16-bit slot, in red, green, blue, alpha
        // order.
        record.Color[0] = uint16_t(color.Red);
        record.Color[1] = uint16_t(color.Green);
        record.Color[2] = uint16_t(color.Blue);
        record.Color[3] = uint16_t(color.Alpha);
        Placement(node, record);
        return true;
    }

    // An element named "group" is a group whatever its type. Otherwise "image" and "clip" types
    // get their own records, and any other type is written as a header alone with KindOther.
    bool Object(const CSettingsGroup& node)
    {
        const std::string& type = node.GetValue("type");
        uint16_t kind = KindOther;
        if (Named(node, "group")) kind = KindGroup;
        else if (type == "image") kind = KindImage;
        else if (type == "clip") kind = KindClip;
        if (!Header(node, kind)) return false;
        if (kind == KindImage) {
            ImageRecord record{};
            if (!Visible(node, "image_id", record.ImageId, record)) return false;
            Put(record);
        } else if (kind == KindClip) {
            ClipRecord record{};
            if (!Visible(node, "clip_id", record.ClipId, record)) return false;
            // Only the exact text "true" stores 1; any other value or a missing one stores 0.
            record.UseAlpha = node.GetValue("use_alpha") == "true" ? 1 : 0;
            Put(record);
        } else if (kind == KindGroup) {
            // Put with SubtreeBytes zero and the count of direct "object" children. Nested "group"
            // elements are neither counted nor written. The size is measured from the group
            // record, not from its header.
            const size_t start = Put(GroupRecord{0, CountNamed(&node, "object")});
            for (const auto& child : node.GetChildren())
                if (Named(*child, "object") && !Object(*child)) return false;
            int32_t bytes = 0;
            if (!BlockBytes(node, start, bytes)) return false;
            Patch(start + offsetof(GroupRecord, SubtreeBytes), bytes);
        }
        return true;
    }

    bool Area(const CSettingsGroup& node)
    {
        if (!Header(node, KindArea)) return false;
        AreaRecord record{};
        Placement(node, record);
        // Counted with the same "point" test as the loop that writes the points, which follow the
        // area record in child order.
        record.PointCount = CountNamed(&node, "point");
        Put(record);
        for (const auto& child : node.GetChildren()) {
            if (!Named(*child, "point")) continue;
            const auto offset = child->GetValue<Vector<float>>("offset");
            Put(PointRecord{{offset.x, offset.y}});
        }
        return true;
    }

    std::vector<uint8_t>& m_Out;
};

} // namespace

// The image is emptied both before writing and on failure, so a false result never leaves a
// partial dump.
bool ConvertQuest(const qz::core::CSettingsGroup& root, std::vector<uint8_t>& image)
{
    image.clear();
    Writer writer(image);
    if (writer.Quest(root)) return true;
    image.clear();
    return false;
}

} // namespace qe::dump
