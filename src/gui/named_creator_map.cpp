/*
 * Keeps creators in a vector sorted by name, so lookup and insertion both use binary search. Names
 * are unique; Create logs and returns null for an unknown name or an empty creator.
 */
#include "gui/named_creator_map.h"

#include <algorithm>

#include "diag/log.h"
#include "gui/effect.h"
#include "misc/string_conversion.h"

namespace qz::misc {

namespace {

bool NameBefore(const std::pair<std::u16string, CNamedCreatorMap::Creator>& entry, const std::u16string& name)
{
    // Comparator for lower_bound, ordering names by their UTF-16 code units.
    return entry.first < name;
}

} // namespace

std::vector<CNamedCreatorMap::Entry>::const_iterator CNamedCreatorMap::Find(const std::u16string& name) const
{
    const auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), name, NameBefore);
    // lower_bound finds the first name that is not less; only an exact match counts.
    return (it != m_Entries.end() && it->first == name) ? it : m_Entries.end();
}

bool CNamedCreatorMap::Register(const std::u16string& name, Creator creator)
{
    const auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), name, NameBefore);
    // A duplicate name is refused and the first creator is kept.
    if (it != m_Entries.end() && it->first == name)
        return false;
    // Inserting at the lower bound keeps the vector sorted.
    m_Entries.insert(it, Entry(name, std::move(creator)));
    return true;
}

bool CNamedCreatorMap::Contains(const std::u16string& name) const
{
    return Find(name) != m_Entries.end();
}

boost::intrusive_ptr<gui::CEffect> CNamedCreatorMap::Create(const std::u16string& name) const
{
    const auto it = Find(name);
    if (it == m_Entries.end() || !it->second) {
        diag::CLog::Instance().Write("gui", diag::LogError, "No effect registered as '%s'", WideToUtf8(name).c_str());
        return nullptr;
    }
    return it->second();
}

} // namespace qz::misc
