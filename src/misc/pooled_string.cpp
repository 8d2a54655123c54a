#include "misc/pooled_string.h"

#include <map>

namespace qz::misc {
namespace {

struct Store {
    std::map<std::string, int, std::less<>> entries;
    size_t total = 0;
    size_t live = 0;
};

// Created on first use and kept for the whole process: handles may live in other statics.
Store& TheStore()
{
    static Store* store = new Store;
    return *store;
}

// Finds the entry of a text, inserting it with count 0 when it is new. Lookups of existing texts
// allocate nothing.
CPooledString::Entry* Lookup(std::string_view text)
{
    Store& store = TheStore();
    auto it = store.entries.find(text);
    if (it == store.entries.end()) {
        it = store.entries.emplace(std::string(text), 0).first;
        store.total += text.size() + 1;
    }
    return &*it;
}

void CollectIfWasteful()
{
    Store& store = TheStore();
    if (store.total < 4097 || (store.total - store.live) * 100 / store.total < 11)
        return;
    for (auto it = store.entries.begin(); it != store.entries.end();) {
        if (it->second == 0) {
            store.total -= it->first.size() + 1;
            it = store.entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

void CPooledString::Take(Entry* entry)
{
    if (entry->second++ == 0)
        TheStore().live += entry->first.size() + 1;
    m_Entry = entry;
}

void CPooledString::Drop(Entry* entry)
{
    if (--entry->second == 0)
        TheStore().live -= entry->first.size() + 1;
    CollectIfWasteful();
}

CPooledString::CPooledString() { Take(Lookup({})); }

CPooledString::CPooledString(const std::string& text) { Take(Lookup(text)); }

CPooledString::CPooledString(const char* text) { Take(Lookup(text ? std::string_view(text) : std::string_view())); }

CPooledString::CPooledString(const CPooledString& other) { Take(other.m_Entry); }

CPooledString::~CPooledString() { Drop(m_Entry); }

// The new reference is taken before the old one is dropped: dropping may collect unused entries,
// and the new entry may be one that was just looked up with no holder yet.
CPooledString& CPooledString::operator=(const CPooledString& other)
{
    Entry* old = m_Entry;
    Take(other.m_Entry);
    Drop(old);
    return *this;
}

CPooledString& CPooledString::operator=(const std::string& text)
{
    Entry* old = m_Entry;
    Take(Lookup(text));
    Drop(old);
    return *this;
}

CPooledString& CPooledString::operator=(const char* text)
{
    Entry* old = m_Entry;
    Take(Lookup(text ? std::string_view(text) : std::string_view()));
    Drop(old);
    return *this;
}

const char* CPooledString::c_str() const { return m_Entry->first.c_str(); }

const std::string& CPooledString::str() const { return m_Entry->first; }

std::string_view CPooledString::View() const { return m_Entry->first; }

size_t CPooledString::TotalBytes() { return TheStore().total; }

size_t CPooledString::LiveBytes() { return TheStore().live; }

size_t CPooledString::EntryCount() { return TheStore().entries.size(); }

std::string GetFileExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    return name.substr(dot + 1);
}

} // namespace qz::misc
