/*
 * Instantiates DeclareStringClass for char16_t, in a file apart from char.
 */
#include "bindings/containers/std_strings.h"

#include "bindings/containers/std_string_class.h"

namespace qz::lua {

template luabind::Namespace DeclareStringClass<char16_t>(const char* name);

} // namespace qz::lua
