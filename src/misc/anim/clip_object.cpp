/*
 * Plays each clip object's key points from its description against a clock: application time minus
 * a start time, or a timer of the object's own once one is attached (by a group at construction,
 * or by Pause and Stop). ApplyKeyPoints walks from the last applied time to the current one,
 * applying every key point passed on the way (firing its sound cue) and then blending the segment
 * the time falls in. Sounds the object starts go into one process-wide list keyed by object
 * address, so pause, mute, stop and destruction can find them. Key points are read from the
 * description until MakeKeyPointsPrivate copies them for editing.
 */
#include "misc/anim/clip_object.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/time_manager.h"
#include "core/timer.h"
#include "misc/anim/clip_services.h"
#include "misc/anim/path_object.h"

namespace qz::misc::anim {

namespace {

// The object pointer is only compared against `this`, never dereferenced.
struct ClipSound {
    CClipObject* object;
    uint32_t handle;
};

// Sounds started by clip objects that may still play; main thread only.
std::vector<ClipSound>& ClipSoundList()
{
    static std::vector<ClipSound> list;
    return list;
}

// Swaps the last entry into slot i, so order is lost; callers walk from the back, so the entry
// moved in has already been checked.
void RemoveAt(std::vector<ClipSound>& list, size_t i)
{
    list[i] = list.back();
    list.pop_back();
}

// Time arithmetic on script-given values saturates instead of overflowing.
int ClampedTime(int64_t t)
{
    return int(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

// Whole loop passes a single update plays at most, so a far jump never stalls a frame.
constexpr int64_t kMaxPasses = 64;

// Maps a path parameter into [0, 1]: 2.25 gives 0.25, -0.25 gives 0.75, and values within 1.001 of
// zero keep their size, so 1.0 stays at the path end and -1.0 becomes 0.
float NormK(float x)
{
    float m = std::fabs(x);
    if (m > 1.001f) m = m - std::trunc(m);
    return x < 0 ? 1 - m : m;
}

} // namespace

size_t CClipObject::GetClipSoundCount()
{
    return ClipSoundList().size();
}

// With a group, the timer is attached at once and GetRawTime reads it; otherwise the start time
// stamped here defines time 0.
CClipObject::CClipObject(core::CGroupTimer* group)
{
    core::CTimeManager& time = ClipTime();
    m_StartTime = time.GetTime();
    if (group) m_Timer.Reset(time.AttachTimer(group));
}

// A copy is a new object to scripts: it is tracked on its own, never through the original's token.
CClipObject::CClipObject(const CClipObject& other)
    : CScriptTracked(), m_Path(other.m_Path), m_Description(other.m_Description), m_UserFlags(other.m_UserFlags),
      m_SoundsDisabled(other.m_SoundsDisabled), m_Visible(other.m_Visible), m_KeyPointsOwned(false),
      m_State(other.m_State), m_Type(other.m_Type), m_Direction(other.m_Direction), m_LastTime(other.m_LastTime),
      m_KeyPoints(other.m_KeyPoints), m_Current(other.m_Current), m_Timer(other.m_Timer),
      m_StartTime(other.m_StartTime)
{
    // Key points still shared with the description stay shared; a private copy is duplicated so
    // the two objects never free or edit the same array.
    if (other.m_KeyPointsOwned && other.m_KeyPoints) {
        const int n = other.GetKeyPointCount();
        auto* copy = new KeyPoint[size_t(n ? n : 1)];
        std::memcpy(static_cast<void*>(copy), other.m_KeyPoints, sizeof(KeyPoint) * size_t(n));
        m_KeyPoints = copy;
        m_KeyPointsOwned = true;
    }
}

// Entries are matched by address, so a later object allocated at this address would otherwise take
// over these sounds.
CClipObject::~CClipObject()
{
    // Sounds are stopped here, not in the derived destructors: the list only needs the address.
    auto& list = ClipSoundList();
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].object == this) {
            ClipSounds().Stop(list[i].handle);
            RemoveAt(list, i);
        }
    // Only a private copy is freed; the shared array belongs to the description.
    if (m_KeyPointsOwned) delete[] m_KeyPoints;
}

KeyPoint* CClipObject::MakeKeyPointsPrivate()
{
    if (!m_KeyPointsOwned && m_KeyPoints) {
        const int n = GetKeyPointCount();
        auto* copy = new KeyPoint[size_t(n ? n : 1)];
        std::memcpy(static_cast<void*>(copy), m_KeyPoints, sizeof(KeyPoint) * size_t(n));
        m_KeyPoints = copy;
        m_KeyPointsOwned = true;
        // The segment pointers pointed into the shared array and would no longer match the new
        // copy.
        m_SegmentStart = m_SegmentEnd = nullptr;
    }
    return const_cast<KeyPoint*>(m_KeyPoints);
}

KeyPoint* CClipObject::FindKeyPoint(int time)
{
    // Copies first, so the caller can edit the returned point without changing the description;
    // the first point with exactly this time wins.
    KeyPoint* points = MakeKeyPointsPrivate();
    for (int i = 0; points && i < GetKeyPointCount(); ++i)
        if (points[i].t == time) return &points[i];
    return nullptr;
}

StringA88 CClipObject::GetId() const
{
    return m_Description ? m_Description->id : StringA88();
}

void CClipObject::SetPos(const Vector<float>& pos)
{
    if (IsSnapToPath() && m_Path) {
        Vector<float> offset;
        const CPathCurve& curve = m_Path->GetCurve();
        SetPosition(curve.GetPosAtK(curve.GetNearestK(pos, offset)));
    } else {
        SetPosition(pos);
    }
}

KeyPoint CClipObject::GetState() const
{
    KeyPoint s{};
    s.p = GetPos();
    s.py = GetPoly();
    s.a = GetAngle();
    s.c = GetColor();
    s.fl = uint32_t(GetFlipFlags());
    s.cf = uint32_t(GetCustomFlags());
    if (IsSnapToPath() && m_Path) {
        Vector<float> offset;
        // Without a snapped path, k stays 0 from the value initialisation above.
        s.k = m_Path->GetCurve().GetNearestK(s.p, offset);
    }
    return s;
}

std::string CClipObject::GetSound(int key) const
{
    if (!m_Description) return {};
    const SoundPoint* sounds = m_Description->SoundPoints();
    for (int i = 0; i < m_Description->soundPointCount; ++i)
        if (sounds[i].key == key) return std::string(sounds[i].id.View());
    return {};
}

int CClipObject::GetRawTime() const
{
    // Without a timer, the time is the clock minus the start time: clock 5000 and start 3000 give
    // 2000.
    if (core::CTimer* timer = m_Timer.Get()) return timer->GetTime();
    return ClampedTime(int64_t(ClipTime().GetTime()) - m_StartTime);
}

void CClipObject::SetRawTime(int ms)
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->SetTime(ms);
    else
        m_StartTime = ClampedTime(int64_t(ClipTime().GetTime()) - ms);
}

