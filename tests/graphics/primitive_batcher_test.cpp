/*
 * Checks that CPrimitiveBatcher buffers vertices and turns them into recorded device calls. For
 * each DrawPrimitiveUP the recording device stores the primitive type in A, the primitive count in
 * B, the stride in C and the vertex bytes in Data. The fixture installs the device, restores the
 * batcher's fixed render states, begins a scene and creates two 4x4 textures. It then clears the
 * call log, so each test sees only the calls it caused. State set on the batcher stays pending
 * until the next append, so tests compare call sequences around DrawPrimitives, Flush and the
 * scene calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device_test_helpers.h"
#include "graphics/primitive_batcher.h"
#include "graphics/render_stats.h"
#include "support/read_file.h"
#include "support/work_folder.h"

using namespace qz::device;
using qz::graphics::BlendAdditive;
using qz::graphics::BlendModes;
using qz::graphics::BlendNone;
using qz::graphics::BlendNormal;
using qz::graphics::CDirect3D;
using qz::graphics::CPrimitiveBatcher;
using qz::graphics::Vertex;

namespace {

// Each vertex's x is its index, so draw data show which input vertex landed where.
std::vector<Vertex> Vertices(size_t n)
{
    std::vector<Vertex> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i].x = float(i);
    return v;
}

struct BatcherTest : ::testing::Test {
    void SetUp() override
    {
        device = qz::testing::UseRecordingDevice();
        ASSERT_NE(device, nullptr);
        batcher = std::make_unique<CPrimitiveBatcher>();
        // The fixed states are restored and a scene is begun before the textures are made. The
        // call log is cleared afterwards so none of this setup shows in the tests.
        ASSERT_TRUE(batcher->RestoreRenderStates());
        ASSERT_TRUE(batcher->BeginScene());
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, FmtA8R8G8B8, PoolManaged, &texA), Ok);
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, FmtA8R8G8B8, PoolManaged, &texB), Ok);
        device->ClearCalls();
    }
    void TearDown() override
    {
        // The batcher goes first so its buffers and held state are gone before the textures and
        // then the device are released.
        batcher.reset();
        texA->Release();
        texB->Release();
        CDirect3D::Instance()->Release(false);
    }
    std::vector<const RecordedCall*> Draws() const { return device->CallsOf(Call::DrawPrimitiveUP); }

    CRecordingDevice* device = nullptr;
    std::unique_ptr<CPrimitiveBatcher> batcher;
    ITexture* texA = nullptr;
    ITexture* texB = nullptr;
};

TEST_F(BatcherTest, FullBufferFlushesWholeTriangles)
{
    auto v = Vertices(7000);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 7000);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // 7000 vertices do not fit. The 192000-byte buffer holds 192000 / 32 = 6000 vertices, so 2000
    // triangles are drawn and the last 1000 vertices stay buffered.
    EXPECT_EQ(draws[0]->B, 2000u); // 6000 vertices, 32 bytes each: the whole 192000-byte buffer
    EXPECT_EQ(draws[0]->C, 32u);
    EXPECT_EQ(draws[0]->Data.size(), 192000u);
    EXPECT_EQ(batcher->GetUsedVertices(), 1000u);
    // The rest continues in order.
    batcher->Flush();
    const auto* second = reinterpret_cast<const Vertex*>(Draws()[1]->Data.data());
    // The remaining vertices keep their order: the next draw starts with input vertex 6000.
    EXPECT_EQ(second[0].x, 6000.0f);
}

TEST_F(BatcherTest, TriangleThatDoesNotFitStartsTheNextBatch)
{
    auto v = Vertices(5999);
    // 5999 * 32 = 191968 bytes still fit, so nothing is drawn yet.
    batcher->DrawPrimitives(PtTriangleList, v.data(), 5999);
    EXPECT_TRUE(Draws().empty());
    batcher->DrawPrimitives(PtTriangleList, v.data(), 3);
    // Three more would make 6002 and overflow, so the buffer is flushed first. It draws 1999
    // triangles (5997 vertices), and only the new triangle is left buffered.
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->B, 1999u);
    EXPECT_EQ(batcher->GetUsedVertices(), 3u);
}

TEST_F(BatcherTest, EqualStateSharesOneDrawAndChangesFlushFirst)
{
    auto v = Vertices(6);
    batcher->SetTexture(0, texA);
    batcher->SetBlendMode(BlendNormal);
    // Twelve vertices with the same texture, blend mode and null shader go into one pending run
    // without any device call.
    batcher->DrawPrimitives(PtTriangleList, v.data(), 6);
    batcher->SetTexture(0, texA); // the same again: no flush
    batcher->SetBlendMode(BlendNormal);
    batcher->SetPixelShader(nullptr);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 6);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(batcher->GetUsedVertices(), 12u);

    device->ClearCalls();
    batcher->SetTexture(0, texB);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 6);
    // The buffered run is drawn with the old texture, then only the texture changes.
    ASSERT_GE(device->Calls().size(), 2u);
    EXPECT_EQ(device->Calls()[0].Kind, Call::DrawPrimitiveUP);
    // The first call draws the buffered 12 vertices as 4 triangles with texA. Only after that does
    // SetTexture bind texB. Two calls in total show that no other state was sent again.
    EXPECT_EQ(device->Calls()[0].B, 4u);
    EXPECT_EQ(device->Calls()[1].Kind, Call::SetTexture);
    EXPECT_EQ(device->Calls()[1].Object, texB);
    EXPECT_EQ(device->Calls().size(), 2u);
    EXPECT_EQ(device->GetCurrentTexture(0), texB);
}

TEST_F(BatcherTest, ChangingBackBeforeTheNextAppendDoesNotFlush)
{
    auto v = Vertices(3);
    batcher->SetBlendMode(BlendAdditive);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 3);
    device->ClearCalls();
    batcher->SetBlendMode(BlendNone);
    // Going back to the old mode before any new vertices are added leaves no change to apply, so
    // no call is made.
    batcher->SetBlendMode(BlendAdditive);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 3);
    EXPECT_TRUE(device->Calls().empty());
}

TEST_F(BatcherTest, TypeChangeFlushesEvenWithEqualState)
{
    auto v = Vertices(6);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 3);
    // Switching from triangle list to line list flushes the triangles even though no state
    // changed.
    batcher->DrawPrimitives(PtLineList, v.data(), 2);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->A, uint32_t(PtTriangleList));
    batcher->Flush();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[1]->A, uint32_t(PtLineList));
    // Two vertices of a line list make 1 line.
    EXPECT_EQ(Draws()[1]->B, 1u);
}

TEST_F(BatcherTest, EndSceneFlushesPresentsAndClearsTextures)
{
    auto v = Vertices(6);
    batcher->SetTexture(0, texA);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 6);
    ASSERT_TRUE(batcher->EndScene());
    std::vector<Call> kinds;
    // The filter leaves out state-setting calls, so the remaining order shows the binding, the
    // draw and the end-of-frame sequence.
    for (const auto& c : device->Calls())
        if (c.Kind != Call::SetRenderState && c.Kind != Call::SetTextureStageState &&
            c.Kind != Call::SetSamplerState && c.Kind != Call::SetPixelShader && c.Kind != Call::SetRenderTarget)
            kinds.push_back(c.Kind);
    // The pending draw goes out before EndScene, and an event query is created before Present.
    std::vector<Call> expected = {Call::SetTexture, Call::DrawPrimitiveUP, Call::EndScene, Call::CreateQuery,
                                  Call::Present};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(batcher->GetUsedVertices(), 0u);
    // After EndScene the pending texture on stage 0 is empty, so the next frame does not keep
    // texA.
    EXPECT_EQ(batcher->GetPendingStage(0).Texture, nullptr);

    // The next frame starts with a forced application: the texture leaves the stage.
    device->ClearCalls();
    ASSERT_TRUE(batcher->BeginScene());
    EXPECT_EQ(device->GetCurrentTexture(0), nullptr);
    // Calls()[1] of the new frame is a Clear with colour 0xFF000000.
    EXPECT_EQ(device->Calls()[1].Kind, Call::Clear);
    EXPECT_EQ(device->Calls()[1].B, 0xFF000000u);
}

TEST_F(BatcherTest, BlendModesAsDeviceStates)
{
    struct Case {
        BlendModes mode;
        uint32_t dest, src;
    } cases[] = {{BlendNone, BlendZero, BlendOne},
                 {BlendNormal, BlendInvSrcAlpha, BlendSrcAlpha},
                 {BlendAdditive, BlendOne, BlendSrcAlpha}};
    auto v = Vertices(3);
    for (const auto& c : cases) {
        // Each case first draws with a different mode, so setting the case's mode is a real change
        // that the next draw must apply.
        batcher->SetBlendMode(BlendModes(c.mode == BlendNone ? BlendAdditive : BlendNone));
        batcher->DrawPrimitives(PtTriangleList, v.data(), 3);
        device->ClearCalls();
        batcher->SetBlendMode(c.mode);
        batcher->DrawPrimitives(PtTriangleList, v.data(), 3);
        auto states = device->CallsOf(Call::SetRenderState);
        // Exactly two render states are sent, destination blend first and then source blend.
        ASSERT_EQ(states.size(), 2u) << c.mode;
        EXPECT_EQ(states[0]->A, uint32_t(RsDestBlend));
        EXPECT_EQ(states[0]->B, c.dest);
        EXPECT_EQ(states[1]->A, uint32_t(RsSrcBlend));
        EXPECT_EQ(states[1]->B, c.src);
    }
}

TEST_F(BatcherTest, RestoreSetsTheFixedStates)
{
    device->ClearCalls();
    ASSERT_TRUE(batcher->RestoreRenderStates());
    auto stage = device->CallsOf(Call::SetTextureStageState);
    auto sampler = device->CallsOf(Call::SetSamplerState);
    // 2 stages times 7 stage states gives 14, and 2 samplers times 5 states gives 10.
    EXPECT_EQ(stage.size(), 14u);   // 7 stage states for each of 2 stages
    EXPECT_EQ(sampler.size(), 10u); // 5 sampler states each
    EXPECT_EQ(stage[0]->B, uint32_t(TssColorOp));
    EXPECT_EQ(stage[0]->C, uint32_t(TopModulate));
    // Entry 7 is the first state of stage 1, which disables colour. Stage 0 instead modulates.
    EXPECT_EQ(stage[7]->A, 1u);
    EXPECT_EQ(stage[7]->C, uint32_t(TopDisable));
    ASSERT_EQ(device->CountCalls(Call::SetFVF), 1u);
    // The vertex format is set once, as 0x1C4.
    EXPECT_EQ(device->CallsOf(Call::SetFVF)[0]->A, 0x1C4u);
}

TEST_F(BatcherTest, RenderTargetSwitchesToTextureAndBack)
{
    ITexture* rt = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, UsageRenderTarget, FmtA8R8G8B8, PoolDefault, &rt), Ok);
    auto v = Vertices(3);
    batcher->SetRenderTarget(rt);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 3);
    auto sets = device->CallsOf(Call::SetRenderTarget);
    ASSERT_EQ(sets.size(), 1u);
    // A texture target binds a surface other than the device's default one.
    EXPECT_NE(sets[0]->Object, CDirect3D::Instance()->GetDefaultRenderTarget());
    batcher->SetRenderTarget(nullptr);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 3);
    sets = device->CallsOf(Call::SetRenderTarget);
    ASSERT_EQ(sets.size(), 2u);
    // Passing nullptr switches back to the default render target at the next draw.
    EXPECT_EQ(sets[1]->Object, CDirect3D::Instance()->GetDefaultRenderTarget());
    rt->Release();
}

TEST_F(BatcherTest, BeforeAResetTheDeviceLetsGoOfBoundTextures)
{
    // A lost device fails the frame before the batcher's BeginScene would unbind anything.
    ITexture* rt = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, UsageRenderTarget, FmtA8R8G8B8, PoolDefault, &rt), Ok);
    auto v = Vertices(3);
    batcher->SetTexture(0, rt);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 3);
    ASSERT_TRUE(batcher->EndScene());
    const int live = device->GetLiveDefaultPoolObjects();
    rt->Release();
    // The stage still holds a reference after the test releases rt, so the live default-pool count
    // does not fall.
    EXPECT_EQ(device->GetLiveDefaultPoolObjects(), live) << "the stage still holds it";
    batcher->BeforeReset();
    EXPECT_EQ(device->GetCurrentTexture(0), nullptr);
    // BeforeReset unbinds the stage on the device and clears the pending texture, which frees the
    // last reference and lowers the live count by 1.
    EXPECT_EQ(device->GetLiveDefaultPoolObjects(), live - 1);
    EXPECT_EQ(batcher->GetPendingStage(0).Texture, nullptr);
}

TEST_F(BatcherTest, FailedDeviceCallsAreLoggedWithTheirNames)
{
    qz::testing::LogCapture log;
    ASSERT_TRUE(batcher->EndScene());
    device->FailNext(Call::BeginScene, ErrDeviceLost);
    // A failed BeginScene returns false and logs the device result in hexadecimal on the graphics
    // channel at level 0.
    EXPECT_FALSE(batcher->BeginScene());
    EXPECT_TRUE(log.Contains("[graphics][0]: Begin scene failed, result: 88760868\n"));

    // Without an event query the frame stops asking for one for the rest of the run.
    ASSERT_TRUE(batcher->BeginScene());
    device->FailNext(Call::CreateQuery, ErrNotAvailable);
    device->FailNext(Call::Present, ErrDeviceLost);
    // EndScene still returns true when CreateQuery and Present fail. The query failure is logged
    // at level 2 and the Present failure at level 0.
    ASSERT_TRUE(batcher->EndScene());
    EXPECT_TRUE(log.Contains("[graphics][2]: Create query failed, result: 8876086a\n"));
    EXPECT_TRUE(log.Contains("[graphics][0]: Present failed, result: 88760868\n"));
    ASSERT_TRUE(batcher->BeginScene());
    device->ClearCalls();
    ASSERT_TRUE(batcher->EndScene());
    // Once creating a query has failed, later frames never try again.
    EXPECT_EQ(device->CountCalls(Call::CreateQuery), 0u);
}

TEST_F(BatcherTest, UnfitInputIsRefusedWithALogLine)
{
    qz::testing::LogCapture log;
    auto v = Vertices(3);
    // A stride of 0 is refused, and the log shows PtTriangleList as type 4.
    batcher->AddVertices(PtTriangleList, v.data(), 3, FvfSprite, 0);
    batcher->AddVertices(9, v.data(), 3, FvfSprite, 32);
    // Stage 5 is refused with a log line. Nothing at all is buffered or bound.
    batcher->SetTexture(5, texA);
    EXPECT_EQ(batcher->GetUsedVertices(), 0u);
    EXPECT_TRUE(log.Contains("AddVertices: primitive type 4 with stride 0 refused"));
    EXPECT_TRUE(log.Contains("AddVertices: primitive type 9 with stride 32 refused"));
    EXPECT_TRUE(log.Contains("SetTexture: stage 5 out of range"));
}

TEST_F(BatcherTest, StatisticsRecordOneFrame)
{
    const qz::testing::TempFolder temp("qz_batcher_stats_test_");
    const std::filesystem::path& folder = temp.Path();
    // Statistics files go to the temp folder. The folder is set back to "" at the end so later
    // tests write none.
    qz::graphics::RenderStatsSetFolder(folder.string());
    ASSERT_TRUE(batcher->EndScene());
    // Statistics are switched on between frames and take effect from the next BeginScene.
    batcher->EnableStatistics();
    ASSERT_TRUE(batcher->BeginScene());
    auto v = Vertices(6);
    batcher->SetBlendMode(BlendAdditive);
    batcher->DrawPrimitives(PtTriangleList, v.data(), 6);
    ASSERT_TRUE(batcher->EndScene());
    std::string report;
    // Only one file is expected, so the loop keeps the text of the last entry it sees.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        report = qz::testing::ReadAll(entry.path());
    EXPECT_NE(report.find("blend mode change: BlendAdditive"), std::string::npos) << report;
    EXPECT_NE(report.find("push a TriangleList with 6 vertices:"), std::string::npos) << report;
    // No texture was set, so the report lists a zero texture change.
    EXPECT_NE(report.find("texture change: #1(0x0): zero texture"), std::string::npos) << report;
    // One frame only.
    ASSERT_TRUE(batcher->BeginScene());
    ASSERT_TRUE(batcher->EndScene());
    // A second frame adds no file, so statistics cover one frame only.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    qz::graphics::RenderStatsSetFolder("");
}

TEST_F(BatcherTest, AdapterModesBecomeResolutions)
{
    qz::graphics::ResolutionsT modes;
    ASSERT_TRUE(batcher->EnumAdapterModes(modes));
    ASSERT_EQ(modes.size(), 3u);
    // The recording device offers three modes, and the first one comes out as 800 wide and 32 bits
    // per pixel.
    EXPECT_EQ(modes.front().Width, 800u);
    EXPECT_TRUE(modes.front().Bpp32);
}

} // namespace
