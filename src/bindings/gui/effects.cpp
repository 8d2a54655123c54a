/*
 * The effects group's function, as shown, leaves the namespace unchanged.
 */
#include "bindings/gui/gui_groups.h"

namespace qz::lua {

void DeclareEffects(luabind::Namespace&) {}

} // namespace qz::lua
