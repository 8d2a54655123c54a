#include "bindings/containers/std_containers.h"

#include <string>

#include "bindings/containers/std_strings.h"
#include "graphics/resolution.h"

namespace qz::lua {

namespace {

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
    luabind::Namespace wide = DeclareStringClass<char16_t>("wstring");
    luabind::Namespace narrow = DeclareStringClass<char>("string");
    stdList.Add(std::move(narrow));
    stdList.Add(std::move(wide));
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
