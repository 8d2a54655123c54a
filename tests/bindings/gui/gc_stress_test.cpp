// Garbage-collection stress: scripts make, wrap, parent, walk, remove and drop every counted
// qz.gui class that has a constructor, with collection steps and layout updates between. At the
// end every counted object made is gone and nothing crashed (the sanitizers watch). The seed is
// QZ_GC_SEED when set, else the clock's; a failure names it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/gui/editor_fixture.h"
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
    // Scalar kinds get a literal or a random expression; math.random(0, 3) keeps numbers small,
    // such as an index or count in 0..3. Object, and any kind not listed, falls through to the
    // class lookup below.
    switch (p.kind) {
    case lb::ParamInfo::Number: return "math.random(0, 3)";
    case lb::ParamInfo::Boolean: return "math.random(2) == 1";
    case lb::ParamInfo::NarrowText:
    case lb::ParamInfo::WideText: return "'stress'";
    case lb::ParamInfo::Character: return "'s'";
    case lb::ParamInfo::Object: break;
    }
    // An object parameter is sampled by its declared class; a type id with no class record yields
    // "", which makes the whole constructor unusable.
    lb::ClassRecord* cls = host.FindClass(p.typeId);
    if (!cls) return "";
    const std::string& n = cls->fullName;
    // Text-like classes get one of ten short strings built at run time, e.g. 'id7'.
    if (n == "qz.StringA88" || n == "std.string" || n == "std.wstring") return "'id' .. math.random(0, 9)";
    // Insets are built by calling their four-number constructor, e.g. "qz.gui.IntInsets(1, 2, 3,
    // 4)".
    if (n == "qz.gui.FloatInsets" || n == "qz.gui.IntInsets") return n + "(1, 2, 3, 4)";
    // Any other object class has no sample, so MakersSource skips every constructor that takes
    // one.
    return "";
}

// The Lua table `makers`: for each counted qz.gui class with a constructor the stress can call,
// {name = ..., make = function, ptr = its pointer class or nil, update = method name or nil}.
std::string MakersSource(lb::CHost& host)
{
    // When the counted base class is not declared, counted is null and the loop below skips every
    // class, leaving makers empty. The test's check for at least four makers then fails.
    lb::ClassRecord* counted = host.FindClass(std::string("qz.misc.CRefCountedObj"));
    std::string out = "makers = {}\n";
    for (lb::ClassRecord* cls : host.Classes()) {
        // Only classes still declared under the qz.gui. prefix are considered.
        if (cls->discarded || cls->fullName.rfind("qz.gui.", 0) != 0 || !counted) continue;
        host.Resolve(cls);
        // Classes that do not derive from CRefCountedObj are left out, because LiveCount, which
        // the tests compare, sees only counted objects.
        if (!cls->FindAncestor(counted)) continue;
        // Each usable constructor becomes its own entry, so a class with two usable constructors
        // is picked twice as often by pick(makers).
        for (const lb::Callable* ctor : cls->ctors) {
            std::vector<lb::ParamInfo> params;
            ctor->Params(params);
            std::string args;
            bool usable = true;
            for (const lb::ParamInfo& p : params) {
                std::string a = SampleArgument(host, p);
                // One unsampleable parameter marks the constructor unusable. The argument list is
                // still built, but it is thrown away at the check below.
                if (a.empty()) usable = false;
                args += (args.empty() ? "" : ", ") + a;
            }
            if (!usable) continue;
            // The pointer class is named by appending PtrT, e.g. "qz.gui.CWidget" gives
            // "qz.gui.CWidgetPtrT". The generated chunk calls lookup, so that function must be
            // defined before the chunk runs.
            std::string ptr = cls->fullName + "PtrT";
            out += "makers[#makers + 1] = {name = '" + cls->fullName + "', make = function() return " +
                   cls->fullName + "(" + args + ") end, ptr = lookup('" + ptr + "')}\n";
        }
    }
    // A chunk of one makers[...] = {...} line per usable constructor; it is text only, so it must
    // be run in the same host it was read from.
    return out;
}

// Each step rolls 1..10: 1..3 make (or whenever values is empty), 4 parents, 5 walks and removes
// children, 6 lays out, 7 and 8 drop, 9 wraps in a pointer class, and 10 steps the collector. The
// caps of 512 values and 64 windows bound the heap. The two final full collections let objects
// whose finalizers ran in the first collection be freed by the second.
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
  while #values > 512 do drop(values) end
  while #windows > 64 do drop(windows) end
  if steps % 64 == 0 then drop_reports() end
end
values, windows = nil, nil
drop_reports()
collectgarbage("collect")
collectgarbage("collect")
stress_steps = steps
)lua";

