#pragma once
#include "misc/ref_counted_obj.h"

namespace qe {

// Common base of the quest model: quest, levels, scenes and scene objects.
class CTreeNode : public qz::misc::CRefCountedObj {
public:
    ~CTreeNode() override = default;
    virtual bool IsSelected() const { return false; }
    virtual void SetSelected(bool) {}
};

} // namespace qe
