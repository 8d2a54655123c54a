#pragma once

namespace qz::lua {
class CLua;

// Declares the framework's script interface on a host, in this order: core, graphics, misc (which
// first declares std), lua, gui, sound, replay, diag.
void BindQZ(CLua& host);

void BindQZCore(CLua& host);
void BindQZGraphics(CLua& host);
void BindQZMisc(CLua& host);
void BindStd(CLua& host);
void BindQZLua(CLua& host);
void BindQZSound(CLua& host);
void BindQZReplay(CLua& host);
void BindQZDiag(CLua& host);

// Makes sure the dotted namespace table exists (a declaration with no members yet); the host's
// EnsureTable.
void DeclareNamespaceTable(CLua& host, const char* dottedName);

} // namespace qz::lua
