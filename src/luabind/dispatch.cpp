#include "luabind/dispatch.h"

#include <cxxabi.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "luabind/host.h"
#include "luabind/types.h"

namespace qz::luabind::detail {

namespace {

constexpr int kRaise = -1;

enum class CallKind { Function, Method, Constructor };

// A holder whose object the program deleted refuses every use, naming the class.
int ReportDead(CHost* host, const Holder* h)
{
    host->ReportError("Can't use %s: the object has been deleted by the program.\n", h->cls->fullName.c_str());
    return 0;
}

// Raises the text a failed call left behind. Runs after every C++ frame of the call has ended,
// so the long jump of lua_error skips no destructor.
int Finish(lua_State* L, CHost* host, int result)
{
    if (result != kRaise) return result;
    std::string& text = host->PendingError();
    lua_pushlstring(L, text.data(), text.size());
    text.clear();
    return lua_error(L);
}

void DescribeOne(lua_State* L, int idx, std::string& out)
{
    out += "* ";
    switch (lua_type(L, idx)) {
    case LUA_TNIL: out += "lua type: nil"; break;
    case LUA_TBOOLEAN: out += "boolean"; break;
    case LUA_TLIGHTUSERDATA: out += "raw pointer"; break;
    case LUA_TNUMBER: out += "number"; break;
    case LUA_TSTRING: out += "string"; break;
    case LUA_TTABLE: out += "table"; break;
    case LUA_TUSERDATA:
        if (Holder* h = ToHolder(L, idx)) {
            out += "custom class: ";
            if (h->isConst) out += "const ";
            out += h->cls->fullName;
        } else {
            out += "unknown";
        }
        break;
    default: out += "unknown"; break;
    }
    out += '\n';
}

void ReportNoMatch(CallContext& c, CallKind kind, const char* className, const char* name,
                   const Callable* const* cands, size_t count, const int* costs, int best,
                   int firstArg, int lastArg)
{
    CHost& host = *c.host;
    size_t cap = kind == CallKind::Function ? 19 : 49;
    std::string lines;
    size_t noted = 0;
    for (size_t i = 0; i < count && noted < cap; ++i) {
        int k = i < 64 ? costs[i] : cands[i]->Cost(c);
        if (k != best) continue;
        ++noted;
        const Callable* m = cands[i];
        lines += kind == CallKind::Constructor ? className : m->name.c_str();
        m->Signature(host, lines);
        if (kind == CallKind::Method && m->isConst) lines += " const";
        lines += '\n';
    }
    std::string args = DescribeArgs(c.L, firstArg, lastArg);
    const char* cause = best >= kNoMatch ? "no one can be used" : "ambiguity";
    switch (kind) {
    case CallKind::Function:
        host.ReportError("Can't match function to call %s, candidates are:\n%sParameters are:\n%sCaused by: %s.\n",
                         name, lines.c_str(), args.c_str(), cause);
        break;
    case CallKind::Method:
        host.ReportError("Can't match method to call '%s.%s%s', candidates are:\n%sParameters are:\n%sCaused by: %s.\n",
                         className, name, c.objectConst ? " const" : "", lines.c_str(), args.c_str(), cause);
        break;
    case CallKind::Constructor:
        host.ReportError("Can't match constructor to create %s, candidates are:\n%sParameters are:\n%sCaused by: %s.",
                         className, lines.c_str(), args.c_str(), cause);
        break;
    }
}

// Runs `fn` so that no C++ exception leaves it: a throw becomes the text of a Lua error.
template <class F>
int Guarded(CHost* host, size_t mark, F&& fn)
{
    try {
        int n = fn();
        host->DropTemps(mark);
        return n;
    } catch (...) {
        return CallThrew(host, mark);
    }
}

// Operators that take both operands as parameters need no object.
bool ObjectFits(const CallContext& c, const Callable* m)
{
    return m->operandsAsArgs || (c.object && (!c.objectConst || m->isConst));
}

// Costs every candidate, runs the single cheapest one, or reports why none can run.
// `chosen`, when given, receives the candidate that ran, null when none did.
[[gnu::noinline]] int ChooseAmong(CallContext& c, CallKind kind, const char* className, const char* name,
                                  const Callable* const* cands, size_t count, int firstArg, int lastArg,
                                  const Callable** chosen = nullptr)
{
    bool method = kind == CallKind::Method;
    int costs[64];
    int best = kNoMatch;
    int ties = 0;
    const Callable* winner = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const Callable* m = cands[i];
        int k;
        if (method && !ObjectFits(c, m)) {
            k = kNoMatch;
        } else {
            k = m->Cost(c);
            if (method && m->isConst && !c.objectConst && k < kNoMatch) k *= 2;
        }
        if (i < 64) costs[i] = k;
        if (k < best) {
            best = k;
            ties = 1;
            winner = m;
        } else if (k == best && k < kNoMatch) {
            ++ties;
        }
    }
    if (best < kNoMatch && ties == 1) {
        if (chosen) *chosen = winner;
        CHost* host = c.host;
        return Guarded(host, host->TempMark(), [&] { return winner->Invoke(c); });
    }
    try {
        ReportNoMatch(c, kind, className, name, cands, count, costs, best, firstArg, lastArg);
    } catch (const std::exception& e) {
        c.host->PendingError() = e.what();
        return kRaise;
    }
    return 0;
}

// What the choice among candidates that cost by types depends on, given the types read: the
// number of arguments and their types, and whether there is an object and it is const. The top
// bit keeps it apart from an empty memo.
uint64_t OverloadKey(const CallContext& c)
{
    uint64_t key = (uint64_t(1) << 63) | uint64_t(c.nargs) | uint64_t(c.objectConst) << 4 |
                   uint64_t(c.object != nullptr) << 5;
    for (int i = 0; i < c.knownTypes; ++i) key |= uint64_t(c.types[i] & 15) << (6 + 4 * i);
    return key;
}

// A full userdata among the arguments: its cost for a class parameter depends on its class.
bool HasObjectArgument(const CallContext& c)
{
    for (int i = 0; i < c.knownTypes; ++i)
        if (c.types[i] == LUA_TUSERDATA) return true;
    return false;
}

// Picks the single cheapest candidate and runs it, or reports why none can run.
inline int Choose(CallContext& c, CallKind kind, const char* className, const char* name,
                  const Callable* const* cands, size_t count, int firstArg, int lastArg)
{
    c.ReadTypes();
    if (count == 1 && (kind != CallKind::Method || ObjectFits(c, cands[0]))) {
        // One candidate: it runs when it matches at all.
        if (cands[0]->Cost(c) < kNoMatch) {
            CHost* host = c.host;
            return Guarded(host, host->TempMark(), [&] { return cands[0]->Invoke(c); });
        }
    }
    return ChooseAmong(c, kind, className, name, cands, count, firstArg, lastArg);
}

} // namespace

