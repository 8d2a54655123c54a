/*
 * Checks CImage against a recording device instead of a GPU. SetUp routes the graphics singleton
 * to that device and starts a 400 x 300 renderer with a 64 x 32 surface. Drawn flushes the
 * renderer, gathers the vertices of every DrawPrimitiveUP call, then clears the record, so each
 * call returns only what was drawn since the previous one. TearDown drops the renderer before
 * purging surfaces and releasing the device.
 */
#include <gtest/gtest.h>

#include "device_test_helpers.h"
#include "graphics/image.h"
#include "graphics/primitive_batcher.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_info.h"
#include "graphics/texture_manager.h"

namespace {

using namespace qz;
using graphics::CImage;
using graphics::CTexture;
using misc::Rect;

struct ImageTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
        renderer = std::make_unique<graphics::CRenderer>();
        renderer->SetSourceResolution(400, 300);
        renderer->InitWindow(false, true, 400, 300);
        surface = core::CTextureManager::Instance().CreateSurface(64, 32);
        ASSERT_NE(surface, nullptr);
    }
    void TearDown() override
    {
        renderer.reset();
        core::CTextureManager::Instance().PurgeUnusedSurfaces();
        graphics::CDirect3D::Instance()->Release(false);
    }
    std::vector<graphics::Vertex> Drawn()
    {
        renderer->Flush();
        auto* dev = static_cast<device::CRecordingDevice*>(graphics::CDirect3D::Instance()->GetDevice());
        std::vector<graphics::Vertex> out;
        for (const auto* call : dev->CallsOf(device::Call::DrawPrimitiveUP)) {
            const auto* v = reinterpret_cast<const graphics::Vertex*>(call->Data.data());
            out.insert(out.end(), v, v + call->Data.size() / sizeof(graphics::Vertex));
        }
        dev->ClearCalls();
        return out;
    }
    std::unique_ptr<graphics::CRenderer> renderer;
    graphics::CSurface* surface = nullptr;
};

TEST_F(ImageTest, RectangleSourceAndDrawing)
{
    CTexture texture(surface, 0, 0);
    CImage image(&texture);
    EXPECT_FALSE(image.HasTimer());
    // A zero width and height make the image take the texture's size, 64 x 32.
    image.SetRect(Rect<float>(5.f, 6.f, 0.f, 0.f));
    EXPECT_EQ(image.GetRect().width, 64.f);
    EXPECT_EQ(image.GetRect().height, 32.f);
    const Rect<short> whole = image.GetSourceRect();
    EXPECT_EQ(whole.width, 64);
    EXPECT_EQ(whole.height, 32);
    image.SetSourceRect(Rect<int>(1, 2, 3, 4));
    EXPECT_EQ(image.GetSourceRect().x, 1);
    // A negative width falls back to the full surface width of 64.
    image.SetSourceRect(Rect<int>(0, 0, -1, 5));
    EXPECT_EQ(image.GetSourceRect().width, 64);

    ASSERT_TRUE(renderer->BeginScene());
    // Throws away anything recorded before this point.
    Drawn();
    image.SetScale(0);
    image.Draw(renderer.get());
    EXPECT_TRUE(Drawn().empty());
    image.SetScale(1);
    image.SetFlags(CImage::FlagIntDest);
    // With FlagIntDest, x, y, width and height are each cut toward zero: 10.7 → 10, −3.5 → −3,
    // 20.9 → 20, 4.2 → 4. The far corner is then (30, 1) before the half-pixel shift.
    image.Draw(renderer.get(), Rect<float>(10.7f, -3.5f, 20.9f, 4.2f));
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10.f - 0.5f); // whole numbers, then the half-pixel shift
    EXPECT_FLOAT_EQ(v[0].y, -3.f - 0.5f);
    EXPECT_FLOAT_EQ(v[5].x, 30.f - 0.5f);
    EXPECT_FLOAT_EQ(v[5].y, 1.f - 0.5f);
    renderer->EndScene();
}

TEST_F(ImageTest, AnimatedImagesHoldATimerAndIgnoreSourceRectangles)
{
    CTexture texture(surface, 32, 32);
    core::TextureInfo* r = core::TextureInfo::CreateSingle(32, 32);
    // Makes room for one TexturePart more than the single-frame record holds, copies that record
    // in, and then splits u at 0.5 between the two parts.
    core::TextureInfo* anim = static_cast<core::TextureInfo*>(::operator new(r->RecordSize() + sizeof(core::TexturePart)));
    std::memcpy(anim, r, r->RecordSize());
    core::TextureInfo::Free(r);
    anim->AnimType = core::TextureInfo::AnimLoop;
    anim->FrameCount = 2;
    anim->MapLength = 2;
    anim->FrameDelays[0] = anim->FrameDelays[1] = 100;
    anim->FrameMap[1] = 1;
    anim->TotalTime = 200;
    anim->PartCount = 2;
    anim->Parts()[0] = {0, 0, 0.5f, 1};
    anim->Parts()[1] = {0.5f, 0, 1, 1};
    texture.SetRecord(anim, true);
    CImage image(&texture);
    ASSERT_TRUE(image.HasTimer());
    EXPECT_EQ(image.GetFrameCount(), 2);
    image.SetSourceRect(Rect<int>(1, 1, 2, 2));
    EXPECT_EQ(image.GetSourceRect().width, 32); // unchanged: computed from part 0
    image.SetFrame(1);
    // Frame 1 begins after frame 0's delay of 100.
    EXPECT_EQ(image.GetTime(), 100);
    CImage copy(image);
    copy.SetTime(0);
    EXPECT_EQ(image.GetTime(), 100); // the copy animates on its own timer

    ASSERT_TRUE(renderer->BeginScene());
    Drawn();
    image.Draw(renderer.get());
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f); // frame 1 is drawn from part 1
    renderer->EndScene();
    image.SetTexture(static_cast<CTexture*>(nullptr));
    EXPECT_FALSE(image.HasTimer());
}

} // namespace
