/*
 * Registers the utility classes with Lua: a file watcher, the string table, local strings, the
 * ref-counted base class, and an XML writer with its elements. A g_StringTable namespace is also
 * added, whose Instance function returns the table singleton. The XML part depends on the release
 * hooks sharing g_WriterUses. Each element a script creates counts against its writer. When Lua
 * releases a writer whose elements still live, the writer is only flagged, and it is deleted once
 * the last of those elements is released. Attribute values pass through EscapeAttributeValue
 * before they reach the element.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "bindings/core/value_classes.h"
#include "diag/log.h"
#include "misc/atomic_file.h"
#include "misc/file_system.h"
#include "misc/file_watcher.h"
#include "misc/ref_counted_obj.h"
#include "misc/string_conversion.h"
#include "misc/string_table.h"
#include "misc/xml_writer.h"

namespace qz::lua {

namespace {

using misc::CFileWatcher;
using misc::CLocalString;
using misc::CStringTable;
using misc::CXmlElement;
using misc::CXmlWriter;

CFileWatcher* NewFileWatcher(bool threaded, int intervalMs)
{
    // A negative interval is clamped to zero before the unsigned cast; for example, -5 becomes 0
    // ms.
    return new CFileWatcher(threaded, uint32_t(std::max(intervalMs, 0)));
}

luabind::Class<CFileWatcher> DeclareFileWatcher()
{
    return luabind::Class<CFileWatcher>("CFileWatcher")
        .Constructor(&NewFileWatcher)
        .Method("WatchFile", &CFileWatcher::WatchFile)
        .Method("ClearWatches", &CFileWatcher::ClearWatches)
        .Method("IsFilesChanged", &CFileWatcher::IsFilesChanged)
        // The paths of the changed files, as a table of strings.
        .Method("GetChangedFiles", &CFileWatcher::GetChangedFiles)
        .Method("ResetChanges", &CFileWatcher::ResetChanges);
}

luabind::Class<CStringTable> DeclareStringTable()
{
    using T = CStringTable;
    return luabind::Class<T>("CStringTable")
        .Constructor<>()
        .Method("GetString", &T::GetString)
        .Method("FormatByStringsID", static_cast<std::u16string (T::*)(const std::u16string&) const>(&T::FormatByStringsID))
        .Method("FormatByStringsID", static_cast<std::u16string (T::*)(const std::string&) const>(&T::FormatByStringsID))
        .Method("FormatByStringsID", static_cast<std::u16string (T::*)(const char*) const>(&T::FormatByStringsID))
        .Method("GetStringLen", +[](const T& t, const std::u16string& text) { return unsigned(t.GetStringLen(text)); });
}

luabind::Class<CLocalString> DeclareLocalString()
{
    return luabind::Class<CLocalString>("CLocalString")
        .Constructor<>()
        .Constructor<const std::u16string&>()
        .Constructor<const CLocalString&>()
        .Method("c_str", &CLocalString::c_str);
}

// Elements write into their writer until they close, and Lua collects in no set order: a writer
// that Lua lets go of while elements made on it still live is deleted with the last of them.
struct WriterUse {
    // The number of live elements created through NewRootElement or NewChildElement on this
    // writer.
    int elements = 0;
    // Set by ReleaseWriter once Lua has let go of the writer while elements still count against
    // it.
    bool released = false;
};
// Keyed by writer address. An entry exists only from a writer's first counted element until its
// count drops to zero.
std::unordered_map<const CXmlWriter*, WriterUse> g_WriterUses;

void ReleaseWriter(void* p)
{
    auto* writer = static_cast<CXmlWriter*>(p);
    // A writer with no entry has no live elements and is deleted at once. Otherwise it is only
    // flagged, and ReleaseElement deletes it later.
    auto it = g_WriterUses.find(writer);
    if (it != g_WriterUses.end()) it->second.released = true;
    else delete writer;
}

void ReleaseElement(void* p)
{
    auto* element = static_cast<CXmlElement*>(p);
    // The writer's address is taken before the delete, because the element cannot be reached
    // afterwards.
    CXmlWriter* writer = &element->GetWriter();
    delete element; // closes the element into its writer
    auto it = g_WriterUses.find(writer);
    // Returns early while other elements still count against the writer; the writer stays alive.
    if (it == g_WriterUses.end() || --it->second.elements > 0) return;
    // The flag is read before erase, because erase invalidates the iterator. If Lua still holds
    // the writer, it survives, and ReleaseWriter later deletes it directly since the entry is
    // gone.
    const bool released = it->second.released;
    g_WriterUses.erase(it);
    if (released) delete writer;
}

CXmlElement* NewRootElement(CXmlWriter& writer, const char* name)
{
    // operator[] creates the entry with a zero count on the writer's first element.
    ++g_WriterUses[&writer].elements;
    return new CXmlElement(writer, name);
}

CXmlElement* NewChildElement(CXmlElement& parent, const char* name)
{
    ++g_WriterUses[&parent.GetWriter()].elements;
    return new CXmlElement(parent, name);
}

// A length beyond the text appends the text; a negative one, all of it.
void WriteBytes(CXmlWriter& writer, const char* text, int length)
{
    if (!text) return;
    const size_t size = std::strlen(text);
    // With text "hello": length 3 writes "hel", length 10 writes all 5 bytes, and -1 writes all 5.
    // A null text writes nothing.
    writer.Write(text, long(length < 0 ? size : std::min(size, size_t(length))));
}

// An empty writer still makes its (empty) file.
void SaveToFile(const CXmlWriter& writer, const std::u16string& path)
{
    // A writer holding blocks saves through its own SaveToFile. Otherwise the path is converted
    // and an empty file is written atomically, and a failed conversion (empty result) or failed
    // write is logged.
    if (writer.BlockCount() > 0) {
        writer.SaveToFile(path);
    } else if (const std::string file = misc::ToSystemPath(path, "xmlwriter");
               file.empty() || !misc::WriteFileAtomically(file, "", 0)) {
        diag::CLog::Instance().Write("xmlwriter", diag::LogError, "Cannot open file to save (\"%s\")",
                                     misc::WideToUtf8(path).c_str());
    }
}

// Examples: "#38;", "#x26;" and "amp;" return true. "#;" and "#x;" have no digits and return
// false, and "1a;" fails because a name cannot start with a digit.
bool StartsReference(const char* p)
{
    // p is just past the '&': "#digits;", "#xhex;" or "name;".
    const auto isNameStart = [](char c) { return std::isalpha(uint8_t(c)) || c == '_' || c == ':'; };
    const auto isName = [&](char c) { return isNameStart(c) || std::isdigit(uint8_t(c)) || c == '.' || c == '-'; };
    if (*p == '#') {
        ++p;
        const bool hex = *p == 'x';
        if (hex) ++p;
        const char* digits = p;
        while (hex ? std::isxdigit(uint8_t(*p)) : std::isdigit(uint8_t(*p))) ++p;
        return p > digits && *p == ';';
    }
    if (!isNameStart(*p)) return false;
    while (isName(*p)) ++p;
    return *p == ';';
}

} // namespace

// Attribute values from scripts: what would break the file is escaped, and a value that was
// well-formed already (references included) is written as it stands.
std::string EscapeAttributeValue(const char* value)
{
    std::string out;
    // A null value yields an empty string.
    if (!value) return out;
    for (const char* p = value; *p; ++p) {
        // The byte is taken as unsigned so that bytes of 128 and above skip the control-character
        // branch and are copied unchanged.
        const uint8_t c = uint8_t(*p);
        if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else if (c == '&' && !StartsReference(p + 1)) out += "&amp;";
        else if (c < 32 && c != '\t' && c != '\n' && c != '\r') {
            // The high and low four bits index this table; for example, byte 0x1B is written as
            // "&#x1B;". Tab, newline and carriage return are kept literally.
            static const char digits[] = "0123456789ABCDEF";
            out += "&#x";
            out += digits[c >> 4];
            out += digits[c & 15];
            out += ';';
        } else out += char(c);
    }
    return out;
}

void DeclareMiscClasses(luabind::Namespace& list)
{
    list.Add(DeclareFileWatcher());
    list.Add(DeclareStringTable());
    // g_StringTable holds one function, Instance, which returns a reference to the table
    // singleton.
    luabind::Namespace instance("g_StringTable");
    instance.Function("Instance", +[]() -> CStringTable& { return CStringTable::Instance(); });
    list.Add(std::move(instance));
    list.Add(DeclareLocalString());
    // The base that the widget classes link to; scripts never make or call one.
    list.Add(luabind::Class<misc::CRefCountedObj>("CRefCountedObj"));
    // With no arguments the writer is made with the declaration flag set to true. The third
    // constructor ignores its second bool.
    list.Add(luabind::Class<CXmlWriter>("CXmlWriter")
                 .Constructor(+[]() { return new CXmlWriter(true); })
                 .Constructor(+[](bool declaration) { return new CXmlWriter(declaration); })
                 .Constructor(+[](bool declaration, bool) { return new CXmlWriter(declaration); })
                 .Release(&ReleaseWriter)
                 .Method("SaveToFile", &SaveToFile)
                 .Method("Write", &WriteBytes)
                 .Method("Write", +[](CXmlWriter& w, const char16_t* text) {
                     // A null UTF-16 text writes nothing.
                     if (text) w.Write(std::u16string(text));
                 }));
    // One constructor nests an element in a parent element and the other starts one on a writer.
    // Both count against the writer, and releasing an element closes it into the writer through
    // ReleaseElement.
    list.Add(luabind::Class<CXmlElement>("CXmlElement")
                 .Constructor(&NewChildElement)
                 .Constructor(&NewRootElement)
                 .Release(&ReleaseElement)
                 .Method("Flush", &CXmlElement::Flush)
                 .Method("Attr", +[](CXmlElement& e, const char* name, const char* value) {
                     // A null attribute name becomes empty, and the value is escaped first.
                     e.Attr(name ? name : "", EscapeAttributeValue(value));
                 }));
}

} // namespace qz::lua
