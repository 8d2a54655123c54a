#pragma once
#include <cstdint>
#include <vector>

#include "core/file_data.h"
#include "misc/string.h"

namespace qz::sound {

// One declared sound as it lies in the descriptions image and in properties/sounds.bindump.
struct SoundDecl {
    StringA120 file;
    StringA88 id;
    StringA88 group_template;
    float balance;
    float volume;
    int32_t priority;
    int32_t repeat;
    int32_t max_concurrent_sound_play;
    int32_t flags; // bit 0: load on demand
    float concurrent_sound_play_delay;
    float speed;
};
static_assert(sizeof(SoundDecl) == 352);

struct SoundDeclsHeader {
    char magic[4]; // "SNDS"
    uint32_t count;
};
static_assert(sizeof(SoundDeclsHeader) == 8);

// The declared sounds: the dump when it is present and sound, else properties/sounds.xml.
class CSoundDecls : public core::CFileData {
public:
    CSoundDecls() = default;
    ~CSoundDecls();
    CSoundDecls(const CSoundDecls&) = delete;
    CSoundDecls& operator=(const CSoundDecls&) = delete;

    bool Load();
    bool ParseXml(const char* path);
    bool WriteBindump();
    const void* GetImage() const { return Data; }
    uint32_t GetCount() const;
    bool GetRecord(uint32_t index, SoundDecl& record) const;

    static bool IsLoadOnDemandFlag(const char* text);
    // A dump image whose magic, count, size and string fields hold together.
    static bool IsValidImage(const void* data, size_t size);
    // A record as the reader starts it: zeroed, empty strings, and the values an omitted
    // attribute stands for (keep the declared balance, priority and repeat; volume 100; no
    // concurrency limit and no delay; speed 1).
    static void InitRecord(SoundDecl& record);

private:
    friend struct SoundDeclsParser;
};

} // namespace qz::sound
