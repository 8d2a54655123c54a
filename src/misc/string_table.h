#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "misc/dump_bytes.h"

namespace qz::misc {

class IFileSource;

// Image layout shared by the loader and the dump writer (little-endian): magic, count, an index
// of {id, offset} sorted by id, then each string as UTF-16 (or UTF-32 in the twin) ended by a zero.
struct StringTableHeader {
    char Magic[4];
    uint32_t Count;
};
struct StringTableIndexEntry {
    int32_t Id;
    uint32_t Offset; // from the start of the image
};
static_assert(sizeof(StringTableHeader) == 8 && sizeof(StringTableIndexEntry) == 8);

constexpr char kStringTableMagic[4] = {'S', '1', '6', 'L'};     // built from XML, strings.xml.bin_utf16le
constexpr char kStringTableDumpMagic[4] = {'S', '1', '6', 0x01}; // strings.bindump
constexpr char kStringTable32Magic[4] = {'S', '3', '2', 'L'};   // strings.xml.bin_utf32le

// The numbered user-visible texts. Text refers to them as "$<id>"; FormatByStringsID replaces
// each reference by its entry.
class CStringTable {
public:
    static CStringTable& Instance();

    CStringTable() = default;
    ~CStringTable();
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // properties/strings.bindump, else properties/strings.xml.bin_utf16le, else properties/strings.xml,
    // all through the file source (the game pack). A binary form that fails its checks is reported
    // and the XML used. A binary table is used in place: the source must outlive it.
    void Load(IFileSource& source);
    // Load through the data-file source (misc/file_source.h: the game pack in the program).
    void Load();
    // Builds the table from strings.xml text; false when it is not XML.
    bool LoadXml(const char* data, size_t size, const char* source = nullptr);
    // Copies a binary image after checking it; false (nothing changed) when it is not a valid table.
    bool LoadImage(const void* data, size_t size, const char magic[4]);
    static bool IsValidImage(const void* data, size_t size, const char magic[4]);

    const char16_t* GetString(int id) const;
    std::u16string FormatByStringsID(const std::u16string& text) const;
    std::u16string FormatByStringsID(const std::string& text) const;
    std::u16string FormatByStringsID(const char* text) const;
    size_t GetStringLen(const std::u16string& text) const;

    // Writes strings.xml.bin_utf16le and strings.xml.bin_utf32le into folder (the working folder
    // when empty), each through a synced temporary file. False when no table is loaded or a file
    // could not be written (logged on "StringTable").
    bool SaveBinaries(const std::string& folder = "") const;
    void Free();

    uint32_t GetCount() const;
    const void* GetImage() const { return m_Bytes.Data(); }
    size_t GetImageSize() const { return m_Bytes.Size(); }

private:
    void Adopt(CDumpBytes bytes);
    const uint8_t* Image() const { return m_Bytes.Data(); }

    CDumpBytes m_Bytes;
};

// A source text with "$" references and its translation, made when the source is set.
class CLocalString {
public:
    CLocalString() = default;
    CLocalString(const std::u16string& source) { Assign(source); }
    void Assign(const std::u16string& source);
    const char16_t* c_str() const { return m_Translated.c_str(); }
    const std::u16string& GetSource() const { return m_Source; }
    const std::u16string& GetTranslated() const { return m_Translated; }
    bool operator==(const CLocalString& o) const { return m_Translated == o.m_Translated; }
    bool operator<(const CLocalString& o) const { return m_Translated < o.m_Translated; }

private:
    std::u16string m_Source;
    std::u16string m_Translated;
};

} // namespace qz::misc