int CallThrew(CHost* host, size_t mark)
{
    host->DropTemps(mark);
    try {
        throw;
    } catch (const CallRefused& refused) {
        host->ReportText(refused.text.c_str());
        return 0;
    } catch (const std::exception& e) {
        host->PendingError() = e.what();
    } catch (...) {
        host->PendingError() = "unknown C++ exception";
    }
    return kRaise;
}

std::string DescribeArgs(lua_State* L, int first, int last)
{
    if (last < first) return "None\n";
    std::string out;
    for (int i = first; i <= last; ++i) DescribeOne(L, i, out);
    return out;
}

std::string Demangle(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// Calls from Lua.
int FunctionEntry(lua_State* L)
{
    auto* group = static_cast<FunctionGroup*>(lua_touserdata(L, lua_upvalueindex(1)));
    int top = lua_gettop(L);
    CallContext c{L, group->host, 1, top, nullptr, false, false};
    c.resultIntoArgs = true;
    int r = Choose(c, CallKind::Function, "", group->fullName.c_str(), group->overloads.data(),
                   group->overloads.size(), 1, top);
    return Finish(L, group->host, r);
}

int SingleMethodEntry(lua_State* L)
{
    auto* e = static_cast<const MemberEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* h = static_cast<Holder*>(lua_touserdata(L, lua_upvalueindex(2)));
    const Callable* m = e->methods[0];
    // The common case: a live object (converted to the method's class, through a pointer's
    // up-cast link say) that may run the method. Anything else takes the general way.
    if (IsDead(h) || !h->object || (h->isConst && !m->isConst && !m->operandsAsArgs)) return MethodEntry(L);
    void* object = e->path.empty() ? h->object : ConvertAlong(h->object, e->path.data(), e->path.size());
    if (!object) return MethodEntry(L);
    CHost* host = e->owner->host;
    CallContext c{L, host, 1, lua_gettop(L), object, h->isConst, false};
    c.selfIndex = lua_upvalueindex(2);
    c.ReadTypes();
    constexpr int kNotRun = -2;
    size_t mark = host->TempMark();
    int r = kNotRun;
    try {
        if (m->Cost(c) < kNoMatch) {
            r = m->Invoke(c);
            host->DropTemps(mark);
        }
    } catch (...) {
        r = CallThrew(host, mark);
    }
    if (r == kNotRun) {
        r = ChooseAmong(c, CallKind::Method, e->owner->fullName.c_str(), e->name, e->methods, e->count, 1, c.nargs);
    }
    return Finish(L, host, r);
}

int MethodEntry(lua_State* L)
{
    auto* e = static_cast<const MemberEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* h = static_cast<Holder*>(lua_touserdata(L, lua_upvalueindex(2)));
    CHost* host = e->owner->host;
    if (IsDead(h)) return ReportDead(host, h);
    int top = lua_gettop(L);
    CallContext c{L, host, 1, top, nullptr, h->isConst, false};
    c.selfIndex = lua_upvalueindex(2);
    c.object = e->path.empty() ? h->object : ConvertAlong(h->object, e->path.data(), e->path.size());
    if (e->memoUsable && top <= 10) c.ReadTypes();
    if (e->memoUsable && top <= 10 && !(e->memoWithoutObjects && HasObjectArgument(c))) {
        // Overloads that cost by types choose the same candidate for the same argument types
        // and the same object: the choice made last time runs again without costing.
        uint64_t key = OverloadKey(c);
        const Callable* winner = e->memoKey == key ? e->memoWinner : nullptr;
        int r;
        if (winner) {
            size_t mark = host->TempMark();
            try {
                r = winner->Invoke(c);
                host->DropTemps(mark);
            } catch (...) {
                r = CallThrew(host, mark);
            }
        } else {
            r = ChooseAmong(c, CallKind::Method, e->owner->fullName.c_str(), e->name, e->methods, e->count, 1, top,
                            &winner);
            if (winner) {
                e->memoKey = key;
                e->memoWinner = winner;
            }
        }
        return Finish(L, host, r);
    }
    int r = Choose(c, CallKind::Method, e->owner->fullName.c_str(), e->name, e->methods, e->count, 1, top);
    return Finish(L, host, r);
}

int ConstructorEntry(lua_State* L)
{
    auto* cls = static_cast<ClassRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
    int top = lua_gettop(L);
    CallContext c{L, cls->host, 2, top - 1, nullptr, false, false};
    int r = Choose(c, CallKind::Constructor, cls->fullName.c_str(), "", cls->ctors.data(),
                   cls->ctors.size(), 2, top);
    return Finish(L, cls->host, r);
}

int OperatorEntry(lua_State* L)
{
    auto* cls = static_cast<ClassRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
    int op = int(lua_tointeger(L, lua_upvalueindex(2)));
    CHost* host = cls->host;
    if (op == OpUnm) lua_settop(L, 1);
    int top = lua_gettop(L);
    Holder* h = nullptr;
    int at = 0;
    for (int i = 1; i <= top && i <= 2 && !h; ++i) {
        Holder* x = ToHolder(L, i);
        if (x && !x->cls->operators[op].empty()) {
            h = x;
            at = i;
        }
    }
    if (!h) {
        host->ReportError("GenericClass::LuaOperatorCallProxieFunction: panic - can't find a variable to call operator handler for '%s'",
                          OperatorName(op));
        return 0;
    }
    for (int i = 1; i <= top && i <= 2; ++i) {
        Holder* x = ToHolder(L, i);
        if (x && IsDead(x)) return ReportDead(host, x);
    }
    auto& ops = h->cls->operators[op];
    // The object has to be the first operand, unless the operator takes both as parameters.
    CallContext c{L, host, 2, top - 1, at == 1 ? h->object : nullptr, h->isConst, false};
    if (ops[0]->operandsAsArgs) {
        c.base = 1;
        c.nargs = top;
        c.object = nullptr;
        c.objectConst = false;
    } else {
        c.selfIndex = at;
    }
    int r = Choose(c, CallKind::Method, h->cls->fullName.c_str(), OperatorName(op), ops.data(),
                   ops.size(), 1, top);
    return Finish(L, host, r);
}

int GcEntry(lua_State* L)
{
    Holder* h = ToHolder(L, 1);
    if (!h) return 0;
    if (h->token) {
        bool dead = !h->token->alive && !h->borrowedToken;
        misc::ReleaseLivenessToken(h->token);
        h->token = nullptr;
        if (dead) return 0; // deleted by the program already
    }
    if (!h->owned || !h->object || !h->cls->release) return 0;
    h->owned = false;
    void* object = h->object;
    h->object = nullptr;
    try {
        h->cls->release(object);
    } catch (...) {
        // A destructor that throws during collection has nowhere to go.
    }
    return 0;
}

namespace {
const MemberEntry* FindMember(lua_State* L, ClassRecord* cls, const char* key)
{
    // Lua 5.1 interns every string, and the member table keeps each member name alive, so a
    // member name always sits at one address: comparing addresses is enough.
    auto& slot = cls->memberCache[(reinterpret_cast<uintptr_t>(key) >> 4) & 63];
    if (slot.key == key) return slot.entry;
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    auto* e = static_cast<const MemberEntry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (e) slot = {key, e};
    return e;
}

// The bound function an object keeps for a method, made and kept on first use.
int BindMethod(lua_State* L, Holder* h, const MemberEntry* e)
{
    if (h->hasMethodCache) {
        lua_getfenv(L, 1);
    } else {
        lua_createtable(L, 4, 0);
        lua_pushvalue(L, -1);
        lua_setfenv(L, 1);
        h->hasMethodCache = true;
    }
    // Slots are numbered in the order a class's methods are first used, so the methods a script
    // calls sit in the array part of the table.
    if (!e->slot) e->slot = h->cls->nextMethodSlot++;
    lua_pushlightuserdata(L, const_cast<MemberEntry*>(e));
    lua_pushvalue(L, 1);
    lua_pushcclosure(L, e->count == 1 ? SingleMethodEntry : MethodEntry, 2);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, e->slot);
    return 1;
}

// Pushes the value of a property of a live object.
[[gnu::always_inline]] inline int ReadProperty(lua_State* L, Holder* h, const MemberEntry* e)
{
    void* object = e->path.empty() ? h->object : ConvertAlong(h->object, e->path.data(), e->path.size());
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    CHost* host = h->cls->host;
    CallContext c{L, host, 0, 0, nullptr, h->isConst, false};
    c.selfIndex = 1;
    size_t mark = host->TempMark();
    try {
        e->property->Get(c, object, h->isConst);
        host->DropTemps(mark);
        return 1;
    } catch (...) {
        return CallThrew(host, mark);
    }
}

// Everything but the common cases of IndexEntry. `e` is the member the key names, null when the
// key is no string or names no member.
[[gnu::noinline]] int IndexCall(lua_State* L, Holder* h, const MemberEntry* e)
{
    CHost* host = h->cls->host;
    if (lua_type(L, 2) != LUA_TSTRING) {
        host->ReportText("MetaOperatorIndex: panic - currently supports only string indexes.\n");
        return 0;
    }
    if (!e) {
        host->ReportError("MetaOperatorIndex: error - unknown symbol %s.\n", lua_tostring(L, 2));
        return 0;
    }
    switch (e->kind) {
    case MemberEntry::Method:
        return BindMethod(L, h, e);
    case MemberEntry::Const:
        lua_pushnumber(L, e->number);
        return 1;
    case MemberEntry::Prop: break;
    }
    // A method is still handed out (calling it is refused), so a script keeps running.
    if (IsDead(h)) return ReportDead(host, h);
    return ReadProperty(L, h, e);
}

int NewIndexCall(lua_State* L, Holder* h)
{
    CHost* host = h->cls->host;
    if (IsDead(h)) return ReportDead(host, h);
    if (lua_type(L, 2) != LUA_TSTRING) {
        host->ReportText("MetaOperatorNewIndex: panic - currently supports only string indexes.\n");
        return 0;
    }
    const char* key = lua_tostring(L, 2);
    const MemberEntry* e = FindMember(L, h->cls, key);
    if (e && e->kind != MemberEntry::Prop) e = nullptr;
    const Property* p = e ? e->property : nullptr;
    // A property with no setter says so before anything about the object.
    if (p && !p->isData && !p->hasSetter) {
        host->ReportText("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n");
        return 0;
    }
    if (h->isConst) {
        if (p && !p->isData) host->ReportText("FreePropertyClass::PerformNewIndexOperator: can't change property at const object.\n");
        else host->ReportError("MetaOperatorNewIndex: can't assign a value to a member '%s' of a const object.\n", key);
        return 0;
    }
    if (!p) {
        host->ReportError("MetaOperatorIndex: error - unknown symbol %s.\n", key);
        return 0;
    }
    if (p->isData && p->constVariable) {
        host->ReportText("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n");
        return 0;
    }
    if (p->isData && !p->assignable) {
        host->ReportText("MemberClass::PerformNewIndexOperator: left value has no assign operator.\n");
        return 0;
    }
    void* object = ConvertAlong(h->object, e->path.data(), e->path.size());
    CallContext c{L, host, 3, 1, object, false, false};
    if (!object || p->SetCost(c) >= kNoMatch) {
        if (p->isData) {
            host->ReportText("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n");
        } else {
            std::string args = DescribeArgs(L, 3, 3);
            host->ReportError("FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n%s",
                              args.c_str());
        }
        return 0;
    }
    return Guarded(host, host->TempMark(), [&] {
        p->Set(c, object);
        return 0;
    });
}
} // namespace

