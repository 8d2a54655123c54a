#pragma once
#include "luabind/declare.h"

namespace qz::lua {

// One standard string class (`std::string` for char, `std::u16string` for the wide text) under
// `name`: a list with an empty name holding the class, merged with a list named `name` holding
// its four iterator classes.
template <class CharT>
luabind::Namespace DeclareStringClass(const char* name);

extern template luabind::Namespace DeclareStringClass<char>(const char* name);
extern template luabind::Namespace DeclareStringClass<char16_t>(const char* name);

} // namespace qz::lua
