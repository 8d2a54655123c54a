/*
 * Runs each part of the framework's script declarations on one host, then lets the application add
 * its own.
 */
#include "bindings/core/bind_qz.h"

#include "app/application.h"
#include "bindings/gui/bind_qz_gui.h"
#include "lua/lua.h"

namespace qz::lua {

void BindQZ(CLua& host)
{
    BindQZCore(host);
    BindQZGraphics(host);
    BindQZMisc(host);
    BindQZLua(host);
    BindQZGui(host);
    BindQZSound(host);
    BindQZReplay(host);
    BindQZDiag(host);
    // Runs after the eight framework declarations, and is skipped when no application exists.
    if (qz::core::g_Application) qz::core::g_Application->OnBindLua(&host);
}

void DeclareNamespaceTable(CLua& host, const char* dottedName)
{
    if (dottedName) host.EnsureTable(dottedName);
}

} // namespace qz::lua
