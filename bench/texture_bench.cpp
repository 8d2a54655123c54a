// PNG decoding through the texture path against libpng alone, and the texture dump against the
// XML it is built from.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/mapped_file_table.h"
#include "fixtures/imagewriter.h"
#include "graphics/direct3d.h"
#include "graphics/surface.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "misc/imagelib/imagelib.h"
#include "platforms/gl/recording_device.h"

namespace {

namespace fs = std::filesystem;

// A data folder of its own with one large PNG and a texture set of a few thousand images.
struct Data {
    fs::path dir;
    std::vector<uint8_t> png;
    Data()
    {
        // The process id keeps concurrent runs apart.
        dir = fs::temp_directory_path() / ("qz_texture_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir / "properties");
        // The folder becomes the working folder, so relative paths such as big.png and
        // properties/resources.xml resolve inside it.
        fs::current_path(dir);
        // 1024 x 1024 = 1,048,576 pixels, packed by MakePng into the one large file.
        std::vector<uint32_t> pixels(1024 * 1024);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(i * 2654435761u) & 0xFF3F7FFFu; // noisy, so the file is not tiny
        png = qz::fixtures::MakePng(pixels, 1024, 1024);
        qz::fixtures::WriteBytes("big.png", png);
        const auto small = qz::fixtures::MakeTestPicture(256, 256);
        std::ofstream xml("properties/resources.xml");
        xml << "<?xml version=\"1.0\"?><resources><surfaces>";
        // The same 256 x 256 picture is written 50 times, as img/s0.png to img/s49.png, each
        // declared as a surface.
        for (int s = 0; s < 50; ++s) {
            qz::fixtures::WriteBytes("img/s" + std::to_string(s) + ".png", qz::fixtures::MakePng(small, 256, 256));
            xml << "<surface path=\"img/s" << s << ".png\" width=\"256\" height=\"256\"/>";
        }
        xml << "</surfaces><group id=\"all\" flags=\"load_on_demand\">";
        // 3000 images spread over the 50 surfaces by i % 50; odd i get one 64 x 64 part, even i a
        // 4 x 4 animated frame grid, e.g. image_51 is a part of img/s1.png.
        for (int i = 0; i < 3000; ++i) {
            const int s = i % 50;
            if (i % 2)
                xml << "<image id=\"image_" << i << "\" path=\"img/s" << s
                    << ".png\"><part rect_x=\"0\" rect_y=\"0\" rect_w=\"64\" rect_h=\"64\"/></image>";
            else
                xml << "<image id=\"image_" << i << "\" path=\"img/s" << s
                    << ".png\" cols=\"4\" rows=\"4\" anim_type=\"loop\" frame_delay=\"40\"/>";
        }
        xml << "</group></resources>";
        // Closing flushes the XML before ParseXml reads it back.
        xml.close();
        qz::core::CTexturesBindump built;
        built.ParseXml(qz::core::CTexturesBindump::kXmlPath);
        // The dump is kept under a side name, so BM_TextureSetFromXml can delete the dump path
        // while BM_TextureSetFromDump copies this file back into it.
        built.SaveAs((dir / "resources.bindump.saved").string());
    }
};

Data& TheData()
{
    // Built on first call; every benchmark calls TheData() first so the files and working folder
    // exist.
    static Data data;
    return data;
}

std::unique_ptr<qz::device::ISystem> MakeRecordingSystem()
{
    return std::make_unique<qz::device::CRecordingSystem>();
}

// libpng alone: the file mapped as the game pack maps it, then the simplified reader straight
// into BGRA words.
void BM_PngDecodeLibpngDirect(benchmark::State& state)
{
    TheData();
    for (auto _ : state) {
        size_t size = 0;
        // Mapping and unmapping happen inside the loop, so their cost is part of each decode.
        const void* bytes = qz::misc::MapFileA("big.png", &size);
        if (!bytes) {
            state.SkipWithError("cannot map big.png");
            return;
        }
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes, size);
        image.format = PNG_FORMAT_BGRA;
        // width and height come from the header that png_image_begin_read_from_memory read.
        std::vector<uint32_t> pixels(size_t(image.width) * image.height);
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        qz::misc::UnmapFile(bytes);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PngDecodeLibpngDirect)->Unit(benchmark::kMillisecond);

// The decoder alone, through the game pack.
void BM_PngDecodeImagelib(benchmark::State& state)
{
    TheData();
    for (auto _ : state) {
        qz::misc::imagelib::ImageData image;
        benchmark::DoNotOptimize(qz::misc::imagelib::LoadImage("big.png", image));
    }
}
BENCHMARK(BM_PngDecodeImagelib)->Unit(benchmark::kMillisecond);

// The texture path: the manager reads the file through the game pack, decodes and uploads it.
void BM_PngDecodeTexturePath(benchmark::State& state)
{
    TheData();
    auto* d3d = qz::graphics::CDirect3D::Instance();
    d3d->SetSystemFactory(&MakeRecordingSystem);
    d3d->InitDevice(nullptr, 0, 0, false);
    qz::core::CTextureManager manager;
    qz::graphics::CSurface* s = manager.GetSurfaces().Add(1024, 1024, qz::graphics::CSurface::FlagOnDemand);
    // Static storage, so the description passed to SetDescription outlives this function.
    static qz::core::SurfaceInfo info;
    std::memset(static_cast<void*>(&info), 0, sizeof(info));
    info.Path = "big.png";
    info.Path.UpdateHash();
    s->SetDescription(&info);
    for (auto _ : state) {
        // Unloading before each GetTexture makes every iteration read, decode and upload the file
        // again.
        s->Unload();
        benchmark::DoNotOptimize(s->GetTexture());
    }
}
BENCHMARK(BM_PngDecodeTexturePath)->Unit(benchmark::kMillisecond);

void BM_TextureSetFromXml(benchmark::State& state)
{
    TheData();
    // With no dump on disk, each iteration parses the XML.
    fs::remove(qz::core::CTexturesBindump::kDumpPath);
    for (auto _ : state) {
        qz::core::CTexturesBindump dump;
        benchmark::DoNotOptimize(dump.ParseXml(qz::core::CTexturesBindump::kXmlPath));
    }
}
BENCHMARK(BM_TextureSetFromXml)->Unit(benchmark::kMicrosecond);

void BM_TextureSetFromDump(benchmark::State& state)
{
    Data& d = TheData();
    // Puts the saved dump at the path Load reads, replacing any earlier copy.
    fs::copy_file(d.dir / "resources.bindump.saved", qz::core::CTexturesBindump::kDumpPath,
                  fs::copy_options::overwrite_existing);
    for (auto _ : state) {
        qz::core::CTexturesBindump dump;
        benchmark::DoNotOptimize(dump.Load());
    }
    // Removed again so no later benchmark finds a dump.
    fs::remove(qz::core::CTexturesBindump::kDumpPath);
}
BENCHMARK(BM_TextureSetFromDump)->Unit(benchmark::kMicrosecond);

} // namespace
