// The binding kit from the program's side: separate hosts, calls into Lua, a bad-argument sweep
// over every fixture member, and the shared Lua heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "luabind/kit_fixture.h"
#include "luabind/registry_sweep.h"
#include "luabind/test_host.h"

namespace {

namespace lb = qz::luabind;
using kitfix::TestHost;

// Declared only in the first host of the test below.
struct OnlyA {
    int Value() const { return 1; }
};
// Declared only in the second host of the test below.
struct OnlyB {
    int Value() const { return 2; }
};
int TakeB(const OnlyB& b) { return b.Value(); }
// A null pointer gives -1, so a script can tell that nil passed.
int TakeBPointer(const OnlyB* b) { return b ? b->Value() : -1; }

TEST(KitHosts, TwoHostsDoNotSeeEachOthersClasses)
{
    TestHost a, b;
    {
        lb::CurrentHost scope(a);
        lb::Namespace ns("two");
        ns.Add(lb::Class<OnlyA>("A").Constructor<>().Method("Value", &OnlyA::Value));
        ns.Function("TakeB", &TakeB);
        ns.Function("TakeBPointer", &TakeBPointer);
        a.Insert(ns);
    }
    {
        lb::CurrentHost scope(b);
        lb::Namespace ns("two");
        ns.Add(lb::Class<OnlyB>("B").Constructor<>().Method("Value", &OnlyB::Value));
        b.Insert(ns);
    }
    // Find<T> looks up by C++ type in this host's records only.
    EXPECT_NE(a.Find<OnlyA>(), nullptr);
    EXPECT_EQ(a.Find<OnlyB>(), nullptr);
    EXPECT_EQ(b.Find<OnlyA>(), nullptr);
    EXPECT_NE(b.Find<OnlyB>(), nullptr);
    EXPECT_EQ(a.Run("assert(two.A().Value() == 1) assert(two.B == nil)"), "");
    EXPECT_EQ(b.Run("assert(two.B().Value() == 2) assert(two.A == nil)"), "");
    EXPECT_TRUE(a.reports.empty());
    // A parameter whose class this host never declared matches nothing.
    EXPECT_EQ(a.Run("assert(two.TakeB(two.A()) == nil)"), "");
    ASSERT_FALSE(a.reports.empty());
    EXPECT_NE(a.reports.front().find("ParameterMatcherForClasses::MatchParam: panic - can't find generic class for '"),
              std::string::npos)
        << a.reports.front();
    EXPECT_NE(a.reports.back().find("two.TakeB(unknown type)"), std::string::npos) << a.reports.back();
    // nil still passes for a pointer of such a class: a null pointer needs no class.
    a.reports.clear();
    EXPECT_EQ(a.Run("assert(two.TakeBPointer(nil) == -1)"), "");
    EXPECT_TRUE(a.reports.empty()) << a.reports.front();
    // A non-nil object of another class still fails to match and reports.
    EXPECT_EQ(a.Run("assert(two.TakeBPointer(two.A()) == nil)"), "");
    EXPECT_FALSE(a.reports.empty());
}

TEST(KitResults, AListOfTextsReachesLuaAsATableOfStrings)
{
    TestHost host;
    {
        lb::CurrentHost scope(host);
        lb::Namespace ns("texts");
        // Built with an explicit length of 3 so the embedded zero is kept and 'b\0c' reaches Lua
        // whole.
        ns.Function("Narrow", +[]() { return std::vector<std::string>{"a", std::string("b\0c", 3)}; });
        // The UTF-16 text arrives as the UTF-8 bytes the script compares with; the empty text
        // stays empty.
        ns.Function("Wide", +[]() { return std::vector<std::u16string>{u"\u042F", u""}; });
        // An empty list still gives a table, not nil.
        ns.Function("None", +[]() { return std::vector<std::u16string>{}; });
        host.Insert(ns);
    }
    EXPECT_EQ(host.Run("local t = texts.Narrow() assert(#t == 2 and t[1] == 'a' and t[2] == 'b\\0c')"), "");
    EXPECT_EQ(host.Run("local t = texts.Wide() assert(#t == 2 and t[1] == '\\208\\175' and t[2] == '')"), "");
    EXPECT_EQ(host.Run("local t = texts.None() assert(type(t) == 'table' and next(t) == nil)"), "");
    EXPECT_TRUE(host.reports.empty());
}

TEST(KitHosts, AHostRunsWhileItIsAnywhereOnTheStackOfCurrentHosts)
{
    TestHost a, b;
    // No scope has named the host yet.
    EXPECT_FALSE(lb::CHost::IsRunning(&a));
    {
        lb::CurrentHost outer(a);
        // Scopes nest: a is still on the stack while b is on top.
        lb::CurrentHost inner(b);
        EXPECT_TRUE(lb::CHost::IsRunning(&a)) << "a call into another host leaves the first running";
        EXPECT_TRUE(lb::CHost::IsRunning(&b));
    }
    // Both scopes have ended, so neither host is running.
    EXPECT_FALSE(lb::CHost::IsRunning(&a));
    EXPECT_FALSE(lb::CHost::IsRunning(&b));
}

TEST(KitHosts, DeclaringAClassTwiceKeepsTheFirstAndReports)
{
    TestHost host;
    {
        lb::CurrentHost scope(host);
        lb::Namespace first("dup");
        first.Add(lb::Class<OnlyA>("A").Constructor<>().Method("Value", &OnlyA::Value));
        host.Insert(first);
        lb::Namespace second("other");
        // The same C++ type under a second name: the first declaration is kept and one report
        // names both.
        second.Add(lb::Class<OnlyA>("Again").Method("Shadow", &OnlyA::Value));
        host.Insert(second);
    }
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_NE(host.reports[0].find("class Again"), std::string::npos) << host.reports[0];
    EXPECT_NE(host.reports[0].find("already declared as dup.A"), std::string::npos) << host.reports[0];
    EXPECT_EQ(host.Find<OnlyA>()->fullName, "dup.A");
    EXPECT_EQ(host.FindClass("other.Again"), nullptr);
    EXPECT_EQ(host.Run("assert(other == nil or other.Again == nil) "
                       "local a = dup.A() assert(a.Value() == 1) assert(__get_type(a) == 'dup.A')"),
              "");
    // The registry walk fails on it.
    host.reports.clear();
    // The registry sweep also fails on the duplicate, naming the type and both names.
    const kitfix::SweepResult walk = kitfix::RunRegistrySweep(host);
    ASSERT_FALSE(walk.failures.empty());
    EXPECT_EQ(walk.failures.front(), "declared twice: (anonymous namespace)::OnlyA as 'Again' after 'dup.A'");
}

// The sweep gives each enumeration parameter rows with values outside its declared ones, and each
// class a holder whose object was deleted: all refused with the kit's reports, or the sweep fails.
enum Level { LevelLow = 0, LevelHigh = 1 };
// No constant declares any of its values, so the sweep has nothing to pick values outside of.
enum Unnamed { UnnamedOne = 1 };
struct Gauge {
    Level level = LevelLow;
    void Set(Level l) { level = l; }
    int Get() const { return int(level); }
};

TEST(KitHosts, TheSweepRefusesOutOfRangeEnumerationsAndDeadHolders)
{
    TestHost host;
    {
        lb::CurrentHost scope(host);
        lb::Namespace ns("sweep");
        ns.Add(lb::Class<Gauge>("Gauge").Constructor<>().Method("Set", &Gauge::Set).Method("Get", &Gauge::Get)
                   .Constant("LevelLow", LevelLow).Constant("LevelHigh", LevelHigh));
        ns.Function("Read", +[](const Gauge& g) { return g.Get(); });
        host.Insert(ns);
    }
    kitfix::SweepResult walk = kitfix::RunRegistrySweep(host);
    // The declarations above give the sweep more than 50 calls, each refused or passed without a
    // failure.
    EXPECT_GT(walk.calls, 50);
    for (const std::string& f : walk.failures) ADD_FAILURE() << f;

    // An enumeration no constant declares has no range to check against: the sweep says so.
    {
        lb::CurrentHost scope(host);
        lb::Namespace ns("sweep");
        // Inserted into the same "sweep" table as before, adding one function with an undeclared
        // enumeration parameter.
        ns.Function("TakeUnnamed", +[](Unnamed) {});
        host.Insert(ns);
    }
    walk = kitfix::RunRegistrySweep(host);
    // Only the undeclared enumeration fails; the earlier declarations still pass.
    ASSERT_EQ(walk.failures.size(), 1u);
    EXPECT_EQ(walk.failures[0], "sweep.TakeUnnamed: enumeration parameter 1 has no declared values");
}

TEST(KitHosts, RecordsOfOneNameJoinOneTable)
{
    TestHost host;
    {
        lb::CurrentHost scope(host);
        lb::Namespace inner("inner");
        inner.Add(lb::Class<OnlyA>("A").Constructor<>());
        lb::Namespace outer("outer");
        // Moved into outer, so inner's class becomes outer.inner.A.
        outer.Add(std::move(inner));
        host.Insert(outer);
        // A second namespace named outer is inserted later and adds to the same table instead of
        // replacing it.
        lb::Namespace more("outer");
        more.Constant("Seven", 7);
        host.Insert(more);
    }
    EXPECT_EQ(host.Run("assert(outer.inner.A.__MLUABIND_LUANAMESPACEDESCRIPTIONTAG == 'outer.inner.A')"
                       "assert(outer.Seven == 7)"),
              "");
    EXPECT_NE(host.FindClass("outer.inner.A"), nullptr);
}

// EnsureTable: one fresh host per row; `before` runs first, `after` checks the tables.
struct EnsureRow {
    const char* before;
    const char* name;
    bool result;
    const char* after;
    // Null means the row expects no report at all.
    const char* report; // the one report expected, or null for none
};

TEST(KitHostHelpers, EnsureTableMakesWhatIsMissingAndLeavesTheRest)
{
    // Each row gives the Lua run first, the name passed to EnsureTable, the expected result, a
    // check run afterwards and the one expected report.
    const EnsureRow rows[] = {
        {"", "a", true, "assert(type(a) == 'table' and next(a) == nil)", nullptr},
        {"", "a.b.c", true, "assert(type(a.b.c) == 'table' and next(a.b.c) == nil)", nullptr},
        {"a = {keep = 1, b = {old = 2}}", "a.b.c", true,
         "assert(a.keep == 1 and a.b.old == 2 and type(a.b.c) == 'table')", nullptr},
        {"a = {b = {c = {x = 3}}} saved = a.b.c", "a.b.c", true, "assert(a.b.c == saved and saved.x == 3)", nullptr},
        {"a = {b = 5}", "a.b.c", false, "assert(a.b == 5)", nullptr},
        {"a = 'text'", "a.b", false, "assert(a == 'text')", nullptr},
        {"a = 'text'", "a", false, "assert(a == 'text')", nullptr},
        {"a = false", "a.b", false, "assert(a == false)", nullptr},
        {"function f() end", "f.x", false, "assert(type(f) == 'function')", nullptr},
        {"", "", true, "assert(rawget(_G, '') == nil)", nullptr},
        {"", "a..b", false, "assert(a == nil)", "can't make table 'a..b': a part of the name is empty"},
        {"", ".a", false, "assert(rawget(_G, '') == nil and a == nil)",
         "can't make table '.a': a part of the name is empty"},
        {"", "a.", false, "assert(a == nil)", "can't make table 'a.': a part of the name is empty"},
    };
    for (const EnsureRow& row : rows) {
        SCOPED_TRACE(std::string("EnsureTable(\"") + row.name + "\") after \"" + row.before + "\"");
        // A fresh host per row, so globals from one row never reach the next.
        TestHost host;
        lua_State* L = host.GetLuaState();
        ASSERT_EQ(host.Run(row.before), "");
        int top = lua_gettop(L);
        EXPECT_EQ(host.EnsureTable(row.name), row.result);
        // EnsureTable leaves the Lua stack as it found it, whatever the row.
        EXPECT_EQ(lua_gettop(L), top);
        EXPECT_EQ(host.Run(row.after), "");
        if (row.report) {
            ASSERT_EQ(host.reports.size(), 1u);
            EXPECT_EQ(host.reports.front(), row.report);
        } else {
            // Streaming front() is only evaluated when the expectation fails, that is when reports
            // holds something.
            EXPECT_TRUE(host.reports.empty()) << host.reports.front();
        }
    }
}

// Declarations walk their dotted names the same way, but report what they can't place.
TEST(KitHostHelpers, DeclarationsShareTheTablesAndReportWhatIsInTheWay)
{
    TestHost host;
    // Made before the declarations so they must reuse the tables, keeping kept.
    ASSERT_TRUE(host.EnsureTable("outer.inner"));
    ASSERT_EQ(host.Run("outer.inner.kept = 1 blocked = 5"), "");
    {
        lb::CurrentHost scope(host);
        lb::Namespace ns("outer.inner");
        ns.Constant("Seven", 7);
        host.Insert(ns);
        lb::Namespace bad("blocked.deeper");
        bad.Constant("Eight", 8);
        // blocked holds 5, so the constant can't be placed and a report names the blocking part.
        host.Insert(bad);
        lb::Namespace empty("x..y");
        empty.Constant("Nine", 9);
        // An empty name part is reported the same way EnsureTable reports it.
        host.Insert(empty);
    }
    EXPECT_EQ(host.Run("assert(outer.inner.kept == 1 and outer.inner.Seven == 7 and blocked == 5 and x == nil)"), "");
    ASSERT_EQ(host.reports.size(), 2u);
    EXPECT_EQ(host.reports[0], "can't declare blocked.deeper.Eight: blocked is not a table");
    EXPECT_EQ(host.reports[1], "can't declare 'x..y.Nine': a part of the name is empty");
}

TEST(KitHostHelpers, SetGlobalBindsAProgramObjectLuaDoesNotOwn)
{
    // Owned by the test on its stack; Lua only borrows it.
    kitfix::Tracked t(5);
    TestHost host;
    kitfix::Declare(host);
    const kitfix::Tracked& borrowed = kitfix::BorrowTracked(); // id 99
    const int deletedBefore = kitfix::Tracked::deleted;
    lua_State* L = host.GetLuaState();
    ASSERT_EQ(host.Run("g_Nil = 1 deep = {kept = 1}"), "");
    int top = lua_gettop(L);
    // A pointer binds the program's object itself, so Lua's SetId below changes t.
    EXPECT_TRUE(host.SetGlobal("g_Tracked", &t));
    // A const object reaches Lua typed 'test.Tracked const'.
    EXPECT_TRUE(host.SetGlobal("g_Const", &borrowed));
    // er is made inside the existing deep table, keeping deep.kept.
    EXPECT_TRUE(host.SetGlobal("deep.er.t", &t));
    // A null pointer sets the global to nil, overwriting g_Nil = 1.
    EXPECT_TRUE(host.SetGlobal("g_Nil", static_cast<kitfix::Tracked*>(nullptr)));
    // SetGlobal leaves the Lua stack balanced.
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(host.Run("assert(__get_typeex(g_Tracked) == 'test.Tracked', __get_typeex(g_Tracked)) "
                       "assert(g_Tracked.GetId() == 5) "
                       "g_Tracked.SetId(6) "
                       "assert(__get_typeex(g_Const) == 'test.Tracked const', __get_typeex(g_Const)) "
                       "assert(g_Const.GetId() == 99) "
                       "assert(deep.kept == 1 and deep.er.t.GetId() == 6) "
                       "assert(g_Nil == nil)"),
              "");
    EXPECT_EQ(t.id, 6) << "Lua reached the program's object, not a copy";
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    EXPECT_EQ(host.Run("g_Tracked = nil g_Const = nil deep = nil collectgarbage('collect')"), "");
    // Lua never owned these objects, so collecting the dropped globals deletes none of them.
    EXPECT_EQ(kitfix::Tracked::deleted, deletedBefore) << "dropping the globals deletes nothing";
}

TEST(KitHostHelpers, SetGlobalReportsWhatItCanNotSet)
{
    kitfix::Tracked t(5);
    OnlyA undeclared;
    TestHost host;
    kitfix::Declare(host);
    lua_State* L = host.GetLuaState();
    ASSERT_EQ(host.Run("blocked = 5 g_A = 1"), "");
    int top = lua_gettop(L);
    // OnlyA was never declared in this host, so the global stays 1 and a report names the class.
    EXPECT_FALSE(host.SetGlobal("g_A", &undeclared));
    // blocked holds 5, so no table can be made under it.
    EXPECT_FALSE(host.SetGlobal("blocked.t", &t));
    // An empty part in the name, so nothing named a is made.
    EXPECT_FALSE(host.SetGlobal("a..t", &t));
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(host.Run("assert(g_A == 1 and blocked == 5 and a == nil)"), "");
    ASSERT_EQ(host.reports.size(), 3u);
    EXPECT_EQ(host.reports[0].rfind("can't set g_A: class ", 0), 0u) << host.reports[0];
    EXPECT_NE(host.reports[0].find("OnlyA is not declared"), std::string::npos) << host.reports[0];
    EXPECT_EQ(host.reports[1], "can't declare blocked.t: blocked is not a table");
    EXPECT_EQ(host.reports[2], "can't declare 'a..t': a part of the name is empty");
}

TEST(KitHostHelpers, HelpersOnAHostWithoutAStateDoNothing)
{
    // A host with no Lua state, on which both helpers give false.
    lb::CHost none(nullptr);
    kitfix::Tracked t(1);
    EXPECT_FALSE(none.EnsureTable("a.b"));
    EXPECT_FALSE(none.SetGlobal("g_T", &t));
}

class KitCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test in this fixture starts from a host with the whole fixture declared.
        kitfix::Declare(host);
    }
    TestHost host;
};

