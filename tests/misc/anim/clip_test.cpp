// Clips: loading objects and paths from the store, call order, the load-all switch, reset,
// copies, clip views (sizes and self-reference) and text boxes that grow to their text.
#include <gtest/gtest.h>

#include "clip_test_support.h"
#include "graphics/renderer.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_view_object.h"
#include "misc/anim/path_object.h"
#include "misc/anim/text_object.h"

namespace {

using namespace cliptest;
using qz::misc::Poly;
using qz::misc::Rect;
using qz::misc::Vector;

// Drives CClip through a process-wide clip store that each test fills with LoadStore, checking
// load order, the load-all switch, reloads with and without reset, copies, clip views and text
// boxes. A factory registered by the fixture turns particle elements into SpyObject instances, so
// every Play, Update and Draw lands in g_Calls as "play X", "update X" or "draw X". FakeText
// stands in for text measurement: a test stores a size and a character bottom in it before loading
// a text object, and the object sizes its box from those numbers. The fixture's destructor
// unregisters the factory and turns the load-all switch back on, so each test starts from the same
// global state.
std::vector<std::string> g_Calls;

// Stands in for a kind of object the clip does not know itself (as the particle object will).
class SpyObject : public CClipObject {
public:
    void Draw(qz::graphics::CRenderer&) override { g_Calls.push_back("draw " + Id()); }
    void Update() override { g_Calls.push_back("update " + Id()); }
    Vector<float> GetPos() const override { return m_Pos; }
    void SetPoly(const Poly<4>&) override {}
    Poly<4> GetPoly() const override { return {}; }
    void ResetPoly() override {}
    void SetAngle(float) override {}
    float GetAngle() const override { return 0; }
    void SetColor(const qz::graphics::Color&) override {}
    qz::graphics::Color GetColor() const override { return {}; }
    void SetAdditiveBlend(bool) override {}
    bool IsAdditiveBlend() const override { return false; }
    int GetFlipFlags() const override { return 0; }
    void SetFlipFlags(int) override {}
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    const char* GetType() const override { return "spy"; }
    // Copies through the copy constructor, so a clone keeps the position last set on the original.
    CClipObject* Clone() const override { return new SpyObject(*this); }
    void Play() override
    {
        // The base Play runs before the record is made, so the log shows the order in which the
        // clip reached each object's Play.
        CClipObject::Play();
        g_Calls.push_back("play " + Id());
    }
    void SetPosition(const Vector<float>& pos) override { m_Pos = pos; }
    // Ids come back as a view; they are copied into a string so the log entries own their text.
    std::string Id() const { return std::string(GetId().View()); }

private:
    Vector<float> m_Pos;
};

class FakeText : public IClipText {
public:
    // Registers itself as the clip text service for its own lifetime and clears the service again
    // on destruction.
    FakeText() { SetClipText(this); }
    ~FakeText() override { SetClipText(nullptr); }
    const qz::graphics::CFont* FindFont(const char* id) override
    {
        // Only the id "f" resolves: the address of m_Font is handed out as a non-null font handle,
        // and any other id gives null.
        return std::string(id) == "f" ? reinterpret_cast<const qz::graphics::CFont*>(&m_Font) : nullptr;
    }
    std::string GetFontId(const qz::graphics::CFont*) override { return "f"; }
    // Records the flags it was asked with and returns the size the test stored, whatever the font,
    // text or box.
    Vector<int> GetTextSize(const qz::graphics::CFont*, const std::u16string&, const Rect<int>&, unsigned flags) override
    {
        lastFlags = flags;
        return size;
    }
    int GetCharBottom(const qz::graphics::CFont*, const std::u16string&, const Rect<int>&, unsigned, int) override
    {
        return bottom;
    }
    Vector<int> size;
    int bottom = 0;
    unsigned lastFlags = 0;

private:
    int m_Font = 0;
};

class ClipTest : public ::testing::Test {
protected:
    ClipTest() : m_Folder("qz_clip")
    {
        // Particle elements become SpyObjects while the fixture lives; g_Calls is cleared after
        // registration so each test starts with an empty log.
        RegisterClipObjectType(CClipsLoader::TypeParticle, []() -> CClipObject* { return new SpyObject(); });
        g_Calls.clear();
    }
    ~ClipTest() override
    {
        RegisterClipObjectType(CClipsLoader::TypeParticle, nullptr);
        // The load-all switch is global; turning it back on here keeps a test that disables it
        // from changing the tests after it.
        SetClipsLoadAllImages(true);
    }
    // Members are built in declaration order and destroyed in reverse, so the scratch folder and
    // its log exist before the clock and sound doubles register themselves and outlive them.
    ScratchFolder m_Folder;
    Clock m_Clock;
    FakeSounds m_Sounds;
};

// A and C are visible and B is not, so whether B is created depends on the load-all switch.
const char* kSpies = "<?xml version=\"1.0\"?><Clip id=\"abc\" x=\"10\" y=\"20\" w=\"200\" h=\"100\">"
                     "<particle id=\"A\" vis=\"true\"/><particle id=\"B\"/><particle id=\"C\" vis=\"true\"/></Clip>";

TEST_F(ClipTest, PlaysLastFirstAndUpdatesAndDrawsInOrder)
{
    LoadStore(kSpies);
    CClip clip;
    ASSERT_TRUE(clip.Load("abc"));
    // Load plays the objects from last to first, whereas Update and Draw below walk them from
    // first to last.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"play C", "play B", "play A"}));
    g_Calls.clear();
    clip.Update();
    qz::graphics::CRenderer renderer;
    clip.Draw(renderer);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"update A", "update B", "update C", "draw A", "draw B", "draw C"}));
    // Both sizes come from the clip's w and h of 200 by 100.
    EXPECT_EQ(clip.GetViewSize(), Vector<float>(200, 100));
    EXPECT_EQ(clip.GetSize(), Vector<float>(200, 100));
    EXPECT_STREQ(clip.GetName().c_str(), "abc");
    // B was created although invisible because the load-all switch is on, and it keeps its place
    // as the second object.
    EXPECT_EQ(clip.FindObject("B"), clip.GetObjects()[1]);
    EXPECT_EQ(clip.FindObject("D"), nullptr);
}