// The seed is taken from QZ_GC_SEED when it is set, so a failing run can be repeated; otherwise it
// comes from the steady clock's tick count.
unsigned StressSeed()
{
    const char* fixed = std::getenv("QZ_GC_SEED");
    // The variable is parsed as decimal. The clock count is truncated to unsigned, which is still
    // fine as a seed.
    return fixed ? unsigned(std::strtoul(fixed, nullptr, 10))
                 : unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The globals a stress script reads: its seed and how long it runs.
void SetStressGlobals(lua_State* L, unsigned seed, double seconds)
{
    // Reducing modulo 2147483647 keeps the seed within a positive int for math.randomseed. For
    // example, 4000000000 becomes 1852516353.
    lua_pushnumber(L, seed % 2147483647u);
    lua_setglobal(L, "stress_seed");
    // How long the script loops: 2.0 seconds in the first test, 1.0 seconds through
    // StressInFreshHost.
    lua_pushnumber(L, seconds);
    lua_setglobal(L, "stress_seconds");
}

// Runs a stress script and records how many steps it made.
void RunStress(QzHost& host, const char* script)
{
    // An empty result means the script ran to its end. After a failed run, stress_steps may be
    // unset, and lua_tointeger then records 0.
    EXPECT_EQ(host.Run(script), "");
    lua_State* L = host.GetLuaState();
    lua_getglobal(L, "stress_steps");
    ::testing::Test::RecordProperty("steps", int(lua_tointeger(L, -1)));
    // Pops the global read above so the Lua stack is left as it was found.
    lua_pop(L, 1);
}

TEST(GuiCollection, StressLeavesNoCountedObjectBehind)
{
    // The seed is fixed once per test so that every failure message below carries it through
    // SCOPED_TRACE.
    const unsigned seed = StressSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QZ_GC_SEED repeats it)");
    // The baseline is taken before the host exists, so counted objects made earlier in the process
    // are not charged to this test.
    const long start = qz::misc::CRefCountedObj::LiveCount();
    {
        QzHost host("gc_stress", false);
        qz::lua::BindQZ(host);
        ASSERT_TRUE(host.reports.empty()) << host.reports.front();
        // lookup has to exist before the makers chunk runs, because each generated entry calls it.
        ASSERT_EQ(host.Run(kitfix::sweep::kLookup), "");
        // drop_reports is registered before the stress script, which calls it every 64 steps and
        // again at its end.
        kitfix::RegisterDropReports(host);
        // MakersSource reads the classes BindQZ declared, so it has to run after the binding.
        ASSERT_EQ(host.Run(MakersSource(host).c_str()), "");
        lua_State* L = host.GetLuaState();
        SetStressGlobals(L, seed, 2.0);
        lua_getglobal(L, "makers");
        // Requiring at least four makers keeps an empty or near-empty makers table from passing
        // without exercising anything.
        EXPECT_GE(lua_objlen(L, -1), 4u) << "counted classes with constructors the stress can call";
        lua_pop(L, 1);
        RunStress(host, kStress);
        // This check runs while the state still lives, so it shows that the script's final
        // collections alone freed everything. The check after the scope shows the same once the
        // host is gone.
        EXPECT_EQ(qz::misc::CRefCountedObj::LiveCount(), start) << "after the final full collection";
    }
    EXPECT_EQ(qz::misc::CRefCountedObj::LiveCount(), start);
}