TEST_F(KitCalls, CallLuaFunctionByDottedName)
{
    lua_State* L = host.GetLuaState();
    ASSERT_EQ(host.Run("ns = { inner = {} } function ns.inner.add(a, b) return a + b end "
                       "function fails() error('script failed %s') end "
                       "function text() return 'abc' end "
                       "function id(t) return t.GetId() end "
                       "function owned(t) return __get_typeex(t) end"),
              "");
    int top = lua_gettop(L);
    int sum = 0;
    // The dotted name walks nested tables; the extra arguments become the function's arguments and
    // its single result converts into sum, 2 + 3 = 5.
    EXPECT_TRUE(lb::CallLuaFunction(host, "ns.inner.add", sum, 2, 3));
    EXPECT_EQ(sum, 5);
    std::string s;
    EXPECT_TRUE(lb::CallLuaFunction(host, "text", s));
    EXPECT_EQ(s, "abc");
    kitfix::Tracked t(17);
    // A pointer reaches Lua as the program's object, so GetId reads 17 from t.
    EXPECT_TRUE(lb::CallLuaFunction(host, "id", sum, &t));
    EXPECT_EQ(sum, 17);
    EXPECT_TRUE(lb::CallLuaFunction(host, "owned", s, &t));
    // The type text has no "owned", since the object goes by pointer.
    EXPECT_EQ(s, "test.Tracked") << "objects go to Lua by pointer, not owned";
    EXPECT_TRUE(host.reports.empty());
    {
        // A value goes as a copy Lua owns: the script may keep it past the call.
        ASSERT_EQ(host.Run("function keep(v) kept = v return __get_typeex(v) end"), "");
        kitfix::Vec v(3, 4);
        // A value goes as a copy Lua owns, hence "owned".
        EXPECT_TRUE(lb::CallLuaFunction(host, "keep", s, v));
        EXPECT_EQ(s, "test.Vec owned");
        // Changing v after the call leaves Lua's copy at (3, 4), checked below.
        v = kitfix::Vec(0, 0);
    }
    ASSERT_EQ(host.Run("assert(kept.x == 3 and kept.y == 4) kept = nil collectgarbage()"), "");

    // Three failures, each with one report: a missing table on the path, a script error, and a
    // text result that can't convert to int.
    EXPECT_FALSE(lb::CallLuaFunction(host, "ns.missing.add", sum, 1, 2));
    EXPECT_FALSE(lb::CallLuaFunction(host, "fails", sum));
    EXPECT_FALSE(lb::CallLuaFunction(host, "text", sum));
    // A procedure ignores the return value, so the text that failed as an int is no error here.
    EXPECT_TRUE(lb::CallLuaProcedure(host, "text"));
    ASSERT_EQ(host.reports.size(), 3u);
    EXPECT_EQ(host.reports[0], "CallLuaFunction: error - can't find function ns.missing.add.");
    EXPECT_NE(host.reports[1].find("script failed %s"), std::string::npos) << host.reports[1];
    EXPECT_EQ(host.reports[2], "CallLuaFunction: return value can't be converted to desired type.");
    // Every call, failed or not, leaves the stack as it found it.
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(KitCalls, ObjectsMadeInsideACoroutineLandOnItsStack)
{
    lua_State* L = host.GetLuaState();
    const int top = lua_gettop(L);
    // The objects made inside the coroutine and the sum, 4 + 2 = 6, never touch the main stack.
    ASSERT_EQ(host.Run("local f = coroutine.wrap(function()\n"
                       "  local made = test.Vec(1, 2)\n"
                       "  local sum = made + test.Vec(3, 4)\n"
                       "  coroutine.yield(sum.x + made.y)\n"
                       "end)\n"
                       "assert(f() == 6)"),
              "");
    EXPECT_EQ(lua_gettop(L), top) << "nothing left on the main stack";
    EXPECT_TRUE(host.reports.empty());
}

// Objects the program hands to a Lua function run their const members there as any object does:
// by pointer, const pointer and reference, through a base class, through a pointer class, and
// tracked ones.
TEST_F(KitCalls, ConstMembersOfObjectsPassedToLua)
{
    ASSERT_EQ(host.Run("function value(w) return w.GetValue() end "
                       "function who(b) return b.Who() end "
                       "function ticks(t) return t.GetTicks() end "
                       "function kind(o) return __get_typeex(o) end "
                       "function keep(w) kept = w.GetValue() end"),
              "");
    // ptr holds the widget's reference for the whole test; the other forms borrow it.
    boost::intrusive_ptr<kitfix::Widget> ptr = kitfix::NewWidgetPtr(7);
    kitfix::Widget* w = ptr.get();
    const kitfix::Widget* cw = w;
    int n = 0;
    EXPECT_TRUE(lb::CallLuaFunction(host, "value", n, w));
    EXPECT_EQ(n, 7);
    n = 0;
    EXPECT_TRUE(lb::CallLuaFunction(host, "value", n, cw));
    EXPECT_EQ(n, 7);
    n = 0;
    EXPECT_TRUE(lb::CallLuaFunction(host, "value", n, *w));
    EXPECT_EQ(n, 7);
    n = 0;
    // The pointer class reaches GetValue through its up-cast to Widget.
    EXPECT_TRUE(lb::CallLuaFunction(host, "value", n, ptr));
    EXPECT_EQ(n, 7) << "through the pointer class's up-cast";
    // keep stores the result in a global, read back by the next Run.
    EXPECT_TRUE(lb::CallLuaProcedure(host, "keep", w));
    EXPECT_EQ(host.Run("assert(kept == 7)"), "");

    kitfix::Derived d;
    std::string s;
    EXPECT_TRUE(lb::CallLuaFunction(host, "who", s, &d));
    EXPECT_EQ(s, "Derived") << "a base class's const member on a derived object";
    // A const Base pointer to a Derived still dispatches to Derived's Who.
    EXPECT_TRUE(lb::CallLuaFunction(host, "who", s, static_cast<const kitfix::Base*>(&d)));
    EXPECT_EQ(s, "Derived");

    kitfix::Timer* timer = kitfix::ProgramTimer();
    timer->Tick();
    n = 0;
    EXPECT_TRUE(lb::CallLuaFunction(host, "ticks", n, timer));
    EXPECT_EQ(n, 1) << "a tracked object";
    // Deleted after the call, while Lua may still hold the timer.
    kitfix::DeleteProgramTimer();

    EXPECT_TRUE(lb::CallLuaFunction(host, "kind", s, w));
    EXPECT_EQ(s, "test.Widget");
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}

// What the program passes as const reaches the script const: a const pointer, and an object that
// can't be copied (it goes by reference, and the arguments are const references). The script's
// non-const calls are refused and change nothing; a plain pointer stays writable.
struct Unique {
    // Deleted copy constructor, so a Unique can only go to Lua by reference.
    int n = 4;
    Unique() = default;
    Unique(const Unique&) = delete;
    int Get() const { return n; }
    void Set(int v) { n = v; }
};

TEST_F(KitCalls, ConstArgumentsReachTheScriptConst)
{
    {
        lb::CurrentHost scope(host);
        lb::Namespace ns("const_args");
        ns.Add(lb::Class<Unique>("Unique").Method("Get", &Unique::Get).Method("Set", &Unique::Set));
        host.Insert(ns);
    }
    ASSERT_EQ(host.Run("function poke(o) local kind = __get_typeex(o) o.SetValue(1) return kind end "
                       "function poke_unique(u) local kind = __get_typeex(u) u.Set(1) return kind .. u.Get() end"),
              "");
    boost::intrusive_ptr<kitfix::Widget> ptr = kitfix::NewWidgetPtr(7);
    const kitfix::Widget* cw = ptr.get();
    std::string kind;
    // A const pointer arrives typed 'const', so SetValue is refused with one report and the value
    // stays 7.
    EXPECT_TRUE(lb::CallLuaFunction(host, "poke", kind, cw));
    EXPECT_EQ(kind, "test.Widget const");
    EXPECT_EQ(ptr->value, 7) << "a const object was changed by the script";
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_NE(host.reports[0].find("Can't match method to call 'test.Widget.SetValue const'"), std::string::npos)
        << host.reports[0];
    host.reports.clear();

    Unique u;
    // A Unique can't be copied, so it goes by const reference: Set is refused with one report and
    // Get still reads 4, giving 'const_args.Unique const4'.
    EXPECT_TRUE(lb::CallLuaFunction(host, "poke_unique", kind, u));
    EXPECT_EQ(kind, "const_args.Unique const4");
    EXPECT_EQ(u.n, 4);
    EXPECT_EQ(host.reports.size(), 1u);
    host.reports.clear();

    // A plain pointer is writable, so SetValue(1) reaches the widget with no report.
    EXPECT_TRUE(lb::CallLuaFunction(host, "poke", kind, ptr.get()));
    EXPECT_EQ(kind, "test.Widget");
    EXPECT_EQ(ptr->value, 1);
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}

TEST_F(KitCalls, LuaFunctionExistsLooksWithoutReporting)
{
    lua_State* L = host.GetLuaState();
    ASSERT_EQ(host.Run("ns = { inner = { f = function() end, n = 3 } } "
                       "trap = setmetatable({}, { __index = function() error('no peeking') end })"),
              "");
    const int top = lua_gettop(L);
    // ns.inner.n is a number, not a function; ns.inner.n.f stops at the number and "" finds
    // nothing, all without reporting.
    const std::pair<const char*, bool> cases[] = {
        {"ns.inner.f", true}, {"ns.inner.n", false}, {"ns.inner.g", false}, {"ns.missing.f", false},
        {"ns.inner.n.f", false}, {"print", true}, {"", false},
    };
    for (const auto& [name, found] : cases) EXPECT_EQ(lb::LuaFunctionExists(host, name), found) << name;
    EXPECT_TRUE(host.reports.empty()) << "absence is an answer, not an error";
    // The __index metamethod raises an error during the walk, which is reported once.
    EXPECT_FALSE(lb::LuaFunctionExists(host, "trap.f"));
    ASSERT_EQ(host.reports.size(), 1u) << "an error raised by the walk is reported";
    EXPECT_NE(host.reports[0].find("no peeking"), std::string::npos) << host.reports[0];
    // Neither a found name nor an error leaves anything on the stack.
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(KitCalls, CurrentHostNestsAroundCallsIntoLua)
{
    // Current() is null outside every CurrentHost scope.
    EXPECT_EQ(lb::CHost::Current(), nullptr);
    TestHost other;
    {
        lb::CurrentHost outer(other);
        ASSERT_EQ(host.Run("function probe() return 1 end"), "");
        int r = 0;
        // The call makes host current while it runs and puts other back afterwards.
        EXPECT_TRUE(lb::CallLuaFunction(host, "probe", r));
        EXPECT_EQ(lb::CHost::Current(), &other);
    }
    EXPECT_EQ(lb::CHost::Current(), nullptr);
}

// A bound call runs Lua that makes and frees temporaries of its own (cost-3 conversions), calls
// back into the program and declares into a second host: the outer call's temporary lives until
// the outer call returns, and the current host is the outer one again afterwards.
TEST_F(KitCalls, ReentrantCallsKeepOuterTemporariesAndTheCurrentHost)
{
    // Static because lua_register takes a plain function, and a lambda that captured other could
    // not convert to one.
    static TestHost* second = nullptr;
    TestHost other;
    second = &other;
    lua_register(host.GetLuaState(), "declare_into_second", [](lua_State* L) {
        kitfix::Declare(*second);
        // 'in the second host' has 18 characters; the second host's own call must work while the
        // first host's call is still running.
        const std::string error = second->Run("assert(test.NameLength('in the second host') == 18)");
        lua_pushstring(L, error.c_str());
        return 1;
    });
    const int alive = kitfix::Name::alive;
    // Inside Reenter the chunk makes 30 Name temporaries, collects garbage, declares into the
    // second host and calls NameLength again ('again', 5); the outer 'outer text' temporary must
    // survive all of it.
    EXPECT_EQ(host.Run("local inner = 'for i = 1, 30 do test.NameLength(\\'inner\\' .. i) end "
                       "collectgarbage(\\'collect\\') assert(declare_into_second() == \\'\\') "
                       "assert(test.NameLength(\\'again\\') == 5)' "
                       "assert(test.Reenter('outer text', inner))"),
              "");
    // Every temporary, outer and inner, is gone once the calls return.
    EXPECT_EQ(kitfix::Name::alive, alive) << "every temporary freed after its own call";
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    EXPECT_EQ(other.FindClass("test.Name") != nullptr, true);
    // Cleared so the static never points at the destroyed local host.
    second = nullptr;
}

// What each kind of declaration writes into its record (the shared parts run out of line).
const lb::Callable* MethodOf(const lb::ClassRecord* cls, const char* name, int overload = 0)
{
    // Walks methods in declaration order, counting overload down on each name match: overload 1
    // gives the second method with that name, and null means there are fewer.
    for (const lb::Callable* m : cls->methods)
        if (m->name == name && overload-- == 0) return m;
    return nullptr;
}

std::string SignatureText(lb::CHost& host, const lb::Callable* m)
{
    std::string out;
    m->Signature(host, out);
    return out;
}

TEST_F(KitCalls, RecordsKeepWhatTheDeclarationsSay)
{
    const lb::ClassRecord* vec = host.FindClass("test.Vec");
    const lb::ClassRecord* over = host.FindClass("test.Over");
    ASSERT_TRUE(vec && over);

    // Constructors: the class's name, their parameters, the copy constructor marked.
    ASSERT_EQ(vec->ctors.size(), 3u);
    // In declaration order: the default constructor, (float, float), and the copy constructor,
    // which alone is marked copyCtor.
    const int ctorParams[] = {0, 2, 1};
    const bool ctorCopies[] = {false, false, true};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(vec->ctors[i]->name, "Vec");
        EXPECT_EQ(vec->ctors[i]->nparams, ctorParams[i]);
        EXPECT_EQ(vec->ctors[i]->copyCtor, ctorCopies[i]);
    }
    EXPECT_EQ(SignatureText(host, vec->ctors[1]), "(float, float)");
    // Label's constructor was declared with Required{1}.
    EXPECT_EQ(host.FindClass("test.Label")->ctors[0]->required, 1u);

    // Methods: const members, parameter texts and kinds, adoption and required arguments.
    const lb::Callable* k = MethodOf(over, "K");
    // The second K, declared with the const signature.
    const lb::Callable* kConst = MethodOf(over, "K", 1);
    const lb::Callable* pair = MethodOf(over, "Pair");
    // The second H, the one taking a Vec.
    const lb::Callable* h = MethodOf(over, "H", 1);
    ASSERT_TRUE(k && kConst && pair && h);
    EXPECT_FALSE(k->isConst);
    EXPECT_TRUE(kConst->isConst);
    EXPECT_EQ(SignatureText(host, k), "()");
    EXPECT_EQ(SignatureText(host, pair), "(int, float)");
    EXPECT_EQ(SignatureText(host, h), "(const test.Vec&)");
    // Pair has only number parameters and H has an object parameter, and the records set
    // costByTypes differently for them.
    EXPECT_TRUE(pair->costByTypes);
    EXPECT_FALSE(h->costByTypes);
    std::vector<lb::ParamInfo> params;
    pair->Params(params);
    // Params appends: two entries from Pair, then one from H, three in all.
    h->Params(params);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].kind, lb::ParamInfo::Number);
    EXPECT_EQ(params[1].kind, lb::ParamInfo::Number);
    EXPECT_EQ(params[2].kind, lb::ParamInfo::Object);
    EXPECT_EQ(params[2].typeId, vec->typeId);
    EXPECT_EQ(MethodOf(host.FindClass("test.Keeper"), "Take")->adopt, 1);
    EXPECT_EQ(MethodOf(host.FindClass("test.Shelf"), "Add")->required, 1u);

    // Operators: a method operator on the object, a free one taking both operands.
    ASSERT_EQ(vec->operators[lb::OpAdd].size(), 1u);
    EXPECT_EQ(vec->operators[lb::OpAdd][0]->name, "__add");
    // A method operator keeps the left operand as the object, not as an argument.
    EXPECT_FALSE(vec->operators[lb::OpAdd][0]->operandsAsArgs);
    const lb::ClassRecord* id = host.FindClass("test.Id");
    ASSERT_EQ(id->operators[lb::OpAdd].size(), 1u);
    // A free operator receives both operands as arguments and is recorded as const.
    EXPECT_TRUE(id->operators[lb::OpAdd][0]->operandsAsArgs);
    EXPECT_TRUE(id->operators[lb::OpAdd][0]->isConst);

    // Properties and constants.
    ASSERT_EQ(vec->properties.size(), 4u);
    // In declaration order: two data members, the read-only Len, and X2 with its getter and
    // setter.
    const char* propNames[] = {"x", "y", "Len", "X2"};
    const bool propData[] = {true, true, false, false};
    const bool propSetters[] = {true, true, false, true};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(vec->properties[i]->name, propNames[i]);
        EXPECT_EQ(vec->properties[i]->isData, propData[i]);
        EXPECT_EQ(vec->properties[i]->hasSetter, propSetters[i]);
    }
    const lb::ClassRecord* line = host.FindClass("test.Line");
    ASSERT_EQ(line->properties.size(), 4u);
    // properties[1] is fixed, a const member; properties[3] is anchor, a pointer to a const Vec.
    EXPECT_FALSE(line->properties[1]->assignable) << "a const member";
    EXPECT_TRUE(line->properties[3]->constVariable) << "a pointer to a const object";
    ASSERT_EQ(vec->constants.size(), 2u);
    EXPECT_EQ(vec->constants[0].name, "Dims");
    // AllBits was declared as 0xffffffffu and is stored as -1, the value those 32 bits have as a
    // signed int.
    EXPECT_EQ(vec->constants[1].number, -1.0);

    // Free functions.
    const lb::FunctionGroup* textLength = host.FindFunction("test.TextLength");
    ASSERT_TRUE(textLength && textLength->overloads.size() == 1);
    // TextLength was declared with Required{1}.
    EXPECT_EQ(textLength->overloads[0]->required, 1u);
    EXPECT_EQ(host.FindFunction("test.NewTrackedAdopted")->overloads[0]->adopt, -1);
}