core::CTimer* CClipObject::EnsureTimer()
{
    if (core::CTimer* timer = m_Timer.Get()) return timer;
    core::CTimeManager& time = ClipTime();
    m_Timer.Reset(time.AttachTimer(time.GetRootGroup()));
    return m_Timer.Get();
}

int CClipObject::GetPeriodTime() const
{
    const int n = GetKeyPointCount();
    if (!n || !m_KeyPoints) return 0;
    const int last = m_KeyPoints[n - 1].t;
    // The last key point's time, doubled for ping-pong since one period goes there and back; the
    // doubling saturates at the int range.
    return m_Type == AnimationTypePingPong ? int(std::clamp<int64_t>(int64_t(last) * 2, INT32_MIN, INT32_MAX)) : last;
}

int CClipObject::GetTime() const
{
    const int n = GetKeyPointCount();
    if (!n || !m_KeyPoints) return 0;
    const int T = m_KeyPoints[n - 1].t;
    // A last key point at or before 0 gives no period to play.
    if (T <= 0) return 0;
    const int R = GetRawTime();
    const bool backward = m_Direction == AnimationDirectionBackward;
    switch (m_Type) {
    case AnimationTypeLoop: {
        // Ends of periods report the end, not 0: with T 1000, R 2500 gives 500 but R 2000 gives
        // 1000.
        int m = R % T;
        if (R != 0 && m == 0) m = T;
        return backward ? T - m : m;
    }
    case AnimationTypePingPong: {
        const int64_t Q = int64_t(T) * 2;
        int64_t m = R % Q;
        if (R != 0 && m == 0) m = Q;
        // With T 1000, R 1500 is 500 into the way back, so forward gives 500; backward mirrors
        // each half and also gives 500.
        if (!backward) return int(m <= T ? m : Q - m);
        return int(m <= T ? T - m : m - T);
    }
    default: {
        const int c = std::clamp(R, 0, T);
        return backward ? T - c : c;
    }
    }
}

