#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/texture_info.h"
#include "misc/dump_bytes.h"

namespace qz::core {

// The texture descriptions: a dump file used in place, or a dump built from the XML (owned).
class CTexturesBindump {
public:
    static constexpr const char* kDumpPath = "properties/resources.bindump";
    static constexpr const char* kXmlPath = "properties/resources.xml";
    // The builder's whole output must fit this scratch size.
    static constexpr size_t kScratchSize = 16u << 20;
    static constexpr int kMaxParts = 512;

    static CTexturesBindump& Instance();

    CTexturesBindump() = default;
    ~CTexturesBindump();
    CTexturesBindump(const CTexturesBindump&) = delete;
    CTexturesBindump& operator=(const CTexturesBindump&) = delete;

    // The dump file when present (checked whole before use), otherwise built from the XML.
    bool Load();
    // Builds the dump from an XML file read through the game pack (textures_xml_builder.h).
    bool ParseXml(const char* path);
    // Takes a dump image from memory (not owned; it must outlive this holder). Checked as Load does.
    bool Attach(const void* data, size_t size);
    // Writes a dump built here to properties/resources.bindump.
    bool Save() const;
    bool SaveAs(const std::string& path) const;
    void Release();

    const uint8_t* Data() const { return m_Bytes.Data(); }
    size_t Size() const { return m_Bytes.Size(); }
    // True for a dump built here from the XML (the one Save writes).
    bool IsOwned() const { return m_Built; }
    bool HasData() const { return !m_Bytes.Empty() && m_Bytes.Size() >= sizeof(TexturesBindumpHeader); }

    uint32_t SurfaceCount() const { return HasData() ? Header()->SurfaceCount : 0; }
    uint32_t GroupCount() const { return HasData() ? Header()->GroupCount : 0; }
    uint32_t ImageCount() const { return HasData() ? Header()->ImageCount : 0; }
    const SurfaceInfo* Surfaces() const;
    const TextureGroupInfo* Groups() const;
    const TextureIndexEntry* Index() const;
    template <class T>
    const T* At(uint32_t offset) const { return reinterpret_cast<const T*>(m_Bytes.Data() + offset); }
    uint32_t SurfaceIndex(uint32_t surfaceOffset) const { return (surfaceOffset - 16) / sizeof(SurfaceInfo); }
    const TextureInfo* Info(const TextureIndexEntry* entry) const { return At<TextureInfo>(entry->InfoOffset); }
    // Binary search of the sorted index; null when no image has the id.
    const TextureIndexEntry* Find(const StringA88& id) const;

private:
    const TexturesBindumpHeader* Header() const
    {
        return reinterpret_cast<const TexturesBindumpHeader*>(m_Bytes.Data());
    }
    bool Validate(const uint8_t* data, size_t size) const;
    // Checks a dump image and keeps it; aligned by copying when it has to be.
    bool TakeFile(misc::CDumpBytes bytes);

    misc::CDumpBytes m_Bytes;
    bool m_Built = false;
};

// "--dump-textures": loads the descriptions into a holder of its own and writes the dump.
bool DumpTextures();

} // namespace qz::core
