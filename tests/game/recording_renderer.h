#pragma once
// A renderer on the recording device, and the filled rectangles that reached the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/device_test_helpers.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "graphics/vertex.h"
#include "misc/rect.h"

namespace qz::testing {

// A renderer on the recording device whose window and design area are both 400 x 300.
class RendererFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
        renderer = std::make_unique<qz::graphics::CRenderer>();
        renderer->SetSourceResolution(400, 300);
        renderer->InitWindow(false, true, 400, 300);
        ASSERT_TRUE(renderer->BeginScene());
    }
    void TearDown() override
    {
        renderer->EndScene();
        renderer.reset();
        qz::core::CTextureManager::Instance().PurgeUnusedSurfaces();
        qz::graphics::CDirect3D::Instance()->Release(false);
    }
    // The rectangles of the filled quads (two triangles each) that reached the device.
    std::vector<qz::misc::Rect<float>> FilledRects()
    {
        renderer->Flush();
        auto* device = static_cast<qz::device::CRecordingDevice*>(qz::graphics::CDirect3D::Instance()->GetDevice());
        std::vector<qz::misc::Rect<float>> out;
        for (const auto* call : device->CallsOf(qz::device::Call::DrawPrimitiveUP)) {
            const auto* v = reinterpret_cast<const qz::graphics::Vertex*>(call->Data.data());
            for (uint32_t q = 0; q + 1 < call->B; q += 2) {
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (int i = 0; i < 6; ++i) {
                    x0 = std::min(x0, v[q * 3 + i].x);
                    y0 = std::min(y0, v[q * 3 + i].y);
                    x1 = std::max(x1, v[q * 3 + i].x);
                    y1 = std::max(y1, v[q * 3 + i].y);
                }
                out.emplace_back(x0, y0, x1 - x0, y1 - y0);
            }
        }
        device->ClearCalls();
        return out;
    }
    std::unique_ptr<qz::graphics::CRenderer> renderer;
};

} // namespace qz::testing
