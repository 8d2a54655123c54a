/*
 * Binds C++ declarations to a Lua state that CHost either opens on the shared heap or borrows.
 * Declarations become ClassRecord and Callable records gathered in Namespace lists; Insert writes
 * them into nested Lua tables, and Resolve plus PushMetatable build each class's member entries
 * and metatable lazily on first use. Every fallible Lua work runs as a protected step: RunStep
 * calls the StepEntry function stored by OpenHelpers under m_StepRef, turns Lua errors into
 * PushFailed and rethrows C++ exceptions after pcall returns. OpenHelpers must therefore succeed
 * before any step, and PushObject wraps objects in holder userdata.
 */
#include "luabind/host.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <unordered_set>

#include "luabind/declare.h"
#include "luabind/dispatch.h"
#include "luabind/heap.h"
#include "diag/log.h"

namespace qz::luabind {

namespace {
// Stack of running hosts: Current gives the innermost, and IsRunning searches the whole stack, so
// a host counts while any nested entry is active.
std::vector<CHost*> g_Current;
// Type ids index m_ByType directly, since RegisterType grows that vector to typeId + 1.
std::atomic<size_t> g_NextTypeId{0};

// kTag marks each class table with its full name; kStorage names a global table that maps full
// class names to their metatables.
const char* const kTag = "__MLUABIND_LUANAMESPACEDESCRIPTIONTAG";
const char* const kStorage = "__MLUABIND_LUAOPERATORCLOSURESSTORAGE";

// Prints the error on stderr; once the handler returns, Lua ends the process.
int Panic(lua_State* L)
{
    const char* msg = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", msg ? msg : "");
    return 0;
}

// A protected step: the function and its data arrive as one light userdata, so calling a step
// allocates nothing outside the protection.
struct StepJob {
    int (*step)(lua_State*, void*);
    void* data;
    std::exception_ptr thrown;
};

int StepEntry(lua_State* L)
{
    // The job is argument 1, as pushed by RunStep; a parent value, when given, is argument 2.
    auto* job = static_cast<StepJob*>(lua_touserdata(L, 1));
    try {
        return job->step(L, job->data);
    } catch (...) {
        // No C++ exception may cross Lua's C frames: it is thrown again once the step is over.
        job->thrown = std::current_exception();
    }
    // No results here, so pcall pads the requested count with nils, which RunStep pops before
    // rethrowing.
    return 0;
}

// Table fields named by a view (dotted names are cut into parts without copies).
void GetField(lua_State* L, int table, std::string_view key)
{
    lua_pushlstring(L, key.data(), key.size());
    // Pushing the key shifts relative indices by one, e.g. -1 becomes -2.
    lua_gettable(L, table < 0 ? table - 1 : table);
}

// Sets table[key] to the value on the top, which is popped.
void SetField(lua_State* L, int table, std::string_view key)
{
    // Made absolute first so the pushes below don't move it, e.g. a top of 5 and table -2 give 4;
    // the key is then slid under the value and lua_settable pops both.
    if (table < 0) table = lua_gettop(L) + table + 1;
    lua_pushlstring(L, key.data(), key.size());
    lua_insert(L, -2);
    lua_settable(L, table);
}
} // namespace

void RefuseCall(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Messages longer than 1023 characters are cut off.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw CallRefused{text};
}

size_t NextTypeId()
{
    return g_NextTypeId++;
}

const char* OperatorName(int op)
{
    static const char* const names[OpCount] = {"__add", "__sub", "__mul", "__div", "__mod", "__unm",
                                               "__eq", "__lt", "__le", "__tostring", "__concat", "__call"};
    // The names must stay in the order of the operator codes; an out-of-range code gives "".
    return op >= 0 && op < OpCount ? names[op] : "";
}

Callable::Callable(int params, bool constMember, bool costsByTypes)
    : nparams(params), isConst(constMember), costByTypes(costsByTypes)
{
}
Callable::~Callable() = default;
Property::Property(bool data, bool setter, bool constVar, bool canAssign)
    : isData(data), hasSetter(setter), constVariable(constVar), assignable(canAssign)
{
}
Property::~Property() = default;

const Ancestor* ClassRecord::FindAncestor(const ClassRecord* target) const
{
    // Searches the list ResolveAncestors fills, so it finds nothing for a class not yet resolved.
    for (const Ancestor& a : ancestors)
        if (a.cls == target) return &a;
    return nullptr;
}

CHost::CHost()
{
    // Every host allocates from the single shared heap, passed as the allocator's user data.
    m_L = lua_newstate(LuaHeapAlloc, &SharedLuaHeap());
    // Only a state opened here is closed by CloseState; a borrowed one is left to its owner.
    m_OwnsState = m_L != nullptr;
    if (!m_L) {
        qz::diag::CLog::Instance().Write("lua", qz::diag::LogError, "%s", "can't open a Lua state");
        return;
    }
    lua_atpanic(m_L, Panic);
    m_Temps.reserve(16);
    OpenHelpers();
}

CHost::CHost(lua_State* L) : m_L(L)
{
    m_Temps.reserve(16);
    // A borrowed state keeps its own panic handler; only the helpers are installed.
    if (m_L) OpenHelpers();
}

CHost::~CHost()
{
    // Closing runs the finalizers of held objects, which may still reach owned records, so those
    // are released afterwards.
    CloseState();
    // Records go with the host, after Lua has released the objects it owned.
    m_Owned.clear();
}

void CHost::RunStep(lua_State* L, int (*step)(lua_State*, void*), void* data, int parentIndex, int results)
{
    if (!L) L = m_L;
    // A relative index is made absolute before the function and job are pushed above it;
    // pseudo-indices are left alone. E.g. top 3 and -1 give 3.
    if (parentIndex < 0 && parentIndex > LUA_REGISTRYINDEX) parentIndex = lua_gettop(L) + parentIndex + 1;
    StepJob job{step, data, nullptr};
    // StepEntry as stored by OpenHelpers.
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_StepRef);
    lua_pushlightuserdata(L, &job);
    if (parentIndex) lua_pushvalue(L, parentIndex);
    // One or two arguments: the job and, when asked, a copy of the parent value.
    if (lua_pcall(L, parentIndex ? 2 : 1, results, 0) != 0) {
        const char* msg = lua_tostring(L, -1);
        std::string text = msg ? msg : "a protected step failed";
        lua_pop(L, 1);
        // A Lua error, including a memory error from the heap, is popped and rethrown as
        // PushFailed.
        throw PushFailed(std::move(text));
    }
    // The step threw: pcall still left `results` values, which are dropped before the exception
    // continues.
    if (job.thrown) {
        lua_pop(L, results);
        std::rethrow_exception(job.thrown);
    }
}