// No C++ exception may leave through Lua's C frames: a throw (an allocation failing while a
// report is built, say) becomes a Lua error instead.
template <class F>
int Caught(CHost* host, F&& fn)
{
    try {
        return fn();
    } catch (const std::exception& e) {
        host->PendingError() = e.what();
    } catch (...) {
        host->PendingError() = "unknown C++ exception";
    }
    return kRaise;
}

int IndexEntry(lua_State* L)
{
    Holder* h = ToHolder(L, 1);
    if (!h) return 0;
    CHost* host = h->cls->host;
    const MemberEntry* e = nullptr;
    if (lua_type(L, 2) == LUA_TSTRING) {
        e = FindMember(L, h->cls, lua_tostring(L, 2));
        // The common cases first: a method that this object has handed out before, and a
        // property of a live object.
        if (e && e->kind == MemberEntry::Method && h->hasMethodCache && e->slot) {
            lua_getfenv(L, 1);
            lua_rawgeti(L, -1, e->slot);
            if (!lua_isnil(L, -1)) return 1;
            lua_settop(L, 2);
        } else if (e && e->kind == MemberEntry::Prop && !IsDead(h)) {
            return Finish(L, host, ReadProperty(L, h, e));
        }
    }
    return Finish(L, host, Caught(host, [&] { return IndexCall(L, h, e); }));
}