void CClipObject::SetAnimationType(int type)
{
    // Values out of range are ignored and the previous type stays.
    if (type >= AnimationTypeOnce && type <= AnimationTypePingPong) m_Type = uint8_t(type);
}

void CClipObject::SetAnimationDirection(int direction)
{
    if (direction == AnimationDirectionForward || direction == AnimationDirectionBackward)
        m_Direction = uint8_t(direction);
}

void CClipObject::Load(const ClipObjectBase* d, LoadPathHelper* paths)
{
    // Sounds of the previous description are stopped before the new one is taken up, so they are
    // not left tied to it.
    if (m_KeyPointsOwned) delete[] m_KeyPoints;
    m_KeyPointsOwned = false;
    StopAllSounds();
    m_Description = d;
    m_KeyPoints = d ? d->KeyPoints() : nullptr;
    m_SegmentStart = m_SegmentEnd = nullptr;
    if (!d) return;
    SetPos(d->p);
    SetPoly(d->py);
    SetAngle(d->a);
    SetColor(d->c);
    SetAdditiveBlend(d->add_b);
    SetFlipFlags(int(d->flip));
    SetUserFlags(int(d->uflags));
    SetVisible(d->vis);
    SetAnimationType(int(d->at));
    SetAnimationDirection(int(d->ad));
    // The path changes only when the description names one; an unknown id or no helper leaves the
    // object without a path.
    if (!d->path.Empty()) SetPath(paths ? paths->FindPath(d->path) : nullptr);
}

// ----- sounds -------------------------------------------------------------------------------------

void CClipObject::DropFinishedSounds()
{
    auto& list = ClipSoundList();
    IClipSounds& sounds = ClipSounds();
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].object == this && !sounds.IsSound(list[i].handle)) RemoveAt(list, i);
}

void CClipObject::PauseSounds(bool pause)
{
    for (const ClipSound& entry : ClipSoundList())
        if (entry.object == this) ClipSounds().Pause(entry.handle, pause);
}

void CClipObject::DisableSounds(bool disable)
{
    if (disable == m_SoundsDisabled) return;
    m_SoundsDisabled = disable;
    DropFinishedSounds();
    IClipSounds& sounds = ClipSounds();
    for (const ClipSound& entry : ClipSoundList())
        if (entry.object == this) sounds.SetVolume(entry.handle, disable ? 0.0f : sounds.GetMaxVolume(entry.handle));
}

void CClipObject::StopAllSounds()
{
    DropFinishedSounds();
    auto& list = ClipSoundList();
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].object == this) {
            ClipSounds().Stop(list[i].handle);
            RemoveAt(list, i);
        }
}

// ----- time and state -----------------------------------------------------------------------------

