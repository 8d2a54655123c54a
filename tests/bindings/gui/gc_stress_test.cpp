// Garbage-collection stress: scripts make, wrap, parent, walk, remove and drop every counted
// qz.gui class that has a constructor, with collection steps and layout updates between; trees
// get a stress of their own over nodes and selected-nodes vectors. At the
// end every counted object made is gone and nothing crashed (the sanitizers watch). The seed is
// QZ_GC_SEED when set, else the clock's; a failure names it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "bindings/core/bind_qz.h"
#include "lua/lua.h"
#include "luabind/registry_sweep.h"
#include "luabind/test_host.h"
#include "misc/ref_counted_obj.h"

namespace {

namespace lb = qz::luabind;
using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

// A Lua expression for a value of a parameter, empty when the stress has none to offer.
std::string SampleArgument(lb::CHost& host, const lb::ParamInfo& p)
{
    switch (p.kind) {
    case lb::ParamInfo::Number: return "math.random(0, 3)";
    case lb::ParamInfo::Boolean: return "math.random(2) == 1";
    case lb::ParamInfo::NarrowText:
    case lb::ParamInfo::WideText: return "'stress'";
    case lb::ParamInfo::Character: return "'s'";
    case lb::ParamInfo::Object: break;
    }
    lb::ClassRecord* cls = host.FindClass(p.typeId);
    if (!cls) return "";
    const std::string& n = cls->fullName;
    if (n == "qz.StringA88" || n == "std.string" || n == "std.wstring") return "'id' .. math.random(0, 9)";
    if (n == "qz.gui.FloatInsets" || n == "qz.gui.IntInsets") return n + "(1, 2, 3, 4)";
    return "";
}

// The Lua table `makers`: for each counted qz.gui class with a constructor the stress can call,
// {name = ..., make = function, ptr = its pointer class or nil, update = method name or nil}.
std::string MakersSource(lb::CHost& host)
{
    lb::ClassRecord* counted = host.FindClass(std::string("qz.misc.CRefCountedObj"));
    std::string out = "makers = {}\n";
    for (lb::ClassRecord* cls : host.Classes()) {
        if (cls->discarded || cls->fullName.rfind("qz.gui.", 0) != 0 || !counted) continue;
        host.Resolve(cls);
        if (!cls->FindAncestor(counted)) continue;
        for (const lb::Callable* ctor : cls->ctors) {
            std::vector<lb::ParamInfo> params;
            ctor->Params(params);
            std::string args;
            bool usable = true;
            for (const lb::ParamInfo& p : params) {
                std::string a = SampleArgument(host, p);
                if (a.empty()) usable = false;
                args += (args.empty() ? "" : ", ") + a;
            }
            if (!usable) continue;
            std::string ptr = cls->fullName + "PtrT";
            out += "makers[#makers + 1] = {name = '" + cls->fullName + "', make = function() return " +
                   cls->fullName + "(" + args + ") end, ptr = lookup('" + ptr + "')}\n";
        }
    }
    return out;
}

const char* const kStress = R"lua(
math.randomseed(stress_seed)
local values, windows = {}, {}
local function pick(list) if #list > 0 then return list[math.random(#list)] end end
local function drop(list) if #list > 0 then table.remove(list, math.random(#list)) end end
local deadline = os.clock() + stress_seconds
local steps = 0
while os.clock() < deadline do
  steps = steps + 1
  local r = math.random(10)
  if r <= 3 or #values == 0 then
    local m = pick(makers)
    local v = m.make()
    if v ~= nil then
      if m.ptr and math.random(2) == 1 then v = m.ptr(v) end
      if __cast(v, "qz.gui.CBaseWindow") then windows[#windows + 1] = v else values[#values + 1] = v end
    end
  elseif r == 4 then
    -- A free widget into a window (windows are never children, so no cycle is made).
    local w, v = pick(windows), pick(values)
    if w and v and __cast(v, "qz.gui.CWidget") then
      w.AddWidget(v)
    end
  elseif r == 5 then
    -- Walk a window's children, keep some of them, remove one.
    local w = pick(windows)
    if w then
      local it = w.GetWidgets()
      while not it.IsEnd() do
        local child = it.Get()
        if math.random(4) == 1 then values[#values + 1] = child end
        if math.random(6) == 1 then w.RemoveWidget(child) end
        it.Next()
      end
    end
  elseif r == 6 then
    local w = pick(windows)
    if w then w.UpdateLayout() end
  elseif r == 7 then
    drop(values)
  elseif r == 8 then
    drop(windows)
  elseif r == 9 then
    local v = pick(values)
    if v and __get_type(v):sub(-4) ~= "PtrT" then
      local m = lookup(__get_type(v) .. "PtrT")
      if m then values[#values + 1] = m(v) end
    end
  else
    collectgarbage("step", math.random(1, 8))
  end
  if steps % 64 == 0 then drop_reports() end
end
values, windows = nil, nil
drop_reports()
collectgarbage("collect")
collectgarbage("collect")
stress_steps = steps
)lua";

// Trees, their nodes, selected-nodes vectors and their iterators: nodes are added, moved, removed
// and cleared while scripts keep values, vectors and iterators of them, with collection steps
// between. Kept values of released nodes, and vector entries left behind by them, are refused
// with reports, which are dropped.
const char* const kTreeStress = R"lua(
math.randomseed(stress_seed)
local T = qz.gui.CTreeWidget
local N = T.CNode
local none = qz.graphics.CImage(nil)
local trees, nodes, vectors, iterators = {}, {}, {}, {}
local function pick(list) if #list > 0 then return list[math.random(#list)] end end
local function drop(list) if #list > 0 then table.remove(list, math.random(#list)) end end
local deadline = os.clock() + stress_seconds
local steps = 0
while os.clock() < deadline do
  steps = steps + 1
  local r = math.random(12)
  local t = pick(trees)
  if r == 1 or t == nil then
    trees[#trees + 1] = math.random(2) == 1 and T() or qz.gui.CTreeWidgetPtrT(T())
  elseif r <= 3 then
    local n = t.AddNode(none, "n", pick(nodes), math.random(0, 3), steps)
    if n ~= nil then
      if math.random(2) == 1 then n.RaiseFlag(N.FlagGroup) end
      if math.random(3) == 1 then n.RaiseFlag(N.FlagSelected) end
      nodes[#nodes + 1] = n
    end
  elseif r == 4 then
    local n = pick(nodes)
    if n then t.RemoveNode(n) end
  elseif r == 5 then
    local n = pick(nodes)
    if n then t.MoveNode(n, pick(nodes), nil) end
  elseif r == 6 then
    if math.random(4) == 1 then t.Clear() end
  elseif r == 7 then
    local v = pick(vectors)
    if v == nil or math.random(3) == 1 then
      -- A kept node that its tree released meanwhile is refused: no vector then.
      v = T.SelectedNodesT(math.random(0, 2), pick(nodes))
      vectors[#vectors + 1] = v
    end
    if v then
      t.GetSelectedNodes(v)
      if math.random(2) == 1 then v.push_back(pick(nodes)) end
    end
  elseif r == 8 then
    local v = pick(vectors)
    if v and not v.empty() then
      v.at(math.random(0, v.size() - 1))
      iterators[#iterators + 1] = math.random(2) == 1 and v.begin() or v.rbegin()
    end
  elseif r == 9 then
    local it = pick(iterators)
    if it then local _ = it.value end
  elseif r == 10 then
    drop(trees) drop(nodes)
  elseif r == 11 then
    drop(vectors) drop(iterators)
  else
    collectgarbage("step", math.random(1, 8))
  end
  if steps % 64 == 0 then drop_reports() end
end
trees, nodes, vectors, iterators = nil, nil, nil, nil
drop_reports()
collectgarbage("collect")
collectgarbage("collect")
stress_steps = steps
)lua";

// Runs `script` on a fresh state declared by BindQZ, with stress_seed and stress_seconds set and
// drop_reports registered; `prepare` runs first. Every counted object made must be gone at the end.
void RunStress(const char* name, double seconds, const char* script, const std::function<void(QzHost&)>& prepare)
{
    const char* fixed = std::getenv("QZ_GC_SEED");
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10))
                                : unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QZ_GC_SEED repeats it)");
    const long start = qz::misc::CRefCountedObj::LiveCount();
    {
        QzHost host(name, false);
        qz::lua::BindQZ(host);
        ASSERT_TRUE(host.reports.empty()) << host.reports.front();
        kitfix::RegisterDropReports(host);
        lua_State* L = host.GetLuaState();
        lua_pushnumber(L, seed % 2147483647u);
        lua_setglobal(L, "stress_seed");
        lua_pushnumber(L, seconds);
        lua_setglobal(L, "stress_seconds");
        prepare(host);
        EXPECT_EQ(host.Run(script), "");
        lua_getglobal(L, "stress_steps");
        ::testing::Test::RecordProperty("steps", int(lua_tointeger(L, -1)));
        lua_pop(L, 1);
        EXPECT_EQ(qz::misc::CRefCountedObj::LiveCount(), start) << "after the final full collection";
    }
    EXPECT_EQ(qz::misc::CRefCountedObj::LiveCount(), start);
}

TEST(GuiCollection, TreeStressLeavesNoNodeBehind)
{
    RunStress("gc_tree_stress", 1.0, kTreeStress, [](QzHost&) {});
}

TEST(GuiCollection, StressLeavesNoCountedObjectBehind)
{
    RunStress("gc_stress", 2.0, kStress, [](QzHost& host) {
        ASSERT_EQ(host.Run(kitfix::sweep::kLookup), "");
        ASSERT_EQ(host.Run(MakersSource(host).c_str()), "");
        lua_State* L = host.GetLuaState();
        lua_getglobal(L, "makers");
        EXPECT_GE(lua_objlen(L, -1), 4u) << "counted classes with constructors the stress can call";
        lua_pop(L, 1);
    });
}

} // namespace
