// The particle clip object: its size against the emitter, fix emit and scale modes, and the key
// point flags that start, restart and stop its particles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "clip_test_support.h"
#include "graphics/particles_loader.h"
#include "misc/anim/clip.h"
#include "misc/anim/particle_object.h"

namespace {

using namespace cliptest;
using qz::StringA88;
using qz::graphics::CParticlesLoader;
using qz::graphics::CParticleSystem;
using qz::misc::Poly;
using qz::misc::Rect;
using qz::misc::Vector;

// "tall" has a 20 x 200 emitter, which the tests use against the object's reference size. "point"
// has a long life, so nothing dies during the tests.
const char* kParticles = R"(<?xml version="1.0"?><p>
<particle id="tall" flags="2048" emission="10" life_time_max="1000" life_time_min="1000" max_life_particles="100" emiter_size="20 200"/>
<particle id="point" flags="2048" emission="100" emiter_type="2" life_time_max="5000" life_time_min="5000" max_life_particles="500"/>
</p>)";

// "pre" carries an advance time of 1000 ms. In "wait", a key point at 500 ms carries custom flag
// 1.
const char* kClips = R"(<?xml version="1.0"?>
<Clips>
<Clip id="pre" x="0" y="0" w="100" h="100"><particle id="fx" p_id="point" adv_time="1000" fix_emit="true" py="-25 -25 25 -25 25 25 -25 25"/></Clip>
<Clip id="wait" x="0" y="0" w="100" h="100"><particle id="fx" p_id="point" py="-25 -25 25 -25 25 25 -25 25">
<kp t="0" py="-25 -25 25 -25 25 25 -25 25"/><kp t="500" cf="1" py="-25 -25 25 -25 25 25 -25 25"/><kp t="1000" py="-25 -25 25 -25 25 25 -25 25"/></particle></Clip>
</Clips>)";

// Each test gets a scratch folder, a clock and fake sounds. The constructor loads the particles
// before the clips that name them by p_id.
class ParticleObjectTest : public ::testing::Test {
protected:
    ParticleObjectTest() : m_Folder("qz_particle_object")
    {
        CParticlesLoader::Instance().LoadXmlData(kParticles, std::strlen(kParticles));
        LoadStore(kClips);
    }
    // Clears the particle definitions so the next test loads them again from scratch.
    ~ParticleObjectTest() override { CParticlesLoader::Instance().Clear(); }

    // Returns the first object record of a loaded clip, or nullptr if no clip has that id.
    static const CClipObject::ClipObjectBase* Record(const char* clip)
    {
        const auto* r = CClipsLoader::Instance().FindClip(clip);
        return r ? r->FirstObject() : nullptr;
    }

    ScratchFolder m_Folder;
    Clock m_Clock;
    FakeSounds m_Sounds;
};

// Builds a 4-point polygon from two corners, converting them to the width and height that Rect
// takes.
Poly<4> Square(float x0, float y0, float x1, float y1)
{
    return qz::misc::Poly4FromRect(Rect<float>(x0, y0, x1 - x0, y1 - y0));
}

