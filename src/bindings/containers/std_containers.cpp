/*
 * Adds the narrow and wide standard string classes, each built by DeclareStringClass, to the `std`
 * list passed in.
 */
#include "bindings/containers/std_containers.h"

#include <string>

#include "bindings/containers/std_strings.h"

namespace qz::lua {

void DeclareStdStrings(luabind::Namespace& stdList)
{
    luabind::Namespace wide = DeclareStringClass<char16_t>("wstring");
    luabind::Namespace narrow = DeclareStringClass<char>("string");
    stdList.Add(std::move(narrow));
    stdList.Add(std::move(wide));
}

} // namespace qz::lua