// Runs body(L) in a protected step on this host's state; any exception, including a Lua error
// turned into PushFailed, is logged with `what` and gives false.
template <class F>
bool CHost::Protected(const char* what, F&& body)
{
    using Body = std::remove_reference_t<F>;
    struct Call {
        static int Run(lua_State* L, void* data)
        {
            (*static_cast<Body*>(data))(L);
            return 0;
        }
    };
    try {
        RunStep(m_L, &Call::Run, &body, 0, 0);
        return true;
    } catch (const std::exception& e) {
        ReportError("can't %s: %s", what, e.what());
    } catch (...) {
        ReportError("can't %s", what);
    }
    return false;
}

void CHost::CloseState()
{
    if (m_L && m_OwnsState) lua_close(m_L);
    // Cleared so a second call does nothing to Lua; every remaining temporary is then released.
    m_L = nullptr;
    DropTemps(0);
}

void CHost::ReportError(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // Messages longer than 4095 characters are cut off.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qz::diag::CLog::Instance().Write("lua", qz::diag::LogError, "%s", text);
}

CHost* CHost::Current()
{
    return g_Current.empty() ? nullptr : g_Current.back();
}

void CHost::PushCurrent(CHost* host)
{
    g_Current.push_back(host);
}

void CHost::PopCurrent()
{
    if (!g_Current.empty()) g_Current.pop_back();
}

bool CHost::IsRunning(const CHost* host)
{
    return std::find(g_Current.begin(), g_Current.end(), host) != g_Current.end();
}

