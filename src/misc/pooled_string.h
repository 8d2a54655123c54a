#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace qz::misc {

// Handle to one entry of a process-wide, reference-counted string store. Equal texts share one
// entry. Entries whose count fell to zero are collected in one sweep once they hold at least 11%
// of a store of 4097 bytes or more. Main thread only.
class CPooledString {
public:
    CPooledString(); // the empty text
    CPooledString(const std::string& text);
    CPooledString(const char* text); // null is the empty text
    CPooledString(const CPooledString& other);
    ~CPooledString();

    CPooledString& operator=(const CPooledString& other);
    CPooledString& operator=(const std::string& text);
    CPooledString& operator=(const char* text);

    // By text. Equal texts always share an entry, so equality is one pointer test.
    bool operator==(const CPooledString& other) const { return m_Entry == other.m_Entry; }
    bool operator!=(const CPooledString& other) const { return m_Entry != other.m_Entry; }
    bool operator==(const std::string& text) const { return View() == text; }
    bool operator==(const char* text) const { return View() == (text ? text : ""); }
    bool operator<(const CPooledString& other) const { return View() < other.View(); }
    bool operator<(const std::string& text) const { return View() < text; }
    bool operator<(const char* text) const { return View() < (text ? text : ""); }

    const char* c_str() const;
    const std::string& str() const;

    // Bookkeeping, in bytes (each entry counts its length + 1): all entries, and the entries in use.
    static size_t TotalBytes();
    static size_t LiveBytes();
    static size_t EntryCount();

    using Entry = std::pair<const std::string, int>;

private:
    std::string_view View() const;
    void Take(Entry* entry);
    static void Drop(Entry* entry);

    Entry* m_Entry;
};

// The text after the last '.'; the whole text when there is no '.', empty when '.' ends it.
std::string GetFileExtension(const std::string& name);

} // namespace qz::misc