// Every member of every fixture class, called with nil, a wrong type, too few and too many
// arguments, gives a report or a Lua error; never a crash (this runs under ASan).
TEST_F(KitCalls, BadArgumentsNeverCrash)
{
    lua_State* L = host.GetLuaState();
    // Method and property names per class, from the host's own records.
    lua_newtable(L);
    for (lb::ClassRecord* cls : host.Classes()) {
        lua_newtable(L);
        int i = 1;
        for (const lb::Callable* m : cls->methods) {
            lua_pushstring(L, m->name.c_str());
            lua_rawseti(L, -2, i++);
        }
        for (const lb::Property* p : cls->properties) {
            lua_pushstring(L, p->name.c_str());
            lua_rawseti(L, -2, i++);
        }
        lua_setfield(L, -2, cls->fullName.c_str());
    }
    lua_setglobal(L, "members");
    // Every class gets at least one instance; each member is read, called and assigned with every
    // argument set, and each free function and class is called with them; a test class with
    // members but no instance makes the script fail.
    const char* sweep = R"lua(
      local instances = {
        test.Vec(), test.Over(), test.Tracked(), test.Keeper(), test.Name("n"), test.Widget(),
        test.WidgetPtrT(test.Widget()), test.DerivedAsBase(), test.Derived(), test.GetItems(2),
        test.Thrower(), __const(test.Vec()), test.WidgetPtrT(nil), test.Line(), test.ConstLine(),
        test.Timer(), test.ProgramTimer(), test.Id("i"), test.Numbers(), test.Numbers().First(),
        test.Shelf(), test.Shelf().GetItems(), __const(test.Shelf()).GetItems(), test.Shelf().Front(),
        test.Shelf().GetLabelled(), __const(test.Shelf()).GetLabelled(), test.Label("l"), test.Painter(),
      }
      test.DeleteProgramTimer()
      local covered = {}
      local argsets = {
        {n = 0}, {n = 1, nil}, {n = 1, "wrong"}, {n = 1, {}}, {n = 1, true}, {n = 1, function() end},
        {n = 2, nil, nil}, {n = 1, test.Vec()}, {n = 1, test.Tracked()},
        {n = 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
      }
      calls, reported, raised = 0, 0, 0
      local function try(f, args)
        local before = report_count()
        local ok = pcall(f, unpack(args, 1, args.n))
        calls = calls + 1
        if not ok then raised = raised + 1 end
        if report_count() > before then reported = reported + 1 end
        return ok, report_count() > before
      end
      tooManyClean = true
      for _, obj in ipairs(instances) do
        local class = __get_type(obj)
        covered[class] = true
        for _, name in ipairs(members[class] or {}) do
          local _, member = pcall(function() return obj[name] end)
          for _, args in ipairs(argsets) do
            if type(member) == "function" then
              local ok, rep = try(member, args)
              if args.n == 11 and ok and not rep then tooManyClean = false end
            end
            try(function(v) obj[name] = v end, args)
          end
        end
      end
      for name, class in pairs(test) do
        for _, args in ipairs(argsets) do
          if type(class) == "table" and getmetatable(class) then try(class, args) end
          if type(class) == "function" then
            local ok, rep = try(class, args)
            if args.n == 11 and ok and not rep then tooManyClean = false end
          end
        end
      end
      for class in pairs(members) do
        if class:sub(1, 5) == "test." and not covered[class] and #members[class] > 0 then
          error("no instance of " .. class)
        end
      end
      collectgarbage("collect")
    )lua";
    // The closure carries the host as an upvalue, so report_count reads how many reports the calls
    // so far have made.
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, [](lua_State* S) {
        auto* h = static_cast<TestHost*>(lua_touserdata(S, lua_upvalueindex(1)));
        lua_pushinteger(S, lua_Integer(h->reports.size()));
        return 1;
    }, 1);
    lua_setglobal(L, "report_count");
    ASSERT_EQ(host.Run(sweep), "");
    lua_getglobal(L, "calls");
    int calls = int(lua_tointeger(L, -1));
    lua_getglobal(L, "tooManyClean");
    bool clean = lua_toboolean(L, -1);
    lua_pop(L, 2);
    // With every class, member and argument set, the sweep makes over 500 calls.
    EXPECT_GT(calls, 500);
    // An eleven-argument call that ran without a report clears tooManyClean.
    EXPECT_TRUE(clean) << "a call with eleven arguments ran without a report";
    EXPECT_FALSE(host.reports.empty());
    // The sweep may have held widgets through HoldWidget; releasing them keeps them from outliving
    // the test.
    kitfix::ReleaseHeldWidgets();
}

