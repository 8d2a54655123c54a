#pragma once
// The binding kit: hosts, declarations, calls from Lua and into Lua.
#include "luabind/call_lua.h"
#include "luabind/declare.h"
#include "luabind/heap.h"
#include "luabind/host.h"