int NewIndexEntry(lua_State* L)
{
    Holder* h = ToHolder(L, 1);
    if (!h) return 0;
    CHost* host = h->cls->host;
    return Finish(L, host, Caught(host, [&] { return NewIndexCall(L, h); }));
}

bool RequiredPresent(CallContext& c, uint32_t required)
{
    for (int i = 0; i < c.nargs && i < 32; ++i) {
        if (!(required >> i & 1)) continue;
        int idx = c.base + i;
        int type = c.Type(idx);
        if (type == LUA_TNIL) return false;
        Holder* h = ToHolder(c.L, idx, type);
        if (!h) continue;
        if (!h->object || IsDead(h)) return false;
        // A smart pointer reaches its object through its up-cast link: an empty one names none.
        for (const BaseLink& b : h->cls->bases)
            if (!b.inheritance && b.up && !b.up(h->object)) return false;
    }
    return true;
}

// Class parameters.
int ClassCost(CallContext& c, int idx, const ClassParam& p)
{
    ClassRecord* rec = c.host->FindClass(p.typeId);
    lua_State* L = c.L;
    int type = c.Type(idx);
    Holder* h = ToHolder(L, idx, type);
    if (h && IsDead(h)) return kNoMatch;
    // nil is a null pointer whatever the class: a pointer of a class this host never declared
    // takes it (detaching a clip object's path, say) without a report.
    if (!rec && p.pointer && type == LUA_TNIL) return 2;
    if (!rec) {
        c.host->ReportError("ParameterMatcherForClasses::MatchParam: panic - can't find generic class for '%s'.",
                            Demangle(*p.type).c_str());
        return kNoMatch;
    }
    if (h) {
        if (h->isConst && !p.acceptsConst) return kNoMatch;
        if (h->cls == rec) return h->object || p.pointer ? 1 : kNoMatch;
        if (const Ancestor* a = h->cls->FindAncestor(rec)) {
            void* object = ConvertAlong(h->object, a->steps.data(), a->steps.size());
            return object || p.pointer ? 2 : kNoMatch;
        }
    } else if (p.pointer && type == LUA_TNIL) {
        return 2;
    }
    if (c.noImplicit) return kNoMatch;
    for (const Callable* ctor : rec->ctors) {
        if (ctor->nparams != 1 || ctor->copyCtor) continue;
        CallContext sub{L, c.host, idx, 1, nullptr, false, true};
        sub.knownTypes = 1;
        sub.types[0] = static_cast<signed char>(type);
        if (ctor->Cost(sub) < kNoMatch) return 3;
    }
    return kNoMatch;
}

