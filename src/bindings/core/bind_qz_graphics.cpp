#include "bindings/containers/std_containers.h"
#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

// The frame of the `qz.graphics` declaration; its classes, functions and constants join the list.
void BindQZGraphics(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.graphics");
    luabind::Namespace graphicsList("graphics");
    DeclareResolutions(graphicsList);
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(graphicsList));
    host.Insert(qzList);
}

} // namespace qz::lua
