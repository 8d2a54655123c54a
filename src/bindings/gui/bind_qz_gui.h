#pragma once

namespace qz::lua {
class CLua;

// Declares `qz.gui` on a host: the widget base, the widget manager and the window pointer that
// the core declarations hand out and take.
void BindQZGui(CLua& host);

} // namespace qz::lua
