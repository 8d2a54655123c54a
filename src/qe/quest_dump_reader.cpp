/*
 * Checks a quest dump image and builds one level from it. Walker steps through a level block
 * record by record, checks each against the end of the block that holds it, and hands every record
 * to a sink. ValidateImage runs it over all levels with NullSink, which builds nothing. BuildLevel
 * jumps from level header to level header until it finds the wanted id, then walks only that level
 * with LevelBuilder. The first failure stops the walk and stays in the walker's error with its
 * offset.
 */
#include "qe/quest_dump_reader.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "diag/log.h"
#include "misc/string_conversion.h"
#include "qe/area.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/quest_dump.h"
#include "qe/scene_group.h"

namespace qe::dump {

namespace {

using qz::misc::Vector;

// T must be trivially copyable; the bytes are copied whatever the alignment of at.
template <class T>
T ReadRecord(const uint8_t* at)
{
    T record;
    std::memcpy(&record, at, sizeof record);
    return record;
}

// Lets one template check the id of either record kind.
const IdField& RecordId(const ImageRecord& record) { return record.ImageId; }
const IdField& RecordId(const ClipRecord& record) { return record.ClipId; }

// An object header with its hint and scripts.
struct ObjectView {
    ObjectHeader header;
    // Where the header starts, for error and log offsets.
    size_t offset = 0;
    // The hint and scripts point into the image itself, so they last only as long as it does; the
    // builder copies them into strings.
    std::string_view hint;
    std::string_view scripts[4];
};

// Walks one level block, checking every record against the end of the block it lies in before
// reading it; the sink sees the records in the order the level builder takes them.
class Walker {
public:
    Walker(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    const DumpError& Error() const { return m_Error; }

    // The level record at pos and the end of its block.
    bool LevelHeader(size_t pos, LevelRecord& record, size_t& end)
    {
        // Checked before LevelBytes is used, so m_Size - pos below cannot wrap.
        if (!Fits(pos, sizeof(LevelRecord), m_Size)) return Fail(pos, "level record cut short");
        record = ReadRecord<LevelRecord>(m_Data + pos);
        if (!CheckId(record.Id, pos)) return false;
        // At least the record's own size, so the next level always starts past this one and the
        // loop over levels ends.
        if (record.LevelBytes < int32_t(sizeof(LevelRecord)) || size_t(record.LevelBytes) > m_Size - pos)
            return Fail(pos + offsetof(LevelRecord, LevelBytes), "level bytes out of range");
        end = pos + size_t(record.LevelBytes);
        return true;
    }

    // The level block at pos; end is where the next one starts.
    template <class Sink>
    bool Level(size_t pos, Sink& sink, size_t& end)
    {
        LevelRecord record;
        if (!LevelHeader(pos, record, end)) return false;
        size_t at = pos + sizeof(LevelRecord);
        std::string_view s1, s2;
        // The two strings follow the record in order; each String call moves at past its bytes.
        if (!String(at, record.S1Length, end, s1) || !String(at, record.S2Length, end, s2)) return false;
        if (record.SceneCount < 0) return Fail(pos + offsetof(LevelRecord, SceneCount), "negative scene count");
        sink.Level(record, s1, s2);
        // Each Scene call leaves at on the next scene record, which it finds through the scene
        // bytes.
        for (int32_t i = 0; i < record.SceneCount; ++i)
            if (!Scene(at, end, sink)) return false;
        return true;
    }

private:
    bool Fail(size_t offset, const char* what)
    {
        m_Error = {offset, what};
        return false;
    }
    // Compares against end - pos instead of adding, so a huge size cannot wrap. Example: pos 10, 8
    // bytes, end 16: 8 > 6, so it does not fit.
    static bool Fits(size_t pos, size_t bytes, size_t end) { return pos <= end && bytes <= end - pos; }

    bool CheckId(const IdField& id, size_t offset)
    {
        // A length of at most 87 keeps the search below, over Length + 1 bytes, inside the 88-byte
        // text.
        if (id.Length > kMaxIdLength) return Fail(offset, "id longer than 87 bytes");
        // The text ends exactly at its length: a zero inside would make it another id as text.
        const void* zero = std::memchr(id.Text, 0, size_t(id.Length) + 1);
        // Example: Length 3 with the text "ab" followed by zeros finds the zero at 2, not at 3,
        // and fails.
        if (zero != id.Text + id.Length)
            return Fail(offset + offsetof(IdField, Text) + id.Length, "id without terminator");
        return true;
    }

    // A stored string at pos: inside the block and zero-terminated; pos moves behind it.
    bool String(size_t& pos, size_t length, size_t end, std::string_view& text)
    {
        // A string that fails or has zero length reads as empty.
        text = {};
        if (length == 0) return true;
        if (!Fits(pos, length, end)) return Fail(pos, "string past its record");
        const char* chars = reinterpret_cast<const char*>(m_Data + pos);
        // Example: a stored length of 8 holding "abcde" and three zeros: byte 7 is zero, and the
        // text is the 5 characters before the first zero.
        if (chars[length - 1] != 0) return Fail(pos + length - 1, "string without terminator");
        text = std::string_view(chars, std::strlen(chars));
        pos += length;
        return true;
    }

    // Scene block at pos inside a level ending at limit; pos moves to the next scene record.
    template <class Sink>
    bool Scene(size_t& pos, size_t limit, Sink& sink)
    {
        if (!Fits(pos, sizeof(SceneRecord), limit)) return Fail(pos, "scene record cut short");
        const SceneRecord record = ReadRecord<SceneRecord>(m_Data + pos);
        if (!CheckId(record.Id, pos)) return false;
        // The Fits check above keeps limit - pos from wrapping, and the minimum size keeps pos
        // moving forward.
        if (record.SceneBytes < int32_t(sizeof(SceneRecord)) || size_t(record.SceneBytes) > limit - pos)
            return Fail(pos + offsetof(SceneRecord, SceneBytes), "scene bytes out of range");
        const size_t end = pos + size_t(record.SceneBytes);
        size_t at = pos + sizeof(SceneRecord);
        std::string_view script;
        if (!String(at, record.ScriptLength, end, script)) return false;
        sink.BeginScene(record, script);
        // All objects of a scene come before all its areas.
        for (unsigned i = 0; i < record.ObjectCount; ++i)
            if (!Object(at, end, sink)) return false;
        for (unsigned i = 0; i < record.AreaCount; ++i)
            if (!Area(at, end, sink)) return false;
        sink.EndScene();
        // The next scene is found through the scene bytes, whatever the objects and areas used.
        pos = end;
        return true;
    }

    // The header and its five strings; pos moves to the record of its kind.
    bool Header(size_t& pos, size_t end, ObjectView& view)
    {
        if (!Fits(pos, sizeof(ObjectHeader), end)) return Fail(pos, "object header past its scene");
        view.offset = pos;
        view.header = ReadRecord<ObjectHeader>(m_Data + pos);
        if (!CheckId(view.header.Id, pos)) return false;
        // Kinds past 4 fail here, so the switch in Object sees only known kinds.
        if (view.header.Kind > KindArea) return Fail(pos + offsetof(ObjectHeader, Kind), "unknown object kind");
        pos += sizeof(ObjectHeader);
        // The hint comes first, then scripts 1 to 4, each in the form String expects.
        if (!String(pos, view.header.HintLength, end, view.hint)) return false;
        for (int i = 0; i < 4; ++i)
            if (!String(pos, view.header.ScriptLengths[i], end, view.scripts[i])) return false;
        return true;
    }

    // An image or clip record behind its header.
    template <class Record, class Sink>
    bool Visible(size_t& pos, size_t end, const ObjectView& view, Sink& sink)
    {
        // Record is ImageRecord or ClipRecord; the sink gets the header view and the copied
        // record.
        if (!Fits(pos, sizeof(Record), end)) return Fail(pos, "object record past its scene");
        const Record record = ReadRecord<Record>(m_Data + pos);
        if (!CheckId(RecordId(record), pos)) return false;
        sink.Visible(view, record);
        pos += sizeof(Record);
        return true;
    }

    template <class Sink>
    bool Object(size_t& pos, size_t end, Sink& sink)
    {
        ObjectView view;
        if (!Header(pos, end, view)) return false;
        // Kinds 0 and 4 reach the default; for them only the header and its strings are consumed.
        switch (view.header.Kind) {
        case KindImage: return Visible<ImageRecord>(pos, end, view, sink);
        case KindClip: return Visible<ClipRecord>(pos, end, view, sink);
        case KindGroup: return Group(pos, end, view, sink);
        default: sink.Skipped(view); return true; // no kind record: the header and strings are all
        }
    }

    // A group's states: images and clips. The first child of another kind ends the building of
    // the group, as the format has no rule to move past it; the next record is found through the
    // subtree bytes anyway.
    template <class Sink>
    bool Group(size_t& pos, size_t end, const ObjectView& view, Sink& sink)
    {
        if (!Fits(pos, sizeof(GroupRecord), end)) return Fail(pos, "group record past its scene");
        const GroupRecord record = ReadRecord<GroupRecord>(m_Data + pos);
        // Fits above makes end - pos safe, and a subtree smaller than the record itself fails.
        if (record.SubtreeBytes < int32_t(sizeof(GroupRecord)) || size_t(record.SubtreeBytes) > end - pos)
            return Fail(pos, "group subtree past its scene");
        if (record.ChildCount < 0) return Fail(pos + offsetof(GroupRecord, ChildCount), "negative child count");
        const size_t groupEnd = pos + size_t(record.SubtreeBytes);
        size_t at = pos + sizeof(GroupRecord);
        sink.BeginGroup(view);
        for (int32_t i = 0; i < record.ChildCount; ++i) {
            ObjectView child;
            // Children are bounded by the group's own end, not by the scene's.
            if (!Header(at, groupEnd, child)) return false;
            bool ok = true;
            if (child.header.Kind == KindImage) ok = Visible<ImageRecord>(at, groupEnd, child, sink);
            else if (child.header.Kind == KindClip) ok = Visible<ClipRecord>(at, groupEnd, child, sink);
            else {
                sink.GroupStopped(child);
                break;
            }
            if (!ok) return false;
        }
        // Also reached after a stopped child, so the group keeps the states read before it.
        sink.EndGroup();
        // The next object starts at the group's end even when the loop broke early.
        pos = groupEnd;
        return true;
    }

    template <class Sink>
    bool Area(size_t& pos, size_t end, Sink& sink)
    {
        ObjectView view;
        if (!Header(pos, end, view)) return false;
        // The area list holds only kind 4; any other kind here fails the walk.
        if (view.header.Kind != KindArea)
            return Fail(view.offset + offsetof(ObjectHeader, Kind), "area record of another kind");
        if (!Fits(pos, sizeof(AreaRecord), end)) return Fail(pos, "area record past its scene");
        const AreaRecord record = ReadRecord<AreaRecord>(m_Data + pos);
        // Safe after the Fits check above. Example: 20 bytes left make room for 2 points, so a
        // count of 3 fails.
        const size_t room = end - pos - sizeof(AreaRecord);
        if (record.PointCount < 0 || size_t(record.PointCount) > room / sizeof(PointRecord))
            return Fail(pos + offsetof(AreaRecord, PointCount), "points past their scene");
        // The points are passed as a raw pointer into the image; the sink copies each one out.
        sink.Area(view, m_Data + pos + sizeof(AreaRecord), record.PointCount);
        pos += sizeof(AreaRecord) + size_t(record.PointCount) * sizeof(PointRecord);
        return true;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    DumpError m_Error;
};

// Validation reads everything and builds nothing.
struct NullSink {
    // Every handler is empty, so a walk with this sink only checks bounds, ids, kinds and counts.
    void Level(const LevelRecord&, std::string_view, std::string_view) {}
    void BeginScene(const SceneRecord&, std::string_view) {}
    void EndScene() {}
    template <class Record>
    void Visible(const ObjectView&, const Record&)
    {
    }
    void BeginGroup(const ObjectView&) {}
    void EndGroup() {}
    void GroupStopped(const ObjectView&) {}
    void Skipped(const ObjectView&) {}
    void Area(const ObjectView&, const uint8_t*, int32_t) {}
};

// Uses only the first Length bytes of the text, which the walker has checked before any sink sees
// the id.
ObjectId ToId(const IdField& field)
{
    // The stored hash is not trusted: the id computes its own.
    return ObjectId(std::string_view(field.Text, field.Length));
}

// The dump stores red, green, blue, alpha, while Color takes alpha first. Each 16-bit channel is
// passed as a signed value.
qz::graphics::Color ToColor(const uint16_t (&channels)[4])
{
    return qz::graphics::Color(int16_t(channels[3]), int16_t(channels[0]), int16_t(channels[1]),
                               int16_t(channels[2]));
}

// Names the object and gives the offset where its header starts in the image.
void LogAt(const char* what, const ObjectView& view)
{
    qz::diag::CLog::Instance().Write("quest", qz::diag::LogWarning, "quest.bindump: %s \"%s\" at offset %zu", what,
                                     ToId(view.header.Id).c_str(), view.offset);
}

// Builds the level through the sink calls of one Walker::Level. A failed walk destroys the
// builder, and m_Level with it, so a half-built level is never returned.
class LevelBuilder {
public:
    // With no holder yet: the caller takes the first reference.
    CLevel* Take() { return m_Level.release(); }

    void Level(const LevelRecord& record, std::string_view s1, std::string_view s2)
    {
        m_Level = std::make_unique<CLevel>();
        m_Level->SetId(ToId(record.Id));
        // The first string becomes the level script and the second the start script.
        m_Level->SetLuaScript(std::string(s1), CLevel::ScriptLevel);
        m_Level->SetLuaScript(std::string(s2), CLevel::ScriptStart);
    }

    void BeginScene(const SceneRecord& record, std::string_view script)
    {
        m_Scene = new CScene;
        m_Scene->SetId(ToId(record.Id));
        m_Scene->SetFlags(record.Flags);
        m_Scene->SetSize(Vector<float>(record.Size[0], record.Size[1]));
        m_Scene->SetOffset(Vector<float>(record.Offset[0], record.Offset[1]));
        m_Scene->SetScript(std::string(script));
        // Both chains restart with each scene, so its first object and its first area go to the
        // front of their lists.
        m_LastObject = nullptr;
        m_LastArea = nullptr;
    }

    void EndScene()
    {
        // The child list is updated once every object and area is in place, before the level gets
        // the scene.
        m_Scene->UpdateTotalChildList();
        // No predecessor: the scene goes to the front, so the level lists its scenes reversed.
        m_Level->InsertScene(m_Scene, nullptr);
        m_Scene.reset();
    }

    void Visible(const ObjectView& view, const ImageRecord& record)
    {
        boost::intrusive_ptr<CImageObject> image(new CImageObject);
        Common(*image, view);
        image->SetTextureId(ToId(record.ImageId));
        Place(*image, record);
        Insert(image);
    }

    void Visible(const ObjectView& view, const ClipRecord& record)
    {
        boost::intrusive_ptr<CClipObject> clip(new CClipObject);
        Common(*clip, view);
        clip->SetClipId(ToId(record.ClipId));
        clip->UseAlpha((record.UseAlpha & 0xFF) != 0);
        Place(*clip, record);
        Insert(clip);
    }

    void BeginGroup(const ObjectView& view)
    {
        // While m_Group is set, Insert puts images and clips into the group instead of the scene.
        m_Group = new CSceneGroup;
        Common(*m_Group, view);
        // The group's children chain from the front of the group.
        m_LastChild = nullptr;
    }

    void EndGroup()
    {
        // Clearing m_Group sends later objects to the scene again; the group itself goes behind
        // the last scene object, in file order.
        CBaseSceneObjectPtr group = std::move(m_Group);
        m_Group.reset();
        m_Scene->InsertObject(group, m_LastObject);
        m_LastObject = group.get();
    }

    void GroupStopped(const ObjectView& child) { LogAt("group state of another kind ends its group:", child); }
    void Skipped(const ObjectView& view) { LogAt("object without a kind record skipped:", view); }

    void Area(const ObjectView& view, const uint8_t* points, int32_t count)
    {
        boost::intrusive_ptr<CArea> area(new CArea);
        Common(*area, view);
        CAreaPoint* last = nullptr;
        // Each point goes behind the previous one, so the corners keep their stored order.
        for (int32_t i = 0; i < count; ++i) {
            const PointRecord point = ReadRecord<PointRecord>(points + size_t(i) * sizeof(PointRecord));
            CAreaPointPtr corner(new CAreaPoint(Vector<float>(point.Offset[0], point.Offset[1])));
            area->InsertPoint(corner, last);
            last = corner.get();
        }
        // Areas have a chain of their own, separate from the objects.
        m_Scene->InsertArea(area, m_LastArea);
        m_LastArea = area.get();
    }

private:
    static void Common(CBaseSceneObject& object, const ObjectView& view)
    {
        object.SetId(ToId(view.header.Id));
        object.SetObjectFlags(view.header.ObjectFlags);
        // The hint is stored as narrow text and converted to wide; an empty hint skips the
        // conversion.
        object.SetHint(view.hint.empty() ? std::u16string() : qz::misc::AnsiToWide(view.hint));
        // Script i of the header becomes script slot i of the object.
        for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i)
            object.SetLuaScript(std::string(view.scripts[i]), i);
    }

    template <class Object, class Record>
    static void Place(Object& object, const Record& record)
    {
        object.SetColor(ToColor(record.Color));
        object.SetPos(Vector<float>(record.Position[0], record.Position[1]));
        object.SetSize(Vector<float>(record.Size[0], record.Size[1]));
        object.SetAngle(record.Angle);
    }

    void Insert(const CBaseSceneObjectPtr& object)
    {
        if (m_Group) {
            // Inside a group an object also learns its parent group; at scene level it does not.
            m_Group->InsertChild(object, m_LastChild);
            object->SetParentGroup(m_Group.get());
            m_LastChild = object.get();
        } else {
            m_Scene->InsertObject(object, m_LastObject);
            m_LastObject = object.get();
        }
    }

    std::unique_ptr<CLevel> m_Level;
    CScenePtr m_Scene;
    boost::intrusive_ptr<CSceneGroup> m_Group;
    // The last item put in each list, so the next one goes behind it and file order is kept.
    CBaseSceneObject* m_LastObject = nullptr;
    CBaseSceneObject* m_LastChild = nullptr;
    CBaseSceneObject* m_LastArea = nullptr;
};

} // namespace

bool ValidateImage(const uint8_t* data, size_t size, DumpError& error)
{
    if (!data || size < sizeof(kMagic)) {
        error = {0, "shorter than its magic"};
        return false;
    }
    if (ReadRecord<uint32_t>(data) != kMagic) {
        error = {0, "bad magic"};
        return false;
    }
    Walker walker(data, size);
    NullSink sink;
    // A dump of the magic alone passes with no levels. Each level's end lies past its start, so
    // pos reaches size.
    for (size_t pos = sizeof(kMagic); pos < size;) {
        size_t end = 0;
        if (!walker.Level(pos, sink, end)) {
            error = walker.Error();
            return false;
        }
        pos = end;
    }
    return true;
}

CLevel* BuildLevel(const uint8_t* data, size_t size, const char* id)
{
    if (!data || size < sizeof(kMagic) || !id) return nullptr;
    const std::string_view wanted(id);
    Walker walker(data, size);
    LevelRecord record;
    for (size_t pos = sizeof(kMagic); pos < size;) {
        size_t end = 0;
        // For a level that is not wanted only the header is checked; its scenes are skipped
        // through the level bytes.
        if (!walker.LevelHeader(pos, record, end)) break;
        // The id is compared as length-bounded text, and the first level with that id is built.
        if (std::string_view(record.Id.Text, record.Id.Length) == wanted) {
            LevelBuilder builder;
            if (!walker.Level(pos, builder, end)) break;
            return builder.Take();
        }
        pos = end;
    }
    // Logged only when the walk stopped on a bad record.
    if (!walker.Error().what.empty())
        qz::diag::CLog::Instance().Write("quest", qz::diag::LogError, "quest.bindump: %s at offset %zu",
                                         walker.Error().what.c_str(), walker.Error().offset);
    return nullptr;
}

} // namespace qe::dump