// Tracks an enumeration's lowest and highest declared values and the OR of all values; flags is
// cleared by any negative value or one with more than one bit set, e.g. 1, 2, 4 keep it, 3 clears
// it, 0 keeps it.
void CHost::NoteEnumValue(size_t typeId, int64_t value)
{
    auto [it, fresh] = m_Enums.try_emplace(typeId);
    EnumRange& r = it->second;
    if (fresh || value < r.low) r.low = value;
    if (fresh || value > r.high) r.high = value;
    r.bits |= uint64_t(value);
    if (value < 0 || (value & (value - 1)) != 0) r.flags = false;
}

void CHost::KeepOwned(void* object, void (*drop)(void*))
{
    // Each record is released by its own function when m_Owned is cleared in the destructor, after
    // the state closes.
    m_Owned.emplace_back(object, drop);
}

ClassRecord* CHost::NewClass()
{
    auto* cls = Keep<ClassRecord>();
    // The back-pointer lets declaration helpers look up bases and report errors through the host.
    cls->host = this;
    return cls;
}

ClassRecord* CHost::FindClass(std::string_view fullName) const
{
    // m_ByName is filled by InsertClass, so only inserted classes are found by name.
    auto it = m_ByName.find(std::string(fullName));
    return it == m_ByName.end() ? nullptr : it->second;
}

FunctionGroup* CHost::FindFunction(std::string_view fullName) const
{
    auto it = m_Functions.find(std::string(fullName));
    return it == m_Functions.end() ? nullptr : it->second;
}

std::vector<const FunctionGroup*> CHost::Functions() const
{
    std::vector<const FunctionGroup*> out;
    for (const auto& [name, group] : m_Functions) out.push_back(group);
    // Sorted by full name, so the order does not depend on the hash map.
    std::sort(out.begin(), out.end(),
              [](const FunctionGroup* a, const FunctionGroup* b) { return a->fullName < b->fullName; });
    return out;
}

// Releases temporaries last-in first-out down to `mark` entries; a release that throws is logged
// and skipped so the rest still go.
void CHost::DropTempsAbove(size_t mark)
{
    while (m_Temps.size() > mark) {
        Temp t = m_Temps.back();
        m_Temps.pop_back();
        if (t.drop && t.object) {
            try {
                t.drop(t.object);
            } catch (...) {
                qz::diag::CLog::Instance().Write("lua", qz::diag::LogError, "%s",
                                                 "a temporary's release threw; ignored");
            }
        }
    }
}

namespace detail {

ClassRecord* BeginClass(CHost& host, const char* name, size_t typeId, const std::type_info& type)
{
    ClassRecord* cls = host.NewClass();
    cls->name = name ? name : "";
    cls->fullName = cls->name;
    cls->type = &type;
    cls->typeId = typeId;
    // A class already registered for this type id wins; the new record is still returned so the
    // declaration chain runs, but AddClass drops it.
    if (ClassRecord* first = host.FindClass(typeId)) {
        // Slices of one class declared in two places would shadow each other: the first one
        // stays, the second is built aside and never reaches Lua.
        host.ReportError("class %s (%s) is already declared as %s; the second declaration is ignored",
                         cls->name.c_str(), Demangle(type).c_str(), first->fullName.c_str());
        cls->discarded = true;
        host.NoteDiscarded(cls);
        return cls;
    }
    host.RegisterType(cls);
    return cls;
}

void AddMethod(ClassRecord* cls, Callable* m, const char* name, Adopt adopt, Required required)
{
    m->name = name;
    m->adopt = adopt.n;
    m->required = required.mask;
    cls->methods.push_back(m);
}

void AddConstructor(ClassRecord* cls, Callable* ctor, Adopt adopt, Required required, bool copyCtor)
{
    ctor->name = cls->name;
    ctor->adopt = adopt.n;
    ctor->required = required.mask;
    ctor->copyCtor = copyCtor;
    cls->ctors.push_back(ctor);
}

void AddOperator(ClassRecord* cls, Callable* m, OperatorCode op, Adopt adopt, bool operandsAsArgs)
{
    m->name = OperatorName(op);
    m->adopt = adopt.n;
    // Operators taking both operands as arguments are always treated as const members.
    if (operandsAsArgs) {
        m->isConst = true;
        m->operandsAsArgs = true;
    }
    cls->operators[op].push_back(m);
}

void AddProperty(ClassRecord* cls, Property* p, const char* name)
{
    p->name = name;
    cls->properties.push_back(p);
}

void AddConstant(ClassRecord* cls, const char* name, double value)
{
    cls->constants.push_back({name, value, nullptr, nullptr});
}

Callable* NameFunction(Callable* fn, const char* name, Adopt adopt, Required required)
{
    fn->name = name;
    fn->adopt = adopt.n;
    fn->required = required.mask;
    return fn;
}

void AddBase(ClassRecord* cls, size_t baseTypeId, const std::type_info& baseType, Convert up,
             Convert down, bool inheritance)
{
    // The base must be registered before the derived class names it; otherwise the link is
    // reported and left out.
    ClassRecord* base = cls->host->FindClass(baseTypeId);
    if (!base) {
        cls->host->ReportError("base class %s of %s is not declared",
                               Demangle(baseType).c_str(), cls->name.c_str());
        return;
    }
    cls->bases.push_back({base, up, down, inheritance});
}

} // namespace detail

