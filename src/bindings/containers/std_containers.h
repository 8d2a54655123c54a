#pragma once
#include "luabind/declare.h"

// The standard containers' classes that the framework's declarations use.
namespace qz::lua {

// `std.string` and `std.wstring` into the list `std`.
void DeclareStdStrings(luabind::Namespace& stdList);
// `CRenderer.ResolutionsT` (with its `iterator`) into the list `graphics`.
void DeclareResolutions(luabind::Namespace& graphicsList);

} // namespace qz::lua
