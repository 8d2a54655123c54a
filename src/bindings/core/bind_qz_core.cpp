#include <string>

#include <boost/intrusive_ptr.hpp>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "core/timer_wrapper.h"
#include "gui/base_window.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/string.h"

namespace qz::lua {

namespace {

using core::CApplication;
using core::CSettings;
using core::CSettingsGroup;
using core::CGroupTimer;
using core::CGroupTimerWrapper;
using core::CTimeManager;
using core::CTimer;
using core::CTimerWrapper;
using core::TimerName;

const CSettingsGroup& GetChild(const CSettingsGroup& g, const StringA88& name, bool recursive)
{
    return g.GetChild(name, recursive);
}

const CSettingsGroup& GetChildByAttribute(const CSettingsGroup& g, const StringA88& element, const StringA88& attribute,
                                          const std::string& value, bool recursive)
{
    return g.GetChildByAttribute(element, attribute, value, recursive);
}

// Timers and group timers belong to the time manager: Lua only points at them (its holders die
// when the manager removes them); the wrappers are how a script owns one.
void DeclareTimeClasses(luabind::Namespace& core)
{
    core.Add(luabind::Class<CTimer>("CTimer")
                 .Method("SetK", &CTimer::SetK)
                 .Method("GetK", &CTimer::GetK)
                 .Method("GetTime", &CTimer::GetTime)
                 .Method("SetTime", &CTimer::SetTime)
                 .Method("GetFrameDelta", &CTimer::GetFrameDelta)
                 .Method("Pause", &CTimer::Pause)
                 .Method("IsPaused", &CTimer::IsPaused)
                 .Method("Destroy", &CTimer::Destroy));
    core.Add(luabind::Class<CGroupTimer>("CGroupTimer")
                 .Method("GetId", &CGroupTimer::GetId)
                 .Method("AttachTimer", &CGroupTimer::AttachTimer)
                 .Method("AttachGroupTimer", &CGroupTimer::AttachGroupTimer)
                 .Method("GetChildGroupTimer", &CGroupTimer::GetChildGroupTimer)
                 .Method("SetK", &CGroupTimer::SetK)
                 .Method("GetK", &CGroupTimer::GetK)
                 .Method("GetTime", &CGroupTimer::GetTime)
                 .Method("SetTime", &CGroupTimer::SetTime)
                 .Method("GetFrameDelta", &CGroupTimer::GetFrameDelta)
                 .Method("Pause", &CGroupTimer::Pause)
                 .Method("IsPaused", &CGroupTimer::IsPaused)
                 .Method("Destroy", &CGroupTimer::Destroy));
    core.Add(luabind::Class<CTimerWrapper>("CTimerWrapper")
                 .Constructor<CTimer*>()
                 .Constructor<const CTimerWrapper&>()
                 .Method("Get", +[](CTimerWrapper& w) -> CTimer* { return w.Get(); })
                 .Method("Get", +[](const CTimerWrapper& w) -> const CTimer* { return w.Get(); }));
    core.Add(luabind::Class<CGroupTimerWrapper>("CGroupTimerWrapper")
                 .Constructor<CGroupTimer*>()
                 .Constructor<const CGroupTimerWrapper&>()
                 .Method("Get", +[](CGroupTimerWrapper& w) -> CGroupTimer* { return w.Get(); })
                 .Method("Get", +[](const CGroupTimerWrapper& w) -> const CGroupTimer* { return w.Get(); }));
    core.Add(luabind::Class<CTimeManager>("CTimeManager")
                 .Method("Pause", &CTimeManager::Pause)
                 .Method("GetTime", &CTimeManager::GetTime)
                 .Method("GetAppTime", &CTimeManager::GetAppTime)
                 .Method("AttachTimer", &CTimeManager::AttachTimer)
                 .Method("AttachGroupTimer", &CTimeManager::AttachGroupTimer)
                 .Method("GetTimer", &CTimeManager::GetTimer)
                 .Method("RemoveTimer", &CTimeManager::RemoveTimer)
                 .Method("RemoveGroupTimer", &CTimeManager::RemoveGroupTimer));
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
                     .Method("GetSettings", +[](CApplication& app) -> CSettings* { return app.GetSettings(); })
                     .Method("GetTimeManager", +[](CApplication&) -> CTimeManager& { return CTimeManager::Instance(); }));
    coreList.Add(luabind::Class<CSettingsGroup>("CSettingsGroup")
                     .Method("GetChild", &GetChild)
                     .Method("GetChildByAttribute", &GetChildByAttribute));
    coreList.Add(luabind::Class<CSettings>("CSettings").UpCast<CSettingsGroup>([](void* p) -> void* {
        return static_cast<CSettingsGroup*>(static_cast<CSettings*>(p));
    }));
    DeclareTimeClasses(coreList);
    if (core::g_Application)
        coreList.Constant("g_Application", core::g_Application);
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(coreList));
    host.Insert(qzList);
}

} // namespace qz::lua
