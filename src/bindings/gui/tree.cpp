#include "bindings/gui/gui_groups.h"

namespace qz::lua {

void DeclareTreeWidget(luabind::Namespace&) {}

} // namespace qz::lua
