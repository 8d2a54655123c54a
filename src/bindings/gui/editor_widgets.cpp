#include "bindings/gui/gui_groups.h"

namespace qz::lua {

void DeclareEditorWidgets(luabind::Namespace&) {}

} // namespace qz::lua