// The timeline's parts have no constructors: a timeline loaded from its description gets bars and
// key points from the script, which walks them, keeps raw values, pointers, spans and (bar, label)
// pairs, removes and clears under them, and uses what it kept after that.
const char* const kTimeLineStress = R"lua(
math.randomseed(stress_seed)
local tl = stress_timeline
local PtrT = qz.gui.CTimeLineWidget.CKeyPointWidgetPtrT
local kept = {}
local function pick(list) if #list > 0 then return list[math.random(#list)] end end
local function pairs_now()
  local out, it = {}, tl.GetAnimationBars()
  while not it.IsEnd() do out[#out + 1] = it.Get() it.Next() end
  return out
end
-- Uses a kept value whatever became of its object (a released one is refused with a report).
local function use(v)
  local t = __get_type(v)
  if t == "qz.gui.CTimeLineWidget." then
    v.first.InsertKeyPoint(math.random(0, 40), true, 0)
    v.second.GetText()
  elseif t:find("CKeyPointWidget") then v.SetFrame(math.random(0, 40), true) v.GetFrame()
  elseif t:find("CAnimationWidget") then v.GetLeft() v.SetAssigned(math.random(2) == 1)
  elseif t:find("CAnimationBarWidget") then v.GetUserData() v.EnumKeyPoints()
  elseif t:find("IteratorT") then if not v.IsEnd() then v.Get() v.Next() end end
end
local deadline = os.clock() + stress_seconds
local steps = 0
while os.clock() < deadline do
  steps = steps + 1
  local r = math.random(13)
  local ok, err = pcall(function()
    if r <= 2 then
      local bar = tl.AddAnimationBar("bar", math.random(0, 3))
      if math.random(2) == 1 then kept[#kept + 1] = bar end
    elseif r <= 5 then
      local pair = pick(pairs_now())
      if pair then
        local k = pair.first.InsertKeyPoint(math.random(0, 40), math.random(2) == 1, 0)
        if math.random(3) == 1 then kept[#kept + 1] = k end
        if math.random(4) == 1 then kept[#kept + 1] = PtrT(k) end
      end
    elseif r == 6 then
      local pair = pick(pairs_now())
      if pair then
        local it = pair.first.GetKeyPoints()
        if math.random(3) == 1 then kept[#kept + 1] = it end
        while not it.IsEnd() do
          if math.random(3) == 1 then pair.first.RemoveKeyPoint(it.Get().get()) break end
          it.Next()
        end
      end
    elseif r == 7 then
      local pair = pick(pairs_now())
      if pair then
        kept[#kept + 1] = pair
        if math.random(2) == 1 then tl.RemoveAnimationBar(pair.first) end
      end
    elseif r == 8 then
      local pair = pick(pairs_now())
      if pair then
        local it = pair.first.GetAnimations()
        if not it.IsEnd() then
          kept[#kept + 1] = it.Get()
          kept[#kept + 1] = it.Get().get()
        end
      end
    elseif r == 9 then
      if math.random(4) == 1 then
        tl.Clear()
      else
        local pair = pick(pairs_now())
        if pair then pair.first.Clear() end
      end
    elseif r == 10 then
      tl.Update()
    elseif r == 11 then
      local v = pick(kept)
      if v then use(v) end
    elseif r == 12 then
      if #kept > 0 then table.remove(kept, math.random(#kept)) end
    else
      collectgarbage("step", math.random(1, 8))
    end
  end)
  if not ok then error(err) end
  -- Values are kept faster than they are let go: a bound keeps the heap within the state's limit
  -- however many steps a fast machine makes in the time.
  while #kept > 512 do table.remove(kept, math.random(#kept)) end
  if steps % 64 == 0 then drop_reports() end
end
kept = nil
tl.Clear()
tl.Update()
drop_reports()
collectgarbage("collect")
collectgarbage("collect")
stress_steps = steps
)lua";

// Runs a stress script for a second in a fresh host holding qz, after `prepare` gave the host what
// the script reads; no counted object may outlive the final collection.
template <class Prepare>
void StressInFreshHost(const char* name, const char* script, Prepare prepare)
{
    const unsigned seed = StressSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QZ_GC_SEED repeats it)");
    const long start = qz::misc::CRefCountedObj::LiveCount();
    {
        QzHost host(name, false);
        qz::lua::BindQZ(host);
        ASSERT_TRUE(host.reports.empty()) << host.reports.front();
        kitfix::RegisterDropReports(host);
        // prepare returns a holder that keeps its native object alive for the whole run; it is
        // released at keep.reset().
        auto keep = prepare(host);
        // A failure in prepare, such as a timeline that did not load, stops the run before the
        // script reads a missing global.
        if (::testing::Test::HasFailure())
            return;
        SetStressGlobals(host.GetLuaState(), seed, 1.0);
        RunStress(host, script);
        // The holder is released before the count is compared, so the object prepare made is not
        // reported as left behind.
        keep.reset();
        EXPECT_EQ(qz::misc::CRefCountedObj::LiveCount(), start) << "after the final full collection";
    }
    EXPECT_EQ(qz::misc::CRefCountedObj::LiveCount(), start);
}

TEST(GuiCollection, TimeLineStressLeavesNoCountedObjectBehind)
{
    StressInFreshHost("gc_stress_timeline", kTimeLineStress, [](QzHost& host) {
        // LoadTimeLine returns null when the description does not load whole; the EXPECT below
        // then records a failure, and StressInFreshHost returns early.
        boost::intrusive_ptr<qz::gui::CTimeLineWidget> timeLine = editorfix::LoadTimeLine();
        EXPECT_TRUE(timeLine) << "the timeline's description loads";
        // The script gets the raw pointer, while the returned intrusive_ptr keeps the timeline
        // alive until keep.reset().
        host.SetGlobal("stress_timeline", timeLine.get());
        return timeLine;
    });
}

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
  while #nodes > 512 do drop(nodes) end
  while #trees > 16 do drop(trees) end
  while #vectors > 64 do drop(vectors) end
  while #iterators > 128 do drop(iterators) end
  if steps % 64 == 0 then drop_reports() end
end
trees, nodes, vectors, iterators = nil, nil, nil, nil
drop_reports()
collectgarbage("collect")
collectgarbage("collect")
stress_steps = steps
)lua";

TEST(GuiCollection, TreeStressLeavesNoNodeBehind)
{
    // The tree script makes all its trees itself, so prepare returns an empty shared_ptr, and
    // resetting it does nothing.
    StressInFreshHost("gc_stress_tree", kTreeStress, [](QzHost&) { return std::shared_ptr<void>(); });
}

} // namespace
