#pragma once
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "luabind/type_id.h"

// The host is all that engine code sees of the kit (through lua/lua.h), so this header keeps the
// Lua API out: a state is only pointed to. Declaration files get the API from declare.h.
struct lua_State;

namespace qz::luabind {

class Namespace;
struct Callable;

// The values an enumeration parameter takes: those its declared constants span. Constants that
// are all single bits are flags, and any combination of them is a value too.
struct EnumRange {
    int64_t low = 0;
    int64_t high = 0;
    uint64_t bits = 0;     // every declared value or'ed together
    bool flags = true;     // every declared value is 0 or a single bit
    bool Holds(int64_t v) const
    {
        if (v >= low && v <= high) return true;
        return flags && v >= 0 && (uint64_t(v) & ~bits) == 0;
    }
};
struct ClassRecord;
struct Constant;
struct FunctionGroup;

// One Lua state and everything declared into it. Every host keeps its own registries, so two
// hosts with different declarations never see each other's classes.
class CHost {
public:
    // Opens a new state on the shared Lua heap, with the standard libraries' panic text.
    CHost();
    // Works on a state owned elsewhere; it is not closed by the host.
    explicit CHost(lua_State* L);
    virtual ~CHost();
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    // Every failure of the binding layer arrives here. This version writes the text to the log
    // channel "lua"; it never raises a Lua error.
    virtual void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ReportText(const char* text) { ReportError("%s", text); }

    lua_State* GetLuaState() const { return m_L; }

    // The host whose Lua code runs now, or whose declaration is being built.
    static CHost* Current();
    static void PushCurrent(CHost* host);
    static void PopCurrent();
    // Whether the host's code runs now: it is anywhere on the stack of current hosts.
    static bool IsRunning(const CHost* host);

    // Places every class, then function, then constant of the list into the global table.
    void Insert(Namespace& list);

    // Makes sure the table at a dotted name exists: "qz.misc.anim" makes qz, qz.misc and
    // qz.misc.anim as far as they are missing (empty tables); tables already there are kept with
    // their contents. A part that holds something other than a table is left alone and nothing
    // below it is made; the result is then false, with no report (declaring into that name
    // reports it). "" names the global table; a name with an empty part ("a..b", ".a", "a.") is
    // reported and makes nothing.
    bool EnsureTable(std::string_view dottedName);

    // Sets a global (or a dotted name, its tables made as by EnsureTable) to a program object of
    // a declared class, which the program keeps owning; a const object reaches Lua as const, a
    // null object sets nil. A class that is not declared, or a name that can't be reached, is
    // reported and sets nothing.
    template <class T>
    bool SetGlobal(std::string_view name, T* object)
    {
        using U = std::remove_cv_t<T>;
        return SetGlobalObject(name, Find<U>(), typeid(U), const_cast<U*>(object), std::is_const_v<T>);
    }
    // The same with the class record given; `type` names the class when the record is null.
    bool SetGlobalObject(std::string_view name, ClassRecord* cls, const std::type_info& type, void* object,
                         bool isConst);

    ClassRecord* FindClass(size_t typeId) const
    {
        return typeId < m_ByType.size() ? m_ByType[typeId] : nullptr;
    }
    template <class T>
    ClassRecord* Find() const { return FindClass(TypeId<T>()); }
    ClassRecord* FindClass(std::string_view fullName) const;
    const std::vector<ClassRecord*>& Classes() const { return m_Classes; }
    // The values of an enumeration, noted from the constants declared of its type; null when
    // none was declared.
    void NoteEnumValue(size_t typeId, int64_t value);
    const EnumRange* FindEnumRange(size_t typeId) const
    {
        auto it = m_Enums.find(typeId);
        return it == m_Enums.end() ? nullptr : &it->second;
    }
    // Second declarations of declared types, which never reached Lua (for the registry walk).
    const std::vector<ClassRecord*>& DiscardedClasses() const { return m_Discarded; }
    FunctionGroup* FindFunction(std::string_view fullName) const;
    // Every free-function group, by full name (for tools that walk the declarations).
    std::vector<const FunctionGroup*> Functions() const;

