#pragma once
#include <vector>

#include "gui/tree_widget.h"
#include "luabind/declare.h"
#include "misc/script_liveness.h"

namespace qz::lua {

// One element of a script's selected-nodes vector: a node and its liveness token. A node its
// tree releases leaves the entry dead, and it stays dead when a new node later takes the same
// address, so an old entry never reads the new node.
class SelectedNodeEntry {
public:
    using CNode = gui::CTreeWidget::CNode;

    SelectedNodeEntry() = default;
    // Implicit: scripts and the tree hand plain node pointers (nil too) to the vector.
    SelectedNodeEntry(CNode* node) : m_Node(node), m_Token(node ? node->AcquireLivenessToken() : nullptr) {}
    SelectedNodeEntry(const SelectedNodeEntry& other) : m_Node(other.m_Node), m_Token(other.m_Token)
    {
        if (m_Token) ++m_Token->holders;
    }
    SelectedNodeEntry& operator=(const SelectedNodeEntry& other)
    {
        // Counted before the old token is let go: assigning an entry to itself keeps its token.
        if (other.m_Token) ++other.m_Token->holders;
        misc::ReleaseLivenessToken(m_Token);
        m_Node = other.m_Node;
        m_Token = other.m_Token;
        return *this;
    }
    ~SelectedNodeEntry() { misc::ReleaseLivenessToken(m_Token); }

    bool IsDead() const { return m_Token && !m_Token->alive; }
    // The node (null for a nil entry); a dead entry is refused with the node's dead-object report.
    CNode* Read() const;
    operator CNode*() const { return Read(); }

private:
    CNode* m_Node = nullptr;
    misc::LivenessToken* m_Token = nullptr;
};

// What scripts see as the tree widget's selected-nodes vector.
using ScriptSelectedNodes = std::vector<SelectedNodeEntry>;

// The tree's selection, depth first, in place of what `out` held.
void ReadSelectedNodes(const gui::CTreeWidget& tree, ScriptSelectedNodes& out);

// The selected-nodes vector under `name`: a list with an empty name holding the class, merged
// with a list named `name` holding its four iterator classes.
luabind::Namespace DeclareSelectedNodesClass(const char* name);

} // namespace qz::lua
