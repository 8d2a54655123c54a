#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "core/resource_declarations.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "core/timer_wrapper.h"
#include "graphics/font_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "gui/base_window.h"
#include "gui/widget_manager.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/string.h"
#include "sound/audiomanager.h"

namespace qz::lua {

// The platform a build runs on; scripts written for the game branch on it, and this program
// answers as the Windows build they were written for.
enum QZ_Platform { QZ_Unknown = 0, QZ_Windows = 1, QZ_MacOSX = 2, QZ_iPhone = 3 };

namespace {

using core::CApplication;
using core::CAudioManager;
using core::CFontManager;
using core::CGroupTimer;
using core::CGroupTimerWrapper;
using core::CResourceDeclarations;
using core::CSettings;
using core::CSettingsGroup;
using core::CTextureManager;
using core::CTimeManager;
using core::CTimer;
using core::CTimerWrapper;
using core::TimerName;
using SettingsGroupPtr = boost::shared_ptr<CSettingsGroup>;
using Handle = CAudioManager::Handle;

// The argument of SettingsGroupPtrT's constructor: the group the new pointer takes over.
struct AdoptedGroup {
    CSettingsGroup* group;
};

} // namespace
} // namespace qz::lua

namespace qz::luabind {

// A shared pointer deletes its group in the end, so it may only take a group nothing else will
// delete: one made by the CSettingsGroup constructor whose Lua object still owns it. Anything
// else (a group of a tree, the application's root, a CSettings, a group taken over already) is
// refused; taking it would delete it twice.
template <>
struct Arg<lua::AdoptedGroup, void> {
    using Stored = core::CSettingsGroup*;
    static int Cost(CallContext& c, int idx) { return Arg<core::CSettingsGroup*>::Cost(c, idx); }
    static core::CSettingsGroup* Fetch(CallContext& c, int idx)
    {
        if (c.Type(idx) == LUA_TNIL) return nullptr;
        Holder* h = ToHolder(c.L, idx);
        if (!h || h->cls != c.host->Find<core::CSettingsGroup>() || !h->owned)
            RefuseCall("qz.core.SettingsGroupPtrT: only a group made by qz.core.CSettingsGroup and still owned by its "
                       "Lua object can be taken over.\n");
        h->owned = false;
        return static_cast<core::CSettingsGroup*>(h->object);
    }
    static lua::AdoptedGroup Pass(core::CSettingsGroup* g) { return {g}; }
    static void Name(CHost& host, std::string& out) { Arg<core::CSettingsGroup*>::Name(host, out); }
    static ParamInfo Describe() { return Arg<core::CSettingsGroup*>::Describe(); }
};

} // namespace qz::luabind

