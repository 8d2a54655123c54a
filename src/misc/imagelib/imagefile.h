#pragma once
#include <cstddef>
#include <cstdint>

namespace qz::misc {
class IFileSource;
}

namespace qz::misc::imagelib {

// A data file read through the data-file source (misc/file_source.h: in the program, the game
// pack, which looks in the language folder first, then at the plain path, in the pack and then
// on disk), given back when this goes out of scope. Without a source every read fails.
class CImageFile {
public:
    CImageFile() = default;
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;
    ~CImageFile() { Close(); }

    bool Open(const char* path);
    void Close();
    // Keeps the bytes beyond this object's life; the caller gives them back with ReleaseData
    // (to the data-file source, which must still be the one they came from).
    const uint8_t* Detach();
    static void ReleaseData(const void* data);
    const uint8_t* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    IFileSource* m_Source = nullptr; // the lender of m_Data
};

// True when the data file has a version in the current language folder.
bool IsLocalizedFile(const char* path);
// Calls back with every data file name under the prefix.
void EnumDataFiles(const char* prefix, void (*callback)(void* user, const char* name), void* user);

} // namespace qz::misc::imagelib
