// Feeds arbitrary bytes to the sound-description dump check; an accepted image is read whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "sound/sounddecls.h"

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    std::vector<uint8_t> image(8 + 2 * sizeof(qz::sound::SoundDecl));
    std::memcpy(image.data(), "SNDS", 4);
    image[4] = 2;
    for (int i = 0; i < 2; ++i) {
        qz::sound::SoundDecl r;
        qz::sound::CSoundDecls::InitRecord(r);
        r.file = "sounds/a.ogg";
        r.id = "a";
        r.group_template = "music";
        std::memcpy(image.data() + 8 + i * sizeof(r), &r, sizeof(r));
    }
    return {image, std::vector<uint8_t>(image.begin(), image.begin() + 8)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!qz::sound::CSoundDecls::IsValidImage(data, size))
        return 0;
    uint32_t count = 0;
    std::memcpy(&count, data + 4, 4);
    size_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        qz::sound::SoundDecl r;
        std::memcpy(static_cast<void*>(&r), data + 8 + size_t(i) * sizeof(r), sizeof(r));
        total += std::strlen(r.file.c_str()) + std::strlen(r.id.c_str()) + std::strlen(r.group_template.c_str());
        if (r.file.Length() != std::strlen(r.file.c_str()))
            __builtin_trap();
    }
    return total == size_t(-1);
}
