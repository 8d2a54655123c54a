#pragma once
#include <string>

#include "luabind/declare.h"

// The value classes scripts pass everywhere: fixed-capacity strings (in `qz`), vectors,
// rectangles, polygons, matrices and locations (in `qz.misc`).
namespace qz::lua {

// The nine string classes, StringA24 to StringW124 in their order, into the list `qz`.
void DeclareFixedStringClasses(luabind::Namespace& qz);
// FloatVector, IntVector, FloatRect, IntRect, ShortRect, Poly4, FloatMatrix, Location and their
// functions, into the list `misc`.
void DeclareGeometryValues(luabind::Namespace& misc);

// CFileWatcher, CStringTable, g_StringTable, CLocalString, CRefCountedObj, CXmlWriter and
// CXmlElement in their order, into the list `misc`.
void DeclareMiscClasses(luabind::Namespace& misc);
// An attribute value from a script made safe for the file: '"', '<', control bytes other than tab,
// line feed and carriage return, and an '&' that starts no reference are escaped; nothing else
// changes, so a value that was well-formed comes out as it went in.
std::string EscapeAttributeValue(const char* value);

} // namespace qz::lua
