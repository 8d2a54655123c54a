#include "bindings/gui/gui_groups.h"

namespace qz::lua {

void DeclareListWidgets(luabind::Namespace&) {}

} // namespace qz::lua
