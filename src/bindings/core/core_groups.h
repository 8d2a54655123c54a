#pragma once

namespace qz::luabind {
class Namespace;
}

// The groups of `qz.core` declared in files of their own; BindQZCore lists them in its order.
namespace qz::lua {

// CSettingsGroup, SettingsGroupPtrT and CSettings, into the list `core`.
void DeclareSettings(luabind::Namespace& core);
// CTimer, CGroupTimer, CTimerWrapper, CGroupTimerWrapper and CTimeManager, into the list `core`.
void DeclareTimeClasses(luabind::Namespace& core);

} // namespace qz::lua
