/*
 * Implements the settings tree node. Child groups are kept in insertion order, and those added
 * with a name are also listed in a separate name list. Values are kept sorted by name so they can
 * be binary-searched. Child lookups walk depth-first, testing each child before its subtree, and
 * each non-Ref getter falls back to the shared empty group. Children are owned through shared
 * pointers while parent links are raw and get cleared on removal or parent destruction. Typed
 * reads go through the static Convert overloads, which turn stored text into numbers, flags,
 * vectors and colours.
 */
#include "core/settings_group.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "diag/log.h"
#include "misc/string_conversion.h"
#include "misc/value_text.h"

namespace qz::core {

namespace {

// Inserting and searching values both use this one ordering; FindValue's lower_bound only works
// because AddValue sorts with exactly this comparison.
int CompareNames(const char* a, const char* b)
{
    return std::strcmp(a, b); // unsigned byte order, as the pack and dumps sort
}

// Shared by the numeric Convert overloads. Empty text, which is what a missing value reaches here
// as, gives 0 and success without a log line; text lexical_cast rejects, such as "12abc", logs a
// warning and gives 0 with false.
template <class T>
bool LexicalNumber(const SettingsName& name, const std::string& text, T& out)
{
    if (text.empty()) {
        out = 0;
        return true;
    }
    try {
        out = boost::lexical_cast<T>(text);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        diag::CLog::Instance().Write("core", diag::LogWarning, "Settings value \"%s\" = \"%s\" is not a number",
                                     name.c_str(), text.c_str());
        out = 0;
        return false;
    }
}

} // namespace

CSettingsGroup::CSettingsGroup(const SettingsName& name) : m_Name(name)
{
}

CSettingsGroup::~CSettingsGroup()
{
    // Children can outlive this group through other shared pointers; a child's link is cleared
    // only while it still points here, so a child later added to another group keeps that parent.
    for (auto& child : m_Children)
        if (child->m_Parent == this) child->m_Parent = nullptr;
}

CSettingsGroup& CSettingsGroup::Empty()
{
    static CSettingsGroup* empty = new CSettingsGroup(); // never destroyed, like the pools it uses
    return *empty;
}

void CSettingsGroup::AddChild(const CSettingsGroupPtr& child, const SettingsName& name)
{
    if (!child) return;
    // The child is not taken out of any earlier parent; its parent link is simply whichever group
    // added it last.
    child->m_Parent = this;
    m_Children.push_back(child);
    // Only a non-empty name registers the child in the name list used by GetNamedChild and CopyTo;
    // that name is separate from the child's own id.
    if (!name.Empty()) m_NamedChildren.emplace_back(CInternedString(name), child);
}

void CSettingsGroup::RemoveChild(const CSettingsGroup* child)
{
    auto it = std::find_if(m_Children.begin(), m_Children.end(), [&](const CSettingsGroupPtr& c) { return c.get() == child; });
    if (it == m_Children.end()) return;
    auto named = std::find_if(m_NamedChildren.begin(), m_NamedChildren.end(),
                              [&](const auto& entry) { return entry.second.get() == child; });
    // The name-list entry goes before the list entry, since erasing the list entry can release the
    // last reference to the child.
    if (named != m_NamedChildren.end()) m_NamedChildren.erase(named);
    (*it)->m_Parent = nullptr;
    m_Children.erase(it); // may destroy the child
}

int CSettingsGroup::EnumChildren(const SettingsName& name) const
{
    // An empty name counts all children; any other name counts children whose own id equals it.
    if (name.Empty()) return static_cast<int>(m_Children.size());
    int n = 0;
    for (const auto& c : m_Children) n += c->IsNamed(name);
    return n;
}

CSettingsGroup* CSettingsGroup::GetChildRef(const SettingsName& name, bool recursive) const
{
    // Pre-order search: if the first child is not named X but has an X somewhere below it, that
    // nested X is returned before a later direct child named X is ever tested.
    for (const auto& c : m_Children) {
        if (c->IsNamed(name)) return c.get();
        if (recursive && !c->m_Children.empty())
            if (CSettingsGroup* found = c->GetChildRef(name, true)) return found;
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetChild(const SettingsName& name, bool recursive) const
{
    const CSettingsGroup* g = GetChildRef(name, recursive);
    return g ? *g : Empty();
}

CSettingsGroup* CSettingsGroup::GetNamedChildRef(const SettingsName& name, bool recursive) const
{
    // Matches the name given to AddChild, not the child's id, and a recursive search only descends
    // through registered children.
    for (const auto& [key, child] : m_NamedChildren) {
        if (key.Get().Equals(name)) return child.get();
        if (recursive)
            if (CSettingsGroup* found = child->GetNamedChildRef(name, true)) return found;
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetNamedChild(const SettingsName& name, bool recursive) const
{
    const CSettingsGroup* g = GetNamedChildRef(name, recursive);
    return g ? *g : Empty();
}

CSettingsGroup* CSettingsGroup::GetFirstChildRef() const
{
    return m_Children.empty() ? nullptr : m_Children.front().get();
}

const CSettingsGroup& CSettingsGroup::GetFirstChild() const
{
    const CSettingsGroup* g = GetFirstChildRef();
    return g ? *g : Empty();
}

CSettingsGroup* CSettingsGroup::GetNextSiblingRef() const
{
    // A group with no parent or with an empty id reports no next sibling; otherwise its place is
    // found by a linear scan of the parent's list.
    if (!m_Parent || m_Name.Get().Empty()) return nullptr;
    const auto& siblings = m_Parent->m_Children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const CSettingsGroupPtr& c) { return c.get() == this; });
    // The iterator is advanced only when this group was found, so the end iterator is never
    // incremented.
    if (it == siblings.end() || ++it == siblings.end()) return nullptr;
    return it->get();
}

const CSettingsGroup& CSettingsGroup::GetNextSibling() const
{
    const CSettingsGroup* g = GetNextSiblingRef();
    return g ? *g : Empty();
}

CSettingsGroup* CSettingsGroup::GetChildByAttributeRef(const SettingsName& name, const SettingsName& attribute,
                                                       const std::string& value, bool recursive) const
{
    for (const auto& c : m_Children) {
        // Only children with the wanted id are checked, and the attribute must match exactly, so
        // "1" and "01" differ.
        if (c->IsNamed(name)) {
            const Value* v = c->FindValue(attribute);
            if (v && v->second.str() == value) return c.get();
        }
        if (recursive && !c->m_Children.empty())
            if (CSettingsGroup* found = c->GetChildByAttributeRef(name, attribute, value, true)) return found;
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetChildByAttribute(const SettingsName& name, const SettingsName& attribute,
                                                          const std::string& value, bool recursive) const
{
    const CSettingsGroup* g = GetChildByAttributeRef(name, attribute, value, recursive);
    return g ? *g : Empty();
}

void CSettingsGroup::AddValue(const SettingsName& name, const CSettingsRefCountedConstString& value)
{
    CInternedString key(name);
    // upper_bound puts a repeated name after the existing ones, so equal names keep insertion
    // order and FindValue returns the first one added.
    auto at = std::upper_bound(m_Values.begin(), m_Values.end(), key.c_str(),
                               [](const char* k, const Value& v) { return CompareNames(k, v.first.c_str()) < 0; });
    m_Values.emplace(at, key, value);
}

void CSettingsGroup::AddValue(const char* name, const char* value)
{
    // A null name becomes the empty name; a null value becomes the pooled empty text through the
    // const char* handle constructor.
    AddValue(SettingsName(name ? name : ""), CSettingsRefCountedConstString(value));
}

const CSettingsGroup::Value* CSettingsGroup::FindValue(const SettingsName& name) const
{
    auto it = std::lower_bound(m_Values.begin(), m_Values.end(), name.c_str(),
                               [](const Value& v, const char* k) { return CompareNames(v.first.c_str(), k) < 0; });
    // lower_bound gives the first entry not below name, which may be a greater name, hence the
    // equality check.
    if (it != m_Values.end() && it->first.Get().Equals(name)) return &*it;
    return nullptr;
}

bool CSettingsGroup::IsValue(const SettingsName& name) const
{
    return FindValue(name) != nullptr;
}

const std::string& CSettingsGroup::GetValue(const SettingsName& name) const
{
    // Allocated once and never freed, so the reference returned for a missing value is never left
    // dangling.
    static const std::string* empty = new std::string;
    const Value* v = FindValue(name);
    return v ? v->second.str() : *empty;
}

const SettingsName& CSettingsGroup::GetAttribute(int index) const
{
    static const SettingsName* empty = new SettingsName;
    // The index counts positions in the byte-sorted value list, not file order, and a repeated
    // name appears once per occurrence; out-of-range indices give the empty name.
    if (index < 0 || index >= static_cast<int>(m_Values.size())) return *empty;
    return m_Values[static_cast<size_t>(index)].first.Get();
}

const SettingsName* CSettingsGroup::RegisteredName(const CSettingsGroup* child) const
{
    for (const auto& [key, c] : m_NamedChildren)
        if (c.get() == child) return &key.Get();
    return nullptr;
}

void CSettingsGroup::CopyTo(CSettingsGroup& dest) const
{
    // Copying into itself would append copies to the very child list being iterated.
    if (&dest == this) return;
    dest.m_Name = m_Name;
    for (const auto& child : m_Children) {
        // Each child is copied recursively into a fresh group and registered again under the name
        // it has here, if any.
        CSettingsGroupPtr copy(new CSettingsGroup());
        child->CopyTo(*copy);
        const SettingsName* registered = RegisteredName(child.get());
        dest.AddChild(copy, registered ? SettingsName(*registered) : SettingsName());
    }
    // Values replace dest's rather than merging; copying the handles raises each pooled text's
    // count, so both trees share the same texts.
    dest.m_Values = m_Values;
}

bool CSettingsGroup::Convert(const SettingsName& name, const std::string& text, int& out)
{
    return LexicalNumber(name, text, out);
}

bool CSettingsGroup::Convert(const SettingsName& name, const std::string& text, unsigned int& out)
{
    return LexicalNumber(name, text, out);
}

bool CSettingsGroup::Convert(const SettingsName& name, const std::string& text, long& out)
{
    return LexicalNumber(name, text, out);
}

bool CSettingsGroup::Convert(const SettingsName& name, const std::string& text, float& out)
{
    return LexicalNumber(name, text, out);
}

bool CSettingsGroup::Convert(const SettingsName&, const std::string& text, bool& out)
{
    // Only the exact text "true" reads as true; "True", "1" or a missing value give false, and
    // this never fails.
    out = text == "true";
    return true;
}

bool CSettingsGroup::Convert(const SettingsName&, const std::string& text, std::string& out)
{
    out = text;
    return true;
}

bool CSettingsGroup::Convert(const SettingsName&, const std::string& text, std::u16string& out)
{
    out = misc::AnsiToWide(text);
    return true;
}

// "%f %f": blanks skipped before each number; components not read stay 0.
bool CSettingsGroup::Convert(const SettingsName&, const std::string& text, misc::Vector<float>& out)
{
    // Parsing stops at the first component that is not a number, leaving it 0 and still returning
    // true: "3.5 x" gives (3.5, 0).
    out = misc::Vector<float>();
    const char* p = text.c_str();
    const char* end = p + text.size();
    float* parts[2] = {&out.x, &out.y};
    for (float* part : parts) {
        while (p < end && std::strchr(" \t\n\r\f\v", *p)) ++p;
        // from_chars does not accept a leading '+', so one is stepped over here: "+1 -2" gives (1,
        // -2).
        if (p < end && *p == '+') ++p;
        auto result = std::from_chars(p, end, *part);
        if (result.ec != std::errc()) break;
        p = result.ptr;
    }
    return true;
}

// "#a r g b" (each decimal, 0x hexadecimal or 0 octal), else a packed 0xAARRGGBB decimal.
bool CSettingsGroup::Convert(const SettingsName&, const std::string& text, graphics::Color& out)
{
    // Empty or missing text is colour 0.
    if (text.empty()) {
        out = graphics::Color(0u);
        return true;
    }
    if (text[0] == '#') {
        long parts[4] = {0, 0, 0, 0};
        const char* p = text.c_str() + 1;
        for (long& part : parts) {
            char* next = nullptr;
            // Base 0 lets strtol skip leading blanks and pick the base from the prefix: "#255 0x10
            // 010 1" reads as 255, 16, 8, 1, and parts after the first unreadable one stay 0.
            long v = std::strtol(p, &next, 0);
            if (next == p) break;
            part = v;
            p = next;
        }
        out = graphics::Color(int16_t(parts[0]), int16_t(parts[1]), int16_t(parts[2]), int16_t(parts[3]));
        return true;
    }
    // Anything not starting with '#' is read as one integer by misc::AtoiClamped and its bits used
    // as the packed colour, so a negative result becomes a large unsigned value.
    out = graphics::Color(static_cast<uint32_t>(misc::AtoiClamped(text.c_str())));
    return true;
}

} // namespace qz::core