void* ClassFetch(CallContext& c, int idx, const ClassParam& p)
{
    ClassRecord* rec = c.host->FindClass(p.typeId);
    lua_State* L = c.L;
    if (!rec) return nullptr;
    int type = c.Type(idx);
    if (Holder* h = ToHolder(L, idx, type)) {
        if (h->cls == rec) return h->object;
        if (const Ancestor* a = h->cls->FindAncestor(rec))
            return ConvertAlong(h->object, a->steps.data(), a->steps.size());
    } else if (p.pointer && type == LUA_TNIL) {
        return nullptr;
    }
    for (const Callable* ctor : rec->ctors) {
        if (ctor->nparams != 1 || ctor->copyCtor) continue;
        CallContext sub{L, c.host, idx, 1, nullptr, false, true};
        sub.knownTypes = 1;
        sub.types[0] = static_cast<signed char>(type);
        if (ctor->Cost(sub) >= kNoMatch) continue;
        // The converting constructor's adopt policy acts on the value being converted.
        if (ctor->adopt == 1) AdoptArgument(sub, idx);
        void* object = ctor->Create(sub);
        if (rec->acquire) {
            rec->acquire(object);
            c.host->AddTemp(object, rec->release);
        } else if (idx != c.adoptIndex) {
            c.host->AddTemp(object, rec->release);
        }
        // else: the program adopts the converted value, so it must outlive the call.
        return object;
    }
    return nullptr;
}

