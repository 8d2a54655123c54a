#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "misc/color.h"
#include "misc/vector.h"

namespace qz::misc {

class CAtomicFile;

// Streaming XML text builder: the text accumulates in 256 KiB blocks and reaches the disk in one go.
class CXmlWriter {
public:
    static constexpr size_t kBlockSize = 262144;

    // With the flag, starts with the UTF-8 declaration line.
    explicit CXmlWriter(bool writeDeclaration = false);
    ~CXmlWriter();
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // Appends bytes as they are; a negative length means up to the terminating zero.
    void Write(const char* text, long length = -1);
    // Appends wide text as escaped UTF-8.
    void Write(const std::u16string& text);

    // Writes <path>.tmp, syncs and renames it over the file, so a failure never leaves the old file
    // truncated. False and one "xmlwriter" log line on failure; the text stays for another try.
    bool SaveToFile(const std::u16string& path) const;
    bool SaveToFile(const std::string& path) const;
    // Appends the text to a file opened by the caller (who syncs and commits it).
    bool WriteTo(CAtomicFile& file) const;
    // The whole text in one malloc'ed buffer the caller frees; false when there is nothing.
    bool GetBuffer(char** out, size_t* size) const;
    std::string GetText() const;
    size_t BlockCount() const { return m_Blocks.size(); }

private:
    std::vector<char*> m_Blocks;
    size_t m_Fill = 0;
};

// Writes one element; its lifetime marks its extent ("<name a=\"v\" />\n" or
// "<name >\n...children...</name>\n"). Attributes go before the first child.
class CXmlElement {
public:
    CXmlElement(CXmlWriter& writer, const char* name);
    CXmlElement(CXmlElement& parent, const char* name);
    ~CXmlElement() { Flush(); }
    CXmlElement(const CXmlElement&) = delete;
    CXmlElement& operator=(const CXmlElement&) = delete;

    // The narrow value is written as given: pass escaped text (XmlEscape).
    void Attr(const char* name, const char* value);
    void Attr(const char* name, const std::string& value) { Attr(name, value.c_str()); }
    void Attr(const char* name, const std::u16string& value);
    void Attr(const char* name, float value);
    void Attr(const char* name, int value);
    void Attr(const char* name, bool value);
    void Attr(const char* name, const Vector<float>& value);
    void Attr(const char* name, const Vector<int>& value);
    void Attr(const char* name, const Vector<short>& value);
    void Attr(const char* name, const graphics::Color& value);

    // Writes the end once; later calls do nothing.
    void Flush();
    CXmlWriter& GetWriter() const { return m_Writer; }

private:
    void Open();

    std::string m_Name; // written again at the end: the caller's text may be gone by then
    bool m_HasChildren = false;
    bool m_Closed = false;
    CXmlWriter& m_Writer;
    CXmlElement* m_Parent = nullptr;
};

// & < > " ' become entities, bytes below 32 "&#xHH;", everything else (0x80..0xFF too) stays.
std::string XmlEscape(const std::string& text);
std::string XmlEscapeWToUtf8(const std::u16string& text);
// Text in the ANSI code page, escaped as UTF-8.
std::string XmlEscapeAnsi(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);

} // namespace qz::misc
