// Drawing through a renderer of its own: a process of its own, so the device it sets up leaves
// the hit tests' textures alone.
#include <gtest/gtest.h>

#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/vertex.h"
#include "qe/image_object.h"
#include "quest_fixture.h"

namespace {

using namespace qe;
using qz::misc::Vector;

TEST(SceneObject, DrawGameScalesTheColourAlphaByTheTransparency)
{
    // Sets up the quest fixture's textures, among them "hole", which the image below draws.
    qetest::UseQuestTextures();
    // The device is a recording one, so the test can read the vertices it was sent.
    auto* device = static_cast<qz::device::CRecordingDevice*>(qz::graphics::CDirect3D::Instance()->GetDevice());
    ASSERT_NE(device, nullptr);
    qz::graphics::CRenderer renderer;
    renderer.InitWindow(false, true, 200, 200);
    boost::intrusive_ptr<CImageObject> image(new CImageObject);
    image->SetTextureId(ObjectId("hole"));
    image->SetPos(Vector<float>(100, 100));
    image->SetSize(Vector<float>(40, 20));
    ASSERT_NE(image->GetTexture(), nullptr);
    ASSERT_NE(image->GetTexture()->GetSurface(), nullptr);
    // Alpha is 255 × transparency, truncated: 0.5 gives 127. -1, meaning no transparency, gives
    // full 255, and 0 gives 0, which draws no quad at all.
    for (auto [transparency, alpha] : {std::pair{0.5f, 127u}, std::pair{-1.0f, 255u}, std::pair{0.0f, 0u}}) {
        image->SetTransparency(transparency);
        ASSERT_TRUE(renderer.BeginScene());
        // The calls are cleared after BeginScene, so only this draw's calls are counted.
        device->ClearCalls();
        image->DrawGame(&renderer);
        // Flush comes before the calls are read, so a quad the renderer still holds reaches the
        // device.
        renderer.Flush();
        size_t vertices = 0;
        for (const auto* call : device->CallsOf(qz::device::Call::DrawPrimitiveUP)) {
            // The recorded bytes are read as an array of Vertex. Their count is the byte size over
            // sizeof(Vertex).
            const auto* v = reinterpret_cast<const qz::graphics::Vertex*>(call->Data.data());
            for (size_t i = 0; i < call->Data.size() / sizeof(qz::graphics::Vertex); ++i, ++vertices)
                EXPECT_EQ(v[i].diffuse, (alpha << 24) | 0xFFFFFFu) << "transparency " << transparency;
        }
        // Fully transparent: the renderer drops the quad altogether.
        EXPECT_EQ(vertices > 0, alpha > 0) << "transparency " << transparency;
        renderer.EndScene();
    }
}

} // namespace
