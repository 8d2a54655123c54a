#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "luabind/host.h"
#include "luabind/records.h"
#include "luabind/wide_text.h"

// How program types meet Lua values: a cost for each value offered to a parameter, the
// conversion once a candidate has won, and the value pushed for a result.
namespace qz::luabind {

// Thrown by a bound operation that refuses a call (an argument outside what the operation
// takes): the text goes to the host's report and the call gives no value. Temporaries are
// released as for any other call.
struct CallRefused {
    std::string text;
};
[[noreturn]] void RefuseCall(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace detail {

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
struct IsSmartPointer : std::false_type {};
template <class X>
struct IsSmartPointer<boost::intrusive_ptr<X>> : std::true_type {};

template <class T>
constexpr bool IsCharLike = std::is_same_v<Bare<T>, char> || std::is_same_v<Bare<T>, char16_t>;
template <class T>
constexpr bool IsNumber = (std::is_arithmetic_v<Bare<T>> || std::is_enum_v<Bare<T>>) &&
                          !std::is_same_v<Bare<T>, bool> && !IsCharLike<T>;
template <class T>
constexpr bool IsNarrowText = std::is_same_v<std::remove_cv_t<T>, const char*>;
template <class T>
constexpr bool IsWideText = std::is_same_v<std::remove_cv_t<T>, const char16_t*>;
// Parameters whose cost is decided by the Lua type of the value alone (an enumeration's depends
// on the value: only its declared values match).
template <class T>
constexpr bool CostsByType = (IsNumber<T> && !std::is_enum_v<Bare<T>>) || std::is_same_v<Bare<T>, bool> ||
                             IsNarrowText<T> || IsWideText<T>;
template <class T>
constexpr bool IsScalar = IsNumber<T> || std::is_same_v<Bare<T>, bool> || IsCharLike<T> ||
                          IsNarrowText<T> || IsWideText<T>;

// Lua numbers reach integers truncated toward zero through 64 bits, keeping the low bits.
inline int64_t ToInt64(double d)
{
    if (!(d == d)) return 0;
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

template <class V>
V FromNumber(double d)
{
    if constexpr (std::is_floating_point_v<V>) {
        return static_cast<V>(d);
    } else if constexpr (std::is_enum_v<V>) {
        return static_cast<V>(static_cast<std::underlying_type_t<V>>(
            static_cast<uint64_t>(ToInt64(d))));
    } else {
        return static_cast<V>(static_cast<uint64_t>(ToInt64(d)));
    }
}

std::string Demangle(const std::type_info& type);

// A number parameter's value (a boolean gives 0 or 1): as a double for floating-point parameters,
// truncated through 64 bits (ToInt64) for the others. Out of line: they are in every numeric
// parameter of every bound signature.
double NumberArg(CallContext& c, int idx);
int64_t IntegerArg(CallContext& c, int idx);
// The cost of a value for an enumeration parameter: a number or boolean within the values the
// host's declared constants of the enumeration span (CHost::FindEnumRange), else no match (also
// when no constant of the enumeration is declared).
int EnumCost(CallContext& c, int idx, size_t enumTypeId);

// Class parameters share one non-template path, so thousands of bound members cost little code.
struct ClassParam {
    size_t typeId;
    const std::type_info* type;
    bool pointer;
    bool acceptsConst;
    char suffix; // '&', '*' or 0 for a value
};
int ClassCost(CallContext& c, int idx, const ClassParam& p);
void* ClassFetch(CallContext& c, int idx, const ClassParam& p);
void ClassTypeName(CHost& host, const ClassParam& p, std::string& out);
int PushClassResult(CallContext& c, size_t typeId, const std::type_info& type, void* object,
                    bool owned, bool isConst, bool byValue);
void AdoptArgument(CallContext& c, int idx);
// Links the holder on the top of the stack to the holder at `parentIndex` when that one is owned
// by Lua (or keeps its own parent alive).
void KeepParentAlive(lua_State* L, int parentIndex);
// Gives the untracked holder on the top of the stack the liveness token of the holder at
// `parentIndex`, so it is refused once the object it points into is gone.
void BorrowParentToken(lua_State* L, int parentIndex);
void AdoptResult(CallContext& c);
// Push a text, or a table of texts, in a protected step: a heap that can't take them throws
// PushFailed with nothing pushed.
void PushText(CHost& host, lua_State* L, const char* text, size_t length);
void PushTexts(CHost& host, lua_State* L, const std::vector<std::string>& texts);
inline void PushText(CallContext& c, const char* text, size_t length) { PushText(*c.host, c.L, text, length); }

} // namespace detail

template <class P, class = void>
struct Arg {
    using T = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<P>>>;
    static constexpr bool kPointer = std::is_pointer_v<P>;
    static constexpr bool kRefOrPtr = kPointer || std::is_reference_v<P>;
    static constexpr bool kConstTarget =
        std::is_const_v<std::remove_pointer_t<std::remove_reference_t<P>>>;
    static const detail::ClassParam& Info()
    {
        static const detail::ClassParam info{TypeId<T>(), &typeid(T), kPointer,
                                             !kRefOrPtr || kConstTarget,
                                             kPointer ? '*' : std::is_reference_v<P> ? '&' : '\0'};
        return info;
    }
    using Stored = T*;
    static int Cost(CallContext& c, int idx) { return detail::ClassCost(c, idx, Info()); }
    static T* Fetch(CallContext& c, int idx) { return static_cast<T*>(detail::ClassFetch(c, idx, Info())); }
    static decltype(auto) Pass(T* p)
    {
        if constexpr (kPointer) return p;
        else return static_cast<T&>(*p);
    }
    static void Name(CHost& host, std::string& out) { detail::ClassTypeName(host, Info(), out); }
    static ParamInfo Describe() { return {ParamInfo::Object, TypeId<T>(), kPointer}; }
};

template <class P>
struct Arg<P, std::enable_if_t<detail::IsNumber<P>>> {
    using V = detail::Bare<P>;
    using Stored = V;
    static int Cost(CallContext& c, int idx)
    {
        if constexpr (std::is_enum_v<V>) return detail::EnumCost(c, idx, TypeId<V>());
        int t = c.Type(idx);
        return t == LUA_TNUMBER ? 1 : t == LUA_TBOOLEAN ? 2 : kNoMatch;
    }
    static V Fetch(CallContext& c, int idx)
    {
        if constexpr (std::is_floating_point_v<V>) {
            return static_cast<V>(detail::NumberArg(c, idx));
        } else if constexpr (std::is_enum_v<V>) {
            return static_cast<V>(static_cast<std::underlying_type_t<V>>(static_cast<uint64_t>(detail::IntegerArg(c, idx))));
        } else {
            return static_cast<V>(static_cast<uint64_t>(detail::IntegerArg(c, idx)));
        }
    }
    static V& Pass(V& v) { return v; }
    static void Name(CHost&, std::string& out)
    {
        if constexpr (std::is_same_v<V, int> || std::is_enum_v<V>) out += "int";
        else if constexpr (std::is_same_v<V, unsigned>) out += "unsigned";
        else if constexpr (std::is_same_v<V, float>) out += "float";
        else if constexpr (std::is_same_v<V, double>) out += "double";
        else if constexpr (std::is_same_v<V, short>) out += "short";
        else if constexpr (std::is_same_v<V, unsigned short>) out += "unsigned short";
        else if constexpr (std::is_same_v<V, unsigned char>) out += "unsigned char";
        else if constexpr (std::is_signed_v<V>) out += "long";
        else out += "unsigned long";
    }
    static ParamInfo Describe()
    {
        if constexpr (std::is_enum_v<V>) return {ParamInfo::Number, TypeId<V>(), false, true};
        return {ParamInfo::Number};
    }
};

template <class P>
struct Arg<P, std::enable_if_t<std::is_same_v<detail::Bare<P>, bool>>> {
    using Stored = bool;
    static int Cost(CallContext& c, int idx)
    {
        int t = c.Type(idx);
        return t == LUA_TBOOLEAN ? 1 : t == LUA_TNUMBER ? 2 : kNoMatch;
    }
    static bool Fetch(CallContext& c, int idx)
    {
        if (c.Type(idx) == LUA_TNUMBER) return detail::ToInt64(lua_tonumber(c.L, idx)) != 0;
        return lua_toboolean(c.L, idx) != 0;
    }
    static bool& Pass(bool& v) { return v; }
    static void Name(CHost&, std::string& out) { out += "bool"; }
    static ParamInfo Describe() { return {ParamInfo::Boolean}; }
};

template <class P>
struct Arg<P, std::enable_if_t<detail::IsNarrowText<P>>> {
    using Stored = const char*;
    static int Cost(CallContext& c, int idx)
    {
        int t = c.Type(idx);
        return t == LUA_TSTRING || t == LUA_TNIL ? 1 : kNoMatch;
    }
    static const char* Fetch(CallContext& c, int idx) { return lua_tostring(c.L, idx); }
    static const char* Pass(const char* v) { return v; }
    static void Name(CHost&, std::string& out) { out += "const char*"; }
    static ParamInfo Describe() { return {ParamInfo::NarrowText}; }
};

template <class P>
struct Arg<P, std::enable_if_t<detail::IsWideText<P>>> {
    using Stored = WideArgText;
    static int Cost(CallContext& c, int idx)
    {
        int t = c.Type(idx);
        return t == LUA_TSTRING || t == LUA_TNIL ? 2 : kNoMatch;
    }
    static WideArgText Fetch(CallContext& c, int idx)
    {
        size_t n = 0;
        const char* s = lua_tolstring(c.L, idx, &n);
        return WideArgText(s, n);
    }
    static const char16_t* Pass(const WideArgText& v) { return v.Get(); }
    static void Name(CHost&, std::string& out) { out += "const wchar_t*"; }
    static ParamInfo Describe() { return {ParamInfo::WideText}; }
};

template <class P>
struct Arg<P, std::enable_if_t<detail::IsCharLike<P>>> {
    using V = detail::Bare<P>;
    using Stored = V;
    static int Cost(CallContext& c, int idx)
    {
        return c.Type(idx) == LUA_TSTRING && lua_objlen(c.L, idx) == 1 ? 1 : kNoMatch;
    }
    static V Fetch(CallContext& c, int idx)
    {
        auto byte = static_cast<unsigned char>(lua_tostring(c.L, idx)[0]);
        if constexpr (std::is_same_v<V, char>) return static_cast<char>(byte);
        else return byte < 0x80 ? char16_t(byte) : char16_t(0xFFFD);
    }
    static V& Pass(V& v) { return v; }
    static void Name(CHost&, std::string& out) { out += std::is_same_v<V, char> ? "char" : "wchar_t"; }
    static ParamInfo Describe() { return {ParamInfo::Character}; }
};

// Results.
template <class R>
struct Ret {
    template <class V>
    static int Push(CallContext& c, V&& value)
    {
        lua_State* L = c.L;
        using B = detail::Bare<R>;
        if constexpr (std::is_same_v<B, bool>) {
            lua_pushboolean(L, value ? 1 : 0);
            return 1;
        } else if constexpr (std::is_same_v<B, char>) {
            char ch = value;
            detail::PushText(c, &ch, 1);
            return 1;
        } else if constexpr (std::is_same_v<B, char16_t>) {
            char16_t w[2] = {value, 0};
            std::string narrow = ToNarrowText(w);
            detail::PushText(c, narrow.data(), narrow.size());
            return 1;
        } else if constexpr (std::is_enum_v<B>) {
            lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::underlying_type_t<B>>(value)));
            return 1;
        } else if constexpr (std::is_arithmetic_v<B>) {
            lua_pushnumber(L, static_cast<lua_Number>(value));
            return 1;
        } else if constexpr (std::is_same_v<std::decay_t<B>, const char*> ||
                             std::is_same_v<std::decay_t<B>, char*>) {
            const char* s = value;
            if (s) detail::PushText(c, s, std::char_traits<char>::length(s));
            else lua_pushnil(L);
            return 1;
        } else if constexpr (std::is_same_v<std::decay_t<B>, const char16_t*> ||
                             std::is_same_v<std::decay_t<B>, char16_t*>) {
            const char16_t* s = value;
            if (s) {
                std::string narrow = ToNarrowText(s);
                detail::PushText(c, narrow.data(), narrow.size());
            } else {
                lua_pushnil(L);
            }
            return 1;
        } else if constexpr (std::is_same_v<B, std::vector<std::string>> ||
                             std::is_same_v<B, std::vector<std::u16string>>) {
            // A list of texts has no class of its own: it reaches Lua as a table of strings.
            if constexpr (std::is_same_v<B, std::vector<std::string>>) {
                detail::PushTexts(*c.host, L, value);
            } else {
                std::vector<std::string> narrow;
                narrow.reserve(value.size());
                for (const auto& text : value) narrow.push_back(ToNarrowText(text));
                detail::PushTexts(*c.host, L, narrow);
            }
            return 1;
        } else if constexpr (std::is_reference_v<R> && detail::IsSmartPointer<B>::value) {
            // A smart pointer reaches Lua as a pointer of its own with its own counted reference:
            // a reference into a list node would outlive the node.
            if (!c.host->template Find<B>())
                return detail::PushClassResult(c, TypeId<B>(), typeid(B), nullptr, true, false, true);
            return detail::PushClassResult(c, TypeId<B>(), typeid(B), new B(value), true,
                                           std::is_const_v<std::remove_reference_t<R>>, true);
        } else if constexpr (std::is_pointer_v<R>) {
            using T = std::remove_cv_t<std::remove_pointer_t<R>>;
            return detail::PushClassResult(c, TypeId<T>(), typeid(T), const_cast<T*>(value), false,
                                           std::is_const_v<std::remove_pointer_t<R>>, false);
        } else if constexpr (std::is_reference_v<R>) {
            using T = std::remove_cv_t<std::remove_reference_t<R>>;
            return detail::PushClassResult(c, TypeId<T>(), typeid(T), const_cast<T*>(&value), false,
                                           std::is_const_v<std::remove_reference_t<R>>, false);
        } else {
            using T = std::remove_cv_t<R>;
            if (!c.host->template Find<T>())
                return detail::PushClassResult(c, TypeId<T>(), typeid(T), nullptr, true, false, true);
            T* copy = new T(std::forward<V>(value));
            return detail::PushClassResult(c, TypeId<T>(), typeid(T), copy, true, std::is_const_v<R>, true);
        }
    }
};

namespace detail {
using NameWriter = void (*)(CHost&, std::string&);
void AppendParams(std::vector<ParamInfo>& out, const ParamInfo* params, size_t count);
void WriteSignature(CHost& host, std::string& out, const NameWriter* names, size_t count);
} // namespace detail

// Parameter lists are shared by many members: the loops run out of line, over tables made here.
template <class... P>
void ParamsOf(std::vector<ParamInfo>& out)
{
    if constexpr (sizeof...(P) > 0) {
        const ParamInfo params[] = {Arg<P>::Describe()...};
        detail::AppendParams(out, params, sizeof...(P));
    }
}

template <class... P>
void SignatureOf(CHost& host, std::string& out)
{
    if constexpr (sizeof...(P) > 0) {
        static constexpr detail::NameWriter names[] = {&Arg<P>::Name...};
        detail::WriteSignature(host, out, names, sizeof...(P));
    } else {
        detail::WriteSignature(host, out, nullptr, 0);
    }
}

} // namespace qz::luabind
