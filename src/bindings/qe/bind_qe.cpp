#include "bindings/qe/bind_qe.h"

#include "bindings/qe/qe_groups.h"
#include "diag/log.h"
#include "lua/lua.h"
#include "luabind/declare.h"
#include "qe/quest_data.h"

namespace qe {

// Runs on the main state at start-up and again on every level state `StartLevel` is given.
// A state that holds `qe` already (a level state started twice, or the main state handed to
// `StartLevel`) keeps it: declaring every class a second time would only be refused class by class.
void BindQuestEngineToLua(qz::lua::CLua& host)
{
    if (host.Find<CQuestData>()) {
        qz::diag::CLog::Instance().Write("lua", qz::diag::LogInfo,
                                         "BindQuestEngineToLua: the state already holds qe; kept as it is");
        return;
    }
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
