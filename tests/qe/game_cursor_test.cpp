// The game's cursor layer: the state it shows, the carried object's fit, the hint's place and
// text, and the mouse held inside the drawn area.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "../gui/fake_shell.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "graphics/font_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "graphics/vertex.h"
#include "core/resource_declarations.h"
#include "gui/cursor.h"
#include "misc/string_table.h"
#include "qe/cursor.h"
#include "qe/scene_group.h"
#include "qe/scene_object.h"

namespace {

using namespace qe;
using qz::misc::Vector;

// A state that notes the scale and origin the renderer's matrix gives it when drawn.
class ProbeState : public CSceneObject {
public:
    // When given a list, each Draw records the renderer's matrix at that moment; the size is fixed
    // at construction.
    ProbeState(const char* id, Vector<float> size, std::vector<qz::misc::FloatMatrix>* draws = nullptr)
        : m_Size(size), m_Draws(draws)
    {
        SetId(ObjectId(id));
    }
    Vector<float> GetSize() const override { return m_Size; }
    void Draw(qz::graphics::CRenderer* renderer) const override
    {
        if (m_Draws)
            m_Draws->push_back(renderer->GetMatrix());
    }

private:
    Vector<float> m_Size;
    std::vector<qz::misc::FloatMatrix>* m_Draws;
};

// A recording device, a renderer of the design size (or wider, letterboxed), a fake shell whose
// client area starts at screen (100, 50), and the font "main" (glyphs 10 apart) once per process.
struct GameCursorTest : ::testing::Test {
    void SetUp() override
    {
        // Built once per process on the first SetUp: it writes the font and resource files into a
        // work folder and loads them. SetUp fails if any of those steps failed.
        static Resources resources;
        ASSERT_TRUE(resources.loaded);
        // With the fake shell as system integration, the cursor reads its position from
        // shell.cursorPos.
        qz::gui::CCursor::Instance().SetSystemIntegration(&shell);
    }
    void TearDown() override
    {
        qz::gui::CCursor::Instance().SetSystemIntegration(nullptr);
        renderer.reset();
        qz::graphics::CDirect3D::Instance()->Release(false);
    }
    // Each call installs a fresh recording device, then a renderer with a 1024 x 768 design size
    // drawing to width x height.
    qz::graphics::CRenderer& Renderer(uint32_t width = 1024, uint32_t height = 768)
    {
        device = qz::testing::UseRecordingDevice();
        renderer = std::make_unique<qz::graphics::CRenderer>();
        renderer->SetSourceResolution(1024, 768);
        EXPECT_TRUE(renderer->InitWindow(false, true, width, height));
        return *renderer;
    }
    // Client coordinates become screen coordinates by adding the fake client origin (100, 50).
    void PointAt(int clientX, int clientY) { shell.cursorPos = {clientX + 100, clientY + 50}; }
    // The x of the leftmost vertex drawn by `draw`; a large number when nothing was drawn.
    float LeftmostVertex(const std::function<void()>& draw)
    {
        EXPECT_TRUE(renderer->BeginScene());
        device->ClearCalls();
        draw();
        renderer->Flush();
        // Starts at 1e9 and keeps the smallest x of every vertex in every DrawPrimitiveUP call, so
        // 1e9 means nothing was drawn.
        float left = 1e9f;
        for (const auto* call : device->CallsOf(qz::device::Call::DrawPrimitiveUP)) {
            const auto* v = reinterpret_cast<const qz::graphics::Vertex*>(call->Data.data());
            for (size_t i = 0; i < call->Data.size() / sizeof(qz::graphics::Vertex); ++i)
                left = std::min(left, v[i].x);
        }
        renderer->EndScene();
        return left;
    }