void CHost::RegisterType(ClassRecord* cls)
{
    // Gaps left by ids not yet declared stay null; m_Classes keeps declaration order.
    if (m_ByType.size() <= cls->typeId) m_ByType.resize(cls->typeId + 1, nullptr);
    m_ByType[cls->typeId] = cls;
    m_Classes.push_back(cls);
}

// Namespace lists.
std::string Namespace::Prefixed(const std::string& name) const
{
    // Names gain one prefix per level: class C in "b" becomes "b.C", and adding that list to "a"
    // makes it "a.b.C".
    if (m_Name.empty()) return name;
    return m_Name + "." + name;
}

Namespace& Namespace::AddClass(ClassRecord* cls)
{
    // A discarded duplicate never reaches a list and so never reaches Lua.
    if (cls->discarded) return *this;
    cls->fullName = Prefixed(cls->fullName);
    m_Classes.push_back(cls);
    return *this;
}

Namespace& Namespace::AddFunction(Callable* fn)
{
    fn->name = Prefixed(fn->name);
    m_Functions.push_back(fn);
    return *this;
}

Namespace& Namespace::Constant(const char* name, double value)
{
    return AddConstant(qz::luabind::Constant{name, value, nullptr, nullptr});
}

Namespace& Namespace::AddConstant(qz::luabind::Constant c)
{
    c.name = Prefixed(c.name);
    m_Constants.push_back(std::move(c));
    return *this;
}

// Moves the child's entries in, prefixed with this list's name, and leaves the child empty.
Namespace& Namespace::Add(Namespace&& child)
{
    for (ClassRecord* c : child.m_Classes) AddClass(c);
    for (Callable* f : child.m_Functions) AddFunction(f);
    for (auto& k : child.m_Constants) AddConstant(std::move(k));
    child.m_Classes.clear();
    child.m_Functions.clear();
    child.m_Constants.clear();
    return *this;
}

// Inserting names into Lua.
namespace {
// Whether a dotted name has an empty part ("", "a..b", ".a", "a.").
bool HasEmptyPart(std::string_view name)
{
    return name.empty() || name.front() == '.' || name.back() == '.' ||
           name.find("..") != std::string_view::npos;
}
} // namespace

// On success leaves exactly the last table of the path on the stack, making missing ones, e.g.
// "a.b" pushes a.b; an empty path pushes the globals table. On failure nothing is left pushed.
bool CHost::PushTablePath(std::string_view path, std::string_view what, bool report)
{
    lua_State* L = m_L;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    if (path.empty()) return true;
    size_t start = 0;
    for (;;) {
        size_t dot = path.find('.', start);
        std::string_view part = path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
        GetField(L, -1, part);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            // One copy stays on the stack to walk into, the other is stored in the parent, now at
            // -3.
            lua_pushvalue(L, -1);
            SetField(L, -3, part);
        } else if (!lua_istable(L, -1)) {
            lua_pop(L, 2);
            if (report)
                ReportError("can't declare %s: %s is not a table", std::string(what).c_str(),
                            std::string(part).c_str());
            return false;
        }
        // Drops the parent so the stack grows by one value in all.
        lua_remove(L, -2);
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// On success the parent table is on top and `last` is the final part: "a.b.C" pushes a.b and gives
// "C", "C" pushes the globals and gives "C".
bool CHost::WalkToParent(std::string_view fullName, std::string_view& last)
{
    if (HasEmptyPart(fullName)) {
        ReportError("can't declare '%s': a part of the name is empty", std::string(fullName).c_str());
        return false;
    }
    size_t dot = fullName.rfind('.');
    std::string_view parent = dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot);
    if (!PushTablePath(parent, fullName, true)) return false;
    last = fullName.substr(dot == std::string_view::npos ? 0 : dot + 1);
    return true;
}

