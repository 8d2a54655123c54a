#pragma once
#include <string>

#include "qe/base_scene_object.h"

namespace qe {

// A scene object with a rectangle hit test; images, clips and areas build on it.
class CSceneObject : public CBaseSceneObject {
public:
    bool IsContains(const qz::misc::Vector<float>& point) const override;
    // A plain scene object is never cloned.
    CBaseSceneObject* Clone() override { return nullptr; }
    virtual std::string GetSound() const { return {}; }
    virtual void SetSound(std::string) {}
};

} // namespace qe
