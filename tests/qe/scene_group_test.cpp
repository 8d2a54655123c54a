/*
 * Drives a scene group's states and the alpha fades it starts through the shared effects list, on
 * a clock the test sets by hand. The fixture gives its time manager a clock that returns m_Now:
 * Step moves that clock and lets the manager read it, and the effects list's Update then applies
 * each effect's transparency for that moment. A group switched with a fade puts CAlphaEffect
 * objects into the g_EffectsList singleton, so each test reads them from there. The fixture
 * empties the list when it is destroyed, so no effect outlives the objects it changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time_manager.h"
#include "qe/alpha_effect.h"
#include "qe/effects_list.h"
#include "qe/image_object.h"
#include "qe/scene_group.h"

namespace {

using namespace qe;
using qz::misc::Vector;
using Obj = CBaseSceneObject;

// A time manager on a clock the test moves, and a timer group of its own under its root.
class EffectsTest : public ::testing::Test {
protected:
    // m_Now is declared before m_Time, so it is set before the manager's clock lambda can read it.
    // Step(0) starts every test at time zero.
    EffectsTest() : m_Time([this] { return m_Now; }) { Step(0); }
    // The list is a singleton: without this, effects aimed at this test's objects would still be
    // there in the next test.
    ~EffectsTest() override { g_EffectsList::Instance().Clear(); }

    // Both steps are needed: setting m_Now alone changes nothing until Update makes the manager
    // read the clock.
    void Step(double now)
    {
        m_Now = now;
        m_Time.Update();
    }
    // States "A", "B", "C" at (0, 0), (100, 50) and (200, 100); A is current.
    boost::intrusive_ptr<CSceneGroup> Group()
    {
        // Each state is inserted after the one before it, which keeps the order A, B, C. Every
        // state but the first is hidden, so Hidden() starts at "vhh".
        boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
        const char* ids[] = {"A", "B", "C"};
        CBaseSceneObject* after = nullptr;
        for (int i = 0; i < 3; ++i) {
            boost::intrusive_ptr<CImageObject> state(new CImageObject);
            state->SetId(ObjectId(ids[i]));
            state->SetPos(Vector<float>(100.0f * i, 50.0f * i));
            state->SetParentGroup(group.get());
            if (i > 0) state->RaiseObjectFlag(Obj::ObjectFlagHidden);
            group->InsertChild(state, after);
            after = state.get();
        }
        return group;
    }
    // A cast comes back null for any effect in the list that is not a CAlphaEffect.
    std::vector<const CAlphaEffect*> Effects()
    {
        std::vector<const CAlphaEffect*> out;
        for (const auto& e : g_EffectsList::Instance().GetEffects())
            out.push_back(dynamic_cast<const CAlphaEffect*>(e.get()));
        return out;
    }
    // Gives one letter per state, in child order: 'h' for hidden and 'v' for visible. For example,
    // "hvh" means only B shows.
    static std::string Hidden(const CSceneGroup& g)
    {
        std::string s;
        for (const auto& state : g.GetChildList()) s += state->ReadObjectFlag(Obj::ObjectFlagHidden) ? 'h' : 'v';
        return s;
    }

    double m_Now = 0;
    qz::core::CTimeManager m_Time;
};

TEST_F(EffectsTest, SetCurrentWithoutFadeSwitchesFlagsOnly)
{
    // With the second argument false, a fade of 0 and a fade of 0.01 both just swap the flags and
    // start no effect.
    for (float fade : {0.0f, 0.01f}) {
        auto group = Group();
        group->SetCurrent(ObjectId("B"), false, fade, m_Time.GetRootGroup());
        EXPECT_EQ(Hidden(*group), "hvh") << fade;
        EXPECT_TRUE(Effects().empty()) << fade;
    }
    auto group = Group();
    // FindState also finds a hidden state, but IsCurrent is false for it.
    EXPECT_TRUE(group->FindState(ObjectId("C")));
    EXPECT_FALSE(group->IsCurrent(ObjectId("C")));
    group->SetCurrent(ObjectId("C"), false, 0, m_Time.GetRootGroup());
    EXPECT_EQ(group->GetFirstVisibleState(), ObjectId("C"));
    // Numbers count from one: 2 picks B, the second state. The next call, with 0, hides every
    // state.
    group->SetCurrentByNumber(2);
    EXPECT_EQ(Hidden(*group), "hvh");
    group->SetCurrentByNumber(0);
    EXPECT_EQ(Hidden(*group), "hhh");
    // When no state is visible, the result is the empty id.
    EXPECT_EQ(group->GetFirstVisibleState(), ObjectId());
    // An unknown id leaves every flag as it is. A null timer group is passed here, where no fade
    // is asked for.
    group->SetCurrent(ObjectId("nothing"), false, 0, nullptr);
    EXPECT_EQ(Hidden(*group), "hhh");
}

TEST_F(EffectsTest, SetCurrentWithAFadeFadesTheTwoStatesThatChangeAndHoldsTheOneNearestTheEnd)
{
    auto group = Group();
    group->SetCurrent(ObjectId("B"), true, 500, m_Time.GetRootGroup());
    EXPECT_EQ(Hidden(*group), "hvh") << "the flags change at once";
    auto effects = Effects();
    // Only A, which fades out, and B, which fades in, get an effect. C stays hidden and is not
    // touched.
    ASSERT_EQ(effects.size(), 2u);
    // B was met first (walking from the end) and so was added first: A's effect stands in front.
    EXPECT_EQ(effects[0]->GetTarget()->GetId(), ObjectId("A"));
    EXPECT_FALSE(effects[0]->IsFadeIn());
    EXPECT_FALSE(effects[0]->IsHold());
    EXPECT_EQ(effects[1]->GetTarget()->GetId(), ObjectId("B"));
    EXPECT_TRUE(effects[1]->IsFadeIn());
    EXPECT_TRUE(effects[1]->IsHold());

    // Halfway through the 500 duration, A's fade out gives 1 − 250/500 = 0.5. B is held at 1.0,
    // and C keeps the default -1, meaning no transparency set.
    Step(250);
    g_EffectsList::Instance().Update();
    EXPECT_FLOAT_EQ(group->GetChildList()[0]->GetTransparency(), 0.5f);
    EXPECT_FLOAT_EQ(group->GetChildList()[1]->GetTransparency(), 1.0f) << "held opaque";
    EXPECT_EQ(group->GetChildList()[2]->GetTransparency(), -1.0f);
}

TEST_F(EffectsTest, GroupPositionIsTheAverageOfTheVisibleStatesElseOfAll)
{
    // With only B visible, the average is B's own (100, 50). With all states hidden, it is
    // ((0+100+200)/3, (0+50+100)/3) = (100, 50).
    auto group = Group();
    group->SetCurrentByNumber(2);
    EXPECT_EQ(group->GetPos(), Vector<float>(100, 50));
    group->SetCurrentByNumber(0);
    EXPECT_EQ(group->GetPos(), Vector<float>(100, 50)) << "all hidden: the average of all";
    EXPECT_EQ(CSceneGroup().GetPos(), Vector<float>(0, 0)) << "no states: no division by zero";
}

TEST_F(EffectsTest, FadeOutRunsFromOneToZeroThenEndsWithMinusOne)
{
    boost::intrusive_ptr<CImageObject> target(new CImageObject);
    auto& list = g_EffectsList::Instance();
    // The arguments are target, fade in, hold, duration and timer group. Here fade in is false, so
    // transparency runs from 1 down to 0.
    list.AddEffect(new CAlphaEffect(target.get(), false, false, 500, m_Time.GetRootGroup()));
    struct Moment {
        double at;
        float transparency;
        size_t left;
    };
    // At 500 the effect is still listed, with 0. Only a time past the duration, such as 501, ends
    // it: the effect writes -1 and leaves the list.
    for (const Moment& s : {Moment{0, 1.0f, 1}, Moment{250, 0.5f, 1}, Moment{500, 0.0f, 1}, Moment{501, -1.0f, 0}}) {
        Step(s.at);
        list.Update();
        EXPECT_FLOAT_EQ(target->GetTransparency(), s.transparency) << "at " << s.at;
        EXPECT_EQ(list.Count(), s.left) << "at " << s.at;
    }
}

TEST_F(EffectsTest, ShortFadesSetNothingUntilTheyEnd)
{
    boost::intrusive_ptr<CImageObject> target(new CImageObject);
    target->SetTransparency(0.25f);
    auto& list = g_EffectsList::Instance();
    // A fade in with a duration of 0 keeps the 0.25 set before it. It ends with -1 only once the
    // clock goes past 0.
    list.AddEffect(new CAlphaEffect(target.get(), true, false, 0, m_Time.GetRootGroup()));
    list.Update();
    EXPECT_EQ(target->GetTransparency(), 0.25f) << "t = 0 is not past a duration of 0";
    Step(1);
    list.Update();
    EXPECT_EQ(target->GetTransparency(), -1.0f);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(EffectsTest, LaterEffectsRunFirstPausedGroupsHoldAndHoldKeepsOpaque)
{
    boost::intrusive_ptr<CImageObject> a(new CImageObject), b(new CImageObject), c(new CImageObject);
    // Gives a timer group of its own under the root, which the test pauses on its own.
    auto* paused = m_Time.AttachGroupTimer("paused");
    auto& list = g_EffectsList::Instance();
    list.AddEffect(new CAlphaEffect(a.get(), true, false, 100, m_Time.GetRootGroup()));
    list.AddEffect(new CAlphaEffect(b.get(), true, false, 100, paused));
    list.AddEffect(new CAlphaEffect(c.get(), true, true, 100, m_Time.GetRootGroup()));
    // The last effect added stands at the front of the list.
    EXPECT_EQ(dynamic_cast<const CAlphaEffect*>(list.GetEffects().front().get())->GetTarget(), c.get());

    // The pause comes after the clock reaches 50, so b still shows the 50 of 100 that passed: a
    // fade in of 0.5.
    Step(50);
    paused->Pause(true);
    list.Update();
    EXPECT_FLOAT_EQ(b->GetTransparency(), 0.5f);
    EXPECT_FLOAT_EQ(c->GetTransparency(), 1.0f);
    // The clock moves to 90, but b's paused group holds b at 0.5. a is at 90/100 = 0.9, and c,
    // which holds, stays opaque.
    Step(90);
    list.Update();
    EXPECT_FLOAT_EQ(b->GetTransparency(), 0.5f) << "paused";
    EXPECT_FLOAT_EQ(a->GetTransparency(), 0.9f);
    EXPECT_FLOAT_EQ(c->GetTransparency(), 1.0f) << "held";
    // Past 100, a and c end with -1 and leave the list. b's paused effect is the one left.
    Step(101);
    list.Update();
    EXPECT_EQ(a->GetTransparency(), -1.0f);
    EXPECT_EQ(c->GetTransparency(), -1.0f);
    EXPECT_FLOAT_EQ(b->GetTransparency(), 0.5f);
    EXPECT_EQ(list.Count(), 1u);
}

} // namespace
