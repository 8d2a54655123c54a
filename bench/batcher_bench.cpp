// CPU cost of one batched sprite (four 32-byte vertices, same texture and state every time) on the
// recording device, next to a plain copy of the same 128 bytes into a buffer of the same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "graphics/direct3d.h"
#include "graphics/primitive_batcher.h"
#include "platforms/gl/recording_device.h"

using namespace qz::device;
using namespace qz::graphics;

namespace {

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
BENCHMARK(BM_BatchedSprite);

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
BENCHMARK(BM_Memcpy128);

} // namespace