bool CHost::EnsureTable(std::string_view dottedName)
{
    if (!m_L) return false;
    if (dottedName.empty()) return true;
    if (HasEmptyPart(dottedName)) {
        ReportError("can't make table '%s': a part of the name is empty", std::string(dottedName).c_str());
        return false;
    }
    bool made = false;
    Protected("make a table", [&](lua_State* L) {
        // Silent mode: an existing non-table value just gives false without a log entry.
        made = PushTablePath(dottedName, dottedName, false);
        if (made) lua_pop(L, 1);
    });
    return made;
}

bool CHost::SetGlobalObject(std::string_view name, ClassRecord* cls, const std::type_info& type, void* object,
                            bool isConst)
{
    if (!m_L) return false;
    if (!cls) {
        ReportError("can't set %s: class %s is not declared", std::string(name).c_str(), detail::Demangle(type).c_str());
        return false;
    }
    CurrentHost scope(*this);
    bool set = false;
    Protected("set a global", [&](lua_State* L) {
        std::string_view last;
        if (!WalkToParent(name, last)) return;
        // Not owned: Lua never releases an object set this way.
        PushObject(cls, object, false, isConst);
        SetField(L, -2, last);
        lua_pop(L, 1);
        set = true;
    });
    return set;
}

namespace {
void StoreConstants(lua_State* L, ClassRecord* cls, int table, int depth)
{
    // Inherited constants are stored too, after the class's own, following inheritance links only
    // and at most 32 levels deep.
    if (depth > 32) return;
    for (const Constant& c : cls->constants) {
        lua_pushnumber(L, c.number);
        lua_setfield(L, table, c.name.c_str());
    }
    for (const BaseLink& b : cls->bases)
        if (b.inheritance) StoreConstants(L, b.base, table, depth + 1);
}
} // namespace

void CHost::InsertClass(ClassRecord* cls)
{
    // A stable sort by name puts overloads side by side while keeping their declaration order, as
    // Resolve needs.
    std::stable_sort(cls->methods.begin(), cls->methods.end(),
                     [](const Callable* a, const Callable* b) { return a->name < b->name; });
    m_ByName[cls->fullName] = cls;
    // A nameless class is known by name to the host but gets no Lua table.
    if (cls->name.empty()) return; // serves results only
    std::string_view last;
    if (!WalkToParent(cls->fullName, last)) return;
    lua_State* L = m_L;
    GetField(L, -1, last);
    // A table already at that name, e.g. one made by EnsureTable, is reused rather than replaced.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        SetField(L, -3, last);
    }
    int table = lua_gettop(L);
    lua_pushstring(L, cls->fullName.c_str());
    lua_setfield(L, table, kTag);
    StoreConstants(L, cls, table, 0);
    // Calling the class table, as in Name(...), reaches ConstructorEntry with the record as
    // upvalue.
    if (!cls->ctors.empty()) {
        lua_newtable(L);
        lua_pushlightuserdata(L, cls);
        lua_pushcclosure(L, detail::ConstructorEntry, 1);
        lua_setfield(L, -2, "__call");
        lua_setmetatable(L, table);
    }
    // Pops the class table and its parent.
    lua_pop(L, 2);
}

void CHost::InsertFunction(Callable* fn)
{
    FunctionGroup*& group = m_Functions[fn->name];
    // Later overloads only join the group; the closure made for the first reads the group through
    // its upvalue.
    if (group) {
        group->overloads.push_back(fn);
        return;
    }
    group = Keep<FunctionGroup>();
    group->host = this;
    group->fullName = fn->name;
    group->overloads.push_back(fn);
    std::string_view last;
    // A bad name leaves the group registered but not visible in Lua.
    if (!WalkToParent(fn->name, last)) return;
    lua_pushlightuserdata(m_L, group);
    lua_pushcclosure(m_L, detail::FunctionEntry, 1);
    SetField(m_L, -2, last);
    lua_pop(m_L, 1);
}