void CClipObject::SetTime(int ms, bool apply)
{
    if (!GetKeyPointCount()) return;
    SetRawTime(ms);
    // One less than the new time, so a key point exactly at ms counts as newly reached and fires
    // its cue on the next apply.
    m_LastTime = ClampedTime(int64_t(GetRawTime()) - 1);
    if (apply) ApplyKeyPoints();
}

void CClipObject::MoveTime(int ms, bool apply)
{
    if (!GetKeyPointCount()) return;
    // m_LastTime stays, so the next apply plays through every key point between the old and new
    // time, cues included.
    SetRawTime(ms);
    if (apply) ApplyKeyPoints();
}

void CClipObject::Play()
{
    if (m_State == AnimationStatePaused) {
        DropFinishedSounds();
        PauseSounds(false);
    }
    if (core::CTimer* timer = m_Timer.Get(); timer && timer->IsPaused()) timer->Pause(false);
    // Playing resumes from the current time; key points already behind it are not replayed.
    m_LastTime = ClampedTime(int64_t(GetRawTime()) - 1);
    m_State = AnimationStatePlaying;
}

void CClipObject::Pause()
{
    DropFinishedSounds();
    PauseSounds(true);
    if (!GetKeyPointCount()) return;
    // Without a timer the time runs with the clock, so a timer is attached and set to the current
    // time before being frozen, keeping the position.
    if (!m_Timer.Get()) {
        const int now = GetRawTime();
        EnsureTimer()->SetTime(now);
    }
    if (core::CTimer* timer = m_Timer.Get(); timer && !timer->IsPaused()) timer->Pause(true);
    m_State = AnimationStatePaused;
}

void CClipObject::Stop()
{
    StopAllSounds();
    if (!GetKeyPointCount()) return;
    core::CTimer* timer = EnsureTimer();
    if (timer) {
        timer->SetTime(0);
        if (!timer->IsPaused()) timer->Pause(true);
    }
    // With the timer at 0, the next Play sets m_LastTime to -1, which ApplyKeyPoints reads as a
    // fresh start.
    m_LastTime = -1;
    m_State = AnimationStateStopped;
}

void CClipObject::UpdateKeyPoints()
{
    if (GetRawTime() != m_LastTime) ApplyKeyPoints();
}

// ----- key points ---------------------------------------------------------------------------------

void CClipObject::Interpolate(const KeyPoint& A, const KeyPoint& B, float f)
{
    KeyPoint& S = m_Current;
    S.p = A.p + (B.p - A.p) * f;
    for (int i = 0; i < 4; ++i) S.py.Points[i] = A.py.Points[i] + (B.py.Points[i] - A.py.Points[i]) * f;
    S.a = A.a + f * (B.a - A.a);
    // Channels are truncated toward zero: from 0 to 255 at f 0.5 gives 127.
    auto channel = [f](int16_t a, int16_t b) { return int16_t(std::trunc(float(a) + f * float(b - a))); };
    S.c.Red = channel(A.c.Red, B.c.Red);
    S.c.Green = channel(A.c.Green, B.c.Green);
    S.c.Blue = channel(A.c.Blue, B.c.Blue);
    S.c.Alpha = channel(A.c.Alpha, B.c.Alpha);
    // Flip flags switch to B's only at the end of the segment; custom flags are cleared between
    // the ends.
    if (f > 0.999f) {
        S.fl = B.fl;
        S.cf = B.cf;
    } else {
        S.fl = A.fl;
        S.cf = f < 0.001f ? A.cf : 0; // custom flags hold only at the key points
    }
    if (m_Path) {
        const float g = NormK(A.k), h = NormK(B.k);
        if (!m_Path->IsClosed()) {
            S.k = g + f * (h - g);
        } else {
            // The shorter way round the loop; ties go backward.
            const float o = (g <= h && h <= 1.001f) ? h - g : (1 - g) + h;
            const float r = (h >= 0 && g >= h) ? g - h : g + (1 - h);
            S.k = r > o ? NormK(g + o * f) : NormK(g - r * f);
        }
    }
}

