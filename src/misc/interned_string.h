#pragma once
#include <cstddef>

#include "misc/string.h"

namespace qz {

// Handle to the single pooled copy of a name. The pool is process-wide, ordered by text, never
// emptied; its records are packed into 64 KiB chunks and never move or die, so handles and the
// pointers they give out stay valid for the life of the process. Main thread only.
class CInternedString {
public:
    using PooledString = String<char, 88>;

    CInternedString(); // the pooled empty string
    explicit CInternedString(const PooledString& name);

    // Content comparison through qz::String::Equals (length, hash, then text); the same record is
    // equal at once.
    bool operator==(const CInternedString& other) const
    {
        return m_String == other.m_String || m_String->Equals(*other.m_String);
    }
    bool operator!=(const CInternedString& other) const { return !(*this == other); }

    // A pooled record holds only length + 1 characters, so read it through this reference and
    // never modify it.
    const PooledString& Get() const { return *m_String; }
    const PooledString* operator->() const { return m_String; }
    const char* c_str() const { return m_String->c_str(); }

    // For tests and diagnostics: the number of pooled records and of chunks allocated.
    static size_t PoolSize();
    static size_t ChunkCount();

private:
    const PooledString* m_String;
};

} // namespace qz