TEST(KitHeap, FixedBlockReusesFreedMemoryAndFailsCleanly)
{
    // One fixed block of 4096 bytes that the heap hands out and takes back.
    lb::CLuaHeap heap(4096);
    void* a = heap.Realloc(nullptr, 0, 24);
    void* b = heap.Realloc(nullptr, 0, 1000);
    ASSERT_TRUE(a && b);
    // BytesInUse counts the requested sizes, 24 + 1000.
    EXPECT_EQ(heap.BytesInUse(), 24u + 1000u);
    std::memset(b, 7, 1000);
    // Growing moves the block and copies it, so byte 999 is still 7.
    void* c = heap.Realloc(b, 1000, 2000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(c)[999], 7);
    // 8000 bytes exceed the whole block, so the request gives null.
    EXPECT_EQ(heap.Realloc(nullptr, 0, 8000), nullptr) << "nothing fits: null, no exit";
    void* shrunk = heap.Realloc(c, 2000, 100);
    EXPECT_EQ(shrunk, c) << "a shrink stays in place";
    // 2900 bytes only fit because the shrink gave back c's tail.
    void* tail = heap.Realloc(nullptr, 0, 2900);
    EXPECT_NE(tail, nullptr) << "the shrunk tail went back to the heap";
    // b's 1000 bytes were freed when c moved, so a 900-byte request lands there.
    void* reused = heap.Realloc(nullptr, 0, 900);
    EXPECT_EQ(reused, b) << "the freed large block is used again";
    // A size of 0 frees, as in Lua's allocator contract; afterwards nothing is in use.
    for (auto [p, n] : {std::pair{shrunk, 100}, {tail, 2900}, {reused, 900}, {a, 24}})
        heap.Realloc(p, size_t(n), 0);
    EXPECT_EQ(heap.BytesInUse(), 0u);
}