TEST_F(ClipTest, InvisibleObjectsAreNotCreatedWithoutTheLoadAllSwitch)
{
    LoadStore(kSpies);
    // Turned off before Load, so B is never created: only A and C remain and a lookup of B finds
    // nothing.
    SetClipsLoadAllImages(false);
    CClip clip;
    ASSERT_TRUE(clip.Load("abc"));
    EXPECT_EQ(clip.GetObjects().size(), 2u);
    EXPECT_EQ(clip.FindObject("B"), nullptr);
}

// The read-only walk: every object first to last, the holder handed back; an empty clip's walk
// is at its end at once.
TEST_F(ClipTest, EnumObjectsWalksTheObjectsInOrder)
{
    LoadStore(kSpies);
    CClip clip;
    CClip::ConstObjectIterator it;
    // A default iterator on a clip that has loaded nothing.
    EXPECT_TRUE(clip.EnumObjects(it).IsEnd());
    ASSERT_TRUE(clip.Load("abc"));
    // EnumObjects fills the iterator passed in and returns that same object, so the loop below can
    // walk it directly.
    EXPECT_EQ(&clip.EnumObjects(it), &it);
    std::vector<std::string> ids;
    for (; !it.IsEnd(); it.Next()) ids.push_back(std::string(it.Get()->GetId().View()));
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ClipTest, ReloadWithoutResetKeepsTheTransformButTakesTheNewRectangle)
{
    LoadStore(std::string(kSpies) + "<Clip id=\"other\" w=\"50\" h=\"40\"/>");
    CClip clip;
    ASSERT_TRUE(clip.Load("abc"));
    clip.SetPos({5, 6});
    clip.SetAngle(1);
    clip.SetFlipFlags(CClip::FlipVertical);
    // The second argument false keeps the position, angle, flips and clip size from "abc"; only
    // the view size takes the new 50 by 40 rectangle.
    ASSERT_TRUE(clip.Load("other", false));
    EXPECT_EQ(clip.GetPos(), Vector<float>(5, 6));
    EXPECT_EQ(clip.GetSize(), Vector<float>(200, 100));
    EXPECT_EQ(clip.GetFlipFlags(), CClip::FlipVertical);
    EXPECT_EQ(clip.GetViewSize(), Vector<float>(50, 40));
    // A Load with the default reset puts the position back to (0, 0) and the flip flags to 0.
    ASSERT_TRUE(clip.Load("other"));
    EXPECT_EQ(clip.GetPos(), Vector<float>(0, 0));
    EXPECT_EQ(clip.GetFlipFlags(), 0);
    // A failed Load returns false and leaves the clip with no objects.
    EXPECT_FALSE(clip.Load("missing"));
    EXPECT_TRUE(clip.GetObjects().empty());
}

