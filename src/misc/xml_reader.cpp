#include "misc/xml_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "diag/log.h"

namespace qz::misc {

namespace {

struct Entity {
    const char* text;
    size_t length;
    char value;
};

constexpr Entity kEntities[] = {
    {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

size_t Utf8SequenceLength(unsigned char c)
{
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsDeclarationValueChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// The XML declaration as far as it reads: "<?xml" (after a byte-order mark and blanks), the
// pseudo-attributes version, encoding and standalone with plain quoted values, then "?>" at `end`
// (the first '>' of the input, which the parse takes for the declaration's end).
struct Declaration {
    const char* damagedAt = nullptr; // the first byte that belongs to no declaration; null: it reads
    XmlSpan encoding;                // the encoding it names, if any
};

Declaration ReadDeclaration(const char* p, const char* end)
{
    Declaration d;
    auto damaged = [&d](const char* at) {
        d.damagedAt = at;
        return d;
    };
    if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
    while (p < end && IsBlank(*p)) ++p;
    for (const char* expected = "<?xml"; *expected; ++expected, ++p)
        if (p == end || *p != *expected) return damaged(p);
    for (;;) {
        const char* before = p;
        while (p < end && IsBlank(*p)) ++p;
        if (*p == '?') break; // p never passes end, which holds the '>'
        if (p == before) return damaged(p);
        // The damaged byte of a name is the first that matches no known name.
        const char* known = nullptr;
        size_t matched = 0;
        for (const char* name : {"version", "encoding", "standalone"}) {
            size_t n = 0;
            while (name[n] && p + n < end && p[n] == name[n]) ++n;
            if (!name[n]) {
                known = name;
                break;
            }
            matched = std::max(matched, n);
        }
        if (!known) return damaged(p + matched);
        p += std::strlen(known);
        while (p < end && IsBlank(*p)) ++p;
        if (*p != '=') return damaged(p);
        ++p;
        while (p < end && IsBlank(*p)) ++p;
        const char quote = *p;
        if (quote != '"' && quote != '\'') return damaged(p);
        const char* value = ++p;
        while (p < end && IsDeclarationValueChar(*p)) ++p;
        if (p == value || *p != quote) return damaged(p);
        if (std::strcmp(known, "encoding") == 0) d.encoding = XmlSpan{value, static_cast<size_t>(p - value)};
        ++p;
    }
    return p + 1 == end ? d : damaged(p + 1);
}

bool Contains(const char* data, size_t size, const char* needle)
{
    size_t n = std::strlen(needle);
    if (size < n) return false;
    for (size_t i = 0; i + n <= size; ++i)
        if (std::memcmp(data + i, needle, n) == 0) return true;
    return false;
}

class Parser {
public:
    Parser(const char* data, size_t size) : m_Begin(data), m_Pos(data), m_End(data + size)
    {
        for (int c = 0; c < 256; ++c)
            m_NameChar[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }

    bool Run(void* context, XmlElementCallback onElementStart, XmlAttributeCallback onAttribute,
             XmlElementCallback onStartTagEnd, XmlElementCallback onElementEnd, XmlTextCallback onText);
    // After Run: where the input stopped before its constructs were complete, told for `source`.
    void ReportUnfinished(const char* source) const;

private:
    int LineOf(const char* p) const { return 1 + int(std::count(m_Begin, p, '\n')); }
    void Cut(const char* at, const char* kind)
    {
        m_CutAt = at;
        m_CutKind = kind;
    }

    bool IsName(const char* p) const { return m_NameChar[static_cast<unsigned char>(*p)]; }
    const char* Find(const char* from, char c) const
    {
        auto* hit = static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(m_End - from)));
        return hit ? hit : m_End;
    }
    // Steps over one character: a whole UTF-8 sequence when the file is UTF-8, never past the end.
    size_t Step(const char* p, const char* end) const
    {
        size_t n = m_Utf8 ? Utf8SequenceLength(static_cast<unsigned char>(*p)) : 1;
        size_t left = static_cast<size_t>(end - p);
        return n < left ? n : left;
    }
    XmlSpan Decode(const char* data, size_t size);

    const char* m_Begin;
    const char* m_Pos;
    const char* m_End;
    // The construct the input ended in (null: none), and the innermost element still open.
    const char* m_CutAt = nullptr;
    const char* m_CutKind = "";
    XmlSpan m_OpenName;
    const char* m_DeclarationEnd = nullptr; // its '>'
    bool m_Utf8 = false;
    bool m_NameChar[256];
    std::vector<char> m_Scratch;
};

XmlSpan Parser::Decode(const char* data, size_t size)
{
    // Decoding never lengthens the text, so the input size is enough room.
    if (m_Scratch.size() < size) m_Scratch.resize(size < 128 ? 128 : size);
    char* out = m_Scratch.data();
    size_t written = 0;
    size_t i = 0;
    while (i < size) {
        if (data[i] != '&') {
            size_t n = Step(data + i, data + size);
            std::memcpy(out + written, data + i, n);
            written += n;
            i += n;
            continue;
        }
        bool decoded = false;
        for (const Entity& e : kEntities) {
            if (size - i >= e.length && std::memcmp(data + i, e.text, e.length) == 0) {
                out[written++] = e.value;
                i += e.length;
                decoded = true;
                break;
            }
        }
        if (decoded) continue;
        // "&#xH;" or "&#xHH;" as the writer produces them. Anything that does not fit inside the
        // text is not a reference and is copied as it stands.
        if (size - i >= 5) {
            int high = HexDigit(data[i + 3]);
            if (high >= 0 && data[i + 4] == ';') {
                out[written++] = static_cast<char>(high);
                i += 5;
                continue;
            }
            int low = HexDigit(data[i + 4]);
            if (high >= 0 && low >= 0 && size - i >= 6) {
                out[written++] = static_cast<char>(high * 16 + low);
                i += 6;
                continue;
            }
        }
        out[written++] = '&';
        ++i;
    }
    return XmlSpan{out, written};
}

bool Parser::Run(void* context, XmlElementCallback onElementStart, XmlAttributeCallback onAttribute,
                 XmlElementCallback onStartTagEnd, XmlElementCallback onElementEnd, XmlTextCallback onText)
{
    const char* declarationEnd = Find(m_Pos, '>');
    if (declarationEnd == m_End) return false;
    size_t declarationSize = static_cast<size_t>(declarationEnd - m_Pos) + 1;
    if (!Contains(m_Pos, declarationSize, "xml")) return false;
    m_Utf8 = Contains(m_Pos, declarationSize, "utf-8") || Contains(m_Pos, declarationSize, "UTF-8");
    m_DeclarationEnd = declarationEnd;
    m_Pos = declarationEnd + 1;

    XmlStackEntry stack[kXmlMaxDepth];
    int depth = 0;
    int skipped = 0; // elements open beyond the stack; they and their content are not reported

    while (m_Pos < m_End) {
        const char* p = Find(m_Pos, '<');
        if (p == m_End) break;
        const char* next = p + 1;

        if (next < m_End && *next == '/') {
            const char* close = Find(next, '>');
            bool nameless = next + 1 < m_End && next[1] == '>';
            m_Pos = close < m_End ? close + 1 : m_End;
            if (skipped > 0) {
                --skipped;
                continue;
            }
            if (depth == 0) continue; // more end tags than elements
            --depth;
            if (nameless) continue;
            XmlStackEntry& entry = stack[depth];
            if (onText && entry.text.data) {
                entry.text.size = static_cast<size_t>(p - entry.text.data);
                XmlSpan original = entry.text;
                if (std::memchr(original.data, '&', original.size)) entry.text = Decode(original.data, original.size);
                onText(context, stack, depth, m_Utf8);
                entry.text = original;
            }
            if (onElementEnd) onElementEnd(context, stack, depth);
            continue;
        }

        // Anything else inside an element means it has more than plain text.
        if (depth > 0 && skipped == 0) stack[depth - 1].text.data = nullptr;

        if (m_End - next >= 3 && next[0] == '!' && next[1] == '-' && next[2] == '-') {
            const char* q = next + 3;
            m_Pos = m_End;
            bool closed = false;
            for (; m_End - q >= 3; ++q) {
                if (q[0] == '-' && q[1] == '-' && q[2] == '>') {
                    m_Pos = q + 3;
                    closed = true;
                    break;
                }
            }
            if (!closed) Cut(p, "a comment");
            continue;
        }

        // Start tag.
        const char* q = next;
        while (q < m_End && *q == ' ') ++q;
        while (q < m_End && !IsName(q)) ++q;
        const char* nameStart = q;
        while (q < m_End && IsName(q)) ++q;
        if (q >= m_End) { // tag cut by the end of the input
            Cut(p, "the tag");
            break;
        }
        bool reported = skipped == 0 && depth < kXmlMaxDepth;
        if (reported) {
            XmlStackEntry& entry = stack[depth];
            entry.name = XmlSpan{nameStart, static_cast<size_t>(q - nameStart)};
            entry.user[0] = entry.user[1] = entry.user[2] = nullptr;
            entry.text = XmlSpan{};
            if (onElementStart) onElementStart(context, stack, depth);
        }

        for (;;) {
            while (q < m_End && !IsName(q) && *q != '/' && *q != '>') ++q;
            if (q >= m_End || *q == '/' || *q == '>') break;
            const char* attrStart = q;
            while (q < m_End && IsName(q)) ++q;
            XmlSpan attrName{attrStart, static_cast<size_t>(q - attrStart)};
            while (q < m_End && *q != '"' && *q != '\'') ++q;
            if (q >= m_End) break;
            char quote = *q++;
            const char* valueStart = q;
            bool hasReference = false;
            while (q < m_End && *q != quote) {
                if (*q == '&') hasReference = true;
                q += Step(q, m_End);
            }
            if (q >= m_End) { // value cut by the end of the input
                Cut(p, "the tag");
                break;
            }
            XmlSpan value{valueStart, static_cast<size_t>(q - valueStart)};
            ++q;
            if (reported && onAttribute) {
                if (hasReference) value = Decode(value.data, value.size);
                onAttribute(context, stack, depth, attrName, value, m_Utf8);
            }
        }
        if (q >= m_End) { // start tag cut by the end of the input
            Cut(p, "the tag");
            break;
        }

        if (reported && onStartTagEnd) onStartTagEnd(context, stack, depth);
        if (*q == '/') {
            if (q + 1 < m_End && q[1] == '>') {
                m_Pos = q + 2;
                if (reported && onElementEnd) onElementEnd(context, stack, depth);
                continue;
            }
            Cut(p, "the malformed tag");
            break;
        }
        m_Pos = q + 1; // '>'
        if (!reported) {
            ++skipped;
            continue;
        }
        stack[depth].text = XmlSpan{m_Pos, 0};
        if (depth + 1 < kXmlMaxDepth) stack[depth + 1].text = XmlSpan{};
        ++depth;
    }
    if (depth > 0) m_OpenName = stack[depth - 1].name;
    return true;
}

// The first byte of a file declared UTF-8 that does not belong to a well-formed sequence (a
// damaged byte in a value changes no structure, but this it shows), or null.
const char* FirstInvalidUtf8(const char* p, const char* end)
{
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            ++p;
            continue;
        }
        const size_t n = Utf8SequenceLength(c);
        if (n == 1 || size_t(end - p) < n) return p;
        for (size_t i = 1; i < n; ++i)
            if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return p;
        p += n;
    }
    return nullptr;
}

void Parser::ReportUnfinished(const char* source) const
{
    diag::CLog& log = diag::CLog::Instance();
    // A damaged declaration may have turned the UTF-8 check off: the file is named all the same.
    const Declaration declaration = ReadDeclaration(m_Begin, m_DeclarationEnd);
    if (declaration.damagedAt)
        log.Write("xml", diag::LogWarning, "\"%s\" has an XML declaration that cannot be read: byte 0x%02X on line %d", source,
                  unsigned(static_cast<unsigned char>(*declaration.damagedAt)), LineOf(declaration.damagedAt));
    else if (declaration.encoding.data && declaration.encoding.View() != "utf-8" && declaration.encoding.View() != "UTF-8")
        log.Write("xml", diag::LogWarning, "\"%s\" declares an encoding that is not known on line %d: \"%.*s\"", source,
                  LineOf(declaration.encoding.data), int(std::min<size_t>(declaration.encoding.size, 64)), declaration.encoding.data);
    if (m_Utf8) {
        // A byte of the declaration that is not UTF-8 was told with the declaration.
        if (const char* bad = FirstInvalidUtf8(m_DeclarationEnd, m_End))
            log.Write("xml", diag::LogWarning, "\"%s\" is declared UTF-8 but holds a byte 0x%02X that is not on line %d",
                      source, unsigned(static_cast<unsigned char>(*bad)), LineOf(bad));
    }
    if (m_CutAt) {
        // The tag's name runs from its start to the first blank, quote or end of the input.
        const char* name = m_CutAt + 1;
        const char* nameEnd = name;
        while (nameEnd < m_End && nameEnd - name < 64 && IsName(nameEnd)) ++nameEnd;
        if (nameEnd > name)
            log.Write("xml", diag::LogWarning, "\"%s\" ends inside %s \"%.*s\" begun on line %d: the rest of the file is missing",
                      source, m_CutKind, int(nameEnd - name), name, LineOf(m_CutAt));
        else
            log.Write("xml", diag::LogWarning, "\"%s\" ends inside %s begun on line %d: the rest of the file is missing",
                      source, m_CutKind, LineOf(m_CutAt));
        return;
    }
    if (m_OpenName.data)
        log.Write("xml", diag::LogWarning, "\"%s\" ends inside the element \"%.*s\" opened on line %d: the rest of the file is missing",
                  source, int(std::min<size_t>(m_OpenName.size, 64)), m_OpenName.data, LineOf(m_OpenName.data));
}

} // namespace

bool ParseXml(const char* data, size_t size, void* context, XmlElementCallback onElementStart,
              XmlAttributeCallback onAttribute, XmlElementCallback onStartTagEnd, XmlElementCallback onElementEnd,
              XmlTextCallback onText, const char* sourceName)
{
    if (!data || size == 0) {
        if (sourceName) diag::CLog::Instance().Write("xml", diag::LogWarning, "\"%s\" is empty", sourceName);
        return false;
    }
    Parser parser(data, size);
    const bool ok = parser.Run(context, onElementStart, onAttribute, onStartTagEnd, onElementEnd, onText);
    if (sourceName) {
        if (!ok)
            diag::CLog::Instance().Write("xml", diag::LogWarning, "\"%s\" is not an XML file: it does not begin with an XML declaration", sourceName);
        else
            parser.ReportUnfinished(sourceName);
    }
    return ok;
}

} // namespace qz::misc
