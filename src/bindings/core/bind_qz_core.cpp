#include <string>

#include <boost/intrusive_ptr.hpp>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "core/settings.h"
#include "gui/base_window.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/string.h"

namespace qz::lua {

namespace {

using core::CApplication;
using core::CSettings;
using core::CSettingsGroup;

const CSettingsGroup& GetChild(const CSettingsGroup& g, const StringA88& name, bool recursive)
{
    return g.GetChild(name, recursive);
}

const CSettingsGroup& GetChildByAttribute(const CSettingsGroup& g, const StringA88& element, const StringA88& attribute,
                                          const std::string& value, bool recursive)
{
    return g.GetChildByAttribute(element, attribute, value, recursive);
}

} // namespace

// The application object scripts start from, with the members the sample's scripts use; the
// rest of `qz.core` joins the list.
void BindQZCore(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.core");
    luabind::Namespace coreList("core");
    coreList.Add(luabind::Class<CApplication>("CApplication")
                     .Method("SetMainWindow", +[](CApplication& app, const boost::intrusive_ptr<gui::CBaseWindow>& w) {
                         app.SetMainWindow(w);
                     })
                     .Method("GetMainWindow", +[](CApplication& app) {
                         return boost::intrusive_ptr<gui::CBaseWindow>(app.GetMainWindow());
                     })
                     .Method("GetSettings", +[](CApplication& app) -> CSettings* { return app.GetSettings(); }));
    coreList.Add(luabind::Class<CSettingsGroup>("CSettingsGroup")
                     .Method("GetChild", &GetChild)
                     .Method("GetChildByAttribute", &GetChildByAttribute));
    coreList.Add(luabind::Class<CSettings>("CSettings").UpCast<CSettingsGroup>([](void* p) -> void* {
        return static_cast<CSettingsGroup*>(static_cast<CSettings*>(p));
    }));
    if (core::g_Application)
        coreList.Constant("g_Application", core::g_Application);
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(coreList));
    host.Insert(qzList);
}

} // namespace qz::lua