TEST_F(ClipTest, CopiesFollowTheirOwnPaths)
{
    // The open path "road" has two points; "lost" names a path that is not in the clip, so it ends
    // up with no path.
    LoadStore("<?xml version=\"1.0\"?><Clip id=\"c\" w=\"100\" h=\"100\">"
              "<path id=\"road\" closed=\"0\" py=\"0 0 100 0 100 100 0 100\"><p a=\"0 0\"/><p a=\"1 1\"/></path>"
              "<particle id=\"rider\" path=\"road\" snap=\"true\"/><particle id=\"lost\" path=\"nowhere\"/></Clip>");
    CClip clip;
    ASSERT_TRUE(clip.Load("c"));
    ASSERT_EQ(clip.GetPaths().size(), 1u);
    EXPECT_EQ(clip.FindObject("rider")->GetPath(), clip.GetPaths()[0]);
    EXPECT_EQ(clip.FindObject("lost")->GetPath(), nullptr);
    // Snapped: a position is projected onto the path.
    clip.FindObject("rider")->SetPos({100, 0});
    // (50, 50) is the nearest point to (100, 0) on the diagonal from (0, 0) to (100, 100); the
    // tolerance of 0.2 allows small errors in the projection.
    EXPECT_NEAR(clip.FindObject("rider")->GetPos().x, 50, 0.2);
    EXPECT_NEAR(clip.FindObject("rider")->GetPos().y, 50, 0.2);

    // The copy is deep: its path and its rider are new objects, and the copy's rider points at the
    // copy's path rather than at the original's.
    CClip copy(clip);
    ASSERT_EQ(copy.GetPaths().size(), 1u);
    EXPECT_NE(copy.GetPaths()[0], clip.GetPaths()[0]);
    EXPECT_EQ(copy.FindObject("rider")->GetPath(), copy.GetPaths()[0]);
    EXPECT_NE(copy.FindObject("rider"), clip.FindObject("rider"));
}

TEST_F(ClipTest, ClipViewSizesItsClipFromItsPolygon)
{
    LoadStore("<?xml version=\"1.0\"?><Clip id=\"inner\" w=\"10\" h=\"10\"/>"
              "<Clip id=\"outer\" w=\"300\" h=\"300\"><clip id=\"v\" clip_id=\"inner\" vis=\"true\""
              " py=\"-50 -25 50 -25 50 25 -50 25\"/></Clip>");
    CClip clip;
    ASSERT_TRUE(clip.Load("outer"));
    auto* view = static_cast<CClipViewObject*>(clip.FindObject("v"));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetType(), "clip");
    EXPECT_EQ(view->GetClip().GetSize(), Vector<float>(100, 50));
    EXPECT_EQ(view->GetPoly().Points[0], Vector<float>(-50, -25));
    // Resetting the polygon gives the nested clip back inner's described 10 by 10.
    view->ResetPoly();
    EXPECT_EQ(view->GetClip().GetSize(), Vector<float>(10, 10));
    // An unknown clip id fails and leaves the view showing an empty clip.
    EXPECT_FALSE(view->SetClip("unknown"));
    EXPECT_TRUE(view->GetClip().GetObjects().empty());
}

// Counts levels by following the first object of each clip as a clip view until it reaches a clip
// with no objects; it only suits clips whose first object is a view.
int NestedViews(CClip& clip)
{
    int depth = 0;
    for (CClip* c = &clip; !c->GetObjects().empty(); ++depth)
        c = &static_cast<CClipViewObject*>(c->GetObjects()[0])->GetClip();
    return depth;
}

TEST_F(ClipTest, ClipViewsNeverLoadTheirOwnClipAgainNorNestWithoutEnd)
{
    // a shows b twice, b shows a twice: each view of a inside b stays empty.
    LoadStore("<?xml version=\"1.0\"?><all><Clip id=\"a\" w=\"10\" h=\"10\"><clip id=\"v\" clip_id=\"b\" vis=\"true\"/>"
              "<clip id=\"v2\" clip_id=\"b\" vis=\"true\"/></Clip><Clip id=\"b\" w=\"10\" h=\"10\">"
              "<clip id=\"w\" clip_id=\"a\" vis=\"true\"/><clip id=\"w2\" clip_id=\"a\" vis=\"true\"/></Clip>"
              "<Clip id=\"self\" w=\"1\" h=\"1\"><clip id=\"s\" clip_id=\"self\" vis=\"true\"/></Clip></all>");
    CClip clip;
    ASSERT_TRUE(clip.Load("a"));
    // a holds a view of b (level 1), b holds views of a (level 2), and each a inside b stays
    // empty, so the walk stops at 2.
    EXPECT_EQ(NestedViews(clip), 2);
    CClip self;
    ASSERT_TRUE(self.Load("self"));
    // The view of self inside self is left empty, so the walk finds one level.
    EXPECT_EQ(NestedViews(self), 1);
    EXPECT_NE(m_Folder.Log().find("Clip 'a' shows itself through its clip views: not loaded"), std::string::npos);

    // A chain of distinct clips stops at the nesting limit.
    std::string chain = "<?xml version=\"1.0\"?><all>";
    // Thirty clips c0 to c29, each showing the next; c29 names c30, which is not in the store.
    for (int i = 0; i < 30; ++i)
        chain += "<Clip id=\"c" + std::to_string(i) + "\" w=\"1\" h=\"1\"><clip id=\"v\" clip_id=\"c" +
                 std::to_string(i + 1) + "\" vis=\"true\"/></Clip>";
    LoadStore(chain + "</all>");
    CClip deep;
    ASSERT_TRUE(deep.Load("c0"));
    // The walk stops at the nesting limit long before the chain ends, and the log names that limit
    // of 16 levels.
    EXPECT_EQ(NestedViews(deep), CClipsLoader::kMaxClipDepth);
    EXPECT_NE(m_Folder.Log().find("nests clip views deeper than 16 levels"), std::string::npos);
}