    struct Resources {
        qz::testing::WorkFolder folder{"qz_game_cursor_"};
        qz::core::CTexturesBindump dump;
        qz::core::CResourceDeclarations declarations;
        bool loaded = false;
        Resources()
        {
            qz::testing::UseRecordingDevice();
            qz::fixtures::FontSpec spec;
            spec.advance = 10;
            spec.ink = 8;
            const qz::fixtures::FontFiles font = qz::fixtures::MakeBitmapFont(spec);
            qz::fixtures::WriteBytes("fonts/main.png", font.png);
            std::ofstream("fonts/main.xml", std::ios::binary) << font.properties;
            std::filesystem::create_directories("properties");
            std::ofstream("properties/resources.xml")
                << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"fonts/main.png\"/></surfaces>"
                   "<group id=\"g\"><image id=\"font_main\" path=\"fonts/main.png\"/></group></r>";
            const std::string fonts = "<?xml version=\"1.0\"?><fonts><font id=\"main\" image=\"font_main\" "
                                      "file=\"fonts/main.xml\"/></fonts>";
            // loaded ends true only if the dump loaded, the font declarations parsed and the font
            // "main" exists.
            loaded = dump.Load();
            qz::core::CTextureManager::Instance().BuildTextureInformation(&dump);
            loaded = loaded && declarations.Parse(fonts.data(), fonts.size(), nullptr);
            qz::core::CFontManager::Instance().CreateItems(declarations, nullptr);
            loaded = loaded && qz::core::CFontManager::Instance().GetItem("main") != nullptr;
        }
    };

