#pragma once
#include "luabind/declare.h"

namespace qz::lua {

// The tree widget's selected-nodes vector (`std::vector<qz::gui::CTreeWidget::CNode*>`) under
// `name`: a list with an empty name holding the class, merged with a list named `name` holding its
// four iterator classes.
luabind::Namespace DeclareSelectedNodesClass(const char* name);

} // namespace qz::lua
