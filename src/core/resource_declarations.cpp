/*
 * Builds a CResourceDeclarations tree from XML through the callbacks of misc::ParseXml. Each open
 * element's stack entry holds two user words: the group or font it fills, and its Kind. OnElement
 * derives both from the parent's entry, OnAttribute fills the object, and OnStartTagEnd finishes a
 * font and drops it when its id repeats. Parse picks or makes the target group and names it
 * afterwards.
 */
#include "core/resource_declarations.h"

#include <set>
#include <string>

#include "core/game_pack.h"
#include "diag/log.h"
#include "misc/value_text.h"

namespace qz::core {

namespace {

bool EqualsNoCase(const misc::XmlSpan& span, const char* text)
{
    // Only the span is lowered, so text must be written in lower case, as every call here does.
    size_t n = std::char_traits<char>::length(text);
    if (span.size != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = span.data[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != text[i]) return false;
    }
    return true;
}

CInternedString Intern(std::string_view text)
{
    return CInternedString(CInternedString::PooledString(text));
}

// What an open element stands for; kept beside its pointer so that a "group" inside a "font"
// is never taken for a group.
enum class Kind { None, Group, Font };

struct ParseContext {
    CResourceDeclarations* target;
    std::set<std::string> ids;
};

Kind KindOf(const misc::XmlStackEntry& e)
{
    // The Kind travels as an integer inside the pointer word; SetEntry is its only writer here.
    return static_cast<Kind>(reinterpret_cast<uintptr_t>(e.user[1]));
}

void SetEntry(misc::XmlStackEntry& e, void* pointer, Kind kind)
{
    e.user[0] = pointer;
    e.user[1] = reinterpret_cast<void*>(static_cast<uintptr_t>(kind));
}

void OnElement(void* context, misc::XmlStackEntry* stack, int depth)
{
    auto* ctx = static_cast<ParseContext*>(context);
    misc::XmlStackEntry& entry = stack[depth];
    if (depth == 0) {
        // The root element stands for the target group whatever its own name.
        SetEntry(entry, ctx->target, Kind::Group);
        return;
    }
    const misc::XmlStackEntry& parentEntry = stack[depth - 1];
    // A parent that is a font, or was dropped, drops this element too, so everything under an
    // ignored element stays ignored.
    if (KindOf(parentEntry) != Kind::Group || !parentEntry.user[0]) {
        SetEntry(entry, nullptr, Kind::None);
        return;
    }
    auto* parent = static_cast<CResourceDeclarations*>(parentEntry.user[0]);
    if (EqualsNoCase(entry.name, "group")) {
        parent->children.emplace_back();
        // Groups live in a std::list, so this pointer stays valid while later sibling groups are
        // appended.
        SetEntry(entry, &parent->children.back(), Kind::Group);
    } else if (EqualsNoCase(entry.name, "font")) {
        // The vector may move on a later append. The pointer is used only until this start tag
        // ends, and no sibling font is appended before then.
        parent->declarations.emplace_back();
        // The group's own attributes come before its child elements, so its flags are already read
        // here.
        parent->declarations.back().flags = parent->flags;
        SetEntry(entry, &parent->declarations.back(), Kind::Font);
    } else {
        SetEntry(entry, nullptr, Kind::None);
    }
}

void OnAttribute(void*, misc::XmlStackEntry* stack, int depth, const misc::XmlSpan& name, const misc::XmlSpan& value,
                 bool)
{
    misc::XmlStackEntry& entry = stack[depth];
    if (!entry.user[0]) return;
    if (KindOf(entry) == Kind::Font) {
        static_cast<Declaration*>(static_cast<FontDeclaration*>(entry.user[0]))->ReadAttribute(name, value);
        return;
    }
    auto* group = static_cast<CResourceDeclarations*>(entry.user[0]);
    if (EqualsNoCase(name, "id")) {
        // For a named Parse this id is overwritten once parsing ends.
        group->id = Intern(value.View());
    } else if (EqualsNoCase(name, "flags")) {
        group->flags = ParseDeclarationFlags(std::string(value.View()).c_str());
    }
}

void OnStartTagEnd(void* context, misc::XmlStackEntry* stack, int depth)
{
    auto* ctx = static_cast<ParseContext*>(context);
    misc::XmlStackEntry& entry = stack[depth];
    if (!entry.user[0] || KindOf(entry) != Kind::Font) return;
    auto* declaration = static_cast<FontDeclaration*>(entry.user[0]);
    declaration->OnLoaded();
    std::string id = declaration->id.c_str();
    // The id set is fresh for each Parse call, so repeats are caught only within one file.
    // Example: two fonts with id "a", or two with no id at all, keep the first and drop the
    // second.
    if (ctx->ids.insert(id).second) return;
    diag::CLog::Instance().Write("resdecl", diag::LogWarning, "Resource declaration \"%s\" already loaded.", id.c_str());
    // A font opens only under a group entry and never at depth 0, so the entry one level up is its
    // group.
    auto* group = static_cast<CResourceDeclarations*>(stack[depth - 1].user[0]);
    // Nothing has been appended to this group since the font opened, so the last declaration is
    // the duplicate.
    group->declarations.pop_back(); // the one just appended
    // Clears the pointer to the removed declaration so that no later callback reaches it.
    SetEntry(entry, nullptr, Kind::None);
}

} // namespace

void FontDeclaration::ReadAttribute(const misc::XmlSpan& name, const misc::XmlSpan& value)
{
    // Values are taken whole: paths longer than a fixed buffer are not cut.
    if (EqualsNoCase(name, "id")) {
        id = Intern(value.View());
    } else if (EqualsNoCase(name, "image")) {
        image = Intern(value.View());
    } else if (EqualsNoCase(name, "file")) {
        // The file path is copied as a std::string; id and image are interned.
        file.assign(value.data, value.size);
    } else if (EqualsNoCase(name, "color")) {
        // The text goes through AtoiClamped and the resulting word is read as ARGB.
        color = graphics::Color::FromARGB(static_cast<uint32_t>(misc::AtoiClamped(std::string(value.View()).c_str())));
    }
}

int ParseDeclarationFlags(const char*)
{
    // Every input gives 0.
    return 0;
}

void CResourceDeclarations::LoadFile(const char* path, const char* groupName)
{
    CGamePack& pack = CGamePack::Instance();
    uint32_t size = 0;
    const void* data = pack.ReadFile(path, &size);
    // A missing file adds nothing, not even an empty named group.
    if (!data) return;
    Parse(static_cast<const char*>(data), size, groupName, path);
    // Parsing interned or copied every value it kept, so the pack's bytes can go back now.
    pack.ReleaseFile(data);
}

bool CResourceDeclarations::Parse(const char* buffer, size_t length, const char* groupName, const char* source)
{
    CResourceDeclarations* target = this;
    bool named = groupName && *groupName;
    if (named) {
        // Only direct children are searched. When none has the name, a new empty child group
        // becomes the target.
        target = FindGroup(groupName, false);
        if (!target) {
            children.emplace_back();
            target = &children.back();
        }
    }
    // The id set starts empty, so duplicate checking is per call.
    ParseContext ctx{target, {}};
    bool ok = misc::ParseXml(buffer, length, &ctx, OnElement, OnAttribute, OnStartTagEnd, nullptr, nullptr, source);
    // The name is set after parsing, so an "id" on the root element cannot rename the group. It is
    // set even when the parse fails.
    if (named) target->id = Intern(groupName);
    return ok;
}

CResourceDeclarations* CResourceDeclarations::FindGroup(const CInternedString& name, bool recursive)
{
    for (auto& child : children)
        if (child.id == name) return &child;
    // Direct children are checked before any deeper level, so a match at the first level wins.
    if (recursive)
        for (auto& child : children)
            if (CResourceDeclarations* found = child.FindGroup(name, true)) return found;
    return nullptr;
}

CResourceDeclarations* CResourceDeclarations::FindGroup(const char* name, bool recursive)
{
    // A null name is looked up as the empty name.
    return FindGroup(Intern(name ? name : ""), recursive);
}

} // namespace qz::core
