#include <climits>
#include <cstring>
#include <string>

#include <boost/shared_ptr.hpp>

#include "bindings/core/core_groups.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "core/timer_wrapper.h"
#include "luabind/declare.h"
#include "misc/string.h"

namespace qz::lua {

namespace {

using core::CGroupTimer;
using core::CGroupTimerWrapper;
using core::CSettings;
using core::CSettingsGroup;
using core::CTimeManager;
using core::CTimer;
using core::CTimerWrapper;
using core::TimerName;
using SettingsGroupPtr = boost::shared_ptr<CSettingsGroup>;

// The argument of SettingsGroupPtrT's constructor: the group the new pointer takes over.
struct AdoptedGroup {
    CSettingsGroup* group;
};

// A plain group passed to AddChild: its Lua value, still owning it, so the call can refuse and
// leave the script its group, or take it over once it accepts it.
struct OfferedGroup {
    luabind::Holder* holder;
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

template <>
struct Arg<lua::OfferedGroup, void> {
    using Stored = lua::OfferedGroup;
    static int Cost(CallContext& c, int idx) { return Arg<core::CSettingsGroup*>::Cost(c, idx); }
    static lua::OfferedGroup Fetch(CallContext& c, int idx)
    {
        if (c.Type(idx) == LUA_TNIL) return {nullptr, nullptr};
        Holder* h = ToHolder(c.L, idx);
        if (!h || h->cls != c.host->Find<core::CSettingsGroup>() || !h->owned)
            RefuseCall("qz.core.SettingsGroupPtrT: only a group made by qz.core.CSettingsGroup and still owned by its "
                       "Lua object can be taken over.\n");
        return {h, static_cast<core::CSettingsGroup*>(h->object)};
    }
    static lua::OfferedGroup Pass(const lua::OfferedGroup& g) { return g; }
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

bool HoldsGroup(const CSettingsGroup& root, const CSettingsGroup* target)
{
    if (&root == target) return true;
    for (const auto& child : root.GetChildren())
        if (HoldsGroup(*child, target)) return true;
    return false;
}

// A group may sit in several parents, but never below itself: lookups would never end.
void CheckChild(const CSettingsGroup& parent, const CSettingsGroup* child)
{
    if (!child) luabind::RefuseCall("qz.core.CSettingsGroup.AddChild: the child pointer holds no group.\n");
    if (HoldsGroup(*child, &parent))
        luabind::RefuseCall("qz.core.CSettingsGroup.AddChild: a group can't be added below itself.\n");
}

void AddChild(CSettingsGroup& parent, const SettingsGroupPtr& child, const StringA88& name)
{
    CheckChild(parent, child.get());
    parent.AddChild(child, name);
}

// A plain group becomes the parent's only once the call accepts it: a refused one stays the
// script's.
void AddOfferedChild(CSettingsGroup& parent, lua::OfferedGroup child, const StringA88& name)
{
    CheckChild(parent, child.group);
    child.holder->owned = false;
    parent.AddChild(SettingsGroupPtr(child.group), name);
}

// Every group a getter finds is const: a script changes only groups it made (or the root it got
// from the application), or copies a found one into a group of its own.
} // namespace

void DeclareSettings(luabind::Namespace& core)
{
    using G = CSettingsGroup;
    core.Add(luabind::Class<G>("CSettingsGroup")
                 .Constructor<const StringA88&>()
                 .Method("GetId", +[](const G& g) -> const StringA88& { return g.GetId(); })
                 .Method("AddChild", &AddChild)
                 .Method("AddChild", &AddOfferedChild)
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

} // namespace qz::lua
