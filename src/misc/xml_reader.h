#pragma once
#include <cstddef>
#include <string_view>

namespace qz::misc {

// A byte range of the input (or of the reader's scratch buffer); not zero-terminated.
struct XmlSpan {
    const char* data = nullptr;
    size_t size = 0;

    std::string_view View() const { return data ? std::string_view(data, size) : std::string_view(); }
};

// One open element. The user words belong to the callbacks; the reader clears them when the
// element starts and never looks at them again.
struct XmlStackEntry {
    XmlSpan name;
    void* user[3] = {nullptr, nullptr, nullptr};
    XmlSpan text; // data is null while the element has no text to report
};

constexpr int kXmlMaxDepth = 64;

using XmlElementCallback = void (*)(void* context, XmlStackEntry* stack, int depth);
using XmlAttributeCallback = void (*)(void* context, XmlStackEntry* stack, int depth, const XmlSpan& name,
                                      const XmlSpan& value, bool utf8);
using XmlTextCallback = void (*)(void* context, XmlStackEntry* stack, int depth, bool utf8);

// Forward event scanner over an XML buffer held in memory. The input need not be zero-terminated
// and is never read past size. Returns false (with no callback run) when the input has no '>' or
// its first construct does not contain "xml"; otherwise true. Elements nested deeper than
// kXmlMaxDepth are skipped with everything inside them; surplus end tags are ignored; an input
// cut inside a construct ends the parse there. Any callback may be null.
// With a source name (the file's path), a damaged file is named in the log (channel "xml", a
// warning): one that is empty or not XML; one whose XML declaration cannot be read or names an
// encoding other than UTF-8 (such damage may hide the UTF-8 check), with the line; one that ends
// inside an element, a tag or a comment, with the line where that began; and one declared UTF-8
// that holds a byte that is not. What was read before the damage is kept.
bool ParseXml(const char* data, size_t size, void* context, XmlElementCallback onElementStart,
              XmlAttributeCallback onAttribute, XmlElementCallback onStartTagEnd, XmlElementCallback onElementEnd,
              XmlTextCallback onText, const char* sourceName = nullptr);

} // namespace qz::misc
