#pragma once
// The binding kit: hosts, declarations, calls from Lua and into Lua.
#include "bindings/kit/call_lua.h"
#include "bindings/kit/declare.h"
#include "bindings/kit/heap.h"
#include "bindings/kit/host.h"
