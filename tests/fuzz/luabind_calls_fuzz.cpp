// Calls into the script interface chosen by the input bytes: constructors, methods, properties,
// operators and free functions of the host's own records, with arguments from a small pool of
// live objects and awkward values; slots are dropped and collected at will, so "destroy, then
// use", "collect the parent, then use the reference" and "the program deletes a tracked object,
// then the script uses it" all happen. A raised Lua error from a bound call is a finding.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bindings/core/bind_qz.h"
#include "diag/message.h"
#include "fuzz/driver/seeds.h"
#include "lua/lua.h"
#include "luabind/kit_fixture.h"
#include "luabind/registry_sweep.h"
#include "luabind/test_host.h"

namespace {

const char* const kInterpreter = R"lua(
local data = ...
local R = __registry
local classes, functions = {}, {}
for name in pairs(R.classes) do classes[#classes + 1] = name end
for name in pairs(R.functions) do functions[#functions + 1] = name end
table.sort(classes)
table.sort(functions)

local pool = {0, -1, 2^31, 2^32, 1e300, math.huge, 0/0, "", "a", string.rep("w", 700), true, false,
              test.Line(), test.ProgramTimer(), qz.misc.Poly4(), qz.StringA24("id")}
local size = 16
local at = 1
local function byte()
  local b = string.byte(data, at) or 0
  at = at + 1
  return b
end
local function pick(list)
  if #list == 0 then return nil end
  return list[byte() % #list + 1]
end
local function value() return pool[byte() % size + 1] end
local function store(v) pool[byte() % size + 1] = v end
local function keys(t)
  local out = {}
  for k in pairs(t) do out[#out + 1] = k end
  table.sort(out)
  return out
end
-- A pooled object and one of its members of a kind ("methods", "props" or "ops").
local function member(kind)
  local obj = value()
  local cls = R.classes[__get_type(obj)]
  if not cls then return nil end
  local name = pick(keys(cls[kind]))
  if name then return obj, cls, name end
end

-- Runs one bound operation; a raised error is a finding, a result goes to the pool.
local function guarded(f, ...)
  local ok, r = pcall(f, ...)
  drop_reports()
  if not ok then finding(tostring(r)) end
  store(r)
end
local function call(f, sig)
  if f == nil then return end
  local args = {}
  local n = sig and #sig or byte() % 4
  if byte() % 8 == 0 then n = n + 1 end
  for i = 1, n do args[i] = value() end
  guarded(f, unpack(args, 1, n))
end

while at <= #data do
  local op = byte() % 9
  if op == 0 then
    local name = pick(classes)
    local cls = R.classes[name]
    if #cls.ctors > 0 then call(lookup(name), pick(cls.ctors)) end
  elseif op == 1 or op == 2 then
    local obj, cls, name = member("methods")
    if obj then
      local ok, f = pcall(function() return obj[name] end)
      if not ok then finding(f) end
      if type(f) == "function" then call(f, op == 1 and pick(cls.methods[name]) or nil) end
    end
  elseif op == 3 then
    local obj, _, name = member("props")
    if obj then
      local v = value()
      if byte() % 2 == 0 then guarded(function() return obj[name] end)
      else guarded(function() obj[name] = v end) end
    end
  elseif op == 4 then
    local obj, _, name = member("ops")
    if obj then
      local other = value()
      local a, b = obj, other
      if byte() % 2 == 1 then a, b = other, obj end
      guarded(getmetatable(obj)[name], a, b)
    end
  elseif op == 5 then
    local name = pick(functions)
    call(lookup(name), pick(R.functions[name]))
  elseif op == 6 then
    store(nil)
    collectgarbage("collect")
  elseif op == 7 then
    test.DeleteProgramTimer()
  else
    store(test.ProgramTimer())
  end
end
pool = nil
collectgarbage("collect")
)lua";

using FuzzHost = kitfix::ReportingHost<qz::lua::CLua>;

// The fixture's thrower raises by design (a C++ exception becomes a Lua error); anything else
// raised by a bound call is a finding.
int Finding(lua_State* L)
{
    const char* text = lua_tostring(L, 1);
    std::string message = text ? text : "";
    if (message == "boom from C++" || message == "getter failed") return 0;
    std::fprintf(stderr, "a bound call raised a Lua error: %s\n", message.c_str());
    std::abort();
}

} // namespace

namespace qz::fuzz {

std::vector<std::vector<uint8_t>> MakeSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    std::vector<uint8_t> ramp;
    for (int i = 0; i < 512; ++i) ramp.push_back(uint8_t(i * 7 + i / 3));
    seeds.push_back(ramp);
    // Take a reference out of a polygon, drop the polygon, collect, then use the reference.
    seeds.push_back({1, 14, 0, 0, 14, 6, 14, 1, 0, 0, 6, 6, 2, 0, 0, 3, 0, 1});
    // Delete the program's tracked object, then call it.
    seeds.push_back({7, 1, 13, 0, 0, 1, 13, 1, 0, 3, 13, 1, 1, 8, 2});
    return seeds;
}

} // namespace qz::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::diag::message::Supress(true);
    {
        FuzzHost host("fuzz", false);
        kitfix::Declare(host);
        qz::lua::BindQZ(host);
        kitfix::sweep::PushRegistry(host);
        lua_State* L = host.GetLuaState();
        kitfix::RegisterDropReports(host);
        lua_register(L, "finding", Finding);
        qz::luabind::CurrentHost scope(host);
        if (luaL_loadstring(L, kInterpreter) != 0) std::abort();
        lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            std::fprintf(stderr, "the interpreter failed: %s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
    kitfix::DeleteProgramTimer();
    kitfix::ReleaseHeldWidgets();
    return 0;
}
