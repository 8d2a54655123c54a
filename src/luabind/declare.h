#pragma once
#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "luabind/callables.h"

// Declaring a script interface. A declaration reads like the binding tables:
//
//   luabind::CurrentHost scope(host);
//   luabind::Namespace misc("misc");
//   misc.Add(luabind::Class<Vec>("FloatVector")
//                .Constructor<>()
//                .Constructor<float, float>()
//                .Property("x", &Vec::x)
//                .Method("Length", &Vec::Length)
//                .Operator(luabind::OpAdd, &AddVectors));
//   luabind::Namespace qz("qz");
//   qz.Add(std::move(misc));
//   host.Insert(qz);
namespace qz::luabind {

// Ownership policy: argument n (from 1) is taken over by the program before the call; -1 gives
// Lua the ownership of the call's object result.
struct Adopt {
    int n = 0;
};

// Arguments (numbered from 1) that must name an object: nil, and a value holding no object (an
// empty smart pointer among them), make the candidate unusable ("no one can be used"), so native
// code that dereferences the argument never sees a null pointer. Implicit conversions obey it too:
// a required constructor parameter is never built from nil.
struct Required {
    uint32_t mask = 0;
    constexpr Required() = default;
    constexpr Required(std::initializer_list<int> args)
    {
        for (int n : args)
            if (n >= 1 && n <= 32) mask |= uint32_t(1) << (n - 1);
    }
};

namespace detail {
template <class T>
concept RefCounted = requires(T* p) {
    intrusive_ptr_add_ref(p);
    intrusive_ptr_release(p);
};

template <class T, class F, class R, class Owner, class L>
struct MakeMember;
template <class T, class F, class R, class Owner, class... P>
struct MakeMember<T, F, R, Owner, TypeList<P...>> {
    using type = MemberCallable<T, F, R, Owner, P...>;
};
template <class T, class F, class R, class L>
struct MakeSelf;
template <class T, class F, class R, class Self, class... P>
struct MakeSelf<T, F, R, TypeList<Self, P...>> {
    using type = SelfCallable<T, F, R, Self, P...>;
};
template <class F, class R, class L>
struct MakeFunction;
template <class F, class R, class... P>
struct MakeFunction<F, R, TypeList<P...>> {
    using type = FunctionCallable<F, R, P...>;
};

template <class T, class F>
Callable* NewMethod(CHost& host, F f)
{
    using Tr = FnTraits<F>;
    if constexpr (Tr::kMember) {
        static_assert(std::is_base_of_v<typename Tr::Owner, T>, "method of another class");
        return host.Keep<typename MakeMember<T, F, typename Tr::Result, typename Tr::Owner,
                                             typename Tr::Params>::type>(f);
    } else {
        return host.Keep<typename MakeSelf<T, F, typename Tr::Result, typename Tr::Params>::type>(f);
    }
}

ClassRecord* BeginClass(CHost& host, const char* name, size_t typeId, const std::type_info& type);
void AddMethod(ClassRecord* cls, Callable* m, const char* name, Adopt adopt, Required required);
// The rest of the record keeping, out of line too: a declaration is mostly these calls.
void AddConstructor(ClassRecord* cls, Callable* ctor, Adopt adopt, Required required, bool copyCtor);
void AddOperator(ClassRecord* cls, Callable* m, OperatorCode op, Adopt adopt, bool operandsAsArgs);
void AddProperty(ClassRecord* cls, Property* p, const char* name);
void AddConstant(ClassRecord* cls, const char* name, double value);
Callable* NameFunction(Callable* fn, const char* name, Adopt adopt, Required required);
void AddBase(ClassRecord* cls, size_t baseTypeId, const std::type_info& baseType, Convert up,
             Convert down, bool inheritance);
} // namespace detail

template <class T>
class Class {
public:
    explicit Class(const char* name) : m_Host(CHost::Current())
    {
        assert(m_Host && "declarations run between a host's Begin and End");
        m_Record = detail::BeginClass(*m_Host, name, TypeId<T>(), typeid(T));
        if constexpr (detail::RefCounted<T>) {
            // Lua's ownership of a counted object is one counted reference.
            m_Record->acquire = [](void* p) { intrusive_ptr_add_ref(static_cast<T*>(p)); };
            m_Record->release = [](void* p) { intrusive_ptr_release(static_cast<T*>(p)); };
        } else if constexpr (std::is_destructible_v<T>) {
            m_Record->release = [](void* p) { delete static_cast<T*>(p); };
        }
        if constexpr (std::is_base_of_v<misc::CScriptTracked, T>) {
            m_Record->token = [](void* p) -> misc::LivenessToken* {
                return static_cast<T*>(p)->AcquireLivenessToken();
            };
        }
    }

    template <class... P>
    Class& Constructor(Adopt adopt = {}, Required required = {})
    {
        constexpr bool copyCtor = sizeof...(P) == 1 && (std::is_same_v<detail::Bare<P>, T> && ...);
        detail::AddConstructor(m_Record, m_Host->Keep<ConstructorCallable<T, P...>>(m_Record, &NewObject<T, P...>),
                               adopt, required, copyCtor);
        return *this;
    }
    template <class... P>
    Class& Constructor(Required required)
    {
        return Constructor<P...>(Adopt{}, required);
    }

