/*
 * Turns bound C++ member functions, free functions, constructors and data members into Callable
 * and Property objects that a dispatcher rates and runs. FnTraits splits a function pointer type
 * into its result, owning class and parameter list. Each callable's Cost rates the Lua arguments
 * through CostArgs without converting them, and its Invoke converts, calls and pushes the result
 * through InvokeArgs. Properties split the same way into Get, SetCost and Set, and the detail
 * helpers pick a getter's object parameter and a setter's value parameter out of their lists.
 */
#pragma once
#include <tuple>
#include <utility>

#include "luabind/types.h"

// The bound operations: member functions, free functions bound as methods, free functions,
// constructors and properties. Arguments are only converted once a candidate has won.
namespace qz::luabind {

// An empty tag that carries a parameter pack, so that partial specialisations such as First and
// Last can match on it.
template <class... P>
struct TypeList {};

// Only the specialisations below are defined, so binding any other kind of callable fails to
// compile.
template <class F>
struct FnTraits;
// cv and noexcept are part of a member function pointer's type, so each combination needs its own
// specialisation; kConst lets a const method run on a const object.
#define QZ_LUABIND_MEMBER_TRAITS(CV, NE, IS_CONST)                                   \
    template <class R, class C, class... P>                                          \
    struct FnTraits<R (C::*)(P...) CV NE> {                                          \
        using Result = R;                                                            \
        using Owner = C;                                                             \
        using Params = TypeList<P...>;                                               \
        static constexpr bool kMember = true;                                        \
        static constexpr bool kConst = IS_CONST;                                     \
    };
// Plain, const, noexcept and const noexcept; volatile and ref-qualified methods have no traits.
QZ_LUABIND_MEMBER_TRAITS(, , false)
QZ_LUABIND_MEMBER_TRAITS(const, , true)
QZ_LUABIND_MEMBER_TRAITS(, noexcept, false)
QZ_LUABIND_MEMBER_TRAITS(const, noexcept, true)
#undef QZ_LUABIND_MEMBER_TRAITS
template <class R, class... P>
struct FnTraits<R (*)(P...)> {
    using Result = R;
    using Params = TypeList<P...>;
    // Free functions define neither Owner nor kConst, so code reading those must first check
    // kMember.
    static constexpr bool kMember = false;
};
// A noexcept free function reuses the plain function's traits.
template <class R, class... P>
struct FnTraits<R (*)(P...) noexcept> : FnTraits<R (*)(P...)> {};

namespace detail {

// Whether every argument that `required` marks names an object.
bool RequiredPresent(CallContext& c, uint32_t required);

template <class... P>
int CostArgs(CallContext& c, uint32_t required)
{
    // A count mismatch rejects the candidate before any argument is looked at.
    if (c.nargs != int(sizeof...(P))) return kNoMatch;
    // The cost is the product of the argument costs: costs 1 and 2 give 2, three costs of 2 give
    // 8, and no parameters give 1.
    int cost = 1;
    int idx = c.base;
    bool ok = true;
    auto one = [&](int k) {
        // Once an argument reaches kNoMatch, `ok && ...` short-circuits, so the later arguments
        // are never costed.
        if (k >= kNoMatch) return false;
        cost *= k;
        return true;
    };
    ((ok = ok && one(Arg<P>::Cost(c, idx++))), ...);
    (void)one;
    // The required-object check runs only for a candidate whose types already fit.
    if (ok && required && !RequiredPresent(c, required)) return kNoMatch;
    return ok ? cost : kNoMatch;
}

// Fetches the arguments (building temporaries where needed), calls, pushes the result.
template <class R, class... P, class F, size_t... I>
int InvokeArgs(CallContext& c, int adopt, F&& f, std::index_sequence<I...>)
{
    // adopt counts arguments from 1: with base 1 and adopt 2, argument index 2 is adopted.
    if (adopt > 0) {
        // Recorded before any Fetch, so that ClassFetch can tell an implicitly converted value
        // that the program adopts from a temporary.
        c.adoptIndex = c.base + adopt - 1;
        AdoptArgument(c, c.adoptIndex);
    }
    // The tuple keeps every fetched value, temporaries included, alive until the call returns; a
    // braced initialiser fetches the arguments left to right.
    std::tuple<typename Arg<P>::Stored...> s{Arg<P>::Fetch(c, c.base + int(I))...};
    (void)s;
    // A void call leaves this at 0, so Lua gets no result.
    int pushed = 0;
    if constexpr (std::is_void_v<R>) {
        f(Arg<P>::Pass(std::get<I>(s))...);
    } else if constexpr (std::is_pointer_v<R>) {
        // An adopted pointer result is pushed as owned only when it is non-null; a null result
        // becomes nil, and the pointee's constness becomes the object's constness.
        if (adopt == -1) {
            // Lua owns the object from the push on: a push that fails releases it.
            using T = std::remove_cv_t<std::remove_pointer_t<R>>;
            R result = f(Arg<P>::Pass(std::get<I>(s))...);
            return PushClassResult(c, TypeId<T>(), typeid(T), const_cast<T*>(result), result != nullptr,
                                   std::is_const_v<std::remove_pointer_t<R>>, false);
        }
        pushed = Ret<R>::Push(c, f(Arg<P>::Pass(std::get<I>(s))...));
    } else {
        pushed = Ret<R>::Push(c, f(Arg<P>::Pass(std::get<I>(s))...));
    }
    // For results pushed through Ret, ownership passes to Lua afterwards, and only when exactly
    // one value was pushed.
    if (adopt == -1 && pushed == 1) AdoptResult(c);
    return pushed;
}

// Strips reference, pointer and cv from Self: a pointer Self gets a T*, anything else a
// reference_wrapper to the object.
template <class Self>
auto SelfFrom(void* object)
{
    using T = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<Self>>>;
    if constexpr (std::is_pointer_v<Self>) return static_cast<T*>(object);
    else return std::ref(*static_cast<T*>(object));
}

} // namespace detail

// A member function of Owner, bound on class T (T is Owner or derives from it).
template <class T, class F, class R, class Owner, class... P>
struct MemberCallable final : Callable {
    F fn;
    // The base takes the parameter count, whether the method is const, and whether every parameter
    // costs by type alone (true when there are none).
    explicit MemberCallable(F f)
        : Callable(int(sizeof...(P)), FnTraits<F>::kConst, (detail::CostsByType<P> && ...)), fn(f)
    {
    }
    int Cost(CallContext& c) const override { return detail::CostArgs<P...>(c, required); }
    int Invoke(CallContext& c) const override
    {
        // c.object must already point to a T; the implicit T* to Owner* conversion then adjusts
        // for a base-class offset.
        Owner* self = static_cast<T*>(c.object);
        // Each value from Pass is forwarded with its own value category, so rvalues stay rvalues.
        return detail::InvokeArgs<R, P...>(
            c, adopt, [&](auto&&... a) -> R { return (self->*fn)(static_cast<decltype(a)&&>(a)...); },
            std::index_sequence_for<P...>{});
    }
    void Signature(CHost& host, std::string& out) const override { SignatureOf<P...>(host, out); }
    void Params(std::vector<ParamInfo>& out) const override { ParamsOf<P...>(out); }
};

// A free function whose first parameter is the object, bound as a method (or an operator).
template <class T, class F, class R, class Self, class... P>
struct SelfCallable final : Callable {
    F fn;
    // Constness comes from the object parameter, so a free function taking const T& or const T*
    // may run on a const object.
    explicit SelfCallable(F f)
        : Callable(int(sizeof...(P)), std::is_const_v<std::remove_pointer_t<std::remove_reference_t<Self>>>,
                   (detail::CostsByType<P> && ...)),
          fn(f)
    {
    }
    int Cost(CallContext& c) const override { return detail::CostArgs<P...>(c, required); }
    int Invoke(CallContext& c) const override
    {
        using B = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<Self>>>;
        B* self = static_cast<T*>(c.object);
        return detail::InvokeArgs<R, P...>(
            c, adopt,
            [&](auto&&... a) -> R {
                // The object goes in as a pointer or as a reference, whichever the function's
                // first parameter takes.
                if constexpr (std::is_pointer_v<Self>) return fn(self, static_cast<decltype(a)&&>(a)...);
                else return fn(*self, static_cast<decltype(a)&&>(a)...);
            },
            std::index_sequence_for<P...>{});
    }
    void Signature(CHost& host, std::string& out) const override { SignatureOf<P...>(host, out); }
    void Params(std::vector<ParamInfo>& out) const override { ParamsOf<P...>(out); }
};

template <class F, class R, class... P>
struct FunctionCallable final : Callable {
    F fn;
    // With no object there is no constness to record; both flags are false.
    explicit FunctionCallable(F f) : Callable(int(sizeof...(P)), false, false), fn(f) {}
    int Cost(CallContext& c) const override { return detail::CostArgs<P...>(c, required); }
    int Invoke(CallContext& c) const override
    {
        return detail::InvokeArgs<R, P...>(
            c, adopt, [&](auto&&... a) -> R { return fn(static_cast<decltype(a)&&>(a)...); },
            std::index_sequence_for<P...>{});
    }
    void Signature(CHost& host, std::string& out) const override { SignatureOf<P...>(host, out); }
    void Params(std::vector<ParamInfo>& out) const override { ParamsOf<P...>(out); }
};

// Makes an object with `new`: what a constructor without a function of its own runs.
template <class T, class... P>
T* NewObject(P... args)
{
    // Parameters taken by value are moved into the constructor, and reference parameters are
    // forwarded as they are.
    return new T(static_cast<P&&>(args)...);
}

// A constructor: `make` builds the object from the arguments (it may refuse with RefuseCall).
template <class T, class... P>
struct ConstructorCallable final : Callable {
    ClassRecord* cls;
    T* (*make)(P...);
    ConstructorCallable(ClassRecord* record, T* (*m)(P...))
        : Callable(int(sizeof...(P)), false, false), cls(record), make(m)
    {
    }
    int Cost(CallContext& c) const override { return detail::CostArgs<P...>(c, required); }
    // Also used apart from Invoke by ClassFetch, which builds an object to convert an argument
    // without pushing it.
    void* Create(CallContext& c) const override { return CreateWith(c, std::index_sequence_for<P...>{}); }
    int Invoke(CallContext& c) const override
    {
        // Adoption happens before construction, as in InvokeArgs.
        if (adopt > 0) {
            c.adoptIndex = c.base + adopt - 1;
            detail::AdoptArgument(c, c.adoptIndex);
        }
        void* object = Create(c);
        // A null object, a refused construction say, pushes nothing and returns 0 results.
        if (!object) return 0;
        // A counted class gives Lua its reference before the object is pushed as owned.
        if (cls->acquire) cls->acquire(object);
        c.host->PushObject(cls, object, true, false, c.L);
        return 1;
    }
    void Signature(CHost& host, std::string& out) const override { SignatureOf<P...>(host, out); }
    void Params(std::vector<ParamInfo>& out) const override { ParamsOf<P...>(out); }

private:
    template <size_t... I>
    void* CreateWith(CallContext& c, std::index_sequence<I...>) const
    {
        std::tuple<typename Arg<P>::Stored...> s{Arg<P>::Fetch(c, c.base + int(I))...};
        (void)s;
        // Arguments are fetched into a tuple as in InvokeArgs, so temporaries outlive the make
        // call.
        return make(Arg<P>::Pass(std::get<I>(s))...);
    }
};

// A data member read and written in place (the kit's MbC).
template <class T, class M, class Owner>
struct DataProperty final : Property {
    M Owner::*member;
    // A const member, or a pointer to const, is flagged so that assignment to it is refused;
    // copy-assignability is recorded for the same check.
    explicit DataProperty(M Owner::*m)
        : Property(true, true,
                   std::is_const_v<M> || (std::is_pointer_v<M> && std::is_const_v<std::remove_pointer_t<M>>),
                   std::is_copy_assignable_v<M>),
          member(m)
    {
    }
    void Get(CallContext& c, void* object, bool objectConst) const override
    {
        Owner* self = static_cast<T*>(object);
        int n;
        // A pointer member is pushed as its value; any other member is pushed by reference (const
        // when the object is const), so Lua reads it in place.
        if constexpr (std::is_pointer_v<M>) n = Ret<M>::Push(c, self->*member);
        else n = objectConst ? Ret<const M&>::Push(c, self->*member) : Ret<M&>::Push(c, self->*member);
        // When Ret pushes nothing, nil stands in so that an index always yields one value.
        if (n == 0) lua_pushnil(c.L);
    }
    // A pointer member takes a pointer (nil included); other members a value of their type.
    using Value = std::conditional_t<std::is_pointer_v<M>, M, const M&>;
    // The value sits at c.base, where the dispatcher places the assigned value.
    int SetCost(CallContext& c) const override { return Arg<Value>::Cost(c, c.base); }
    ParamInfo ValueInfo() const override { return Arg<Value>::Describe(); }
    void Set(CallContext& c, void* object) const override
    {
        // A const or non-assignable member compiles to an empty Set.
        if constexpr (std::is_copy_assignable_v<M> && !std::is_const_v<M>) {
            Owner* self = static_cast<T*>(object);
            auto stored = Arg<Value>::Fetch(c, c.base);
            self->*member = Arg<Value>::Pass(stored);
        }
    }
};

namespace detail {
// An empty list yields void.
template <class L>
struct First {
    using type = void;
};
template <class A, class... B>
struct First<TypeList<A, B...>> {
    using type = A;
};
// Only lists of one or two are handled: a setter with more parameters does not compile.
template <class L>
struct Last;
template <class A>
struct Last<TypeList<A>> {
    using type = A;
};
template <class A, class B>
struct Last<TypeList<A, B>> {
    using type = B;
};
// With no setter (nullptr_t), int stands in, so that SetterParam is still a valid type.
template <class X, class = void>
struct SetterArg {
    using type = int;
};
// The value is the last parameter: the only one for a member setter, the second for a free setter
// taking the object first.
template <class X>
struct SetterArg<X, std::enable_if_t<!std::is_same_v<X, std::nullptr_t>>> {
    using type = typename Last<typename FnTraits<X>::Params>::type;
};
} // namespace detail

// A property served by a getter and an optional setter (the kit's FPC).
template <class T, class G, class S>
struct AccessorProperty final : Property {
    G getter;
    S setter;
    using GT = FnTraits<G>;
    using GR = typename GT::Result;
    // Accessor properties are never data, and have a setter only when S is not nullptr_t.
    AccessorProperty(G g, S s)
        : Property(false, !std::is_same_v<S, std::nullptr_t>, false, true), getter(g), setter(s)
    {
    }
    void Get(CallContext& c, void* object, bool) const override
    {
        T* self = static_cast<T*>(object);
        int n;
        // A member getter is called on the object; a free getter gets a pointer or a reference,
        // whichever its first parameter takes.
        if constexpr (GT::kMember) n = Ret<GR>::Push(c, (self->*getter)());
        else if constexpr (std::is_pointer_v<FirstParam<typename GT::Params>>) n = Ret<GR>::Push(c, getter(self));
        else n = Ret<GR>::Push(c, getter(*self));
        if (n == 0) lua_pushnil(c.L);
    }
    int SetCost(CallContext& c) const override
    {
        // Without a setter no value can fit, so assignment is never attempted.
        if constexpr (std::is_same_v<S, std::nullptr_t>) return kNoMatch;
        else return Arg<SetterParam>::Cost(c, c.base);
    }
    ParamInfo ValueInfo() const override
    {
        // Without a setter, the value is described by the getter's result type.
        if constexpr (std::is_same_v<S, std::nullptr_t>) return Arg<GR>::Describe();
        else return Arg<SetterParam>::Describe();
    }
    void Set(CallContext& c, void* object) const override
    {
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            T* self = static_cast<T*>(object);
            auto stored = Arg<SetterParam>::Fetch(c, c.base);
            if constexpr (FnTraits<S>::kMember) (self->*setter)(Arg<SetterParam>::Pass(stored));
            else if constexpr (std::is_pointer_v<FirstParam<typename FnTraits<S>::Params>>)
                setter(self, Arg<SetterParam>::Pass(stored));
            else setter(*self, Arg<SetterParam>::Pass(stored));
        }
    }

private:
    template <class L>
    using FirstParam = typename detail::First<L>::type;
    using SetterParam = typename detail::SetterArg<S>::type;
};

} // namespace qz::luabind