TEST_F(ParticleObjectTest, SizeScalesEmissionAndEmitterAgainstTheReferenceSize)
{
    CParticleObject o("tall");
    // 50 x 200 for "tall". With a 100 x 100 polygon this gives a scale of 100/50 = 2 across and
    // 100/200 = 0.5 down.
    EXPECT_EQ(o.GetReferenceSize(), Vector<float>(50, 200));
    o.SetPoly(Square(0, 0, 100, 100));
    EXPECT_FLOAT_EQ(o.GetScale().x, 2.f);
    EXPECT_FLOAT_EQ(o.GetScale().y, 0.5f);
    // Emission scales by both factors: 10 * 2 * 0.5 = 10. The emitter scales per axis: 20 * 2 = 40
    // and 200 * 0.5 = 100.
    EXPECT_FLOAT_EQ(o.GetSystem().GetEmission(), 10.f); // base x 2 x 0.5
    EXPECT_EQ(o.GetSystem().GetEmiterSize(), Vector<float>(40, 100));
    // The polygon is kept centred on the object, so the 100 x 100 square becomes -50..50.
    const Poly<4> p = o.GetPoly();
    EXPECT_EQ(p.Points[0], Vector<float>(-50, -50));
    EXPECT_EQ(p.Points[2], Vector<float>(50, 50));
    o.ResetPoly();
    EXPECT_EQ(o.GetScale(), Vector<float>(1, 1));
    EXPECT_EQ(o.GetSystem().GetEmiterSize(), Vector<float>(20, 200));

    // Scale mode with fix emit: the particles grow, the rate stays.
    o.SetScaleMode(true);
    // In scale mode with fix emit, the emission must stay 10 even though the 100 x 400 polygon
    // changes the scale.
    o.SetPoly(Square(0, 0, 100, 400));
    EXPECT_FLOAT_EQ(o.GetSystem().GetEmission(), 10.f);
    // Scale mode without fix emit: the object's matrix scales everything instead.
    o.SetFixEmit(false);
    // Once fix emit is off, the emitter goes back to its defined size, because the object's matrix
    // does the scaling.
    EXPECT_EQ(o.GetSystem().GetEmiterSize(), Vector<float>(20, 200));
}

TEST_F(ParticleObjectTest, FreshObjectIsA50Square)
{
    CParticleObject o;
    const Poly<4> p = o.GetPoly();
    EXPECT_EQ(p.Points[0], Vector<float>(-25, -25));
    EXPECT_EQ(p.Points[2], Vector<float>(25, 25));
    EXPECT_TRUE(o.IsFixEmit());
    EXPECT_STREQ(o.GetType(), "particle");
    EXPECT_EQ(o.GetColor(), qz::graphics::Color(0xFFFFFFFFu));
    EXPECT_NE(o.GetSystem().GetTimer(), nullptr);
}

TEST_F(ParticleObjectTest, FixEmitMovesTheEmitterAndLeavesParticlesBehind)
{
    CParticleObject o("point");
    o.SetPosition({10, 10});
    o.GetSystem().Step(100);
    ASSERT_GT(o.GetSystem().GetLifeParticlesCount(), 0);
    // Particles are not moved when the emitter moves; particle 0 keeps the position it was born
    // at.
    const Vector<float> first = o.GetSystem().GetParticle(0).Position;
    o.SetPosition({300, 10});
    EXPECT_EQ(o.GetSystem().GetEmitterPos(), Vector<float>(300, 10));
    EXPECT_EQ(o.GetSystem().GetParticle(0).Position, first);

    o.SetFixEmit(false);
    o.SetPosition({500, 500});
    // Without fix emit, SetPosition only updates the object's position; the emitter stays where
    // fix emit last put it.
    EXPECT_EQ(o.GetSystem().GetEmitterPos(), Vector<float>(300, 10)); // the draw matrix moves it
    EXPECT_EQ(o.GetPos(), Vector<float>(500, 500));
    o.SetAngle(1.f);
    EXPECT_FLOAT_EQ(o.GetAngle(), 1.f);
}

TEST_F(ParticleObjectTest, AdditiveBlendIsTheSystemsFlag)
{
    CParticleObject o("point");
    o.SetAdditiveBlend(true);
    EXPECT_TRUE(o.IsAdditiveBlend());
    // The blend setting only sets and clears this flag on the system; the continuous flag stays
    // set either way.
    EXPECT_TRUE(o.GetSystem().GetFlags() & CParticleSystem::IsAdditive);
    o.SetAdditiveBlend(false);
    EXPECT_FALSE(o.GetSystem().GetFlags() & CParticleSystem::IsAdditive);
    EXPECT_TRUE(o.GetSystem().GetFlags() & CParticleSystem::IsContinuous);
}

