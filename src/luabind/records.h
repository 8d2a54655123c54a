#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <lua.hpp>

#include "luabind/type_id.h"
#include "misc/script_liveness.h"

namespace qz::luabind {

class CHost;
struct ClassRecord;

// Thrown when Lua could not take a value the program pushes (its heap is exhausted, say). The
// text is Lua's own; the call it interrupts ends with it as a Lua error once its C++ frames have
// unwound, so no destructor is skipped and nothing the call made is lost.
struct PushFailed : std::exception {
    std::string text;
    explicit PushFailed(std::string t) : text(std::move(t)) {}
    const char* what() const noexcept override { return text.c_str(); }
};

// Cost of a value for a parameter: 1 is best, kNoMatch means it cannot be passed.
constexpr int kNoMatch = 1000000;

// Every program object that reaches Lua is a full userdata holding one of these.
constexpr uint64_t kHolderMagic = 0x51a7b1d0c0de4a11ull;
struct Holder {
    uint64_t magic;
    void* object;
    ClassRecord* cls;
    bool owned;
    bool isConst;
    bool hasMethodCache; // the userdata's environment table keeps its bound method functions
    bool keepsParent = false; // the environment table's [1] is the holder this one points into
    misc::LivenessToken* token = nullptr; // set for tracked classes: cleared when the object goes
    // The token is the one of the object this holder points into (its own class is not tracked):
    // when that object goes, this one is unusable, but an owned copy is still Lua's to delete.
    bool borrowedToken = false;
};

// A holder whose object the program has deleted: nothing may reach through it.
inline bool IsDead(const Holder* h)
{
    return h->token && !h->token->alive;
}

// `type` is lua_type of the value when the caller knows it already.
inline Holder* ToHolder(lua_State* L, int idx, int type)
{
    if (type != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(Holder)) return nullptr;
    auto* h = static_cast<Holder*>(lua_touserdata(L, idx));
    return h->magic == kHolderMagic ? h : nullptr;
}
inline Holder* ToHolder(lua_State* L, int idx)
{
    // Only userdata give an address, and a light one has no length.
    auto* h = static_cast<Holder*>(lua_touserdata(L, idx));
    if (!h || lua_objlen(L, idx) != sizeof(Holder)) return nullptr;
    return h->magic == kHolderMagic ? h : nullptr;
}

using Convert = void* (*)(void*);

struct BaseLink {
    ClassRecord* base;
    Convert up;           // derived -> base
    Convert down;         // base -> derived with a run-time check; null when not possible
    bool inheritance;     // false for an up-cast link (smart pointers)
};

// The conversions that take an object of a class to one of its ancestors.
struct Ancestor {
    ClassRecord* cls;
    std::vector<Convert> steps;
    std::vector<const BaseLink*> links;
    bool inheritanceOnly;
};

inline void* ConvertAlong(void* p, const Convert* steps, size_t count)
{
    for (size_t i = 0; i < count && p; ++i) p = steps[i](p);
    return p;
}

// State of one call from Lua: arguments start at `base` and there are `nargs` of them.
struct CallContext {
    lua_State* L;
    CHost* host;
    int base;
    int nargs;
    void* object;       // the object a method runs on, already converted to its declaring class
    bool objectConst;
    bool noImplicit;    // set while costing an implicit construction: no second one
    int adoptIndex = 0; // stack index of the argument the program takes over, 0 for none
    int selfIndex = 0;  // index of the holder a method or property runs on, 0 for none
    // A free function's reference result may point into its object arguments: it shares the
    // liveness of the first of them (and keeps it alive when Lua owns it).
    bool resultIntoArgs = false;
    // Lua types of the first arguments, read once per call for all candidates.
    int knownTypes = 0;
    signed char types[10] = {};

    void ReadTypes()
    {
        knownTypes = nargs < 10 ? (nargs > 0 ? nargs : 0) : 10;
        for (int i = 0; i < knownTypes; ++i) types[i] = static_cast<signed char>(lua_type(L, base + i));
    }
    int Type(int idx) const
    {
        unsigned i = unsigned(idx - base);
        return i < unsigned(knownTypes) ? types[i] : lua_type(L, idx);
    }
};

// What a parameter takes, for tools that build arguments from the records (tests, fuzzers).
struct ParamInfo {
    enum Kind : char { Number, Boolean, NarrowText, WideText, Character, Object } kind;
    size_t typeId = 0;    // the class of an Object parameter, the enumeration of an enumeration
    bool pointer = false; // an Object parameter that also takes nil
    bool enumeration = false; // a Number parameter of an enumeration type (CHost::FindEnumRange)
};

// One bound operation: a method, operator, free function or constructor.
struct Callable {
    std::string name;
    int nparams = 0;
    bool isConst = false;   // a const member
    bool copyCtor = false;  // constructor whose single parameter is the class itself
    bool operandsAsArgs = false; // an operator taking both operands as its parameters
    int adopt = 0;          // argument whose ownership the program takes (1..n), -1 for the result
    uint32_t required = 0;  // bit n-1: argument n must name an object (Required)
    // The cost depends on nothing but the number and the Lua types of the arguments (numbers,
    // booleans and texts, no characters or classes), and costing reports nothing.
    bool costByTypes = false;

