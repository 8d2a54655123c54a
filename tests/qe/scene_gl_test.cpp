// A scene drawn on the OpenGL device and read back: an image, a group state fading at half
// transparency and an area outline.
#include <gtest/gtest.h>

#include "../graphics/device_test_helpers.h"
#include "fixtures/imagewriter.h"
#include "graphics/gl_renderer_window.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "qe/area.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_group.h"

namespace {

using namespace qe;
using qz::misc::Vector;

// The window and the frame read back are 200 by 200 pixels, and at() indexes rows of this width.
constexpr int kW = 200, kH = 200;
// The colours are 32-bit ARGB, with alpha in the top byte, matching what NearArgb compares.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlack = 0xFF000000u;

// The id and the texture id share one name, and the size is fixed at 40 by 40. The position is the
// centre: at (50, 50) the picture spans 30 to 70 on each axis, so (35, 35) is red and (25, 50) is
// black.
boost::intrusive_ptr<CImageObject> Picture(const char* texture, Vector<float> pos)
{
    boost::intrusive_ptr<CImageObject> image(new CImageObject);
    image->SetId(ObjectId(texture));
    image->SetTextureId(ObjectId(texture));
    image->SetPos(pos);
    image->SetSize(Vector<float>(40, 40));
    return image;
}

TEST(SceneGL, ImageFadingStateAndAreaOutline)
{
    const qz::testing::WorkFolder folder("qz_qe_scene_gl_");
    // Two 4 by 4 solid PNGs go into the work folder. resources.xml then names them both as
    // surfaces and as the images "red" and "green", the ids that Picture uses as texture ids.
    qz::fixtures::WriteBytes("img/red.png", qz::fixtures::MakePng(std::vector<uint32_t>(16, kRed), 4, 4));
    qz::fixtures::WriteBytes("img/green.png", qz::fixtures::MakePng(std::vector<uint32_t>(16, kGreen), 4, 4));
    const std::string resources =
        "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/red.png\"/><surface path=\"img/green.png\"/>"
        "</surfaces><group id=\"g\"><image id=\"red\" path=\"img/red.png\"/><image id=\"green\" path=\"img/green.png\"/>"
        "</group></r>";
    qz::fixtures::WriteBytes("properties/resources.xml", qz::fixtures::Bytes(resources.begin(), resources.end()));
    qz::testing::GLRendererWindow window(kW, kH);
    ASSERT_TRUE(window.Open());
    auto* dump = new qz::core::CTexturesBindump(); // read by the manager to the end
    ASSERT_TRUE(dump->Load());
    qz::core::CTextureManager::Instance().BuildTextureInformation(dump);

    // The scene goes into a level, so the level's area setting further down changes how this scene
    // draws.
    CLevelPtr level(new CLevel);
    CScenePtr scene(new CScene);
    level->InsertScene(scene, nullptr);
    scene->InsertObject(Picture("red", Vector<float>(50, 50)), nullptr);
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
    auto fading = Picture("green", Vector<float>(150, 50));
    // A hidden state with transparency 0.5 is still expected to draw. Green at half over the black
    // clear gives about 255 × 0.5 ≈ 0x80, the 0xFF008000 that is checked with a tolerance of 4.
    fading->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden); // fading out: drawn while its effect runs
    fading->SetTransparency(0.5f);
    // The link is made both ways: the child is told its group, and the group takes the child.
    fading->SetParentGroup(group.get());
    group->InsertChild(fading, nullptr);
    scene->InsertObject(group, nullptr);
    boost::intrusive_ptr<CArea> area(new CArea);
    // after always holds the last point inserted, so the points keep the order given. That order
    // traces a rectangle whose top edge runs along y = 120 from x = 20 to x = 180.
    CAreaPoint* after = nullptr;
    for (Vector<float> p : {Vector<float>(20, 120), Vector<float>(180, 120), Vector<float>(180, 180), Vector<float>(20, 180)}) {
        CAreaPointPtr point(new CAreaPoint(p));
        area->InsertPoint(point, after);
        after = point.get();
    }
    scene->InsertArea(area, nullptr);
    scene->UpdateTotalChildList();

    auto& renderer = window.Renderer();
    ASSERT_TRUE(renderer.BeginScene());
    // The clear is opaque black, the kBlack the background checks expect.
    renderer.Clear(qz::graphics::Color(255, 0, 0, 0));
    scene->DrawGame(&renderer);
    renderer.Flush();
    uint32_t w = 0, h = 0;
    // The frame is read after Flush and before EndScene. It comes back in rows of w pixels.
    const auto frame = window.ReadFrame(w, h);
    renderer.EndScene();
    ASSERT_EQ(w, uint32_t(kW));
    // The top byte is forced to 0xFF, so the alpha read back plays no part in the comparisons.
    auto at = [&](int x, int y) { return frame[size_t(y) * w + x] | 0xFF000000u; };

    EXPECT_TRUE(qz::testing::NearArgb(at(50, 50), kRed));
    EXPECT_TRUE(qz::testing::NearArgb(at(35, 35), kRed));
    EXPECT_TRUE(qz::testing::NearArgb(at(25, 50), kBlack)) << "outside the picture";
    EXPECT_TRUE(qz::testing::NearArgb(at(150, 50), 0xFF008000u, 4)) << std::hex << at(150, 50);
    // The one-pixel top edge at y = 120 may land on row 119 or row 120, so either row passes.
    EXPECT_TRUE(qz::testing::NearArgb(at(100, 120), 0xFFFFFF00u) || qz::testing::NearArgb(at(100, 119), 0xFFFFFF00u))
        << "the outline is yellow " << std::hex << at(100, 119) << " " << at(100, 120) << " " << at(100, 121);
    // (180, 121) sits just under the corner point (180, 120), inside the white square drawn on
    // that point.
    EXPECT_TRUE(qz::testing::NearArgb(at(180, 121), 0xFFFFFFFFu)) << "corners are white squares";
    EXPECT_TRUE(qz::testing::NearArgb(at(100, 150), kBlack)) << "the area itself is not filled";

    // With child scene areas turned off on the level, the outline is not drawn, and the same pixel
    // (100, 120) is black again.
    level->SetShowChildSceneAreas(false);
    ASSERT_TRUE(renderer.BeginScene());
    renderer.Clear(qz::graphics::Color(255, 0, 0, 0));
    scene->DrawGame(&renderer);
    renderer.Flush();
    const auto hidden = window.ReadFrame(w, h);
    renderer.EndScene();
    EXPECT_TRUE(qz::testing::NearArgb(hidden[size_t(120) * w + 100] | 0xFF000000u, kBlack));
}

} // namespace