TEST_F(ParticleObjectTest, RecordAdvanceTimeIsUsedFromTheNextPlay)
{
    const auto* record = Record("pre");
    ASSERT_NE(record, nullptr);
    CParticleObject o;
    // Loading stores the advance time but runs nothing yet, so Elapsed stays 0 until Play.
    o.Load(record, nullptr);
    EXPECT_EQ(o.GetAdvTime(), 1000);
    EXPECT_EQ(o.GetSystem().GetElapsed(), 0u); // the object had no advance time yet
    EXPECT_EQ(o.GetResourceId(), "point");
    // Play advances the system by the advance time: 100 particles per second for 1000 ms gives 100
    // particles. With a 5000 ms life, none die yet.
    o.Play();
    EXPECT_EQ(o.GetSystem().GetElapsed(), 1000u);
    EXPECT_EQ(o.GetSystem().GetTimer()->GetTime(), 1000);
    EXPECT_EQ(o.GetSystem().GetLifeParticlesCount(), 100);
    EXPECT_FALSE(o.GetSystem().IsPaused());
}

TEST_F(ParticleObjectTest, StartKeyPointHoldsEmissionUntilItsFlag)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("wait"));
    auto* o = dynamic_cast<CParticleObject*>(clip.FindObject("fx"));
    ASSERT_NE(o, nullptr); // made through the registered factory
    o->Stop();
    // The key point that carries cf="1" holds the restarted system paused.
    o->Play();
    EXPECT_TRUE(o->GetSystem().IsPaused());
    // 24 steps of 20 ms take the clip to 480 ms, still short of the 500 ms key point, so nothing
    // is emitted.
    for (int t = 0; t < 480; t += 20) {
        m_Clock.Advance(20);
        clip.Update();
        EXPECT_EQ(o->GetSystem().GetLifeParticlesCount(), 0) << t;
    }
    o->SetCustomFlags(1); // the key point at 500 ms
    EXPECT_FALSE(o->GetSystem().IsPaused());
    m_Clock.Advance(20);
    o->GetSystem().Update();
    EXPECT_GT(o->GetSystem().GetLifeParticlesCount(), 0);

    // Flag 4 stops the system and clears it at once. After that, flag 2 is stored but does not
    // restart it.
    o->SetCustomFlags(4); // stop and clear
    EXPECT_EQ(o->GetSystem().GetLifeParticlesCount(), 0);
    EXPECT_TRUE(o->GetSystem().IsPaused());
    o->SetCustomFlags(2); // restart does nothing while stopped by flag 4
    EXPECT_TRUE(o->GetSystem().IsPaused());
    EXPECT_EQ(o->GetCustomFlags(), 2);

    // Pause adds a pause level, and each flag then takes one away. A second flag 4 must not push
    // the count below zero.
    o->Pause(); // not playing: a flag releases one pause level and nothing else
    o->SetCustomFlags(4);
    EXPECT_FALSE(o->GetSystem().IsPaused());
    o->SetCustomFlags(4);
    EXPECT_FALSE(o->GetSystem().IsPaused()); // pause levels never go below 0
    o->Stop();
    EXPECT_FALSE(o->GetSystem().IsPaused());
}

TEST_F(ParticleObjectTest, CloneCopiesTheSystemWithItsOwnTimer)
{
    CParticleObject o("point");
    o.SetAdvTime(200);
    o.GetSystem().Step(100);
    // The copy must have its own timer, non-null, alongside the same advance time and particle
    // count.
    std::unique_ptr<CClipObject> copy(o.Clone());
    auto* c = dynamic_cast<CParticleObject*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetAdvTime(), 200);
    EXPECT_EQ(c->GetSystem().GetLifeParticlesCount(), o.GetSystem().GetLifeParticlesCount());
    EXPECT_NE(c->GetSystem().GetTimer(), o.GetSystem().GetTimer());
    EXPECT_NE(c->GetSystem().GetTimer(), nullptr);
}

TEST_F(ParticleObjectTest, UnknownParticleIdIsLoggedAndDrawsNothing)
{
    // An unknown id is written to the scratch folder's log, and the system stays empty even after
    // 1000 ms.
    CParticleObject o("missing");
    EXPECT_NE(m_Folder.Log().find("cannot load particle: missing"), std::string::npos);
    o.GetSystem().Step(1000);
    EXPECT_EQ(o.GetSystem().GetLifeParticlesCount(), 0);
}

} // namespace
