/*
 * Backs MapFileA/W with one function-local static table of 256 slots, each holding a view's
 * address and size. Map takes the first free slot. Unmap and GetSize find a slot by the view
 * address alone.
 */
#include "core/mapped_file_table.h"

#include "misc/string_conversion.h"
#include "platforms/os/folders.h"
#include "platforms/os/mapped_file.h"

namespace qz::core {

CMappedFileTable& CMappedFileTable::Instance()
{
    static CMappedFileTable table;
    return table;
}

const void* CMappedFileTable::Map(const std::string& path, size_t* size)
{
    // Zeroed first, so every failure below returns null with *size at 0.
    if (size) *size = 0;
    Slot* free = nullptr;
    for (Slot& s : m_Slots) {
        if (!s.view) {
            free = &s;
            break;
        }
    }
    // A full table fails before the path is even resolved, and nothing is mapped.
    if (!free) return nullptr;
    std::string resolved = os::ResolvePath(path);
    if (resolved.empty()) return nullptr;
    os::MappedFile file;
    if (!os::MapFile(resolved, file)) return nullptr;
    // The slot is filled only after the map succeeds, so a failed map leaves it free.
    free->view = file.data;
    free->size = file.size;
    if (size) *size = file.size;
    return file.data;
}

void CMappedFileTable::Unmap(const void* view)
{
    if (!view) return;
    for (Slot& s : m_Slots) {
        if (s.view == view) {
            os::MappedFile file{s.view, s.size};
            os::UnmapFile(file);
            // Reset to empty so that a later Map can take this slot again.
            s = Slot{};
            return;
        }
    }
}

size_t CMappedFileTable::GetSize(const void* view) const
{
    if (!view) return 0;
    for (const Slot& s : m_Slots)
        if (s.view == view) return s.size;
    return 0;
}

int CMappedFileTable::UsedSlots() const
{
    int n = 0;
    for (const Slot& s : m_Slots) n += s.view != nullptr;
    return n;
}

} // namespace qz::core

namespace qz::misc {

const void* MapFileA(const char* path, size_t* size)
{
    if (!path) {
        if (size) *size = 0;
        return nullptr;
    }
    return core::CMappedFileTable::Instance().Map(path, size);
}

const void* MapFileW(const std::u16string& path, size_t* size)
{
    // The wide path is converted to UTF-8 and then mapped exactly like a narrow one.
    return core::CMappedFileTable::Instance().Map(WideToUtf8(path), size);
}

void UnmapFile(const void* view)
{
    core::CMappedFileTable::Instance().Unmap(view);
}

size_t GetMappedFileSize(const void* view)
{
    return core::CMappedFileTable::Instance().GetSize(view);
}

} // namespace qz::misc
