#pragma once
#include <vector>

#include "misc/color.h"
#include "misc/generic_iterator.h"
#include "misc/anim/clip_object.h"

namespace qz::misc::anim {

class CPathObject;

// Makes the live object for one description type. Types without a factory (and paths, which
// the clip keeps apart) create nothing.
using ClipObjectFactory = CClipObject* (*)();
// Adds or replaces the factory of a type; image, clip view and text are there from the start.
void RegisterClipObjectType(int type, ClipObjectFactory factory);

// Whether Load creates objects whose description says invisible (true at start).
void SetClipsLoadAllImages(bool all);
bool GetClipsLoadAllImages();

// A named clip of the clip store as live objects and paths, drawn under one transform, colour
// and blend, cut to the clip's design rectangle.
class CClip {
public:
    enum FlipFlags { FlipHorizontal = 1, FlipVertical = 2 };
    using ObjectList = std::vector<CClipObject*>;
    using ConstObjectIterator = CConstGenericIterator<ObjectList>;

    CClip() = default;
    CClip(const CClip& other);
    CClip& operator=(const CClip&) = delete;
    ~CClip();

    bool Load(const StringA88& name, bool reset = true);
    void Clear();
    CClipObject* FindObject(const char* id) const;
    CPathObject* FindPath(const char* id) const;
    void Play();
    void Pause();
    void Stop();
    void SetTime(int ms);
    void MoveTime(int ms);
    void Update();
    void Draw(graphics::CRenderer& renderer) const;

    const Vector<float>& GetPos() const { return m_Position; }
    void SetPos(const Vector<float>& pos) { m_Position = pos; }
    const Vector<float>& GetSize() const { return m_Size; }
    void SetSize(const Vector<float>& size) { m_Size = size; }
    Vector<float> GetViewSize() const { return {m_Rect.width, m_Rect.height}; }
    float GetAngle() const { return m_Angle; }
    void SetAngle(float angle) { m_Angle = angle; }
    const graphics::Color& GetColor() const { return m_Color; }
    void SetColor(const graphics::Color& color) { m_Color = color; }
    void DisableSounds(bool disable);
    void StopAllSounds();
    void Reload();
    void SetAdditiveBlend(bool on) { m_AdditiveBlend = on; }
    bool IsAdditiveBlend() const { return m_AdditiveBlend; }
    int GetFlipFlags() const { return m_FlipFlags; }
    void SetFlipFlags(int flags) { m_FlipFlags = flags; }
    void AddFlipFlags(int flags) { m_FlipFlags |= flags; }
    void RemFlipFlags(int flags) { m_FlipFlags &= ~flags; }

    const StringA88& GetName() const;
    const Rect<float>& GetRect() const { return m_Rect; }
    const std::vector<CClipObject*>& GetObjects() const { return m_Objects; }
    // Sets `out` to a read-only walk over the objects, first to last, and gives it back.
    ConstObjectIterator& EnumObjects(ConstObjectIterator& out) const;
    const std::vector<CPathObject*>& GetPaths() const { return m_Paths; }

private:
    std::vector<CClipObject*> m_Objects;
    // Held by pointer: objects keep the address of the path they follow.
    std::vector<CPathObject*> m_Paths;
    Rect<float> m_Rect;
    const StringA88* m_Name = nullptr;
    Vector<float> m_Position;
    Vector<float> m_Size;
    float m_Angle = 0;
    graphics::Color m_Color;
    int m_FlipFlags = 0;
    bool m_AdditiveBlend = false;
    bool m_SoundsDisabled = false;
};

} // namespace qz::misc::anim