    // Record storage: everything declared lives until the host goes.
    ClassRecord* NewClass();
    void RegisterType(ClassRecord* cls);
    void NoteDiscarded(ClassRecord* cls) { m_Discarded.push_back(cls); }
    // Works out a class's ancestors and members (once, on first use). Touches no Lua state.
    void Resolve(ClassRecord* cls);
    template <class R, class... A>
    R* Keep(A&&... args)
    {
        auto* p = new R(std::forward<A>(args)...);
        KeepOwned(p, [](void* q) { delete static_cast<R*>(q); });
        return p;
    }
    // The untyped part of Keep, out of line: thousands of declared members each keep a record.
    void KeepOwned(void* object, void (*drop)(void*));

    // Objects made to convert an argument (and ownership handed over by adoption) are let go
    // when the call ends.
    size_t TempMark() const { return m_Temps.size(); }
    void AddTemp(void* object, void (*drop)(void*)) { m_Temps.push_back({object, drop}); }
    void DropTemps(size_t mark)
    {
        if (m_Temps.size() > mark) DropTempsAbove(mark);
    }

    // Pushes a holder for `object` of class `cls`; null gives nil.
    // Pushes on `L` (the host's own state when null): a call running in a coroutine gets its
    // results on the coroutine's stack. With `parentIndex`, the holder points into the object held
    // there: it keeps a Lua-owned parent alive and shares a tracked parent's liveness.
    // The allocations run in a protected step: when Lua can't take the holder, nothing is pushed,
    // an owned object is released, and PushFailed is thrown.
    void PushObject(ClassRecord* cls, void* object, bool owned, bool isConst, lua_State* L = nullptr,
                    int parentIndex = 0);
    // For the kit: runs `step` in a protected call on `L` (the host's state when null), with the
    // value at `parentIndex` (0 for none) as its second argument; the `results` values it returns
    // stay pushed. A Lua error inside (an exhausted heap) throws PushFailed with nothing pushed,
    // and a C++ exception inside is thrown again here: neither crosses the caller's frames as a
    // long jump. `step` itself keeps no C++ object alive across a Lua call.
    void RunStep(lua_State* L, int (*step)(lua_State*, void*), void* data, int parentIndex, int results);
    // The object metatable of a class on this host's state.
    void PushMetatable(ClassRecord* cls, lua_State* L = nullptr);

    // For the kit: a failure text waiting to be raised as a Lua error once no C++ frame is live.
    std::string& PendingError() { return m_PendingError; }

protected:
    // Closes the Lua state (objects owned by Lua are released now). Safe to call twice.
    void CloseState();

private:
    void OpenHelpers();
    void DropTempsAbove(size_t mark);
    void InsertClass(ClassRecord* cls);
    void InsertFunction(Callable* fn);
    void InsertConstant(const Constant& c);
    // Pushes the table at the dotted `path` ("" = the global table), making missing parts empty
    // tables. A part holding another value pushes nothing and gives false, reported as a failed
    // declaration of `what` when `report` is set.
    bool PushTablePath(std::string_view path, std::string_view what, bool report);
    // Pushes the table that holds the last part of `fullName` (made as by PushTablePath) and
    // gives that part in `last` (a view into `fullName`); false (reported, nothing pushed) when
    // it can't be reached.
    bool WalkToParent(std::string_view fullName, std::string_view& last);
    // The member table of a resolved class on the state (made on first use).
    void PushMembers(ClassRecord* cls, lua_State* L);
    // Runs `body` in a protected step; a failure is reported with `what` and gives false.
    template <class F>
    bool Protected(const char* what, F&& body);

    struct Temp {
        void* object;
        void (*drop)(void*);
    };

    lua_State* m_L = nullptr;
    bool m_OwnsState = false;
    int m_StepRef = -2; // LUA_NOREF until the helpers are open
    std::vector<ClassRecord*> m_ByType;
    std::vector<ClassRecord*> m_Classes;
    std::vector<ClassRecord*> m_Discarded;
    std::unordered_map<std::string, ClassRecord*> m_ByName;
    std::unordered_map<std::string, FunctionGroup*> m_Functions;
    std::unordered_map<size_t, EnumRange> m_Enums;
    std::vector<std::unique_ptr<void, void (*)(void*)>> m_Owned;
    std::vector<Temp> m_Temps;
    std::string m_PendingError;
};

// Makes a host current for a scope: declarations and calls into Lua.
class CurrentHost {
public:
    explicit CurrentHost(CHost& host) { CHost::PushCurrent(&host); }
    ~CurrentHost() { CHost::PopCurrent(); }
    CurrentHost(const CurrentHost&) = delete;
    CurrentHost& operator=(const CurrentHost&) = delete;
};

} // namespace qz::luabind
