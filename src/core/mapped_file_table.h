#pragma once
#include <cstddef>
#include <string>

namespace qz::misc {

// Read-only memory maps of whole disk files, kept in one process-wide table of 256 slots.
// Paths may use '\' and any letter case (the game's data was made for Windows); an empty file
// cannot be mapped. Null when the file is missing or all slots are taken.
const void* MapFileA(const char* path, size_t* size = nullptr);
const void* MapFileW(const std::u16string& path, size_t* size = nullptr);
// Unmaps a view from MapFileA/W and frees its slot; an address not in the table is ignored.
void UnmapFile(const void* view);
// Size of a mapped view, 0 when the address is not in the table.
size_t GetMappedFileSize(const void* view);

} // namespace qz::misc

namespace qz::core {

class CMappedFileTable {
public:
    static constexpr int kSlots = 256;
    static CMappedFileTable& Instance();

    const void* Map(const std::string& path, size_t* size);
    void Unmap(const void* view);
    size_t GetSize(const void* view) const;
    int UsedSlots() const;

private:
    struct Slot {
        const void* view = nullptr;
        size_t size = 0;
    };
    Slot m_Slots[kSlots];
};

} // namespace qz::core