// One row of the text-box table: the text flags, what FakeText reports as the text's size and
// character bottom, and the bounds, polygon and position expected after loading.
struct TextCase {
    const char* what;
    int flags;
    Vector<int> measured;
    int bottom;
    Rect<float> bounds;
    float left, right, top, bottom_y; // the polygon afterwards, around the position
    Vector<float> position;
};

TEST_F(ClipTest, TextBoxGrowsAroundItsAnchors)
{
    FakeText text;
    // Every case starts from the same 100 by 20 box centred on the origin; only the flags and the
    // fake measurements change. In the third, a 150 by 30 text with its left edge at -50 and top
    // at -10 spans -50..100 by -10..20, whose centre is (25, 5), and the polygon is rebuilt around
    // that point as -75..75 by -15..15. In the fourth, the 500 by 500 measurement does not set the
    // width, and the height of 40 matches the character bottom.
    const std::vector<TextCase> cases = {
        {"wider text, centred", 0x492, {150, 20}, 0, {0, 0, 150, 20}, -75, 75, -10, 10, {0, 0}},
        {"smaller text keeps the box", 0x492, {80, 10}, 0, {0, 0, 100, 20}, -50, 50, -10, 10, {0, 0}},
        // The left and top edges stay at -50 and -10: the centred position moves with the box.
        {"left edge fixed, top fixed", 0x252, {150, 30}, 0, {0, 0, 150, 30}, -75, 75, -15, 15, {25, 5}},
        {"wrapped: only the height follows", 0x1492, {500, 500}, 40, {0, 0, 100, 40}, -50, 50, -20, 20, {0, 0}},
    };
    for (const TextCase& c : cases) {
        // The fake's answers are set before the store is built and the clip loaded, which is when
        // the text object asks for them.
        text.size = c.measured;
        text.bottom = c.bottom;
        // The store is rebuilt for every case with that case's flags, so each clip loads a fresh
        // description.
        LoadStore("<?xml version=\"1.0\"?><Clip id=\"t\" w=\"300\" h=\"300\"><text id=\"o\" vis=\"true\" ft=\"f\" tx_fl=\"" +
                  std::to_string(c.flags) +
                  "\" bnd=\"0 0 100 20\" py=\"-50 -10 50 -10 50 10 -50 10\" tx=\"words\">"
                  "<kp t=\"0\" py=\"-50 -10 50 -10 50 10 -50 10\"/></text></Clip>");
        CClip clip;
        ASSERT_TRUE(clip.Load("t"));
        auto* t = static_cast<CTextObject*>(clip.FindObject("o"));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetBounds(), c.bounds) << c.what;
        const Poly<4> p = t->GetPoly();
        EXPECT_FLOAT_EQ(p.Points[0].x, c.left) << c.what;
        EXPECT_FLOAT_EQ(p.Points[2].x, c.right) << c.what;
        EXPECT_FLOAT_EQ(p.Points[0].y, c.top) << c.what;
        EXPECT_FLOAT_EQ(p.Points[2].y, c.bottom_y) << c.what;
        EXPECT_EQ(t->GetPos(), c.position) << c.what;
        // The key points' boxes grew with it; the store's did not.
        EXPECT_FLOAT_EQ(t->GetKeyPoints()[0].py.Points[2].x, c.right) << c.what;
        EXPECT_FLOAT_EQ(t->GetDescription()->KeyPoints()[0].py.Points[2].x, 50) << c.what;
        EXPECT_EQ(t->GetText(), u"words");
        EXPECT_EQ(t->GetFontId(), "f");
    }
    // Checks the conversion of the wrapped case's text flags into the flags handed to the
    // renderer.
    EXPECT_EQ(CTextObject::RendererFlags(0x1492), 0x248u);
}

} // namespace
