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

// A back pointer to a node that may be destroyed first (a parent that scripts drop): it reads
// null from then on. The node's type may be incomplete where the pointer is read.
template <class T>
class CWeakNode {
public:
    CWeakNode() = default;
    CWeakNode(const CWeakNode& other) : m_Node(other.m_Node), m_Token(other.m_Token)
    {
        if (m_Token) ++m_Token->holders;
    }
    CWeakNode& operator=(const CWeakNode& other)
    {
        if (this != &other) {
            qz::misc::ReleaseLivenessToken(m_Token);
            m_Node = other.m_Node;
            m_Token = other.m_Token;
            if (m_Token) ++m_Token->holders;
        }
        return *this;
    }
    ~CWeakNode() { qz::misc::ReleaseLivenessToken(m_Token); }

    T* Get() const { return m_Token && m_Token->alive ? m_Node : nullptr; }
    // `tracked` is the node seen as its tracked base.
    void Reset(T* node, const qz::misc::CScriptTracked* tracked)
    {
        qz::misc::LivenessToken* token = node ? tracked->AcquireLivenessToken() : nullptr;
        qz::misc::ReleaseLivenessToken(m_Token);
        m_Node = node;
        m_Token = token;
    }

private:
    T* m_Node = nullptr;
    qz::misc::LivenessToken* m_Token = nullptr;
};

} // namespace qe