void ClassTypeName(CHost& host, const ClassParam& p, std::string& out)
{
    ClassRecord* rec = host.FindClass(p.typeId);
    if (!rec) {
        out += "unknown type";
        return;
    }
    // A const reference or pointer says so: a script reading the candidates learns that a const
    // value passes there.
    if (p.suffix && p.acceptsConst) out += "const ";
    out += rec->fullName;
    if (p.suffix) out += p.suffix;
}

double NumberArg(CallContext& c, int idx)
{
    if (c.Type(idx) == LUA_TBOOLEAN) return lua_toboolean(c.L, idx) ? 1 : 0;
    return lua_tonumber(c.L, idx);
}

int64_t IntegerArg(CallContext& c, int idx)
{
    if (c.Type(idx) == LUA_TBOOLEAN) return lua_toboolean(c.L, idx) ? 1 : 0;
    return ToInt64(lua_tonumber(c.L, idx));
}

int EnumCost(CallContext& c, int idx, size_t enumTypeId)
{
    int type = c.Type(idx);
    if (type != LUA_TNUMBER && type != LUA_TBOOLEAN) return kNoMatch;
    // A value outside the enumeration would be undefined in the program: it matches nothing, and
    // the call is refused with the usual report. An enumeration no constant declares has no known
    // values, so it takes none.
    const EnumRange* range = c.host->FindEnumRange(enumTypeId);
    if (!range || !range->Holds(IntegerArg(c, idx))) return kNoMatch;
    return type == LUA_TNUMBER ? 1 : 2;
}

void AppendParams(std::vector<ParamInfo>& out, const ParamInfo* params, size_t count)
{
    out.insert(out.end(), params, params + count);
}

void WriteSignature(CHost& host, std::string& out, const NameWriter* names, size_t count)
{
    out += '(';
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        names[i](host, out);
    }
    out += ')';
}

int PushClassResult(CallContext& c, size_t typeId, const std::type_info& type, void* object,
                    bool owned, bool isConst, bool byValue)
{
    ClassRecord* rec = c.host->FindClass(typeId);
    if (!object && !byValue) {
        lua_pushnil(c.L);
        return 1;
    }
    if (!rec) {
        c.host->ReportError(byValue ? "CreateCustomLuaVariable<ByVal> can't find GenericClass for %s!\n"
                                    : "CreateCustomLuaVariable<ByPtr> can't find GenericClass for %s!\n",
                            Demangle(type).c_str());
        return 0;
    }
    int parent = c.selfIndex;
    bool intoParent = !owned || rec->refersIntoParent;
    if (!parent && intoParent && c.resultIntoArgs && !rec->token) {
        for (int i = 0; i < c.nargs && !parent; ++i)
            if (ToHolder(c.L, c.base + i)) parent = c.base + i;
    }
    if (owned && rec->acquire) rec->acquire(object);
    c.host->PushObject(rec, object, owned, isConst, c.L, intoParent ? parent : 0);
    return 1;
}

