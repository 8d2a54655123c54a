/*
 * Declares the `qz.core` script list: the platform constants, CApplication with its accessors, the
 * texture, font and audio manager classes, whatever DeclareSettings and DeclareTimeClasses add,
 * and then the application object. All of these go onto one `core` list, which is nested in a `qz`
 * list and inserted into the host in one call. Several bindings wrap the native member in a
 * lambda, either to pick a const or mutable overload or to bound an unsigned script number before
 * an int conversion. Others wrap it to handle a nil text. The manager getters ignore the
 * application passed in and return each manager's Instance().
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "bindings/core/core_groups.h"
#include "core/resource_declarations.h"
#include "core/settings.h"
#include "core/time_manager.h"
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
using core::CResourceDeclarations;
using core::CSettings;
using core::CTextureManager;
using core::CTimeManager;
using Handle = CAudioManager::Handle;

// Const and mutable overloads under one name give scripts holding either kind of reference the
// matching native accessor. LimitFPS clips its count to INT_MAX, so 4294967295 reaches the
// application as 2147483647.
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
                             // Each side is bounded before the int conversion, so a request such
                             // as 40000 x 600 is refused with a message instead of being passed
                             // on.
                             if (width > 32767 || height > 32767)
                                 luabind::RefuseCall("qz.core.CApplication.ChangeScreenMode: %u x %u is no screen size.\n",
                                                     width, height);
                             // Past the bound, both sides convert to int unchanged.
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

// Texture ids go straight to the manager, a nil prefix becomes an empty one, and each GetItemId
// hands the manager the address of the object it is given.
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
                             // A nil id, or one of 88 or more characters, returns nil without a
                             // lookup. The const overload reaches the mutable GetItem through
                             // const_cast and hands the font back as const.
                             if (!id || std::strlen(id) > 87) return nullptr;
                             return const_cast<CFontManager&>(m).GetItem(id);
                         })
                 .Method("GetItem",
                         +[](CFontManager& m, const char* id) -> CFont* {
                             // Same guard as the const overload; the two are kept in step.
                             if (!id || std::strlen(id) > 87) return nullptr;
                             return m.GetItem(id);
                         })
                 .Method("GetItemId", +[](const CFontManager& m, const CFont& f) { return m.GetItemId(&f); })
                 .Method("GetItemId", +[](CFontManager& m, const CFont& f) { return m.GetItemId(&f); }));
    // Handles are numbers and ids are texts: a number never becomes an id, nor a text a handle.
    using Name = CAudioManager::Name;
    // SetVolume, GetVolume, Stop and IsSound each exist for a Handle and for a Name, so each row
    // binds a lambda with a single signature. A direct member pointer would have to pick between
    // the overloads.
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

} // namespace

// `qz.core`: the platform constants, the application and its managers, settings and time, then
// the application object itself, read now (each host declared later reads it afresh).
void BindQZCore(CLua& host)
{
    // Held until the function returns, so every declaration below is made while this host is the
    // CurrentHost.
    qz::luabind::CurrentHost scope(host);
    // The `qz.core` table is ensured before the list that fills it is inserted.
    DeclareNamespaceTable(host, "qz.core");
    luabind::Namespace coreList("core");
    // The platform constants sit on the list itself; g_QZPlatform below always reports 1,
    // QZ_Windows.
    coreList.Constant("QZ_Unknown", QZ_Unknown)
        .Constant("QZ_Windows", QZ_Windows)
        .Constant("QZ_MacOSX", QZ_MacOSX)
        .Constant("QZ_iPhone", QZ_iPhone);
    DeclareApplication(coreList);
    DeclareManagers(coreList);
    DeclareSettings(coreList);
    DeclareTimeClasses(coreList);
    // Added only while g_Application is set: a host bound before the application exists gets no
    // `g_Application` constant.
    if (core::g_Application) coreList.Constant("g_Application", core::g_Application);
    coreList.Constant("g_QZPlatform", QZ_Windows);
    // The `core` list is nested in a `qz` list, so the single Insert places it under `qz`.
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(coreList));
    host.Insert(qzList);
}

} // namespace qz::lua