    virtual int Cost(CallContext& c) const = 0;
    // Runs with arguments known to match; returns the number of pushed results.
    virtual int Invoke(CallContext& c) const = 0;
    // "(int, float)" with the parameter types as Lua scripts know them.
    virtual void Signature(CHost& host, std::string& out) const = 0;
    // Constructors only: a new object from the arguments.
    virtual void* Create(CallContext&) const { return nullptr; }
    virtual void Params(std::vector<ParamInfo>& out) const = 0;

protected:
    // Out of line and not virtual: the host deletes each record as the type it made (CHost::Keep),
    // and every bound signature is a class of its own that would otherwise carry its own copies.
    Callable(int params, bool constMember, bool costsByTypes);
    ~Callable();
};

struct Property {
    std::string name;
    bool isData = true;       // data member (MbC) or getter/setter (FPC)
    bool hasSetter = true;
    bool constVariable = false;
    bool assignable = true;
    // Pushes the value read from `object` (one value, nil on failure).
    virtual void Get(CallContext& c, void* object, bool objectConst) const = 0;
    // Costs the value at c.base for assignment.
    virtual int SetCost(CallContext& c) const = 0;
    virtual void Set(CallContext& c, void* object) const = 0;
    // The type an assignment takes.
    virtual ParamInfo ValueInfo() const = 0;

protected:
    // As for Callable.
    Property(bool data, bool setter, bool constVar, bool canAssign);
    ~Property();
};

struct Constant {
    std::string name;
    double number = 0;
    void* object = nullptr;       // pointer constant when set
    ClassRecord* objectClass = nullptr;
};

enum OperatorCode {
    OpAdd, OpSub, OpMul, OpDiv, OpMod, OpUnm, OpEq, OpLt, OpLe, OpToString, OpConcat, OpCall, OpCount
};
const char* OperatorName(int op);

// What a member name of an object resolves to.
struct MemberEntry {
    enum Kind { Method, Prop, Const } kind;
    double number = 0;
    ClassRecord* owner;
    std::vector<Convert> path;     // object's class -> owner
    const Callable* const* methods = nullptr;
    size_t count = 0;
    const char* name = nullptr;
    const Property* property = nullptr;
    // Methods: where an object's environment table keeps the function bound to it, given when
    // the method is first bound on an object of the class; 0 until then.
    mutable int slot = 0;
    // Overloads that all cost by types: the last choice made, keyed by what it depended on
    // (OverloadKey), so that a call like the one before runs its candidate without costing them
    // all again.
    bool memoUsable = false;
    // Some overload takes a class: an object argument's cost depends on its class, so the memo
    // serves only calls without objects among the arguments.
    bool memoWithoutObjects = false;
    mutable uint64_t memoKey = 0;
    mutable const Callable* memoWinner = nullptr;
};

struct FunctionGroup {
    CHost* host = nullptr;
    std::string fullName;
    std::vector<Callable*> overloads;
};

struct ClassRecord {
    CHost* host = nullptr;
    std::string name;
    std::string fullName;
    const std::type_info* type = nullptr;
    size_t typeId = 0;
    void (*release)(void*) = nullptr;  // drops Lua's ownership (delete, or one counted reference)
    void (*acquire)(void*) = nullptr;  // takes Lua's ownership (a counted reference), may be null
    // Tracked classes: the object's liveness token, one holder count taken.
    misc::LivenessToken* (*token)(void*) = nullptr;
    bool discarded = false;            // a second declaration of a declared type: never inserted
    bool refersIntoParent = false;     // its values point into the object that made them (iterators)
    std::vector<Callable*> ctors;
    std::vector<Callable*> methods;    // sorted by name at insertion, overloads in declaration order
    std::vector<Property*> properties;
    std::vector<Constant> constants;
    std::vector<Callable*> operators[OpCount];
    std::vector<BaseLink> bases;

    // Worked out on first use.
    bool resolved = false;
    std::vector<Ancestor> ancestors;   // shortest path to each ancestor
    std::vector<std::unique_ptr<MemberEntry>> entries;
    int metatableRef = LUA_NOREF;
    int membersRef = LUA_NOREF;
    // Member lookups by the address of Lua's interned key string.
    struct MemberSlot {
        const char* key = nullptr;
        const MemberEntry* entry = nullptr;
    };
    MemberSlot memberCache[64];
    // The next free slot of the objects' environment tables ([1] is the holder that a reference
    // into another object keeps alive).
    int nextMethodSlot = 2;

    const Ancestor* FindAncestor(const ClassRecord* target) const;
};

} // namespace qz::luabind