namespace {
struct TextJob {
    const char* text;
    size_t length;
    const std::vector<std::string>* texts;
};

int PushTextStep(lua_State* L, void* data)
{
    auto& j = *static_cast<const TextJob*>(data);
    if (!j.texts) {
        lua_pushlstring(L, j.text, j.length);
        return 1;
    }
    lua_createtable(L, static_cast<int>(j.texts->size()), 0);
    int n = 0;
    for (const std::string& text : *j.texts) {
        lua_pushlstring(L, text.data(), text.size());
        lua_rawseti(L, -2, ++n);
    }
    return 1;
}
} // namespace

void PushText(CHost& host, lua_State* L, const char* text, size_t length)
{
    TextJob job{text, length, nullptr};
    host.RunStep(L, &PushTextStep, &job, 0, 1);
}

void PushTexts(CHost& host, lua_State* L, const std::vector<std::string>& texts)
{
    TextJob job{nullptr, 0, &texts};
    host.RunStep(L, &PushTextStep, &job, 0, 1);
}

void BorrowParentToken(lua_State* L, int parentIndex)
{
    // A reference into a tracked object (a member, an iterator over its list) dies with it.
    Holder* parent = ToHolder(L, parentIndex);
    Holder* child = ToHolder(L, -1);
    if (!parent || !child || child->token || !parent->token) return;
    child->token = parent->token;
    ++child->token->holders;
    child->borrowedToken = true;
}

void KeepParentAlive(lua_State* L, int parentIndex)
{
    // A reference into an object that Lua owns (or that is itself such a reference) keeps that
    // object's holder alive through its environment table, so it never outlives its storage.
    Holder* parent = ToHolder(L, parentIndex);
    Holder* child = ToHolder(L, -1);
    if (!parent || !child || !(parent->owned || parent->keepsParent)) return;
    lua_createtable(L, 4, 0);
    lua_pushvalue(L, parentIndex);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
    child->keepsParent = true;
    child->hasMethodCache = true;
}

void AdoptArgument(CallContext& c, int idx)
{
    Holder* h = ToHolder(c.L, idx);
    if (!h || !h->owned) return;
    // A smart-pointer value only reaches the object through its up-cast link (to another
    // address): the program counts the object itself, and the pointer stays Lua's to delete.
    for (const BaseLink& b : h->cls->bases)
        if (!b.inheritance && b.up && b.up(h->object) != h->object) return;
    h->owned = false;
    // A counted object keeps Lua's reference until the call has taken its own.
    if (h->cls->acquire) c.host->AddTemp(h->object, h->cls->release);
}

void AdoptResult(CallContext& c)
{
    Holder* h = ToHolder(c.L, -1);
    if (!h || h->owned) return;
    h->owned = true;
    if (h->cls->acquire) h->cls->acquire(h->object);
}

// Casts.
void* CastObject(const Holder& h, ClassRecord* target)
{
    if (h.cls == target) return h.object;
    if (const Ancestor* a = h.cls->FindAncestor(target))
        return ConvertAlong(h.object, a->steps.data(), a->steps.size());
    // Down: find an ancestor of the target that the object reaches, then cast back down.
    target->host->Resolve(target);
    for (const Ancestor& a : target->ancestors) {
        if (!a.inheritanceOnly) continue;
        void* p = nullptr;
        if (a.cls == h.cls) {
            p = h.object;
        } else if (const Ancestor* up = h.cls->FindAncestor(a.cls)) {
            p = ConvertAlong(h.object, up->steps.data(), up->steps.size());
        } else {
            continue;
        }
        for (size_t i = a.links.size(); i-- > 0 && p;) {
            if (!a.links[i]->down) return nullptr;
            p = a.links[i]->down(p);
        }
        return p;
    }
    return nullptr;
}

