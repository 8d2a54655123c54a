#pragma once
#include "luabind/declare.h"

namespace qz::lua {

// The renderer's list of display modes (`std::list<qz::graphics::Resolution>`) under `name`: a
// list with an empty name holding the class, merged with a list named `name` holding its four
// iterator classes.
luabind::Namespace DeclareResolutionsClass(const char* name);

} // namespace qz::lua
