#include "bindings/core/bind_qz.h"
#include "diag/log.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

namespace {

// The script's text goes to the log as it stands: as a format, a "%" in it would read arguments
// that were never passed.
void LogA(const char* area, int level, const char* text)
{
    diag::CLog::Instance().Write(area ? area : "", level, "%s", text ? text : "");
}

} // namespace

void BindQZDiag(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.diag");
    luabind::Namespace diagList("diag");
    diagList.Constant("LogTrace", diag::LogTrace)
        .Constant("LogInfo", diag::LogInfo)
        .Constant("LogWarning", diag::LogWarning)
        .Constant("LogError", diag::LogError)
        .Function("LogA", &LogA);
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(diagList));
    host.Insert(qzList);
}

} // namespace qz::lua
