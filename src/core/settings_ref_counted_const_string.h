#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace qz::core {

// Handle to one pooled, reference-counted settings value. Identical texts share one copy; texts
// nobody holds any more are dropped in one sweep once they make up 11% of more than 4096 bytes.
// Main thread only.
class CSettingsRefCountedConstString {
public:
    CSettingsRefCountedConstString(); // the empty text
    CSettingsRefCountedConstString(const std::string& text);
    CSettingsRefCountedConstString(std::string_view text);
    CSettingsRefCountedConstString(const char* text);
    CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other);
    ~CSettingsRefCountedConstString();
    CSettingsRefCountedConstString& operator=(const CSettingsRefCountedConstString& other);
    CSettingsRefCountedConstString& operator=(const std::string& text);
    CSettingsRefCountedConstString& operator=(const char* text);

    const std::string& str() const { return m_Entry->first; }
    const char* c_str() const { return m_Entry->first.c_str(); }

    bool operator==(const CSettingsRefCountedConstString& o) const { return str() == o.str(); }
    bool operator<(const CSettingsRefCountedConstString& o) const { return str() < o.str(); }
    bool operator==(const std::string& o) const { return str() == o; }
    bool operator<(const std::string& o) const { return str() < o; }

    // Pool bookkeeping, for tests and diagnostics: bytes of all pooled texts (length + 1 each),
    // bytes of the texts somebody holds, and the number of pooled texts.
    static size_t TotalBytes();
    static size_t LiveBytes();
    static size_t PooledCount();

    using Bucket = std::map<std::string, unsigned, std::less<>>;

private:
    void Take();
    void Drop();

    Bucket::iterator m_Entry;
};

} // namespace qz::core
