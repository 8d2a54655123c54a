#pragma once
#include <cstring>
#include <map>

#include "core/resource_declarations.h"
#include "misc/interned_string.h"

namespace qz::core {

struct InternedStringLess {
    bool operator()(const CInternedString& a, const CInternedString& b) const
    {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    }
};

// Keeps the items made from a declaration tree, by declaration id. The derived manager says how a
// declaration becomes an item (LoadItem).
template <class Item, class Decl>
class CResourceManager {
public:
    using ItemMap = std::map<CInternedString, Item, InternedStringLess>;

    virtual ~CResourceManager() = default;

    // Child groups first, then the group's own declarations in order. A declaration whose item
    // loads replaces any item of its id; the counter counts every declaration.
    virtual void CreateItems(const CResourceDeclarations& group, int* counter)
    {
        for (const auto& child : group.children) CreateItems(child, counter);
        for (const auto& declaration : group.declarations) {
            Item item{};
            if (LoadItem(declaration, item)) m_Items[declaration.id] = item;
            if (counter) ++*counter;
        }
    }

    // As CreateItems, but an item that already exists is reloaded in place.
    virtual void CreateOrUpdateItems(const CResourceDeclarations& group, bool flag, int* counter)
    {
        for (const auto& child : group.children) CreateOrUpdateItems(child, flag, counter);
        for (const auto& declaration : group.declarations) {
            auto it = m_Items.find(declaration.id);
            if (it != m_Items.end()) {
                LoadItem(declaration, it->second);
            } else {
                Item item{};
                if (LoadItem(declaration, item)) m_Items[declaration.id] = item;
            }
            if (counter) ++*counter;
        }
    }

    virtual bool LoadItem(const Decl& declaration, Item& item) = 0;
    virtual bool ReloadItem(const Decl& declaration, Item& item) = 0;

    Item* GetItem(const CInternedString& id)
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const ItemMap& GetItems() const { return m_Items; }

protected:
    ItemMap m_Items;
};

} // namespace qz::core
