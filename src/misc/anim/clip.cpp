/*
 * Builds animation clips from the clip loader's records, plays them and draws them. Load makes two
 * passes over a record. The first creates the path objects, which the clip owns in m_Paths. The
 * second creates the remaining objects through a type-keyed factory table, with a PathLookup so
 * objects can attach to paths by name. A global stack of the records being loaded stops clip views
 * from recursing without end. Copying a clip deep-copies paths and objects and points path links
 * at the copies. Playback calls fan out to the objects, and Draw maps the design rectangle onto
 * position, size, angle and flips.
 */
#include "misc/anim/clip.h"

#include <map>

#include "diag/log.h"
#include "graphics/render_state.h"
#include "graphics/renderer.h"
#include "misc/anim/clip_view_object.h"
#include "misc/anim/image_object.h"
#include "misc/anim/path_object.h"
#include "misc/anim/text_object.h"

namespace qz::misc::anim {

namespace {

// When false, Load skips every object whose description is not marked visible.
bool g_LoadAllImages = true;
// Clip views load their clip while their own clip loads: the clips being loaded, outermost first.
std::vector<const CClipsLoader::ClipRecord*> g_Loading;

std::map<int, ClipObjectFactory>& Factories()
{
    // The table is built on first use, so a registration made during another file's static
    // initialization finds it ready. Image, clip view and text objects are present from the start,
    // and registering a type again replaces its factory.
    static std::map<int, ClipObjectFactory> factories = {
        {CClipsLoader::TypeImage, []() -> CClipObject* { return new CImageObject(); }},
        {CClipsLoader::TypeClipView, []() -> CClipObject* { return new CClipViewObject(); }},
        {CClipsLoader::TypeText, []() -> CClipObject* { return new CTextObject(); }},
    };
    return factories;
}

class PathLookup : public CClipObject::LoadPathHelper {
public:
    explicit PathLookup(const std::vector<CPathObject*>& paths) : m_Paths(paths) {}
    CPathObject* FindPath(const StringA88& name) override
    {
        // An empty name never matches, so an object that names no path gets none.
        if (name.Empty()) return nullptr;
        for (CPathObject* path : m_Paths)
            if (const auto* d = path->GetDescription(); d && d->id == name) return path;
        return nullptr;
    }

private:
    // Held by reference: during Load it sees each path as soon as that path is pushed, so a path
    // can follow any path listed before it in the record.
    const std::vector<CPathObject*>& m_Paths;
};

const StringA88& EmptyName()
{
    static const StringA88 empty;
    return empty;
}

} // namespace

void RegisterClipObjectType(int type, ClipObjectFactory factory)
{
    // Load creates path objects itself, so no factory can take over that type.
    if (type == CClipsLoader::TypePath) return; // paths are the clip's own
    Factories()[type] = factory;
}

void SetClipsLoadAllImages(bool all)
{
    g_LoadAllImages = all;
}

bool GetClipsLoadAllImages()
{
    return g_LoadAllImages;
}

CClip::CClip(const CClip& other)
    : m_Rect(other.m_Rect), m_Name(other.m_Name), m_Position(other.m_Position), m_Size(other.m_Size),
      m_Angle(other.m_Angle), m_Color(other.m_Color), m_FlipFlags(other.m_FlipFlags),
      m_AdditiveBlend(other.m_AdditiveBlend), m_SoundsDisabled(other.m_SoundsDisabled)
{
    // The vector is sized up front and filled by index below, keeping each clone at its source's
    // position.
    m_Objects.resize(other.m_Objects.size(), nullptr);
    m_Paths.reserve(other.m_Paths.size());
    for (const CPathObject* path : other.m_Paths) m_Paths.push_back(new CPathObject(*path));
    // A path that follows an earlier path of the source follows this clip's copy of it.
    for (CPathObject* path : m_Paths)
        if (path->GetPath())
            if (const auto* d = path->GetPath()->GetDescription()) path->SetPath(FindPath(d->id.c_str()));
    for (size_t i = 0; i < other.m_Objects.size(); ++i) {
        CClipObject* clone = other.m_Objects[i]->Clone();
        // A clone that follows a path is pointed at this clip's path with the same id. If no path
        // here has that id, the clone is left with none.
        if (clone->GetPath())
            if (const auto* d = clone->GetPath()->GetDescription()) clone->SetPath(FindPath(d->id.c_str()));
        m_Objects[i] = clone;
    }
}

CClip::~CClip()
{
    Clear();
}

void CClip::Clear()
{
    // Objects are deleted before paths, so every path outlives each object that may point at it.
    for (CClipObject* object : m_Objects) delete object;
    m_Objects.clear();
    for (CPathObject* path : m_Paths) delete path;
    m_Paths.clear();
}

const StringA88& CClip::GetName() const
{
    // m_Name points into the loader's record. Before any load it is null, and the shared empty
    // name is returned instead.
    return m_Name ? *m_Name : EmptyName();
}

CClip::ConstObjectIterator& CClip::EnumObjects(ConstObjectIterator& out) const
{
    out = ConstObjectIterator(m_Objects);
    return out;
}

bool CClip::Load(const StringA88& name, bool reset)
{
    // The clip is emptied first, so a failed load leaves it without objects or paths.
    Clear();
    const CClipsLoader::ClipRecord* record = CClipsLoader::Instance().FindClip(name);
    if (!record) return false;
    // A view of a clip that is still loading would load it again without end.
    for (const CClipsLoader::ClipRecord* loading : g_Loading)
        if (loading == record) {
            diag::CLog::Instance().Write("anim", diag::LogError, "Clip '%s' shows itself through its clip views: not loaded",
                                         name.c_str());
            return false;
        }
    // The stack holds only the clips being loaded around this one, so its size is this clip's
    // nesting depth before it joins.
    if (g_Loading.size() >= size_t(CClipsLoader::kMaxClipDepth)) {
        diag::CLog::Instance().Write("anim", diag::LogError, "Clip '%s' nests clip views deeper than %i levels: not loaded",
                                     name.c_str(), CClipsLoader::kMaxClipDepth);
        return false;
    }
    struct LoadingGuard {
        // The guard pops the record on every return path, after any nested clips that the objects'
        // Load calls have loaded.
        explicit LoadingGuard(const CClipsLoader::ClipRecord* r) { g_Loading.push_back(r); }
        ~LoadingGuard() { g_Loading.pop_back(); }
    } guard(record);

    m_Name = &record->id;
    m_Rect = record->rect;
    PathLookup lookup(m_Paths);
    // The record's descriptions run until one of size zero. Paths come in a first pass, so an
    // object in the second pass can find a path wherever that path sits in the record.
    for (const auto* d = record->FirstObject(); d->size; d = d->Next()) {
        if (d->type != CClipsLoader::TypePath) continue;
        auto* path = new CPathObject();
        m_Paths.push_back(path);
        path->Load(d, &lookup);
    }
    for (const auto* d = record->FirstObject(); d->size; d = d->Next()) {
        // Invisible objects are skipped unless all images load. Path descriptions and types
        // without a factory are passed over as well.
        if (!d->vis && !g_LoadAllImages) continue;
        auto factory = Factories().find(int(d->type));
        if (d->type == CClipsLoader::TypePath || factory == Factories().end() || !factory->second) continue;
        CClipObject* object = factory->second();
        object->Load(d, &lookup);
        m_Objects.push_back(object);
    }
    // Without reset, the previous transform, colour, blend, flips and sound flag carry over to the
    // new content. With reset, the clip draws at its design size, unrotated and centred on the
    // origin.
    if (reset) {
        m_Position = Vector<float>(0, 0);
        m_Size = Vector<float>(m_Rect.width, m_Rect.height);
        m_Angle = 0;
        m_Color = graphics::Color();
        m_AdditiveBlend = false;
        m_FlipFlags = 0;
        m_SoundsDisabled = false;
    }
    // Every clip that loads successfully starts playing.
    Play();
    return true;
}

CClipObject* CClip::FindObject(const char* id) const
{
    for (CClipObject* object : m_Objects)
        if (const auto* d = object->GetDescription(); d && d->id == id) return object;
    return nullptr;
}

CPathObject* CClip::FindPath(const char* id) const
{
    for (CPathObject* path : m_Paths)
        if (const auto* d = path->GetDescription(); d && d->id == id) return path;
    return nullptr;
}

void CClip::Play()
{
    // Playback calls walk the objects from last to first. Update, the sound calls and Reload walk
    // them from first to last.
    for (size_t i = m_Objects.size(); i-- > 0;) m_Objects[i]->Play();
}

void CClip::Pause()
{
    for (size_t i = m_Objects.size(); i-- > 0;) m_Objects[i]->Pause();
}

void CClip::Stop()
{
    for (size_t i = m_Objects.size(); i-- > 0;) m_Objects[i]->Stop();
}

void CClip::SetTime(int ms)
{
    for (size_t i = m_Objects.size(); i-- > 0;) m_Objects[i]->SetTime(ms, true);
}

void CClip::MoveTime(int ms)
{
    for (size_t i = m_Objects.size(); i-- > 0;) m_Objects[i]->MoveTime(ms, true);
}

void CClip::Update()
{
    for (CClipObject* object : m_Objects) {
        object->Update();
        object->UpdateKeyPoints();
    }
}

void CClip::DisableSounds(bool disable)
{
    m_SoundsDisabled = disable;
    for (CClipObject* object : m_Objects) object->DisableSounds(disable);
}

void CClip::StopAllSounds()
{
    for (CClipObject* object : m_Objects) object->StopAllSounds();
}

void CClip::Reload()
{
    for (CClipObject* object : m_Objects) object->Reload();
    for (CPathObject* path : m_Paths) path->Reload();
}

void CClip::Draw(graphics::CRenderer& renderer) const
{
    // A clip without a design area has no mapping onto its drawn size.
    if (m_Rect.width == 0 || m_Rect.height == 0) return;
    renderer.PushState();
    const float fx = (m_FlipFlags & FlipHorizontal) ? -1.0f : 1.0f;
    const float fy = (m_FlipFlags & FlipVertical) ? -1.0f : 1.0f;
    // The design rectangle's centre moves to the origin, is scaled to m_Size with any flips,
    // rotated, then moved to m_Position. Example: a 200 by 100 rectangle at (0, 0), drawn at size
    // (100, 50) and position (300, 200), is halved and centred on (300, 200).
    const FloatMatrix m = MatrixTranslation(-m_Rect.x - m_Rect.width / 2, -m_Rect.y - m_Rect.height / 2) *
                          MatrixScale(m_Size.x / m_Rect.width * fx, m_Size.y / m_Rect.height * fy) *
                          MatrixRotation(m_Angle) * MatrixTranslation(m_Position.x, m_Position.y);
    renderer.ApplyMatrix(m);
    renderer.SetClipPoly(Poly4FromRect(m_Rect));
    // The clip's colour tints whatever colour is already set, within the state pushed above and
    // popped at the end.
    renderer.SetColor(renderer.GetColor() * m_Color);
    if (m_AdditiveBlend) renderer.SetBlendMode(graphics::BlendAdditive);
    for (CClipObject* object : m_Objects) object->Draw(renderer);
    renderer.PopState();
}

} // namespace qz::misc::anim
