#pragma once
// A small world for the scripts of qz.graphics and qz.misc.anim: textures of the texture manager
// (a red square, also under the sample's ids "star" and "spark", a picture of two frames, a font
// atlas), a font, a clip store, two Theora videos
// and a renderer on whatever device the test made first. Scripts reach it through globals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "fixtures/fontwriter.h"
#include "graphics/device_test_helpers.h"
#include "graphics/direct3d.h"
#include "fixtures/imagewriter.h"
#include "fixtures/theorawriter.h"
#include "graphics/font.h"
#include "graphics/font_image.h"
#include "graphics/primitive_batcher.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "core/time_manager.h"
#include "luabind/host.h"
#include "misc/anim/clip_test_support.h"
#include "platforms/gl/recording_device.h"

namespace gfxscene {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

// "title": a star image and a view of the clip "small"; both clips show the red square. "road":
// an image that follows a path.
inline const char* const kClips = R"(<?xml version="1.0"?><all>
<Clip id="title" w="200" h="100">
  <image id="star" i_id="red" vis="true"><kp t="0" p="50 50" py="-8 -8 8 -8 8 8 -8 8" c="-1"/></image>
  <clip id="inner" clip_id="small" vis="true"><kp t="0" p="150 50" py="-10 -10 10 -10 10 10 -10 10" c="-1"/></clip>
</Clip>
<Clip id="road" w="100" h="100">
  <path id="way" closed="0" py="0 0 100 0 100 100 0 100"><p a="0 0"/><p a="1 1"/></path>
  <image id="walker" i_id="red" path="way" snap="true" vis="true"><kp t="0" p="0 0" py="-4 -4 4 -4 4 4 -4 4" c="-1"/></image>
</Clip>
<Clip id="small" w="20" h="20">
  <image id="dot" i_id="red" vis="true"><kp t="0" p="10 10" py="-4 -4 4 -4 4 4 -4 4" c="-1"/></image>
</Clip>
</all>)";

class Scene {
public:
    // The device must exist already: the renderer and the textures go onto it.
    Scene() : m_Folder("qz_bindgfx")
    {
        using namespace qz::fixtures;
        WriteBytes("img/red.png", MakePng(std::vector<uint32_t>(16 * 16, kRed), 16, 16));
        std::vector<uint32_t> frames(64 * 32);
        for (size_t i = 0; i < frames.size(); ++i) frames[i] = i % 64 < 32 ? kRed : kGreen;
        WriteBytes("img/frames.png", MakePng(frames, 64, 32));
        const FontFiles font = MakeBitmapFont();
        WriteBytes("img/font.png", font.png);
        m_Folder.Write("properties/resources.xml",
                       "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/red.png\"/>"
                       "<surface path=\"img/frames.png\" width=\"64\" height=\"32\"/><surface path=\"img/font.png\"/></surfaces>"
                       "<group id=\"g\"><image id=\"red\" path=\"img/red.png\"/>"
                       // The sample's ids, for its scripts.
                       "<image id=\"star\" path=\"img/red.png\"/><image id=\"spark\" path=\"img/red.png\"/>"
                       "<image id=\"frames\" path=\"img/frames.png\" anim_type=\"loop\" cols=\"2\" rows=\"1\" frame_delay=\"100 100\"/>"
                       "<image id=\"font\" path=\"img/font.png\"/></group></r>");
        TheoraVideoSpec spec;
        spec.frames = 6;
        WriteVideoFile("video/colour.ogv", MakeTheoraVideo(spec, SolidFrames()));
        spec.layout = VideoLayout::Alpha;
        WriteVideoFile("video/alpha.ogv", MakeTheoraVideo(spec, SolidFrames([](int) { return 128; })));

        // The texture manager keeps reading its descriptions: they live as long as the process.
        static qz::core::CTexturesBindump* dump = nullptr;
        if (!dump) {
            dump = new qz::core::CTexturesBindump();
            EXPECT_TRUE(dump->Load());
            qz::core::CTextureManager::Instance().BuildTextureInformation(dump);
        }
        cliptest::LoadStore(kClips);

        qz::graphics::BuildFontImage(font.properties.data(), font.properties.size(), int(font.width),
                                     int(font.height), m_FontImage);
        m_Font.SetImage(m_FontImage.data());
        m_Font.Texture = Texture("font");
    }

    static qz::graphics::CTexture* Texture(const char* id) { return qz::core::CTextureManager::Instance().GetItem(id); }
    qz::graphics::CFont& Font() { return m_Font; }
    // The log's text so far.
    std::string Log() const { return m_Folder.Log(); }

    // The globals scripts draw with: renderer, font, tex_red, tex_frames, and time_manager (the
    // process's) for timers.
    void Publish(qz::luabind::CHost& host, qz::graphics::CRenderer& renderer)
    {
        host.SetGlobal("renderer", &renderer);
        host.SetGlobal("font", &m_Font);
        host.SetGlobal("tex_red", Texture("red"));
        host.SetGlobal("tex_frames", Texture("frames"));
        host.SetGlobal("time_manager", &qz::core::CTimeManager::Instance());
    }

private:
    cliptest::ScratchFolder m_Folder;
    cliptest::Clock m_Clock;
    cliptest::FakeSounds m_Sounds;
    std::vector<uint8_t> m_FontImage;
    qz::graphics::CFont m_Font;
};

// The scene and a renderer on a fresh recording device; Close releases the device's textures.
struct RecordedWorld {
    qz::device::CRecordingDevice* device = qz::testing::UseRecordingDevice();
    Scene scene;
    qz::graphics::CRenderer renderer;

    RecordedWorld() { renderer.EnumResolutions(); }
    static void Close(std::unique_ptr<RecordedWorld>& world)
    {
        world.reset();
        qz::core::CTextureManager::Instance().PurgeUnusedSurfaces();
        qz::graphics::CDirect3D::Instance()->Release(false);
    }
};

// The vertices of the draws that reached a recording device since the last call, in order.
inline std::vector<uint8_t> TakeDrawnVertices(qz::graphics::CRenderer& renderer, qz::device::CRecordingDevice& device)
{
    renderer.Flush();
    std::vector<uint8_t> out;
    for (const auto* call : device.CallsOf(qz::device::Call::DrawPrimitiveUP))
        out.insert(out.end(), call->Data.begin(), call->Data.end());
    device.ClearCalls();
    return out;
}

} // namespace gfxscene
