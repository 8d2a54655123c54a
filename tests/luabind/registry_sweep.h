#pragma once
// A bad-argument sweep driven by a host's own records: every constructor, method, property,
// operator (both operand orders) and free function is called with good arguments, none, one too
// many, nil and every wrong Lua type in each position, an unrelated object, a const object, the
// colon form and the awkward numbers. Every call must end in a report or a defined result: a
// raised Lua error is a failure (and a crash or hang ends the test). A class with members but no
// sample object fails the sweep unless the caller excludes it with a reason, and so does a native
// type declared twice (the second declaration never reaches Lua). Two kinds of rows must give the
// kit's report rather than merely no error: a value outside an enumeration parameter's declared
// values ("Can't match ..."), and a holder whose object the program deleted, used in every way
// and passed for every class parameter (the dead-object report; its object is poisoned memory, so
// a read through it fails under ASan).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <lua.hpp>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "luabind/kit.h"

namespace kitfix {

namespace sweep {

// The value at a dotted name from the global table, or nil.
inline const char* const kLookup = R"lua(
function lookup(dotted)
  local t = _G
  for part in string.gmatch(dotted, "[^.]+") do
    if type(t) ~= "table" then return nil end
    t = rawget(t, part)
  end
  return t
end
)lua";


inline std::string KindOf(qz::luabind::CHost& host, const qz::luabind::ParamInfo& p)
{
    using qz::luabind::ParamInfo;
    switch (p.kind) {
    case ParamInfo::Number: return "n";
    case ParamInfo::Boolean: return "b";
    case ParamInfo::NarrowText: return "s";
    case ParamInfo::WideText: return "w";
    case ParamInfo::Character: return "c";
    case ParamInfo::Object: break;
    }
    qz::luabind::ClassRecord* cls = host.FindClass(p.typeId);
    return cls ? cls->fullName : "?";
}

// For an enumeration parameter: sets `good[pos]` to a declared value and `bad[pos]` to the values
// just outside the declared ones (the table on the top holds `good` and `bad`). An enumeration
// without declared values gets the kind "e?" instead, which fails the sweep.
inline std::string EnumerationRows(lua_State* L, qz::luabind::CHost& host, const qz::luabind::ParamInfo& p, int pos)
{
    const qz::luabind::EnumRange* range = host.FindEnumRange(p.typeId);
    if (!range) return "e?";
    lua_getfield(L, -1, "good");
    lua_pushnumber(L, double(range->low));
    lua_rawseti(L, -2, pos);
    lua_pop(L, 1);
    lua_getfield(L, -1, "bad");
    lua_newtable(L);
    int n = 0;
    int64_t top = 1;
    while (top <= range->high && top < (int64_t(1) << 53)) top <<= 1;
    for (int64_t v : {range->low - 1, range->high + 1, top, int64_t(1) << 40, -(int64_t(1) << 40)}) {
        if (range->Holds(v)) continue;
        lua_pushnumber(L, double(v));
        lua_rawseti(L, -2, ++n);
    }
    lua_rawseti(L, -2, pos);
    lua_pop(L, 1);
    return "e";
}

inline void PushSignatures(lua_State* L, qz::luabind::CHost& host, const std::vector<qz::luabind::Callable*>& list,
                           const std::string& only = "")
{
    lua_newtable(L);
    int n = 0;
    for (const qz::luabind::Callable* c : list) {
        if (!only.empty() && c->name != only) continue;
        std::vector<qz::luabind::ParamInfo> params;
        c->Params(params);
        lua_newtable(L);
        lua_newtable(L);
        lua_setfield(L, -2, "good");
        lua_newtable(L);
        lua_setfield(L, -2, "bad");
        for (size_t i = 0; i < params.size(); ++i) {
            std::string kind = params[i].enumeration ? EnumerationRows(L, host, params[i], int(i) + 1)
                                                     : KindOf(host, params[i]);
            lua_pushstring(L, kind.c_str());
            lua_rawseti(L, -2, int(i) + 1);
        }
        lua_rawseti(L, -2, ++n);
    }
}

// Sets the global `__registry` (and `lookup`): classes (constructors, methods, properties, operators) and free
// functions, each signature a list of parameter kinds ("n", "b", "s", "w", "c" or a class name).
inline void PushRegistry(qz::luabind::CHost& host)
{
    lua_State* L = host.GetLuaState();
    lua_newtable(L);
    lua_newtable(L);
    for (qz::luabind::ClassRecord* cls : host.Classes()) {
        if (cls->name.empty()) continue;
        lua_newtable(L);
        PushSignatures(L, host, cls->ctors);
        lua_setfield(L, -2, "ctors");
        lua_newtable(L);
        for (const qz::luabind::Callable* m : cls->methods) {
            PushSignatures(L, host, cls->methods, m->name);
            lua_setfield(L, -2, m->name.c_str());
        }
        lua_setfield(L, -2, "methods");
        lua_newtable(L);
        for (const qz::luabind::Property* p : cls->properties) {
            // An enumeration property is assigned its values as numbers.
            lua_pushstring(L, KindOf(host, p->ValueInfo()).c_str());
            lua_setfield(L, -2, p->name.c_str());
        }
        lua_setfield(L, -2, "props");
        lua_newtable(L);
        for (int op = 0; op < qz::luabind::OpCount; ++op) {
            if (cls->operators[op].empty()) continue;
            PushSignatures(L, host, cls->operators[op]);
            lua_setfield(L, -2, qz::luabind::OperatorName(op));
        }
        lua_setfield(L, -2, "ops");
        lua_pushboolean(L, !cls->methods.empty() || !cls->properties.empty() ||
                               std::any_of(std::begin(cls->operators), std::end(cls->operators),
                                           [](const auto& v) { return !v.empty(); }));
        lua_setfield(L, -2, "hasMembers");
        lua_setfield(L, -2, cls->fullName.c_str());
    }
    lua_setfield(L, -2, "classes");
    lua_newtable(L);
    for (const qz::luabind::FunctionGroup* g : host.Functions()) {
        PushSignatures(L, host, g->overloads);
        lua_setfield(L, -2, g->fullName.c_str());
    }
    lua_setfield(L, -2, "functions");
    lua_setglobal(L, "__registry");
    if (luaL_dostring(L, kLookup) != 0) lua_pop(L, 1);
}

inline const char* const kSweep = R"lua(
local R = __registry
local failures, calls = {}, 0
local samples, order = {}, {}
for name in pairs(R.classes) do order[#order + 1] = name end
table.sort(order)

local function addSample(v)
  local t = __get_type(v)
  if R.classes[t] then
    samples[t] = samples[t] or {}
    if #samples[t] < 3 then table.insert(samples[t], v) end
  end
end

local function try(label, f, ...)
  calls = calls + 1
  local ok, r = pcall(f, ...)
  drop_reports()
  if not ok then failures[#failures + 1] = label .. ": " .. tostring(r) end
  if ok and type(r) == "userdata" then addSample(r) end
  return ok, r
end

local function good(kind)
  if kind == "n" or kind == "e" or kind == "e?" then return 1 elseif kind == "b" then return true
  elseif kind == "s" or kind == "w" or kind == "c" then return "a" end
  local s = samples[kind]
  return s and s[1] or nil
end

local function goodArgs(sig)
  local args = {n = #sig}
  for i, k in ipairs(sig) do
    if sig.good[i] ~= nil then args[i] = sig.good[i] else args[i] = good(k) end
  end
  return args
end

-- A call that must give a report holding `fragment` (or `other`, when given) and raise no error.
local function expectReport(label, fragment, f, ...)
  calls = calls + 1
  drop_reports()
  local ok, r = pcall(f, ...)
  local text = take_reports()
  local fragments = type(fragment) == "table" and fragment or {fragment}
  local found = false
  for _, x in ipairs(fragments) do found = found or string.find(text, x, 1, true) ~= nil end
  if not ok then
    failures[#failures + 1] = label .. ": " .. tostring(r)
  elseif not found then
    failures[#failures + 1] = label .. ": expected a report with " .. string.format("%q", fragments[1]) ..
      ", got " .. string.format("%q", text)
  end
end
local deleted = "the object has been deleted by the program"
-- A refused argument: no candidate matches, or the object the call runs on has gone meanwhile
-- (the program deleted a sample while the sweep ran).
local refused = {"Can't match", deleted}

local function constView(kind)
  local s = samples[kind]
  if not s then return nil end
  return __const(__cast(s[1], kind))
end

local function unrelated(kind)
  for _, name in ipairs(order) do
    if name ~= kind and samples[name] then return samples[name][1] end
  end
end

local odd = {true, false, "x", "", {}, print, 0, -1, 2^31, 2^32, 1e300, math.huge, -math.huge, 0/0}

-- Every argument list a signature gets.
local function variants(sig)
  local out = {}
  local base = goodArgs(sig)
  out[#out + 1] = base
  out[#out + 1] = {n = 0}
  local more = {n = #sig + 1}
  for i = 1, #sig do more[i] = base[i] end
  more[#sig + 1] = 1
  out[#out + 1] = more
  for pos = 1, #sig do
    local values = {}
    for _, v in ipairs(odd) do values[#values + 1] = v end
    values[#values + 1] = unrelated(sig[pos])
    values[#values + 1] = constView(sig[pos])
    local withNil = {n = #sig}
    for i = 1, #sig do withNil[i] = base[i] end
    withNil[pos] = nil
    out[#out + 1] = withNil
    for _, v in ipairs(values) do
      local args = {n = #sig}
      for i = 1, #sig do args[i] = base[i] end
      args[pos] = v
      out[#out + 1] = args
    end
  end
  return out
end

local function callAll(label, f, sigs, self)
  for _, sig in ipairs(sigs) do
    for _, args in ipairs(variants(sig)) do
      try(label, f, unpack(args, 1, args.n))
    end
    -- An enumeration parameter refuses values outside its declared ones; a dead holder passes for
    -- no class parameter.
    for pos, k in ipairs(sig) do
      if k == "e?" then failures[#failures + 1] = label .. ": enumeration parameter " .. pos .. " has no declared values" end
      for _, v in ipairs(sig.bad[pos] or {}) do
        local args = goodArgs(sig)
        args[pos] = v
        expectReport(label .. " with " .. string.format("%.0f", v) .. " for enumeration parameter " .. pos,
                     refused, f, unpack(args, 1, args.n))
      end
      local s = samples[k]
      if s then
        local args = goodArgs(sig)
        args[pos] = dead_view(s[1])
        expectReport(label .. " with a dead " .. k .. " for parameter " .. pos, refused, f,
                     unpack(args, 1, args.n))
      end
    end
    if self ~= nil then
      local colon = goodArgs(sig)
      try(label .. " (colon form)", f, self, unpack(colon, 1, colon.n))
    end
  end
end

-- Samples: objects the declarations expose, then what constructors and calls with good
-- arguments give, a few rounds so classes made from other classes get theirs.
local seen = {}
local function scan(t, depth)
  if depth > 5 or seen[t] then return end
  seen[t] = true
  for k, v in pairs(t) do
    if type(v) == "userdata" then addSample(v)
    elseif type(v) == "table" and type(k) == "string" and k:sub(1, 2) ~= "__" then scan(v, depth + 1) end
  end
end
scan(_G, 0)
for round = 1, 3 do
  for _, name in ipairs(order) do
    local cls = R.classes[name]
    local ctor = lookup(name)
    for _, sig in ipairs(cls.ctors) do
      local args = goodArgs(sig)
      try(name .. " constructor", ctor, unpack(args, 1, args.n))
    end
    for _, obj in ipairs(samples[name] or {}) do
      for mname, sigs in pairs(cls.methods) do
        for _, sig in ipairs(sigs) do
          local args = goodArgs(sig)
          try(name .. "." .. mname, obj[mname], unpack(args, 1, args.n))
        end
      end
      for pname in pairs(cls.props) do try(name .. "." .. pname, function() return obj[pname] end) end
    end
  end
  for fname, sigs in pairs(R.functions) do
    for _, sig in ipairs(sigs) do
      local args = goodArgs(sig)
      try(fname, lookup(fname), unpack(args, 1, args.n))
    end
  end
end
for _, name in ipairs(order) do
  if R.classes[name].hasMembers and not samples[name] and not excluded[name] then
    failures[#failures + 1] = "no sample value of " .. name
  end
end

-- The sweep.
for _, name in ipairs(order) do
  local cls = R.classes[name]
  local ctor = lookup(name)
  if #cls.ctors > 0 then callAll(name .. " constructor", ctor, cls.ctors) end
  local objects = {}
  for _, obj in ipairs(samples[name] or {}) do objects[#objects + 1] = obj end
  if samples[name] then objects[#objects + 1] = constView(name) end
  for _, obj in ipairs(objects) do
    for mname, sigs in pairs(cls.methods) do
      local ok, f = try(name .. "." .. mname .. " lookup", function() return obj[mname] end)
      if ok and type(f) == "function" then callAll(name .. "." .. mname, f, sigs, obj) end
    end
    for pname, kind in pairs(cls.props) do
      try(name .. "." .. pname .. " read", function() return obj[pname] end)
      local values = {good(kind), nil, unrelated(kind), constView(kind)}
      for _, v in ipairs(odd) do values[#values + 1] = v end
      for i = 1, #values + 1 do
        try(name .. "." .. pname .. " assignment", function() obj[pname] = values[i] end)
      end
    end
    local mt = getmetatable(obj)
    for op, sigs in pairs(cls.ops) do
      local f = mt[op]
      for _, sig in ipairs(sigs) do
        for _, args in ipairs(variants(sig)) do
          local v = args[#sig] or args[1]
          try(name .. " " .. op, f, obj, v)
          try(name .. " " .. op .. " (swapped)", f, v, obj)
          try(name .. " " .. op .. " (alone)", f, obj)
        end
      end
    end
  end
end
for fname, sigs in pairs(R.functions) do callAll(fname, lookup(fname), sigs) end

-- Holders whose object the program deleted: every member refuses them with the dead-object report.
for _, name in ipairs(order) do
  local cls = R.classes[name]
  if samples[name] then
    local dead = dead_view(samples[name][1])
    for mname, sigs in pairs(cls.methods) do
      local ok, f = try(name .. "." .. mname .. " lookup on a dead holder", function() return dead[mname] end)
      if ok and type(f) == "function" then
        for _, sig in ipairs(sigs) do
          local args = goodArgs(sig)
          expectReport(name .. "." .. mname .. " on a dead holder", deleted, f, unpack(args, 1, args.n))
        end
      end
    end
    for pname, kind in pairs(cls.props) do
      expectReport(name .. "." .. pname .. " read on a dead holder", deleted, function() return dead[pname] end)
      expectReport(name .. "." .. pname .. " assigned on a dead holder", deleted, function() dead[pname] = good(kind) end)
    end
    local mt = getmetatable(dead)
    for op, sigs in pairs(cls.ops) do
      for _, sig in ipairs(sigs) do
        local args = goodArgs(sig)
        expectReport(name .. " " .. op .. " on a dead holder", deleted, mt[op], dead, args[#sig] or args[1])
      end
    end
  end
end
collectgarbage("collect")
__sweep_failures, __sweep_calls = failures, calls
)lua";

} // namespace sweep

// Sets the global `drop_reports`, which forgets the host's reports so far (a sweep makes many),
// and `take_reports`, which gives them as one text and forgets them.
template <class Host>
void RegisterDropReports(Host& host)
{
    lua_State* L = host.GetLuaState();
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, [](lua_State* S) {
        static_cast<Host*>(lua_touserdata(S, lua_upvalueindex(1)))->reports.clear();
        return 0;
    }, 1);
    lua_setglobal(L, "drop_reports");
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, [](lua_State* S) {
        auto* h = static_cast<Host*>(lua_touserdata(S, lua_upvalueindex(1)));
        std::string text;
        for (const std::string& r : h->reports) text += r;
        h->reports.clear();
        lua_pushlstring(S, text.data(), text.size());
        return 1;
    }, 1);
    lua_setglobal(L, "take_reports");
}

namespace sweep {
// Memory no object lives in: poisoned under ASan, so any read through a dead holder is caught.
inline void* PoisonedObject()
{
    alignas(64) static char block[1024];
#if defined(__SANITIZE_ADDRESS__)
    static const bool poisoned = (ASAN_POISON_MEMORY_REGION(block, sizeof block), true);
    (void)poisoned;
#endif
    return block;
}

// dead_view(v): a holder of v's class whose object the program deleted.
inline int DeadView(lua_State* L)
{
    qz::luabind::Holder* h = qz::luabind::ToHolder(L, 1);
    if (!h) return 0;
    auto* dead = static_cast<qz::luabind::Holder*>(lua_newuserdata(L, sizeof(qz::luabind::Holder)));
    *dead = qz::luabind::Holder{qz::luabind::kHolderMagic, PoisonedObject(), h->cls, false, false, false};
    dead->token = new qz::misc::LivenessToken{false, 1};
    lua_getmetatable(L, 1);
    lua_setmetatable(L, -2);
    return 1;
}
} // namespace sweep

struct SweepResult {
    int calls = 0;
    std::vector<std::string> failures;
};

// Runs the sweep on a reporting host. `excluded` maps classes that need no sample to the reason.
template <class Host>
SweepResult RunRegistrySweep(Host& host, const std::map<std::string, std::string>& excluded = {})
{
    lua_State* L = host.GetLuaState();
    sweep::PushRegistry(host);
    lua_newtable(L);
    for (const auto& [name, reason] : excluded) {
        lua_pushstring(L, reason.c_str());
        lua_setfield(L, -2, name.c_str());
    }
    lua_setglobal(L, "excluded");
    RegisterDropReports(host);
    lua_register(L, "dead_view", sweep::DeadView);
    SweepResult result;
    for (const qz::luabind::ClassRecord* cls : host.DiscardedClasses())
        result.failures.push_back("declared twice: " + qz::luabind::detail::Demangle(*cls->type) + " as '" +
                                      cls->name + "' after '" + host.FindClass(cls->typeId)->fullName + "'");
    std::string error = host.Run(sweep::kSweep);
    if (!error.empty()) result.failures.push_back("sweep: " + error);
    lua_getglobal(L, "__sweep_calls");
    result.calls = int(lua_tointeger(L, -1));
    lua_pop(L, 1);
    lua_getglobal(L, "__sweep_failures");
    if (lua_istable(L, -1)) {
        for (int i = 1; i <= int(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            result.failures.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return result;
}

} // namespace kitfix
