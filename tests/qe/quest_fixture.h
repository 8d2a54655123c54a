#pragma once
// Shared set-up of the quest model tests: a recording device, a scratch working folder for the
// whole process and a few textures declared in it.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "graphics/textures_bindump.h"
#include "fixtures/imagewriter.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_alpha.h"

namespace qetest {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;

// "hole": 4 x 2 texels, opaque but for (3, 0) with alpha 0 and (2, 0) with alpha 1.
inline std::vector<uint32_t> HolePicture()
{
    std::vector<uint32_t> pixels(8, kOpaque);
    pixels[3] = 0x00FFFFFFu;
    pixels[2] = 0x01FFFFFFu;
    return pixels;
}

inline qz::fixtures::Bytes TextBytes(std::string_view text)
{
    return qz::fixtures::Bytes(text.begin(), text.end());
}

// The declarations are made once: the texture manager keeps reading them for the rest of the
// process.
inline void UseQuestTextures()
{
    struct Setup {
        qz::testing::WorkFolder folder{"qz_qe_tests_"};
        Setup()
        {
            qz::testing::UseRecordingDevice();
            qz::fixtures::WriteBytes("img/hole.png", qz::fixtures::MakePng(HolePicture(), 4, 2));
            qz::fixtures::WriteBytes("img/solid.png", qz::fixtures::MakePng(std::vector<uint32_t>(16, kOpaque), 4, 4));
            qz::fixtures::WriteBytes("properties/resources.xml",
                                     TextBytes("<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/hole.png\"/>"
                                               "<surface path=\"img/solid.png\"/></surfaces><group id=\"g\">"
                                               "<image id=\"hole\" path=\"img/hole.png\"/>"
                                               "<image id=\"solid\" path=\"img/solid.png\"/></group></r>"));
            auto* dump = new qz::core::CTexturesBindump(); // read by the manager to the end
            EXPECT_TRUE(dump->Load());
            qz::core::CTextureManager::Instance().BuildTextureInformation(dump);
        }
    };
    static Setup setup;
    // A renderer's destruction releases the device with every texture (as the program does at
    // its end); textures load again once a device exists, so a test after a drawing one gets a
    // fresh recording device rather than reading pixels through none.
    if (!qz::graphics::CDirect3D::Instance()->GetDevice())
        qz::testing::UseRecordingDevice();
}

// The alpha masks of a mask file while the object lives; released again at its end.
class AttachedMasks {
public:
    explicit AttachedMasks(std::vector<qz::fixtures::AlphaMaskSource> sources)
        : m_File(qz::fixtures::MakeAlphaMaskFile(std::move(sources)))
    {
        EXPECT_TRUE(qz::core::CTexturesAlpha::Instance().Attach(m_File.data(), m_File.size()));
    }
    ~AttachedMasks() { qz::core::CTexturesAlpha::Instance().Load(); }

private:
    qz::fixtures::Bytes m_File;
};

} // namespace qetest
