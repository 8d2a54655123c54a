#pragma once
// Helpers for graphics tests: a recording device behind CDirect3D, the log text of a test, a
// scratch working folder, and the pixels of a texture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "diag/log.h"
#include "graphics/direct3d.h"
#include "graphics/surface.h"
#include "platforms/gl/recording_device.h"
#include "support/log_capture.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace qz::testing {

inline std::unique_ptr<device::ISystem> MakeRecordingSystem()
{
    return std::make_unique<device::CRecordingSystem>();
}

// Makes CDirect3D hand out a fresh recording device of 800 x 600.
inline device::CRecordingDevice* UseRecordingDevice()
{
    auto* d3d = graphics::CDirect3D::Instance();
    d3d->SetSystemFactory(&MakeRecordingSystem);
    if (!d3d->InitDevice(nullptr, 0, 0, false))
        return nullptr;
    return static_cast<device::CRecordingDevice*>(d3d->GetDevice());
}

// Every channel of a and b within tolerance.
inline bool NearArgb(uint32_t a, uint32_t b, int tolerance = 8)
{
    for (int s = 0; s <= 24; s += 8)
        if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > tolerance)
            return false;
    return true;
}

// The A8R8G8B8 pixels of the surface's texture, row by row; empty when it has none.
inline std::vector<uint32_t> TexturePixels(graphics::CSurface* s)
{
    if (!s || !s->PeekTexture())
        return {};
    std::vector<uint32_t> out(size_t(s->GetWidth()) * s->GetHeight());
    device::LockedRect locked;
    if (device::Failed(s->PeekTexture()->LockRect(0, &locked, nullptr, device::LockReadOnly)))
        return {};
    for (uint32_t y = 0; y < s->GetHeight(); ++y)
        std::memcpy(&out[y * s->GetWidth()], static_cast<uint8_t*>(locked.Bits) + y * locked.Pitch,
                    s->GetWidth() * 4);
    s->PeekTexture()->UnlockRect(0);
    return out;
}

} // namespace qz::testing
