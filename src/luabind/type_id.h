#pragma once
#include <cstddef>

namespace qz::luabind {

// A small integer per program type, so a host finds a class record by indexing, not hashing.
size_t NextTypeId();
template <class T>
size_t TypeId()
{
    static const size_t id = NextTypeId();
    return id;
}

} // namespace qz::luabind
