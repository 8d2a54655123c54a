#pragma once
#include <cstdint>

#include "misc/ref_counted_obj.h"
#include "misc/script_liveness.h"

namespace qe {

// Common base of the quest model: quest, levels, scenes and scene objects. Tracked: a script
// value of a node that the engine has freed reports its use instead of reaching freed memory.
class CTreeNode : public qz::misc::CRefCountedObj {
public:
    CTreeNode() = default;
    // A copy is another node: it gets a handle of its own when asked.
    CTreeNode(const CTreeNode& other) : CRefCountedObj(other) {}
    CTreeNode& operator=(const CTreeNode&) { return *this; }
    ~CTreeNode() override;
    virtual bool IsSelected() const { return false; }
    virtual void SetSelected(bool) {}

    // Scripts keep nodes as 32-bit numbers (a pointer does not fit): the node's handle, made on
    // first use and never reused; 0 for null.
    static int ToHandle(CTreeNode* node);
    // The live node of a handle; null for 0, an unknown handle or a node destroyed since.
    static CTreeNode* FromHandle(int handle);

private:
    int32_t m_Handle = 0;
};

} // namespace qe
