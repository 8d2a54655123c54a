#pragma once
// Values of the quest engine's classes that nothing constructs, reached as the engine hands them
// out, for a bad-argument sweep of a state declared with the quest-engine interface.
namespace kitfix {

inline const char* const kQeSweepSamples = "local o = qe.CBaseSceneObjectPtrT(qe.CImageObject())\n"
                                           "local s = qe.CSceneObjectPtrT(qe.CImageObject())\n"
                                           "samples = {o, s, o.get(), s.get(), qe.CObjectsBox().GetObject(0)}\n"
                                           "local b = qe.CObjectsBox(); b.InsertObject(o, nil)\n"
                                           "samples[6] = b.GetObject(0).InventState.get()\n"
                                           "samples[7] = qe.FindObjectInventCondition(o)\n"
                                           // Each list's iterators, the read-only ones from const owners.
                                           "local g = qe.CSceneGroup(); g.InsertChild(o, nil)\n"
                                           "local sc = qe.CScene(); sc.InsertObject(s, nil)\n"
                                           "local q, l = qe.CQuest(), qe.CLevel()\n"
                                           "for _, it in ipairs({g.GetChilds(), __const(qe.CSceneGroup()).GetChilds(),\n"
                                           "                     sc.GetObjects(), __const(qe.CScene()).GetObjects(),\n"
                                           "                     qe.CArea().GetPoints(), __const(qe.CArea()).GetPoints(),\n"
                                           "                     q.GetLevels(), __const(qe.CQuest()).GetLevels(),\n"
                                           "                     l.GetScenes(), __const(qe.CLevel()).GetScenes(),\n"
                                           "                     b.GetObjects(), __const(qe.CObjectsBox()).GetObjects()}) do\n"
                                           "  samples[#samples + 1] = it\n"
                                           "end\n";

} // namespace kitfix