void CHost::InsertConstant(const Constant& c)
{
    std::string_view last;
    if (!WalkToParent(c.name, last)) return;
    // Three forms: an object of a declared class as an unowned holder, a bare pointer as light
    // userdata, or the number.
    if (c.object && c.objectClass) PushObject(c.objectClass, c.object, false, false);
    else if (c.object) lua_pushlightuserdata(m_L, c.object);
    else lua_pushnumber(m_L, c.number);
    SetField(m_L, -2, last);
    lua_pop(m_L, 1);
}

void CHost::Insert(Namespace& list)
{
    if (!m_L) return;
    CurrentHost scope(*this);
    std::string what = "declare " + (list.m_Name.empty() ? std::string("into the global table") : list.m_Name);
    // One protected step for the whole list: an error stops the remaining items, and the list is
    // cleared either way.
    Protected(what.c_str(), [&](lua_State*) {
        for (ClassRecord* c : list.m_Classes) InsertClass(c);
        for (Callable* f : list.m_Functions) InsertFunction(f);
        for (const Constant& c : list.m_Constants) InsertConstant(c);
    });
    list.m_Classes.clear();
    list.m_Functions.clear();
    list.m_Constants.clear();
}

// Object holders and metatables.
namespace {
// Breadth-first over the bases, so each ancestor is recorded once, by the first path found, with
// its up-conversions and links; inheritanceOnly holds only if every link on that path is
// inheritance. E.g. C with bases B1, B2 and B1 with base A yields B1, B2, then A through B1.
void ResolveAncestors(ClassRecord* cls)
{
    std::deque<Ancestor> queue;
    queue.push_back({cls, {}, {}, true});
    std::vector<ClassRecord*> seen{cls};
    while (!queue.empty()) {
        Ancestor cur = queue.front();
        queue.pop_front();
        for (const BaseLink& b : cur.cls->bases) {
            if (std::find(seen.begin(), seen.end(), b.base) != seen.end()) continue;
            seen.push_back(b.base);
            Ancestor next = cur;
            next.cls = b.base;
            next.steps.push_back(b.up);
            next.links.push_back(&b);
            next.inheritanceOnly = cur.inheritanceOnly && b.inheritance;
            cls->ancestors.push_back(next);
            queue.push_back(std::move(next));
        }
    }
}

bool CostsByType(const ParamInfo& p)
{
    // An enumeration's cost depends on the value too.
    if (p.enumeration) return false;
    // Only these kinds cost the same for every value of one Lua type.
    return p.kind == ParamInfo::Number || p.kind == ParamInfo::Boolean || p.kind == ParamInfo::NarrowText ||
           p.kind == ParamInfo::WideText;
}

// Whether the choice among overloads can be remembered for the Lua types of the arguments
// (MemberEntry::memoUsable): every parameter costs by the type of its value, or takes a declared
// class that converts only from values costed by their type. `takesClass` is set for the latter.
bool CostsByTypes(const CHost& host, const Callable* m, bool& takesClass)
{
    if (m->costByTypes) return true;
    std::vector<ParamInfo> params;
    m->Params(params);
    for (const ParamInfo& p : params) {
        if (CostsByType(p)) continue;
        // Any other kind makes the choice depend on values, not types.
        if (p.kind != ParamInfo::Object) return false;
        const ClassRecord* rec = host.FindClass(p.typeId);
        if (!rec) return false;
        for (const Callable* ctor : rec->ctors) {
            // Only converting constructors with one parameter count; each must take a value costed
            // by its type.
            if (ctor->nparams != 1 || ctor->copyCtor) continue;
            std::vector<ParamInfo> from;
            ctor->Params(from);
            if (!CostsByType(from[0])) return false;
        }
        takesClass = true;
    }
    return true;
}

struct Visit {
    ClassRecord* cls;
    std::vector<Convert> path;
};

// Unlike ResolveAncestors this visits a base every time it is reached, so a shared base appears
// twice; the class comes first, then each base's subtree in declaration order, at most 32 deep,
// each with its own copy of the path.
void DepthFirst(ClassRecord* cls, std::vector<Convert> path, std::vector<Visit>& out, int depth)
{
    if (depth > 32) return;
    out.push_back({cls, path});
    for (const BaseLink& b : cls->bases) {
        auto next = path;
        next.push_back(b.up);
        DepthFirst(b.base, std::move(next), out, depth + 1);
    }
}
} // namespace