    qz::testing::FakeShell shell;
    qz::device::CRecordingDevice* device = nullptr;
    std::unique_ptr<qz::graphics::CRenderer> renderer;
};

TEST_F(GameCursorTest, ShowsTheCursorStateOfAGroupAndFitsItByTheObjectWidth)
{
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
    std::vector<qz::misc::FloatMatrix> draws;
    CBaseSceneObject* after = nullptr;
    // The cursor is expected to pick "__cur" among the three states, whatever their order.
    for (const char* id : {"plain", "__cur", "__inv"}) {
        boost::intrusive_ptr<CBaseSceneObject> state(new ProbeState(id, {200.f, 50.f}, &draws));
        group->InsertChild(state, after);
        after = state.get();
    }
    CCursor cursor;
    cursor.SetCursorObject(group.get());
    EXPECT_EQ(cursor.GetCursorObject(), group.get());
    ASSERT_NE(cursor.GetShownState(), nullptr);
    EXPECT_EQ(std::string(cursor.GetShownState()->GetId().c_str()), "__cur");

    qz::graphics::CRenderer& r = Renderer();
    PointAt(300, 200);
    // The pointer at (300, 200) plus the offset (5, 6) puts the state's origin at (305, 206) in
    // design space, then mapped by the base matrix.
    cursor.SetObjectOffset({5.f, 6.f});
    const qz::misc::FloatMatrix base = r.GetMatrix();
    cursor.Draw(&r);
    ASSERT_EQ(draws.size(), 1u);
    // The state is drawn at half the renderer's scale, on both axes.
    EXPECT_FLOAT_EQ(draws[0].m00 / base.m00, 0.5f);
    EXPECT_FLOAT_EQ(draws[0].m11 / base.m11, 0.5f);
    const Vector<float> centre = Vector<float>(0.f, 0.f) * draws[0];
    const Vector<float> expected = Vector<float>(305.f, 206.f) * base;
    EXPECT_NEAR(centre.x, expected.x, 0.01f);
    EXPECT_NEAR(centre.y, expected.y, 0.01f);

    // A state without size cannot be fitted: nothing is drawn for it.
    draws.clear();
    // A state with zero width cannot be fitted, so Draw skips it.
    boost::intrusive_ptr<CSceneObject> flat(new ProbeState("flat", {0.f, 50.f}, &draws));
    cursor.SetCursorObject(flat.get());
    cursor.Draw(&r);
    EXPECT_TRUE(draws.empty());
    cursor.ClearCursor(false);
    EXPECT_EQ(cursor.GetCursorObject(), nullptr);
    EXPECT_EQ(cursor.GetShownState(), nullptr);
}

TEST_F(GameCursorTest, TheHintKeepsToTheWorkAreasRightEdge)
{
    Renderer();
    CCursor cursor;
    // Twelve glyphs with an advance of 10 make the hint 120 wide.
    cursor.SetHintText(u"ABCDEFGHIJKL", false); // 120 wide
    EXPECT_FLOAT_EQ(LeftmostVertex([&] { cursor.Draw(renderer.get()); }), 1e9f) << "no font, no hint";
    cursor.SetHintFont("main");
    ASSERT_NE(cursor.GetHintFont(), nullptr);
    PointAt(1000, 100);
    // At x = 1000 the hint would start at 1010 and end at 1130, past 1024, so it moves left to
    // 1024 − 120 = 904.
    EXPECT_NEAR(LeftmostVertex([&] { cursor.Draw(renderer.get()); }), 904.f, 1.f);
    PointAt(300, 100);
    // At x = 300 it fits, so it starts at 300 plus the hint offset of 10, i.e. 310.
    EXPECT_NEAR(LeftmostVertex([&] { cursor.Draw(renderer.get()); }), 310.f, 1.f);
    cursor.SetDisableHints(true);
    EXPECT_FLOAT_EQ(LeftmostVertex([&] { cursor.Draw(renderer.get()); }), 1e9f);
    cursor.SetHintFont("no such font");
    EXPECT_EQ(cursor.GetHintFont(), nullptr);
}

TEST_F(GameCursorTest, TheMouseStaysInsideTheDrawnArea)
{
    // 1280 x 768 for a 1024 x 768 design: bars of 128 pixels left and right.
    qz::graphics::CRenderer& r = Renderer(1280, 768);
    // Client x 10 lies in the left bar and clamps to 0. x 1270 and y 800 clamp to 1024 and 768.
    // (640, 384) minus the 128 bar gives (512, 384).
    struct Case {
        int clientX, clientY;
        Vector<int> design;
    };
    const Case cases[] = {{10, 100, {0, 100}}, {1270, 800, {1024, 768}}, {640, 384, {512, 384}}, {-50, -9, {0, 0}}};
    for (const Case& c : cases) {
        PointAt(c.clientX, c.clientY);
        EXPECT_EQ(CCursor::GetDesignMousePos(r), c.design) << c.clientX << "," << c.clientY;
    }
    qz::gui::CCursor::Instance().SetSystemIntegration(nullptr);
    // Without a system integration the design position is (0, 0).
    EXPECT_EQ(CCursor::GetDesignMousePos(r), Vector<int>(0, 0));
}

TEST_F(GameCursorTest, HintTextAndDroppingTheObject)
{
    CCursor cursor;
    EXPECT_TRUE(cursor.GetShowHints());
    EXPECT_FALSE(cursor.GetIsDrag());
    EXPECT_FALSE(cursor.GetDisableHints());
    EXPECT_EQ(cursor.GetHintOffset(), Vector<float>(10.f, 10.f));
    cursor.SetHintText(u"a $$ b", false);
    // "$$" in hint text is stored as a single "$".
    EXPECT_EQ(cursor.GetHintText(), u"a $ b");

    boost::intrusive_ptr<CSceneObject> key(new ProbeState("key", {10.f, 10.f}));
    cursor.SetCursorObject(key.get());
    // While the carried object's hint is shown, SetHintText does not replace it.
    cursor.ShowCursorObjectHint(true);
    cursor.SetHintText(u"other", false);
    EXPECT_EQ(cursor.GetHintText(), u"a $ b") << "the carried object's hint stays";
    cursor.SetShowHints(false);
    cursor.SetDisableHints(true);
    cursor.ClearCursor(false); // the flag is set: the hint goes too
    EXPECT_EQ(cursor.GetHintText(), u"");
    // ClearCursor also restores ShowHints to true and DisableHints to false.
    EXPECT_TRUE(cursor.GetShowHints());
    EXPECT_FALSE(cursor.GetDisableHints());

    cursor.ShowCursorObjectHint(false);
    cursor.SetHintText(u"kept", false);
    cursor.SetCursorObject(key.get());
    // With the flag off, ClearCursor(false) keeps the hint text; ClearCursor(true) clears it
    // regardless.
    cursor.ClearCursor(false);
    EXPECT_EQ(cursor.GetHintText(), u"kept");
    cursor.ClearCursor(true);
    EXPECT_EQ(cursor.GetHintText(), u"");

    // g_Cursor::Instance returns the same object on every call.
    EXPECT_EQ(&g_Cursor::Instance(), &g_Cursor::Instance());
}

} // namespace