void CClipObject::ApplyCurrent()
{
    // Blended poses pass -1 as key, so no cue fires unless a sound point carries key -1.
    ApplyState(m_Current, -1, -1);
}

void CClipObject::ApplyState(const KeyPoint& K, int key, int reachTime)
{
    if (IsSnapToPath() && m_Path)
        SetPosition(m_Path->GetCurve().GetPosAtK(K.k));
    else
        SetPosition(K.p);
    SetPoly(K.py);
    SetAngle(K.a);
    SetColor(K.c);
    SetFlipFlags(int(K.fl));
    SetCustomFlags(int(K.cf));

    if (m_SoundsDisabled || !m_Description) return;
    const SoundPoint* cue = nullptr;
    for (int i = 0; i < m_Description->soundPointCount; ++i) {
        const SoundPoint& sp = m_Description->SoundPoints()[i];
        // Only the first sound point with this key and a non-empty id is played.
        if (sp.key == key && !sp.id.Empty()) {
            cue = &sp;
            break;
        }
    }
    if (!cue) return;
    IClipSounds& sounds = ClipSounds();
    // How late the key point is reached: reached at 1000 and applied at 1300 gives 300.
    const int64_t elapsed = reachTime == -1 ? 0 : int64_t(GetRawTime()) - reachTime;
    double length = -1;
    // For a sound type that declares repeats, a cue whose whole length has already passed is not
    // started at all.
    if (sounds.GetTypeRepeatCount(cue->id) != -1) {
        length = sounds.GetLength(cue->id);
        if (length != -1 && double(elapsed) >= length) return;
    }
    const uint32_t handle = sounds.Play(cue->id);
    // A handle of 0 means no sound started, as the silent default always answers.
    if (!handle) return;
    if (length == -1) length = sounds.GetLengthById(handle);
    if (!(length > 0.001) || !std::isfinite(length)) return;
    if (double(elapsed) > length) {
        sounds.Stop(handle);
        return;
    }
    const int64_t whole = int64_t(std::trunc(length));
    // A cue reached late starts as far into the sound as the animation has gone past it.
    const int64_t offset = whole > 0 ? elapsed % whole : 0;
    // Elapsed 300 with a length of 1000.5 starts the sound 0.3 seconds in.
    if (offset > 0) sounds.SetPosition(handle, float(offset) / 1000.0f);
    ClipSoundList().push_back({this, handle});
    DropFinishedSounds();
}

