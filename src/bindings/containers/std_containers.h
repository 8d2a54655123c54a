#pragma once
#include "luabind/declare.h"

// The standard containers' classes that the framework's declarations use.
namespace qz::lua {

// `std.string` and `std.wstring` into the list `std`.
void DeclareStdStrings(luabind::Namespace& stdList);

} // namespace qz::lua
