#pragma once

#include "luabind/declare.h"

// The groups of `qe`, each in its own file with one function per class. `BindQuestEngineToLua`
// calls them in the namespace's order; a file that holds two stretches of that order has one
// function per stretch.
namespace qe {

// A singleton's table: a namespace holding `Instance`.
template <class F>
void AddSingletonTable(qz::luabind::Namespace& list, const char* name, F instance)
{
    qz::luabind::Namespace table(name);
    table.Function("Instance", instance);
    list.Add(std::move(table));
}

// qe.misc and the free functions of qe.
qz::luabind::Namespace DeclareMisc();
void DeclareFreeFunctions(qz::luabind::Namespace& qe);
// Services: the quest data and the thread manager with their singletons; later the effects list
// and its effects, then the cursor, and last the shader drawing (after the alpha image widget).
void DeclareQuestData(qz::luabind::Namespace& qe);
void DeclareServices(qz::luabind::Namespace& qe);
void DeclareEffects(qz::luabind::Namespace& qe);
void DeclareCursor(qz::luabind::Namespace& qe);
void DeclareShaderDraw(qz::luabind::Namespace& qe);
// The scene widget and the objects box widget; later the alpha image widget (after the cursor).
void DeclareWidgets(qz::luabind::Namespace& qe);
void DeclareAlphaImageWidget(qz::luabind::Namespace& qe);
// CTreeNode, the scene objects and groups, area points and areas. The stretches it calls in turn:
// the group with its iterators and pointer; CSceneObject, its pointer and CObject; the area point;
// the image and clip objects; the area with its iterators.
void DeclareSceneObjects(qz::luabind::Namespace& qe);
void DeclareSceneGroup(qz::luabind::Namespace& qe);
void DeclareSceneObjectAndObject(qz::luabind::Namespace& qe);
void DeclareAreaPoint(qz::luabind::Namespace& qe);
void DeclareImageAndClipObjects(qz::luabind::Namespace& qe);
void DeclareArea(qz::luabind::Namespace& qe);
// CQuest and CLevel with their pointer and iterator classes.
void DeclareQuestAndLevel(qz::luabind::Namespace& qe);
// CScene, its pairs, iterators and pointer class.
void DeclareScene(qz::luabind::Namespace& qe);
// CObjectsBox and BoxItem.
void DeclareInventory(qz::luabind::Namespace& qe);

} // namespace qe