bool CClipObject::Advance(const KeyPoint*& cur, const KeyPoint*& first, const KeyPoint*& last, int& step,
                          int& base, int type) const
{
    // Moves cur one key point along step and adds the time between them to base, so base stays the
    // raw time at which cur is reached. At the end, once stops, loop restarts from first, and
    // ping-pong swaps the ends and reverses step. Example, times 0, 400, 1000 looping: bases 0,
    // 400, 1000, then the wrap reaches the point at 400 at base 1400.
    if (cur == last) {
        if (type == AnimationTypeOnce) return false;
        if (type == AnimationTypeLoop) {
            cur = first;
        } else {
            std::swap(first, last);
            step = -step;
        }
    }
    if (cur != last) {
        const KeyPoint* next = cur + step;
        const int64_t moved = int64_t(base) + (int64_t(next->t) - cur->t) * step;
        base = int(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
        cur = next;
    }
    return true;
}

void CClipObject::ApplyKeyPoints()
{
    const int n = GetKeyPointCount();
    if (!n || !m_KeyPoints) return;
    const KeyPoint* kp = m_KeyPoints;
    const int t = GetRawTime();
    const int L = m_LastTime;

    // A stopped object shows the pose for time t directly, with no cues; past the last key point
    // it shows the last pose, and before the first nothing is applied.
    if (m_State == AnimationStateStopped) {
        if (n == 1) {
            ApplyState(kp[0], -1, -1);
        } else if (t > kp[n - 1].t) {
            m_SegmentStart = m_SegmentEnd = &kp[n - 1];
            Interpolate(kp[n - 1], kp[n - 1], 0.5f);
            ApplyCurrent();
        } else {
            for (int i = 0; i < n - 1; ++i) {
                if (kp[i].t <= t && t <= kp[i + 1].t) {
                    const int64_t d = int64_t(kp[i + 1].t) - kp[i].t;
                    // A segment whose start point does not interpolate holds the start pose (f 0).
                    const float f = kp[i].itpl && d > 0 ? float(int64_t(t) - kp[i].t) / float(d) : 0.0f;
                    m_SegmentStart = &kp[i];
                    m_SegmentEnd = &kp[i + 1];
                    Interpolate(kp[i], kp[i + 1], f);
                    ApplyCurrent();
                    break;
                }
            }
        }
        m_LastTime = t;
        return;
    }

    if (n == 1) {
        // A single key point is applied only on a fresh start, for example Play right after Stop,
        // when the timer at 0 gives L of -1.
        if (L == -1) ApplyState(kp[0], 0, 0);
        m_LastTime = t;
        return;
    }

    int type = m_Type;
    const int period = GetPeriodTime();
    // A period of 0, or key times that never move forward, would wrap without end: play such a
    // timeline once.
    if (type != AnimationTypeOnce && (period <= 0 || kp[n - 1].t <= kp[0].t)) type = AnimationTypeOnce;

    const KeyPoint* first = &kp[0];
    const KeyPoint* last = &kp[n - 1];
    int step = 1;
    if (m_Direction == AnimationDirectionBackward) {
        std::swap(first, last);
        step = -1;
    }
    const KeyPoint* cur = first;
    int base = 0;
    // The walk starts at the period holding the last applied time: period 1000 and L 2350 give
    // base 2000.
    if (L != -1 && type != AnimationTypeOnce) base = (L / period) * period;

    // Key points reached at or before L were applied earlier and are skipped.
    while (base <= L)
        if (!Advance(cur, first, last, step, base, type)) return;
    // A jump over very many periods (a long MoveTime, a short loop left without updates) goes
    // straight to the last few passes: the poses of the skipped ones are gone before they show.
    if (type != AnimationTypeOnce) {
        const int64_t cycle = (int64_t(kp[n - 1].t) - kp[0].t) * (type == AnimationTypePingPong ? 2 : 1);
        const int64_t ahead = int64_t(t) - base;
        // Jumping by whole cycles keeps cur's place and direction valid: cycle 100 with 10000
        // ahead moves base by 9800, leaving two passes.
        if (cycle > 0 && ahead > kMaxPasses * cycle) base = int(base + (ahead / cycle - 2) * cycle);
    }
    while (base <= t) {
        // Each key point reached by t is applied with its reach time, so a late cue starts partway
        // into its sound.
        ApplyState(*cur, cur->t, base);
        if (!Advance(cur, first, last, step, base, type)) {
            m_LastTime = t;
            return;
        }
    }
    if (cur == first) {
        // Nothing reached yet (a time before the start): there is no segment to blend.
        m_LastTime = t;
        return;
    }
    const KeyPoint* prev = cur - step;
    // The step's sign makes the difference negative when walking backward, hence the absolute
    // value.
    const int64_t d = std::llabs(int64_t(cur->t) - prev->t);
    const int64_t s = int64_t(base) - d;
    // s is the time prev was reached: prev at 400, cur at 1000, base 1000 and t 700 give f 0.5. At
    // t equal to s, prev's pose has already been applied by ApplyState.
    if (d > 0 && t != s && prev->itpl) {
        m_SegmentStart = prev;
        m_SegmentEnd = cur;
        Interpolate(*prev, *cur, float(double(int64_t(t) - s) / double(d)));
        ApplyCurrent();
    }
    m_LastTime = t;
}

} // namespace qz::misc::anim