TEST(KitHeap, ExhaustedHeapRaisesLuaMemoryErrorAndStateSurvives)
{
    lb::CLuaHeap heap(512 * 1024);
    // The Lua state takes all its memory from the 512 KiB heap.
    lua_State* L = lua_newstate(lb::LuaHeapAlloc, &heap);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    // Ten million strings can't fit in 512 KiB, so the loop must run out of memory.
    ASSERT_EQ(luaL_loadstring(L, "local t = {} for i = 1, 1e7 do t[i] = tostring(i) end"), 0);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
    lua_pop(L, 1);
    // The failed table is garbage now, so collecting gives its memory back before the next chunk.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(luaL_dostring(L, "x = 1 + 1"), 0);
    lua_close(L);
    // Closing the state returns every byte to the heap.
    EXPECT_EQ(heap.BytesInUse(), 0u);
}

// A Lua heap over malloc whose limit a test moves: a state that has a few bytes left.
struct LimitedHeap {
    size_t inUse = 0;
    size_t limit = SIZE_MAX;
    // Follows Lua's allocator contract: a size of 0 frees; growth past the limit gives null;
    // shrinking is never refused. With inUse 1000 and limit 1008, growing a block from 16 to 32
    // bytes needs 1016 and is refused.
    static void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize)
    {
        auto* heap = static_cast<LimitedHeap*>(ud);
        if (nsize == 0) {
            std::free(ptr);
            heap->inUse -= osize;
            return nullptr;
        }
        if (nsize > osize && heap->inUse - osize + nsize > heap->limit) return nullptr;
        void* p = std::realloc(ptr, nsize);
        // inUse changes only when realloc succeeds, so a failed growth leaves the count as it was.
        if (p) heap->inUse = heap->inUse - osize + nsize;
        return p;
    }
};

