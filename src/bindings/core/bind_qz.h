#pragma once

namespace qz::luabind {
class Namespace;
}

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

// Lists that other declarations build into: the picture classes of `qz.graphics` (textures,
// sprites, particles, Flash, videos) and the `anim` list that `misc` merges first.
void DeclarePictureClasses(luabind::Namespace& graphicsList);
void BindQZMiscAnim(luabind::Namespace& miscList);

// Makes sure the dotted namespace table exists (a declaration with no members yet); the host's
// EnsureTable.
void DeclareNamespaceTable(CLua& host, const char* dottedName);

} // namespace qz::lua