    // A constructor served by a function that makes the object; it may refuse the arguments
    // (RefuseCall), and then no object is made.
    template <class... P>
    Class& Constructor(T* (*make)(P...), Required required = {})
    {
        detail::AddConstructor(m_Record, m_Host->Keep<ConstructorCallable<T, P...>>(m_Record, make), Adopt{},
                               required, false);
        return *this;
    }

    // A member function (of T or a base of T), or a free function taking the object first (a
    // lambda without captures works as `+[](T& self, int n) { ... }`).
    template <class F>
    Class& Method(const char* name, F f, Adopt adopt = {}, Required required = {})
    {
        detail::AddMethod(m_Record, detail::NewMethod<T>(*m_Host, f), name, adopt, required);
        return *this;
    }
    template <class F>
    Class& Method(const char* name, F f, Required required)
    {
        return Method(name, f, Adopt{}, required);
    }

    template <class F>
    Class& Operator(OperatorCode op, F f, Adopt adopt = {})
    {
        detail::AddOperator(m_Record, detail::NewMethod<T>(*m_Host, f), op, adopt, false);
        return *this;
    }

    // An operator whose operands are both parameters, so the object may stand on either side
    // (`"ab" + s` as well as `s + "ab"`). A free function of two parameters; every overload of
    // the operator on the class is declared this way.
    template <class F>
    Class& FreeOperator(OperatorCode op, F f)
    {
        using Tr = FnTraits<F>;
        Callable* m = m_Host->Keep<typename detail::MakeFunction<F, typename Tr::Result, typename Tr::Params>::type>(f);
        detail::AddOperator(m_Record, m, op, Adopt{}, true);
        return *this;
    }

    // A data member, read and written in place.
    template <class M, class Owner>
        requires(!std::is_function_v<M>)
    Class& Property(const char* name, M Owner::*member)
    {
        static_assert(std::is_base_of_v<Owner, T>, "member of another class");
        detail::AddProperty(m_Record, m_Host->Keep<DataProperty<T, M, Owner>>(member), name);
        return *this;
    }

    // A getter (member or free function of the object) and an optional setter.
    template <class G, class S = std::nullptr_t>
        requires(std::is_member_function_pointer_v<G> || std::is_pointer_v<G>)
    Class& Property(const char* name, G getter, S setter = nullptr)
    {
        detail::AddProperty(m_Record, m_Host->Keep<AccessorProperty<T, G, S>>(getter, setter), name);
        return *this;
    }

    // Inheritance link: the base's methods, properties and constants apply to T.
    template <class B>
    Class& Base()
    {
        static_assert(std::is_base_of_v<B, T>);
        Convert down = nullptr;
        if constexpr (std::is_polymorphic_v<B>)
            down = [](void* p) -> void* { return dynamic_cast<T*>(static_cast<B*>(p)); };
        detail::AddBase(m_Record, TypeId<B>(), typeid(B),
                        [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }, down, true);
        return *this;
    }

    // Up-cast link: T converts to a B by the function given (no way back).
    template <class B>
    Class& UpCast(Convert convert)
    {
        detail::AddBase(m_Record, TypeId<B>(), typeid(B), convert, nullptr, false);
        return *this;
    }

    // A class constant: an integer or enumeration value read as a signed 32-bit value (so
    // 0xffffffff reads as -1), stored as a number.
    template <class I>
        requires(std::is_integral_v<I> || std::is_enum_v<I>)
    Class& Constant(const char* name, I value)
    {
        const int32_t number = int32_t(uint32_t(static_cast<int64_t>(value)));
        // An enumeration's constants give the values its parameters take.
        if constexpr (std::is_enum_v<I>) m_Host->NoteEnumValue(TypeId<I>(), number);
        return Constant(name, double(number));
    }
    Class& Constant(const char* name, double value)
    {
        detail::AddConstant(m_Record, name, value);
        return *this;
    }

    // Objects of this class point into the object whose method made them (iterators): even a copy
    // keeps a Lua-owned maker alive.
    Class& RefersIntoParent()
    {
        m_Record->refersIntoParent = true;
        return *this;
    }

    // Replaces the release of objects owned by Lua.
    Class& Release(void (*release)(void*))
    {
        m_Record->release = release;
        return *this;
    }

    ClassRecord* Record() const { return m_Record; }

private:
    CHost* m_Host;
    ClassRecord* m_Record;
};

// A list of classes, functions and constants under one dotted prefix; empty = global table.
class Namespace {
public:
    explicit Namespace(std::string name) : m_Name(std::move(name)) {}

    template <class T>
    Namespace& Add(const Class<T>& cls) { return AddClass(cls.Record()); }
    Namespace& AddClass(ClassRecord* cls);

