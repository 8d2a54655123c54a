#pragma once

namespace qz::lua {
class CLua;

// Declares `qz.gui` on a host: its constants and insets, then the cursor, the effects, the widget
// manager and the widget and window classes with their pointer and iterator classes, group by
// group in the namespace's order.
void BindQZGui(CLua& host);

} // namespace qz::lua