namespace qz::lua {

namespace {

// Names held in fixed strings: a longer text is refused rather than cut into another name.
void RequireName(const char* text, const char* where)
{
    if (text && std::strlen(text) > 87)
        luabind::RefuseCall("%s: a name of %zu characters does not fit (at most 87).\n", where, std::strlen(text));
}

void DeclareApplication(luabind::Namespace& core)
{
    using gui::CBaseWindow;
    using WindowPtr = boost::intrusive_ptr<CBaseWindow>;
    core.Add(luabind::Class<CApplication>("CApplication")
                 .Constant("DebugNone", 0)
                 .Constant("DebugCheats", 1)
                 .Constant("DebugLight", 2)
                 .Constant("DebugHeavy", 3)
                 .Method("Load", &CApplication::Load)
                 .Method("SetMainWindow", +[](CApplication& app, const WindowPtr& w) { app.SetMainWindow(w); })
                 .Method("GetMainWindow", +[](CApplication& app) { return WindowPtr(app.GetMainWindow()); })
                 .Method("GetTopWindow", +[](CApplication& app) { return WindowPtr(app.GetTopWindow()); })
                 .Method("ChangeScreenMode",
                         +[](CApplication& app, bool fullscreen, bool bpp32, unsigned width, unsigned height) {
                             if (width > 32767 || height > 32767)
                                 luabind::RefuseCall("qz.core.CApplication.ChangeScreenMode: %u x %u is no screen size.\n",
                                                     width, height);
                             return app.ChangeScreenMode(fullscreen, bpp32, int(width), int(height));
                         })
                 .Method("GetAppDataFolder", &CApplication::GetAppDataFolder)
                 .Method("Shutdown", &CApplication::Shutdown)
                 .Method("Stop", &CApplication::Stop)
                 .Method("GetSettings", +[](const CApplication& app) -> const CSettings& { return *app.GetSettings(); })
                 .Method("GetSettings", +[](CApplication& app) -> CSettings& { return *app.GetSettings(); })
                 // No class is declared for the declarations: the call reports that and gives nothing.
                 .Method("GetResourceDeclarations", +[](const CApplication& app) -> const CResourceDeclarations& {
                     return *app.GetResourceDeclarations();
                 })
                 .Method("GetResourceDeclarations", +[](CApplication& app) -> CResourceDeclarations& {
                     return *app.GetResourceDeclarations();
                 })
                 .Method("GetTimeManager", +[](CApplication&) -> CTimeManager& { return CTimeManager::Instance(); })
                 .Method("GetRenderer",
                         +[](const CApplication& app) -> const graphics::CRenderer* { return app.GetRenderer(); })
                 .Method("GetRenderer", +[](CApplication& app) -> graphics::CRenderer* { return app.GetRenderer(); })
                 .Method("GetTextureManager", +[](CApplication&) -> CTextureManager& { return CTextureManager::Instance(); })
                 .Method("GetFontManager", +[](CApplication&) -> CFontManager& { return CFontManager::Instance(); })
                 .Method("GetAudioManager", +[](CApplication&) -> CAudioManager& { return CAudioManager::Instance(); })
                 .Method("GetWidgetManager",
                         +[](const CApplication& app) -> const gui::CWidgetManager* { return app.GetWidgetManager(); })
                 .Method("GetWidgetManager",
                         +[](CApplication& app) -> gui::CWidgetManager* { return app.GetWidgetManager(); })
                 .Method("GetDebugLevel", +[](const CApplication& app) { return unsigned(app.GetDebugLevel()); })
                 .Method("SetDebugLevel", +[](CApplication& app, unsigned level) { app.SetDebugLevel(int(level)); })
                 // 1000 / fps is the interval: 0 and any rate above 1000 mean no limit.
                 .Method("LimitFPS",
                         +[](CApplication& app, unsigned fps) { app.LimitFPS(int(std::min(fps, unsigned(INT_MAX)))); }));
}

void DeclareManagers(luabind::Namespace& core)
{
    using graphics::CFont;
    using graphics::CTexture;
    core.Add(luabind::Class<CTextureManager>("CTextureManager")
                 .Method("GetItem", +[](const CTextureManager& m, const char* id) { return m.GetItem(id); })
                 .Method("GetItem", +[](CTextureManager& m, const char* id) { return m.GetItem(id); })
                 .Method("GetItemId", +[](const CTextureManager& m, const CTexture& t) { return m.GetItemId(&t); })
                 .Method("PreloadSurfacesByPrefix",
                         +[](CTextureManager& m, const char* prefix) { m.PreloadSurfacesByPrefix(prefix ? prefix : ""); })
                 .Method("StopSurfacesPreloading", &CTextureManager::StopSurfacesPreloading)
                 .Method("UnloadAllOnDemandSurfaces", &CTextureManager::UnloadAllOnDemandSurfaces));
    // Font ids are short: one longer than a fixed name holds finds nothing.
    core.Add(luabind::Class<CFontManager>("CFontManager")
                 .Method("GetItem",
                         +[](const CFontManager& m, const char* id) -> const CFont* {
                             if (!id || std::strlen(id) > 87) return nullptr;
                             return const_cast<CFontManager&>(m).GetItem(id);
                         })
                 .Method("GetItem",
                         +[](CFontManager& m, const char* id) -> CFont* {
                             if (!id || std::strlen(id) > 87) return nullptr;
                             return m.GetItem(id);
                         })
                 .Method("GetItemId", +[](const CFontManager& m, const CFont& f) { return m.GetItemId(&f); })
                 .Method("GetItemId", +[](CFontManager& m, const CFont& f) { return m.GetItemId(&f); }));
    // Handles are numbers and ids are texts: a number never becomes an id, nor a text a handle.
    using Name = CAudioManager::Name;
    core.Add(luabind::Class<CAudioManager>("CAudioManager")
                 .Method("IsAudioAvailable", &CAudioManager::IsAudioAvailable)
                 .Method("PauseAll", &CAudioManager::PauseAll)
                 .Method("Pause", &CAudioManager::Pause)
                 .Method("GetGlobalVolume", &CAudioManager::GetGlobalVolume)
                 .Method("SetGlobalVolume", &CAudioManager::SetGlobalVolume)
                 .Method("SetVolume", +[](CAudioManager& a, Handle h, float volume, float time, float delay) {
                     return a.SetVolume(h, volume, time, delay);
                 })
                 .Method("SetVolume", +[](CAudioManager& a, const Name& id, float volume, float time, float delay) {
                     return a.SetVolume(id, volume, time, delay);
                 })
                 .Method("GetVolume", +[](const CAudioManager& a, Handle h) { return a.GetVolume(h); })
                 .Method("GetVolume", +[](const CAudioManager& a, const Name& id) { return a.GetVolume(id); })
                 .Method("GetMaxVolume", &CAudioManager::GetMaxVolume)
                 .Method("GetPosition", &CAudioManager::GetPosition)
                 .Method("SetPosition", &CAudioManager::SetPosition)
                 .Method("GetPriority", &CAudioManager::GetPriority)
                 .Method("GetRepeatCount", &CAudioManager::GetRepeatCount)
                 .Method("GetBalance", &CAudioManager::GetBalance)
                 .Method("GetSpeed", &CAudioManager::GetSpeed)
                 .Method("GetLength", &CAudioManager::GetLength)
                 .Method("Play", &CAudioManager::Play)
                 .Method("StopAll", &CAudioManager::StopAll)
                 .Method("Stop", +[](CAudioManager& a, Handle h, float fade) { return a.Stop(h, fade); })
                 .Method("Stop", +[](CAudioManager& a, const Name& id, float fade) { return a.Stop(id, fade); })
                 .Method("IsSound", +[](const CAudioManager& a, const Name& id) { return a.IsSound(id); })
                 .Method("IsSound", +[](const CAudioManager& a, Handle h) { return a.IsSound(h); })
                 .Method("SetGroupVolume", &CAudioManager::SetGroupVolume)
                 .Method("GetGroupVolume", &CAudioManager::GetGroupVolume)
                 .Method("StopGroup", &CAudioManager::StopGroup)
                 .Method("UnloadAllOnDemandSounds", &CAudioManager::UnloadAllOnDemandSounds));
}

bool HoldsGroup(const CSettingsGroup& root, const CSettingsGroup* target)
{
    if (&root == target) return true;
    for (const auto& child : root.GetChildren())
        if (HoldsGroup(*child, target)) return true;
    return false;
}

// A group may sit in several parents, but never below itself: lookups would never end.
void AddChild(CSettingsGroup& parent, const SettingsGroupPtr& child, const StringA88& name)
{
    if (!child) luabind::RefuseCall("qz.core.CSettingsGroup.AddChild: the child pointer holds no group.\n");
    if (HoldsGroup(*child, &parent))
        luabind::RefuseCall("qz.core.CSettingsGroup.AddChild: a group can't be added below itself.\n");
    parent.AddChild(child, name);
}

// Every group a getter finds is const: a script changes only groups it made (or the root it got
// from the application), or copies a found one into a group of its own.
void DeclareSettings(luabind::Namespace& core)
{
    using G = CSettingsGroup;
    core.Add(luabind::Class<G>("CSettingsGroup")
                 .Constructor<const StringA88&>()
                 .Method("GetId", +[](const G& g) -> const StringA88& { return g.GetId(); })
                 .Method("AddChild", &AddChild)
                 .Method("RemoveChild", +[](G& g, const G& child) { g.RemoveChild(&child); })
                 .Method("EnumChildren", +[](const G& g, const StringA88& name) { return unsigned(g.EnumChildren(name)); })
                 .Method("GetFirstChild", +[](const G& g) -> const G& { return g.GetFirstChild(); })
                 .Method("GetFirstChildRef", +[](const G& g) -> const G* { return g.GetFirstChildRef(); })
                 .Method("GetChild", +[](const G& g, const StringA88& name, bool recursive) -> const G& {
                     return g.GetChild(name, recursive);
                 })
                 .Method("GetChildRef", +[](const G& g, const StringA88& name, bool recursive) -> const G* {
                     return g.GetChildRef(name, recursive);
                 })
                 .Method("GetChildByAttribute",
                         +[](const G& g, const StringA88& element, const StringA88& attribute, const std::string& value,
                             bool recursive) -> const G& {
                             return g.GetChildByAttribute(element, attribute, value, recursive);
                         })
                 .Method("GetChildByAttributeRef",
                         +[](const G& g, const StringA88& element, const StringA88& attribute, const std::string& value,
                             bool recursive) -> const G* {
                             return g.GetChildByAttributeRef(element, attribute, value, recursive);
                         })
                 .Method("GetNamedChild", +[](const G& g, const StringA88& name, bool recursive) -> const G& {
                     return g.GetNamedChild(name, recursive);
                 })
                 .Method("GetNamedChildRef", +[](const G& g, const StringA88& name, bool recursive) -> const G* {
                     return g.GetNamedChildRef(name, recursive);
                 })
                 .Method("GetNextSibling", +[](const G& g) -> const G& { return g.GetNextSibling(); })
                 .Method("GetNextSiblingRef", +[](const G& g) -> const G* { return g.GetNextSiblingRef(); })
                 .Method("AddValue", +[](G& g, const StringA88& name, const std::string& value) {
                     g.AddValue(name, core::CSettingsRefCountedConstString(value));
                 })
                 .Method("AddValue",
                         +[](G& g, const char* name, const char* value) {
                             RequireName(name, "qz.core.CSettingsGroup.AddValue");
                             g.AddValue(name ? name : "", value ? value : "");
                         })
                 .Method("IsValue", +[](const G& g, const StringA88& name) { return g.IsValue(name); })
                 // A copy: the text of a group that RemoveChild deletes must not go with it.
                 .Method("GetValue",
                         +[](const G& g, const StringA88& name) -> const std::string { return g.GetValue(name); })
                 .Method("EnumAttributes", +[](const G& g) { return unsigned(g.EnumAttributes()); })
                 .Method("GetAttribute", +[](const G& g, unsigned index) -> const StringA88& {
                     return g.GetAttribute(index > unsigned(INT_MAX) ? -1 : int(index));
                 })
                 .Method("CopyTo", +[](const G& g, G& dest) { g.CopyTo(dest); }));
    core.Add(luabind::Class<SettingsGroupPtr>("SettingsGroupPtrT")
                 .Constructor(+[](AdoptedGroup g) { return new SettingsGroupPtr(g.group); })
                 .Method("get", +[](const SettingsGroupPtr& p) -> G* { return p.get(); }));
    core.Add(luabind::Class<CSettings>("CSettings")
                 .UpCast<G>([](void* p) -> void* { return static_cast<G*>(static_cast<CSettings*>(p)); })
                 .Constructor<>()
                 .Method("LoadXml", +[](CSettings& s, const std::string& path) { return s.LoadXml(path.c_str()); })
                 .Method("LoadXmlDirect", +[](CSettings& s, const std::u16string& path) { return s.LoadXmlDirect(path); }));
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
                 // A copy: the name must not go with a group removed while a script holds it.
                 .Method("GetId", +[](const CGroupTimer& g) -> const TimerName { return g.GetId(); })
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

// `qz.core`: the platform constants, the application and its managers, settings and time, then
// the application object itself, read now (each host declared later reads it afresh).
void BindQZCore(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.core");
    luabind::Namespace coreList("core");
    coreList.Constant("QZ_Unknown", QZ_Unknown)
        .Constant("QZ_Windows", QZ_Windows)
        .Constant("QZ_MacOSX", QZ_MacOSX)
        .Constant("QZ_iPhone", QZ_iPhone);
    DeclareApplication(coreList);
    DeclareManagers(coreList);
    DeclareSettings(coreList);
    DeclareTimeClasses(coreList);
    if (core::g_Application) coreList.Constant("g_Application", core::g_Application);
    coreList.Constant("g_QZPlatform", QZ_Windows);
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(coreList));
    host.Insert(qzList);
}

} // namespace qz::lua
