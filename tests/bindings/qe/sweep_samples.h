#pragma once
// Values of the quest engine's classes that nothing constructs, reached as the engine hands them
// out, for a bad-argument sweep of a state declared with the quest-engine interface.
namespace kitfix {

inline const char* const kQeSweepSamples = "local o = qe.CBaseSceneObjectPtrT(qe.CImageObject())\n"
                                           "local s = qe.CSceneObjectPtrT(qe.CImageObject())\n"
                                           "samples = {o, s, o.get(), s.get(), qe.CObjectsBox().GetObject(0)}\n"
                                           "local b = qe.CObjectsBox(); b.InsertObject(o, nil)\n"
                                           "samples[6] = b.GetObject(0).InventState.get()\n"
                                           "samples[7] = qe.FindObjectInventCondition(o)\n";

} // namespace kitfix
