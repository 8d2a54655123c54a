/*
 * Holds a registry of widget creators, kept sorted by name so that lookups are binary searches.
 * Register refuses a name already present, and Create logs and returns null for an unknown name.
 * The registry is a function-local static, built on first use, so a WidgetRegistrar constructed
 * during static initialisation in any translation unit still finds it.
 */
#include "gui/widget_factory.h"

#include <algorithm>
#include <string_view>

#include "diag/log.h"

namespace qz::gui {

namespace {

// Element by element, as the names are kept sorted.
bool NameLess(const WidgetId& a, const WidgetId& b)
{
    return std::string_view(a.c_str(), a.Length()) < std::string_view(b.c_str(), b.Length());
}

} // namespace

WidgetFactory& WidgetFactory::Instance()
{
    static WidgetFactory factory;
    return factory;
}

std::vector<WidgetFactory::Entry>::const_iterator WidgetFactory::Find(const WidgetId& name) const
{
    auto it = std::lower_bound(m_Creators.begin(), m_Creators.end(), name,
                               [](const Entry& e, const WidgetId& n) { return NameLess(e.first, n); });
    // lower_bound only yields the first entry not less than the name, so Equals confirms an exact
    // match.
    return it != m_Creators.end() && it->first.Equals(name) ? it : m_Creators.end();
}

bool WidgetFactory::Register(const WidgetId& name, const Creator& creator)
{
    auto it = std::lower_bound(m_Creators.begin(), m_Creators.end(), name,
                               [](const Entry& e, const WidgetId& n) { return NameLess(e.first, n); });
    if (it != m_Creators.end() && it->first.Equals(name))
        return false;
    // Inserting at the lower_bound position keeps the vector sorted.
    m_Creators.insert(it, Entry(name, creator));
    return true;
}

bool WidgetFactory::IsRegistered(const WidgetId& name) const
{
    return Find(name) != m_Creators.end();
}

CWidget* WidgetFactory::Create(const WidgetId& name) const
{
    const auto it = Find(name);
    if (it == m_Creators.end()) {
        diag::CLog::Instance().Write("gui", diag::LogError, "WidgetFactory: no widget registered as '%s'", name.c_str());
        return nullptr;
    }
    return it->second();
}

WidgetRegistrar::WidgetRegistrar(const WidgetId& name, CWidget* (*create)())
{
    // Register's false result is ignored, so a later registrar under an existing name leaves the
    // first creator in place.
    WidgetFactory::Instance().Register(name, WidgetFactory::Creator(create));
}

} // namespace qz::gui