void CHost::Resolve(ClassRecord* cls)
{
    if (cls->resolved) return;
    // Marked before recursing, so an ancestor cycle ends.
    cls->resolved = true;
    // Overloads of one name must sit together, even for a class used before it was inserted.
    std::stable_sort(cls->methods.begin(), cls->methods.end(),
                     [](const Callable* a, const Callable* b) { return a->name < b->name; });
    ResolveAncestors(cls);
    for (const Ancestor& a : cls->ancestors) Resolve(a.cls);

    std::vector<Visit> order;
    DepthFirst(cls, {}, order, 0);
    // The first class on the path to declare a name has it: methods of the class and its bases
    // first, then properties and constants.
    std::unordered_set<std::string_view> taken;
    // All methods along the order are taken before any property or constant, so a base's method
    // hides a property of the same name on the derived class.
    for (const Visit& v : order) {
        auto& methods = v.cls->methods;
        for (size_t i = 0; i < methods.size();) {
            size_t j = i;
            while (j < methods.size() && methods[j]->name == methods[i]->name) ++j;
            if (taken.insert(methods[i]->name).second) {
                auto e = std::make_unique<MemberEntry>();
                e->kind = MemberEntry::Method;
                e->owner = v.cls;
                e->path = v.path;
                // Points into the owner's methods vector, which must not change once resolved.
                e->methods = methods.data() + i;
                e->count = j - i;
                e->name = methods[i]->name.c_str();
                bool takesClass = false;
                // Only groups of two or more overloads get a memo; `takesClass` is set if any of
                // them takes a declared class.
                e->memoUsable = e->count > 1 && std::all_of(e->methods, e->methods + e->count, [&](const Callable* m) {
                                    return CostsByTypes(*this, m, takesClass);
                                });
                e->memoWithoutObjects = takesClass;
                cls->entries.push_back(std::move(e));
            }
            i = j;
        }
    }
    for (const Visit& v : order) {
        for (const Property* p : v.cls->properties) {
            if (!taken.insert(p->name).second) continue;
            auto e = std::make_unique<MemberEntry>();
            e->kind = MemberEntry::Prop;
            e->owner = v.cls;
            e->path = v.path;
            e->name = p->name.c_str();
            e->property = p;
            cls->entries.push_back(std::move(e));
        }
        for (const Constant& c : v.cls->constants) {
            if (!taken.insert(c.name).second) continue;
            auto e = std::make_unique<MemberEntry>();
            e->kind = MemberEntry::Const;
            e->owner = v.cls;
            e->name = c.name.c_str();
            e->number = c.number;
            cls->entries.push_back(std::move(e));
        }
    }
}

void CHost::PushMembers(ClassRecord* cls, lua_State* L)
{
    // Cached in the registry; each entry name maps to its MemberEntry as light userdata.
    if (cls->membersRef == LUA_NOREF) {
        // Lua calls only: an exhausted heap leaves no C++ object behind, and the table is made
        // again next time.
        lua_createtable(L, 0, int(cls->entries.size()));
        for (const auto& e : cls->entries) {
            lua_pushlightuserdata(L, e.get());
            lua_setfield(L, -2, e->name);
        }
        cls->membersRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->membersRef);
}