    template <class F>
    Namespace& Function(const char* name, F f, Required required)
    {
        return Function(name, f, Adopt{}, required);
    }
    template <class F>
    Namespace& Function(const char* name, F f, Adopt adopt = {}, Required required = {})
    {
        using Tr = FnTraits<F>;
        CHost* host = CHost::Current();
        assert(host);
        auto* fn = host->Keep<typename detail::MakeFunction<F, typename Tr::Result, typename Tr::Params>::type>(f);
        return AddFunction(detail::NameFunction(fn, name, adopt, required));
    }
    Namespace& AddFunction(Callable* fn);

    Namespace& Constant(const char* name, double value);
    template <class I>
        requires(std::is_integral_v<I> || std::is_enum_v<I>)
    Namespace& Constant(const char* name, I value)
    {
        if constexpr (std::is_enum_v<I>) {
            CHost* host = CHost::Current();
            assert(host);
            host->NoteEnumValue(TypeId<I>(), static_cast<int64_t>(value));
        }
        return Constant(name, double(static_cast<int64_t>(value)));
    }
    template <class T>
    Namespace& Constant(const char* name, T* object)
    {
        CHost* host = CHost::Current();
        assert(host);
        return AddConstant(qz::luabind::Constant{name, 0, const_cast<std::remove_cv_t<T>*>(object), host->Find<std::remove_cv_t<T>>()});
    }
    Namespace& AddConstant(qz::luabind::Constant c);

    // Merges a child list: its items get this list's prefix too.
    Namespace& Add(Namespace&& child);

    const std::string& Name() const { return m_Name; }

private:
    friend class CHost;
    std::string Prefixed(const std::string& name) const;

    std::string m_Name;
    std::vector<ClassRecord*> m_Classes;
    std::vector<Callable*> m_Functions;
    std::vector<qz::luabind::Constant> m_Constants;
};

// The smart-pointer class of a counted class X: up-cast to X, one adopting constructor from an
// X (nil gives an empty pointer), get and swap.
template <class X>
Class<boost::intrusive_ptr<X>> DeclarePtrClass(const char* name)
{
    using P = boost::intrusive_ptr<X>;
    Class<P> c(name);
    c.template UpCast<X>([](void* p) -> void* { return static_cast<P*>(p)->get(); });
    c.template Constructor<X*>(Adopt{1});
    c.Method("get", +[](const P& p) -> X* { return p.get(); });
    c.Method("swap", +[](P& a, P& b) { a.swap(b); });
    return c;
}

// The class of a script-steppable iterator over an owner's list or vector (misc's generic
// iterators: Get, Next, IsEnd, IsValid). The read-only kind declares Next, Get, IsEnd; the mutable
// kind Get (const), Get, Next, IsEnd. `Get` at the end, or after the container's length changed,
// is refused with a report instead of reading a stale position. Its values point into the object
// that made them, which they keep alive while Lua owns it.
//
// `Get` hands out the element itself (a smart pointer still reaches Lua as a pointer of its own);
// with ElementCopies it hands out an owned copy, for elements that hold counted references of
// their own (a pair of smart pointers): such a copy keeps what it names alive after the element
// has left the list, and assigning to its members leaves the list alone.
struct ElementCopies {};

namespace detail {
template <class I>
decltype(auto) CheckedIteratorGet(const I& it)
{
    if (it.IsEnd() || !it.IsValid()) RefuseCall("Get: the iterator is at its end or its container has changed.\n");
    return it.Get();
}

template <class I, bool kCopies>
Class<I> GenericIteratorClass(const char* name)
{
    using R = decltype(std::declval<const I&>().Get());
    using V = std::remove_cvref_t<R>;
    using ConstElement = std::conditional_t<kCopies, const V, const V&>;
    using Element = std::conditional_t<kCopies, V, V&>;
    Class<I> c(name);
    c.RefersIntoParent();
    auto constGet = +[](const I& it) -> ConstElement { return CheckedIteratorGet(it); };
    if constexpr (std::is_const_v<std::remove_reference_t<R>>) {
        c.Method("Next", &I::Next).Method("Get", constGet).Method("IsEnd", &I::IsEnd);
    } else {
        c.Method("Get", constGet)
            .Method("Get", +[](I& it) -> Element { return CheckedIteratorGet(it); })
            .Method("Next", &I::Next)
            .Method("IsEnd", &I::IsEnd);
    }
    return c;
}
} // namespace detail

template <class I>
Class<I> DeclareGenericIteratorClass(const char* name)
{
    return detail::GenericIteratorClass<I, false>(name);
}
template <class I>
Class<I> DeclareGenericIteratorClass(const char* name, ElementCopies)
{
    return detail::GenericIteratorClass<I, true>(name);
}

// The class of a pair result: the empty name (it reaches Lua only as a result, so it has no table
// and no constructor), with the data members `first` and `second`.
template <class A, class B>
Class<std::pair<A, B>> DeclarePairClass()
{
    using P = std::pair<A, B>;
    Class<P> c("");
    c.Property("first", &P::first).Property("second", &P::second);
    return c;
}

} // namespace qz::luabind
