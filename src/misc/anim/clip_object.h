#pragma once
#include <cstdint>
#include <string>

#include "core/timer_wrapper.h"
#include "misc/color.h"
#include "misc/anim/clips_loader.h"
#include "misc/location.h"
#include "misc/script_liveness.h"
#include "misc/string.h"

namespace qz::core {
class CGroupTimer;
}
namespace qz::graphics {
class CRenderer;
}

namespace qz::misc::anim {

class CPathObject;

// An animated object of a clip: plays its description's key points on its own clock (the
// application time, or its own timer once paused or stopped), fires the sound cues tied to key
// points and may follow a path of its clip. Derived classes hold the visual state and draw.
// Scripts may still hold an object that its clip has deleted: it is tracked.
class CClipObject : public CScriptTracked {
public:
    enum AnimationStates { AnimationStatePlaying = 0, AnimationStatePaused = 1, AnimationStateStopped = 2 };
    enum AnimationTypes { AnimationTypeOnce = 0, AnimationTypeLoop = 1, AnimationTypePingPong = 2 };
    enum AnimationDirections { AnimationDirectionForward = 0, AnimationDirectionBackward = 1 };
    enum FlipFlags { FlipHorizontal = 1, FlipVertical = 2 };

    using ClipObjectBase = CClipsLoader::ClipObjectBase;
    using KeyPoint = CClipsLoader::ClipObjectBase::KeyPoint;

    // Finds a path of the clip being loaded by its id.
    class LoadPathHelper {
    public:
        virtual ~LoadPathHelper() = default;
        virtual CPathObject* FindPath(const StringA88& name) = 0;
    };

    explicit CClipObject(core::CGroupTimer* group = nullptr);
    CClipObject(const CClipObject& other);
    CClipObject& operator=(const CClipObject&) = delete;
    virtual ~CClipObject();

    virtual void Draw(graphics::CRenderer& renderer) = 0;
    virtual void Update() {}
    virtual std::string GetResourceId() const { return {}; }
    virtual Vector<float> GetPos() const = 0;
    virtual void SetPoly(const Poly<4>& poly) = 0;
    virtual Poly<4> GetPoly() const = 0;
    virtual void ResetPoly() = 0;
    virtual void SetAngle(float angle) = 0;
    virtual float GetAngle() const = 0;
    virtual void SetColor(const graphics::Color& color) = 0;
    virtual graphics::Color GetColor() const = 0;
    virtual void SetAdditiveBlend(bool on) = 0;
    virtual bool IsAdditiveBlend() const = 0;
    virtual int GetFlipFlags() const = 0;
    virtual void SetFlipFlags(int flags) = 0;
    virtual void AddFlipFlags(int flags) { SetFlipFlags(GetFlipFlags() | flags); }
    virtual void RemFlipFlags(int flags) { SetFlipFlags(GetFlipFlags() & ~flags); }
    virtual int GetCustomFlags() const = 0;
    virtual void SetCustomFlags(int flags) = 0;
    virtual void AddCustomFlags(int flags) { SetCustomFlags(GetCustomFlags() | flags); }
    virtual void RemCustomFlags(int flags) { SetCustomFlags(GetCustomFlags() & ~flags); }
    virtual void SnapToPath(bool) {}
    virtual void SetPath(CPathObject* path) { m_Path = path; }
    virtual Location GetLocation() const { return Location(GetPos(), GetPoly(), GetAngle()); }
    virtual bool IsContains(const Vector<float>& point) const { return GetLocation().IsContains(point); }
    virtual void Reload() {}
    virtual void Load(const ClipObjectBase* description, LoadPathHelper* paths);
    virtual const char* GetType() const = 0;
    virtual CClipObject* Clone() const = 0;
    virtual void DisableSounds(bool disable);
    virtual void StopAllSounds();
    virtual void SetTime(int ms, bool apply);
    virtual void MoveTime(int ms, bool apply);
    virtual void Play();
    virtual void Pause();
    virtual void Stop();
    // Stores the position as given (no path projection).
    virtual void SetPosition(const Vector<float>& pos) = 0;

    StringA88 GetId() const;
    // Projects the point onto the path when snapped to one.
    void SetPos(const Vector<float>& pos);
    bool IsSnapToPath() const { return m_Description && m_Description->snap; }
    CPathObject* GetPath() const { return m_Path; }
    void SetUserFlags(int flags) { m_UserFlags = flags; }
    int GetUserFlags() const { return m_UserFlags; }
    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }
    KeyPoint GetState() const;
    std::string GetSound(int key) const;
    int GetTime() const;
    int GetPeriodTime() const;
    void SetAnimationType(int type);
    void SetAnimationDirection(int direction);
    int GetAnimationType() const { return m_Type; }
    int GetAnimationDirection() const { return m_Direction; }
    int GetAnimationState() const { return m_State; }
    int GetKeyPointCount() const { return m_Description ? m_Description->keyPointCount : 0; }
    const KeyPoint* GetKeyPoints() const { return m_KeyPoints; }
    KeyPoint* FindKeyPoint(int time);
    void UpdateKeyPoints();
    const ClipObjectBase* GetDescription() const { return m_Description; }
    bool AreSoundsDisabled() const { return m_SoundsDisabled; }
    int GetRawTime() const;
    int GetLastAppliedTime() const { return m_LastTime; }

    // Entries of the process-wide list of sounds that clip objects started.
    static size_t GetClipSoundCount();

protected:
    // The private copy of the key points, made on first need.
    KeyPoint* MakeKeyPointsPrivate();
    void ApplyKeyPoints();
    void ApplyState(const KeyPoint& k, int key, int reachTime);
    void Interpolate(const KeyPoint& a, const KeyPoint& b, float f);
    void ApplyCurrent();
    void SetRawTime(int ms);
    core::CTimer* EnsureTimer();
    void DropFinishedSounds();
    void PauseSounds(bool pause);

private:
    bool Advance(const KeyPoint*& cur, const KeyPoint*& first, const KeyPoint*& last, int& step, int& base,
                 int type) const;

    CPathObject* m_Path = nullptr;
    const ClipObjectBase* m_Description = nullptr;
    int m_UserFlags = 0;
    bool m_SoundsDisabled = false;
    bool m_Visible = true;
    bool m_KeyPointsOwned = false;
    uint8_t m_State = AnimationStateStopped;
    uint8_t m_Type = AnimationTypeOnce;
    uint8_t m_Direction = AnimationDirectionForward;
    int m_LastTime = -1;
    const KeyPoint* m_KeyPoints = nullptr;
    const KeyPoint* m_SegmentStart = nullptr;
    const KeyPoint* m_SegmentEnd = nullptr;
    KeyPoint m_Current{};
    core::CTimerWrapper m_Timer;
    int m_StartTime = 0;
};

} // namespace qz::misc::anim
