#include "bindings/containers/std_containers.h"
#include "bindings/core/bind_qz.h"
#include "bindings/core/value_classes.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/ref_counted_obj.h"

namespace qz::lua {

// `std` comes first: the misc declarations use its string classes.
void BindStd(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "std");
    luabind::Namespace stdList("std");
    DeclareStdStrings(stdList);
    host.Insert(stdList);
}

// The `qz` list: the nine fixed string classes, then `misc` merged in (with `qz.misc.anim`).
void BindQZMisc(CLua& host)
{
    BindStd(host);
    qz::luabind::CurrentHost scope(host);
    luabind::Namespace qzList("qz");
    DeclareFixedStringClasses(qzList);
    luabind::Namespace miscList("misc");
    BindQZMiscAnim(miscList);
    DeclareGeometryValues(miscList);
    // The base that the widget classes link to; scripts never make or call one.
    miscList.Add(luabind::Class<misc::CRefCountedObj>("CRefCountedObj"));
    qzList.Add(std::move(miscList));
    host.Insert(qzList);
    DeclareNamespaceTable(host, "qz.misc.anim");
}

} // namespace qz::lua
