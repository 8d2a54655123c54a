#pragma once
#include "luabind/declare.h"

// The value classes scripts pass everywhere: fixed-capacity strings (in `qz`), vectors,
// rectangles, polygons, matrices and locations (in `qz.misc`).
namespace qz::lua {

// The nine string classes, StringA24 to StringW124 in their order, into the list `qz`.
void DeclareFixedStringClasses(luabind::Namespace& qz);
// FloatVector, IntVector, FloatRect, IntRect, ShortRect, Poly4, FloatMatrix, Location and their
// functions, into the list `misc`.
void DeclareGeometryValues(luabind::Namespace& misc);

} // namespace qz::lua
