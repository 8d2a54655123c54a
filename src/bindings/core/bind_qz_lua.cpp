#include <string>

#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

// `qz.lua`: BindQZ itself, the Lua host class and the lookup of a host by name, reached through
// the class table as qz.lua.CLua.GetLua.
void BindQZLua(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.lua");
    luabind::Namespace luaList("lua");
    luaList.Function("BindQZ", +[](CLua& lua) { BindQZ(lua); });
    luaList.Add(luabind::Class<CLua>("CLua")
                    .Constructor<const std::string&, bool>()
                    // A state let go of while its own code runs goes once that code returns.
                    .Release([](void* p) { DeleteWhenIdle(static_cast<CLua*>(p)); })
                    .Method("LoadScript", &CLua::LoadScript)
                    .Method("LoadLuaScripts", &CLua::LoadLuaScripts)
                    .Method("Run", static_cast<bool (CLua::*)(const std::u16string&)>(&CLua::Run))
                    .Method("Run", static_cast<bool (CLua::*)(const std::string&)>(&CLua::Run))
                    // A plain Lua string reaches both overloads above through their string
                    // constructors at one cost: it takes the first one's way (the text as wide
                    // text, then run), so `Run("code")` runs. nil stays refused.
                    .Method("Run", +[](CLua& lua, const char16_t* code) { return lua.Run(std::u16string(code)); },
                            luabind::Required{1})
                    .Method("CheckFileChanges", &CLua::CheckFileChanges)
                    .Method("GetId", &CLua::GetId));
    luabind::Namespace classList("CLua");
    classList.Function("GetLua", &GetLua);
    luaList.Add(std::move(classList));
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(luaList));
    host.Insert(qzList);
}

} // namespace qz::lua