int PanicLoudly(lua_State* L)
{
    // A failure that escapes every protected call shows its message on stderr.
    std::fprintf(stderr, "the heap test reached Lua's panic: %s\n", lua_tostring(L, -1));
    return 0;
}

// Every kind of entry into the kit runs against a heap that has 0, 8, 16... bytes left, so the
// memory error falls on each allocation of its path in turn: each attempt either works or ends in
// "not enough memory" (raised to the script, or reported for a call from the program), nothing
// aborts, nothing the attempt made outlives it, and the state works once memory is back.
TEST(KitHeap, EveryEntryReportsAnExhaustedHeapAndKeepsNothing)
{
    LimitedHeap heap;
    lua_State* L = lua_newstate(&LimitedHeap::Alloc, &heap);
    ASSERT_NE(L, nullptr);
    lua_atpanic(L, PanicLoudly);
    {
        // The host runs on the state made above, over the limited heap.
        TestHost host(L);
        kitfix::Declare(host);
        // line, timer, shelf and vec are made once here, so each kind below reuses them instead of
        // counting their cost.
        ASSERT_EQ(host.Run("line = test.Line() timer = test.Timer() shelf = test.Shelf() "
                           "shelf.Add(test.WidgetPtrT(test.Widget())) vec = test.Vec(1, 2) "
                           "function handler(t, v, s) return t.GetId() + v.x + #s end "
                           "kinds = {"
                           "  function() return test.MakeTracked(5) end,"
                           "  function() return test.BorrowTracked() end,"
                           "  function() return test.NewTrackedAdopted(4) end,"
                           "  function() return tostring(vec) end,"
                           "  function() return test.Tracked(3) end,"
                           "  function() return test.Tracked(test.NameLength('made for the call')) end,"
                           "  function() return line.from end,"
                           "  function() return timer.origin end,"
                           "  function() return vec + vec end,"
                           "  function() return test.Over().K() end,"
                           "  function() return shelf.GetItems().Get() end,"
                           "  function() return shelf.Front() end,"
                           "  function() return __cast(test.Derived(), 'test.Base') end,"
                           "  function() return __get_rtti_type(vec) end,"
                           "}"),
                  "");
        lua_getglobal(L, "kinds");
        // 14 script kinds here, then 3 program entries, 17 in all.
        const int kinds = int(lua_objlen(L, -1));
        lua_pop(L, 1);
        kitfix::Tracked tracked(7);
        const int fromProgram = 3; // the handler call, SetGlobal, a declaration
        for (int kind = 1; kind <= kinds + fromProgram; ++kind) {
            int failed = 0, worked = 0;
            const bool failedBefore = ::testing::Test::HasFailure();
            // 769 attempts per kind, each with 8 more bytes than the last, so the memory error
            // lands on each allocation of the path in turn.
            for (size_t slack = 0; slack <= 6144; slack += 8) {
                const int tracked0 = kitfix::Tracked::alive, names0 = kitfix::Name::alive;
                const long counted0 = qz::misc::CRefCountedObj::LiveCount();
                // Collect first, then stop the collector, so inUse holds only live data and no
                // collection runs during the attempt.
                lua_gc(L, LUA_GCCOLLECT, 0);
                lua_gc(L, LUA_GCSTOP, 0);
                heap.limit = heap.inUse + slack;
                bool ok = true;
                std::string error;
                if (kind <= kinds) {
                    lua_getglobal(L, "kinds");
                    lua_rawgeti(L, -1, kind);
                    // A direct lua_pcall goes through no kit entry, so the scope makes this host
                    // current itself.
                    lb::CurrentHost scope(host);
                    if (lua_pcall(L, 0, 1, 0) != 0) {
                        ok = false;
                        error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no text)";
                    }
                    // Drops the result or the error message, so every attempt starts on an empty
                    // stack.
                    lua_settop(L, 0);
                } else if (kind == kinds + 1) {
                    int n = 0;
                    // handler gives 7 + 1 + 3 = 11 from the id, v.x and the text length.
                    ok = lb::CallLuaFunction(host, "handler", n, &tracked, kitfix::Vec(1, 2), std::string("abc"));
                    EXPECT_TRUE(!ok || n == 11);
                } else if (kind == kinds + 2) {
                    ok = host.SetGlobal("test.globals.tracked", &tracked);
                } else {
                    lb::CurrentHost scope(host);
                    // A new namespace name per attempt, so each declaration places new entries
                    // instead of meeting earlier ones.
                    lb::Namespace ns("declared" + std::to_string(slack));
                    ns.Function("Echo", &kitfix::EchoWide).Constant("Seven", 7);
                    host.Insert(ns);
                    // A declaration fails through reports, not a return value.
                    ok = host.reports.empty();
                }
                // Memory is back before any check, so checking and collecting can't fail.
                heap.limit = SIZE_MAX;
                lua_gc(L, LUA_GCRESTART, 0);
                // A program entry reports instead of raising: exactly one report must carry the
                // message.
                if (!ok && error.empty()) {
                    EXPECT_EQ(host.reports.size(), 1u) << "kind " << kind << ", " << slack << " bytes left";
                    if (!host.reports.empty()) error = host.reports.front();
                }
                if (!ok) {
                    EXPECT_NE(error.find("not enough memory"), std::string::npos)
                        << "kind " << kind << ", " << slack << " bytes left: " << error;
                }
                host.reports.clear();
                (ok ? worked : failed)++;
                // After a collection, whatever the attempt made must be gone: the live counts of
                // Tracked, Name and counted objects equal their values before the attempt.
                lua_gc(L, LUA_GCCOLLECT, 0);
                EXPECT_EQ(kitfix::Tracked::alive, tracked0) << "kind " << kind << ", " << slack << " bytes left";
                EXPECT_EQ(kitfix::Name::alive, names0) << "kind " << kind << ", " << slack << " bytes left";
                EXPECT_EQ(qz::misc::CRefCountedObj::LiveCount(), counted0) << "kind " << kind << ", " << slack;
                // No per-call temporary storage may stay in use after an attempt.
                EXPECT_EQ(host.TempMark(), 0u);
                // Stops this kind's loop at its first failure, so one fault gives one message
                // instead of hundreds.
                if (::testing::Test::HasFailure() && !failedBefore) break;
            }
            // Both outcomes must occur, or the slack range never reached this kind's failing or
            // working point.
            EXPECT_GT(failed, 0) << "kind " << kind << " never met the limit";
            EXPECT_GT(worked, 0) << "kind " << kind << " never had room enough";
        }
        // Memory is back: the state works as before.
        EXPECT_EQ(host.Run("assert(test.MakeTracked(2).GetId() == 2) assert(line.from.x == 0) "
                           "assert(shelf.GetItems().Get().GetValue() == 0)"),
                  "");
        int n = 0;
        // A call from the program works again, with the same 11 as before.
        EXPECT_TRUE(lb::CallLuaFunction(host, "handler", n, &tracked, kitfix::Vec(1, 2), std::string("abc")));
        EXPECT_EQ(n, 11);
        EXPECT_TRUE(host.reports.empty()) << host.reports.front();
        // Closed while the host's records live: the holders' finalizers read them.
        lua_close(L);
    }
    // The sweep of kinds may have held widgets; releasing them keeps them from outliving the test.
    kitfix::ReleaseHeldWidgets();
}

} // namespace
