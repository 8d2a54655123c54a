#include "bindings/containers/std_containers.h"

#include <string>

#include "graphics/resolution.h"

namespace qz::lua {

namespace {

// Made from a Lua string (nil is the empty text); also the implicit conversion at cost 3.
template <class C>
std::basic_string<C>* StringFromText(const C* text)
{
    return text ? new std::basic_string<C>(text) : new std::basic_string<C>();
}

template <class C>
luabind::Class<std::basic_string<C>> DeclareStringClass(const char* name)
{
    using S = std::basic_string<C>;
    auto text = +[](const S& s) -> const C* { return s.c_str(); };
    return luabind::Class<S>(name).Constructor(&StringFromText<C>).Method("c_str", text).Operator(luabind::OpToString, text);
}

// An iterator that knows its list's end, so reading or stepping past it is refused, never
// undefined.
struct ResolutionsIterator {
    graphics::ResolutionsT::const_iterator at;
    graphics::ResolutionsT::const_iterator end;

    graphics::Resolution& value() const
    {
        if (at == end) luabind::RefuseCall("qz.graphics.CRenderer.ResolutionsT.iterator: value at the end of the list.\n");
        return const_cast<graphics::Resolution&>(*at);
    }
    void inc()
    {
        if (at == end) luabind::RefuseCall("qz.graphics.CRenderer.ResolutionsT.iterator: inc at the end of the list.\n");
        ++at;
    }
    bool operator==(const ResolutionsIterator& o) const { return at == o.at; }
};

} // namespace

void DeclareStdStrings(luabind::Namespace& stdList)
{
    stdList.Add(DeclareStringClass<char>("string"));
    stdList.Add(DeclareStringClass<char16_t>("wstring"));
}

void DeclareResolutions(luabind::Namespace& graphicsList)
{
    using L = graphics::ResolutionsT;
    using I = ResolutionsIterator;
    graphicsList.Add(luabind::Class<L>("CRenderer.ResolutionsT")
                     .Constructor<>()
                     .Method("begin", +[](const L& l) { return I{l.begin(), l.end()}; })
                     .Method("_end", +[](const L& l) { return I{l.end(), l.end()}; })
                     .Method("empty", +[](const L& l) { return l.empty(); }));
    graphicsList.Add(luabind::Class<I>("CRenderer.ResolutionsT.iterator")
                     .RefersIntoParent()
                     .Method("value", &I::value)
                     .Method("inc", &I::inc)
                     .Operator(luabind::OpEq, +[](const I& a, const I& b) { return a == b; }));
}

} // namespace qz::lua