void CHost::PushMetatable(ClassRecord* cls, lua_State* L)
{
    if (!L) L = m_L;
    // One metatable per class, built on first use and referenced from the registry.
    if (cls->metatableRef != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatableRef);
        return;
    }
    Resolve(cls);
    lua_newtable(L);
    int mt = lua_gettop(L);
    lua_pushcfunction(L, detail::GcEntry);
    lua_setfield(L, mt, "__gc");
    // Pushed twice: the second call reuses the cached table for the __newindex upvalue.
    PushMembers(cls, L);
    lua_pushcclosure(L, detail::IndexEntry, 1);
    lua_setfield(L, mt, "__index");
    PushMembers(cls, L);
    lua_pushcclosure(L, detail::NewIndexEntry, 1);
    lua_setfield(L, mt, "__newindex");
    // Only operators the class declares get a metamethod, with the class and operator code as
    // upvalues.
    for (int op = 0; op < OpCount; ++op) {
        if (cls->operators[op].empty()) continue;
        lua_pushlightuserdata(L, cls);
        lua_pushinteger(L, op);
        lua_pushcclosure(L, detail::OperatorEntry, 2);
        lua_setfield(L, mt, OperatorName(op));
    }
    // Each metatable is also kept in a global table under the class's full name.
    lua_getfield(L, LUA_GLOBALSINDEX, kStorage);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_GLOBALSINDEX, kStorage);
    }
    lua_pushvalue(L, mt);
    lua_setfield(L, -2, cls->fullName.c_str());
    lua_pop(L, 1);
    lua_pushvalue(L, mt);
    // The reference is taken last, so an allocation error before here leaves the class to be built
    // again next time.
    cls->metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

namespace {
struct HolderJob {
    CHost* host;
    ClassRecord* cls;
    void* object;
    misc::LivenessToken* token;
    bool owned;
    bool isConst;
    bool withParent;
};

// Runs protected: the holder (and a first metatable of its class) is allocated before it takes
// the object over, so a heap that runs out in between leaves the object to the caller.
int PushHolderStep(lua_State* L, void* data)
{
    auto& j = *static_cast<HolderJob*>(data);
    auto* h = static_cast<Holder*>(lua_newuserdata(L, sizeof(Holder)));
    *h = Holder{kHolderMagic, nullptr, j.cls, false, j.isConst, false};
    j.host->PushMetatable(j.cls, L);
    if (!lua_setmetatable(L, -2)) j.host->ReportText("can't set metatable!\n");
    // The parent is argument 2 of the step.
    if (j.withParent) detail::KeepParentAlive(L, 2);
    // Nothing from here on allocates.
    h->object = j.object;
    h->owned = j.owned;
    h->token = j.token;
    if (j.withParent) detail::BorrowParentToken(L, 2);
    return 1;
}
} // namespace

void CHost::PushObject(ClassRecord* cls, void* object, bool owned, bool isConst, lua_State* L, int parentIndex)
{
    if (!L) L = m_L;
    // A null object becomes nil and creates no holder.
    if (!object) {
        lua_pushnil(L);
        return;
    }
    // The token before the allocations: they may run a collection whose finalizers free this very
    // object (its only owner was garbage), and a token taken afterwards would read freed memory.
    // Taken first, it sees the object go.
    misc::LivenessToken* token = cls->token ? cls->token(object) : nullptr;
    HolderJob job{this, cls, object, token, owned, isConst, parentIndex != 0};
    try {
        RunStep(L, &PushHolderStep, &job, parentIndex, 1);
    } catch (...) {
        // On failure the token is released and an owned object is destroyed before the exception
        // goes on, so the caller must not release it again.
        misc::ReleaseLivenessToken(token);
        if (owned && cls->release) cls->release(object);
        throw;
    }
}

void CHost::OpenHelpers()
{
    // Protected: a state opened on an exhausted heap reports instead of ending the process.
    struct Open {
        static int Run(lua_State* L)
        {
            // lua_cpcall passes the host as the only argument, a light userdata.
            auto* host = static_cast<CHost*>(lua_touserdata(L, 1));
            lua_pushcfunction(L, StepEntry);
            // Every later RunStep fetches StepEntry through this reference, so this must succeed
            // before any protected step.
            host->m_StepRef = luaL_ref(L, LUA_REGISTRYINDEX);
            detail::RegisterHelpers(L, host);
            return 0;
        }
    };
    if (lua_cpcall(m_L, &Open::Run, this) != 0) {
        const char* msg = lua_tostring(m_L, -1);
        ReportError("can't open the binding helpers: %s", msg ? msg : "");
        // The error message is logged and popped so the stack is left as it was.
        lua_pop(m_L, 1);
    }
}

} // namespace qz::luabind
