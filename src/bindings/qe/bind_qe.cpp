#include "bindings/qe/bind_qe.h"

#include "bindings/qe/qe_groups.h"
#include "lua/lua.h"
#include "luabind/declare.h"

namespace qe {

// Runs on the main state at start-up and again on every level state `StartLevel` is given.
void BindQuestEngineToLua(qz::lua::CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    qz::luabind::Namespace qe("qe");
    qe.Add(DeclareMisc());
    DeclareFreeFunctions(qe);
    DeclareQuestData(qe);
    DeclareServices(qe);
    DeclareWidgets(qe);
    DeclareSceneObjects(qe);
    DeclareQuestAndLevel(qe);
    DeclareScene(qe);
    DeclareInventory(qe);
    DeclareEffects(qe);
    DeclareCursor(qe);
    DeclareAlphaImageWidget(qe);
    DeclareShaderDraw(qe);
    host.Insert(qe);
}

} // namespace qe
