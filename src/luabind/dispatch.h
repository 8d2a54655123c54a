#pragma once
#include <string>

#include "luabind/records.h"

// The C entry points Lua calls, and the helpers the templates share.
namespace qz::luabind::detail {

int FunctionEntry(lua_State* L);
int MethodEntry(lua_State* L);
// MethodEntry for a name with a single overload.
int SingleMethodEntry(lua_State* L);
int ConstructorEntry(lua_State* L);
int IndexEntry(lua_State* L);
int NewIndexEntry(lua_State* L);
int OperatorEntry(lua_State* L);
int GcEntry(lua_State* L);

// The catch side of a call: the call's temporaries dropped, the exception in flight reported
// (0) or kept as the text of a Lua error (-1).
int CallThrew(CHost* host, size_t mark);

// "__get_type", "__get_typeex", "__get_rtti_type", "__const", "__cast", "__cast_unsafe".
void RegisterHelpers(lua_State* L, CHost* host);

// "* number\n" lines for the Lua values first..last, "None\n" when there are none.
std::string DescribeArgs(lua_State* L, int first, int last);

// The object seen as `target` through base links (checked casts downwards), or null.
void* CastObject(const Holder& h, ClassRecord* target);

} // namespace qz::luabind::detail
