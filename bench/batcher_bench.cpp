// CPU cost of one batched sprite (four 32-byte vertices, same texture and state every time) on the
// recording device, next to a plain copy of the same 128 bytes into a buffer of the same size; and
// of one sprite drawn through the renderer (RenderTexture at a position: the six vertices it makes,
// the states it hands over, the batching) on the same device. With repetitions each also reports
// its fastest run ("_min"), the figure other work on the machine disturbs least.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/direct3d.h"
#include "graphics/primitive_batcher.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "platforms/gl/recording_device.h"

using namespace qz::device;
using namespace qz::graphics;

namespace {

double Fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

std::unique_ptr<ISystem> MakeRecordingSystem()
{
    return std::make_unique<CRecordingSystem>();
}

void Sprite(Vertex* v, float x, float y)
{
    const float corners[4][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = x + corners[i][0] - 0.5f;
        v[i].y = y + corners[i][1] - 0.5f;
        v[i].diffuse = 0xFFFFFFFFu;
        v[i].u = corners[i][0] / 32;
        v[i].v = corners[i][1] / 32;
    }
}

void BM_BatchedSprite(benchmark::State& state)
{
    auto* d3d = CDirect3D::Instance();
    d3d->SetSystemFactory(&MakeRecordingSystem);
    d3d->InitDevice(nullptr, 0, 0, false);
    auto* device = static_cast<CRecordingDevice*>(d3d->GetDevice());
    device->SetRecording(false);
    ITexture* texture = nullptr;
    device->CreateTexture(32, 32, 1, 0, FmtA8R8G8B8, PoolManaged, &texture);

    auto batcher = std::make_unique<CPrimitiveBatcher>();
    batcher->RestoreRenderStates();
    batcher->BeginScene();
    Vertex sprite[4];
    Sprite(sprite, 100, 100);
    for (auto _ : state) {
        // What a renderer draw does: state first (unchanged here), then the vertices.
        batcher->SetPixelShader(nullptr);
        batcher->SetBlendMode(BlendNormal);
        batcher->SetTexture(0, texture);
        batcher->DrawPrimitives(PtTriangleList, sprite, 4);
    }
    batcher->EndScene();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(sizeof(sprite)));
    batcher.reset();
    texture->Release();
    d3d->Release(false);
}
BENCHMARK(BM_BatchedSprite)->ComputeStatistics("min", Fastest);

void BM_Memcpy128(benchmark::State& state)
{
    static uint8_t buffer[CPrimitiveBatcher::BufferBytes];
    Vertex sprite[4];
    Sprite(sprite, 100, 100);
    size_t used = 0;
    for (auto _ : state) {
        if (used + sizeof(sprite) > sizeof(buffer))
            used = 0;
        std::memcpy(buffer + used, sprite, sizeof(sprite));
        used += sizeof(sprite);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(sizeof(sprite)));
}
BENCHMARK(BM_Memcpy128)->ComputeStatistics("min", Fastest);

void BM_RendererSprite(benchmark::State& state)
{
    auto* d3d = CDirect3D::Instance();
    d3d->SetSystemFactory(&MakeRecordingSystem);
    {
        CRenderer renderer;
        renderer.SetSourceResolution(800, 600);
        renderer.InitWindow(false, true, 800, 600);
        static_cast<CRecordingDevice*>(d3d->GetDevice())->SetRecording(false);
        CTexture texture(qz::core::CTextureManager::Instance().CreateSurface(32, 32), 0, 0);
        const Color white(255, 255, 255, 255);
        renderer.BeginScene();
        for (auto _ : state)
            renderer.RenderTexture(&texture, 100.f, 100.f, 0u, white);
        renderer.EndScene();
        state.SetItemsProcessed(state.iterations());
    }
    qz::core::CTextureManager::Instance().PurgeUnusedSurfaces();
    d3d->Release(false);
}
BENCHMARK(BM_RendererSprite)->ComputeStatistics("min", Fastest);

} // namespace