namespace {
CHost* HelperHost(lua_State* L)
{
    return static_cast<CHost*>(lua_touserdata(L, lua_upvalueindex(1)));
}

void PushTypeName(lua_State* L, int idx)
{
    if (Holder* h = ToHolder(L, idx)) lua_pushstring(L, h->cls->fullName.c_str());
    else if (lua_type(L, idx) == LUA_TLIGHTUSERDATA) lua_pushliteral(L, "raw pointer");
    else if (lua_isnone(L, idx)) lua_pushliteral(L, "nil");
    else lua_pushstring(L, lua_typename(L, lua_type(L, idx)));
}

int GetType(lua_State* L)
{
    PushTypeName(L, 1);
    return 1;
}

int GetTypeEx(lua_State* L)
{
    PushTypeName(L, 1);
    if (Holder* h = ToHolder(L, 1)) {
        if (h->isConst) lua_pushliteral(L, " const");
        else lua_pushliteral(L, "");
        if (h->owned) lua_pushliteral(L, " owned");
        else lua_pushliteral(L, "");
        lua_concat(L, 3);
    }
    return 1;
}

int GetRttiTypeCall(lua_State* L)
{
    Holder* h = ToHolder(L, 1);
    if (!h) return GetType(L);
    std::string name = Demangle(*h->cls->type);
    PushText(*HelperHost(L), L, name.data(), name.size());
    return 1;
}

int GetRttiType(lua_State* L)
{
    CHost* host = HelperHost(L);
    return Finish(L, host, Caught(host, [&] { return GetRttiTypeCall(L); }));
}

int SetConst(lua_State* L)
{
    if (lua_gettop(L) == 0) return 0;
    if (Holder* h = ToHolder(L, 1)) h->isConst = lua_gettop(L) < 2 || lua_toboolean(L, 2);
    lua_settop(L, 1);
    return 1;
}

// Target class of a cast: a full name or a class table; null with `named` false when neither.
// `name` points into a Lua string the class table (or the argument) keeps.
ClassRecord* CastTarget(lua_State* L, CHost* host, bool& named, const char*& name)
{
    named = true;
    if (lua_type(L, 2) == LUA_TSTRING) {
        name = lua_tostring(L, 2);
    } else if (lua_istable(L, 2)) {
        lua_getfield(L, 2, "__MLUABIND_LUANAMESPACEDESCRIPTIONTAG");
        if (lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
        else named = false;
        lua_pop(L, 1);
    } else {
        named = false;
    }
    return named ? host->FindClass(std::string_view(name)) : nullptr;
}

int CastCall(lua_State* L)
{
    CHost* host = HelperHost(L);
    Holder* h = ToHolder(L, 1);
    if (lua_gettop(L) < 2 || !h) {
        host->ReportText("LuaCast: missings parameters");
        return 0;
    }
    if (IsDead(h)) return ReportDead(host, h);
    bool named;
    const char* name = "";
    ClassRecord* target = CastTarget(L, host, named, name);
    if (!named) {
        host->ReportText("LuaCast: can't retreive target type name");
        return 0;
    }
    if (!target) {
        host->ReportError("LuaCast: can't target generic class for %s", name);
        return 0;
    }
    // The cast value points into the same object: seen as a class that is not tracked, it keeps a
    // Lua-owned one alive and dies with a tracked one (or with whatever the value pointed into).
    host->PushObject(target, CastObject(*h, target), false, h->isConst, L, target->token ? 0 : 1);
    return 1;
}

int Cast(lua_State* L)
{
    CHost* host = HelperHost(L);
    return Finish(L, host, Caught(host, [&] { return CastCall(L); }));
}

int CastUnsafeCall(lua_State* L)
{
    CHost* host = HelperHost(L);
    Holder* h = ToHolder(L, 1);
    // A light userdata is an address of no known class: nothing can be made of it safely.
    if (lua_gettop(L) < 2 || !h) {
        host->ReportText("LuaCastUnsafe: missings parameters");
        return 0;
    }
    bool named;
    const char* name = "";
    ClassRecord* target = CastTarget(L, host, named, name);
    if (!named) {
        host->ReportText("LuaCastUnsafe: can't retreive target type name");
        return 0;
    }
    if (!target) {
        lua_pushnil(L);
        return 1;
    }
    if (IsDead(h)) return ReportDead(host, h);
    // Checked like __cast: reinterpreting an address as an unrelated class would let a script
    // reach memory through the wrong layout. nil when the object is not of the target class.
    host->PushObject(target, CastObject(*h, target), false, h->isConst, L, target->token ? 0 : 1);
    return 1;
}

int CastUnsafe(lua_State* L)
{
    CHost* host = HelperHost(L);
    return Finish(L, host, Caught(host, [&] { return CastUnsafeCall(L); }));
}
} // namespace

void RegisterHelpers(lua_State* L, CHost* host)
{
    const struct {
        const char* name;
        lua_CFunction fn;
    } helpers[] = {{"__get_type", GetType},   {"__get_typeex", GetTypeEx}, {"__get_rtti_type", GetRttiType},
                   {"__const", SetConst},     {"__cast", Cast},            {"__cast_unsafe", CastUnsafe}};
    for (const auto& h : helpers) {
        lua_pushlightuserdata(L, host);
        lua_pushcclosure(L, h.fn, 1);
        lua_setfield(L, LUA_GLOBALSINDEX, h.name);
    }
}

} // namespace qz::luabind::detail
