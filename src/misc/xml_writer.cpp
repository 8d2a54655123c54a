/*
 * Builds XML text in a list of fixed-size heap blocks owned by CXmlWriter, then hands it out as a
 * file, as one malloc'ed buffer or as a string. Every block but the last is full, and m_Fill
 * counts the bytes used in the last one, so the total length is (blocks − 1) × kBlockSize +
 * m_Fill. CXmlElement objects write into the writer as they are built and destroyed: the
 * constructor writes "<name ", Attr appends name="value" pairs, the first child closes the
 * parent's start tag, and Flush writes either "/>" or the end tag. Attributes must therefore be
 * added before the first child is built, and a child must be flushed before its parent.
 */
#include "misc/xml_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/log.h"
#include "misc/atomic_file.h"
#include "misc/string_conversion.h"
#include "misc/value_text.h"
#include "platforms/os/folders.h"

namespace qz::misc {

CXmlWriter::CXmlWriter(bool writeDeclaration)
{
    m_Blocks.reserve(16);
    // The first block is allocated here, so m_Blocks is never empty and back() in Write always has
    // a block to use.
    m_Blocks.push_back(new char[kBlockSize]);
    if (writeDeclaration) Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

CXmlWriter::~CXmlWriter()
{
    for (char* b : m_Blocks) delete[] b;
}

void CXmlWriter::Write(const char* text, long length)
{
    if (!text) return;
    // For example, Write("abc") copies 3 bytes, while Write(p, 0) copies nothing and allocates
    // nothing.
    size_t left = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    while (left > 0) {
        size_t room = kBlockSize - m_Fill;
        // A new block is allocated only when the last one is exactly full and bytes remain, which
        // keeps every earlier block full.
        if (room == 0) {
            m_Blocks.push_back(new char[kBlockSize]);
            m_Fill = 0;
            room = kBlockSize;
        }
        // For example, a 10-byte write with 4 bytes of room puts 4 bytes in the current block; the
        // next turn of the loop allocates a block and copies the other 6.
        size_t n = left < room ? left : room;
        std::memcpy(m_Blocks.back() + m_Fill, text, n);
        m_Fill += n;
        text += n;
        left -= n;
    }
}

void CXmlWriter::Write(const std::u16string& text)
{
    // Unlike the narrow overload, which copies bytes as they are, wide text is escaped after it is
    // converted.
    std::string escaped = XmlEscapeWToUtf8(text);
    Write(escaped.data(), static_cast<long>(escaped.size()));
}

bool CXmlWriter::SaveToFile(const std::u16string& path) const
{
    return SaveToFile(WideToUtf8(path));
}

bool CXmlWriter::SaveToFile(const std::string& path) const
{
    if (m_Blocks.empty()) return false;
    CAtomicFile file;
    if (!file.Open(os::ResolvePath(path))) {
        diag::CLog::Instance().Write("xmlwriter", diag::LogError, "Cannot open file to save (\"%s\")", path.c_str());
        return false;
    }
    // Commit runs only when every block was written, so a partial text is never committed.
    bool ok = WriteTo(file) && file.Commit();
    if (!ok) diag::CLog::Instance().Write("xmlwriter", diag::LogError, "Cannot write file (\"%s\")", path.c_str());
    return ok;
}

bool CXmlWriter::WriteTo(CAtomicFile& file) const
{
    if (m_Blocks.empty()) return false;
    bool ok = true;
    // The condition i + 1 < size walks every block but the last and writes each one whole,
    // stopping at the first failure. The last block holds only m_Fill bytes.
    for (size_t i = 0; i + 1 < m_Blocks.size() && ok; ++i) ok = file.Write(m_Blocks[i], kBlockSize);
    return ok && file.Write(m_Blocks.back(), m_Fill);
}

bool CXmlWriter::GetBuffer(char** out, size_t* size) const
{
    if (m_Blocks.empty()) return false;
    // For example, 3 blocks with m_Fill 100 give 2 × 262144 + 100 = 524388 bytes.
    size_t total = (m_Blocks.size() - 1) * kBlockSize + m_Fill;
    // At least 1 byte is requested, so an empty text still yields a buffer, with size 0.
    char* buffer = static_cast<char*>(std::malloc(total ? total : 1));
    if (!buffer) return false;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        std::memcpy(buffer + i * kBlockSize, m_Blocks[i], i + 1 < m_Blocks.size() ? kBlockSize : m_Fill);
    *out = buffer;
    *size = total;
    return true;
}

std::string CXmlWriter::GetText() const
{
    std::string text;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        text.append(m_Blocks[i], i + 1 < m_Blocks.size() ? kBlockSize : m_Fill);
    return text;
}

CXmlElement::CXmlElement(CXmlWriter& writer, const char* name) : m_Name(name ? name : ""), m_Writer(writer)
{
    Open();
}

CXmlElement::CXmlElement(CXmlElement& parent, const char* name) : m_Name(name ? name : ""), m_Writer(parent.m_Writer), m_Parent(&parent)
{
    // The first child closes the parent's start tag with ">\n" and marks the parent, so the
    // parent's Flush writes a full end tag instead of "/>". An Attr on the parent after this point
    // would land inside the child's content.
    if (!parent.m_HasChildren) {
        m_Writer.Write(">\n");
        parent.m_HasChildren = true;
    }
    Open();
}

void CXmlElement::Open()
{
    m_Writer.Write("<");
    m_Writer.Write(m_Name.data(), long(m_Name.size()));
    // The trailing space lets each Attr append its pair directly, and lets "/>" or ">" follow any
    // attribute list.
    m_Writer.Write(" ");
}

void CXmlElement::Attr(const char* name, const char* value)
{
    // The attribute name is written raw, with no escaping.
    m_Writer.Write(name);
    m_Writer.Write("=\"");
    m_Writer.Write(value ? value : "");
    m_Writer.Write("\" ");
}

void CXmlElement::Attr(const char* name, const std::u16string& value)
{
    m_Writer.Write(name);
    m_Writer.Write("=\"");
    m_Writer.Write(value);
    m_Writer.Write("\" ");
}

void CXmlElement::Attr(const char* name, float value)
{
    Attr(name, FloatToString(value));
}

void CXmlElement::Attr(const char* name, int value)
{
    Attr(name, IntToString(value));
}

void CXmlElement::Attr(const char* name, bool value)
{
    Attr(name, BoolToString(value));
}

void CXmlElement::Attr(const char* name, const Vector<float>& value)
{
    Attr(name, FloatVectorToString(value));
}

void CXmlElement::Attr(const char* name, const Vector<int>& value)
{
    Attr(name, IntVectorToString(value));
}

void CXmlElement::Attr(const char* name, const Vector<short>& value)
{
    Attr(name, ShortVectorToString(value));
}

void CXmlElement::Attr(const char* name, const graphics::Color& value)
{
    Attr(name, ColorToString(value));
}

void CXmlElement::Flush()
{
    // m_Closed makes an explicit Flush followed by the destructor write the end only once.
    if (m_Closed) return;
    m_Closed = true;
    if (!m_HasChildren) {
        m_Writer.Write("/>\n");
        return;
    }
    m_Writer.Write("</");
    m_Writer.Write(m_Name.data(), long(m_Name.size()));
    m_Writer.Write(">\n");
}

std::string XmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Control bytes become numeric references: a newline, for example, becomes "&#x0A;".
            if (static_cast<unsigned char>(c) < 32) {
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#x%02X;", static_cast<unsigned char>(c));
                out += ref;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string XmlEscapeWToUtf8(const std::u16string& text)
{
    return XmlEscape(WideToUtf8(text));
}

std::string XmlEscapeAnsi(const std::string& text)
{
    // The ANSI text goes to wide text and then to escaped UTF-8.
    return XmlEscapeWToUtf8(AnsiToWide(text));
}

std::string Utf8ToAnsi(const std::string& text)
{
    return WideToAnsi(Utf8ToWide(text));
}

} // namespace qz::misc
