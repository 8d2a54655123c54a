#include "qe/tree_node.h"

#include <unordered_map>

namespace qe {

namespace {

struct HandleRegistry {
    std::unordered_map<int32_t, CTreeNode*> nodes;
    int32_t last = 0;
};

// Made on first use and kept to the end of the process: nodes may die in static destructors.
HandleRegistry& Registry()
{
    static HandleRegistry* registry = new HandleRegistry();
    return *registry;
}

} // namespace

CTreeNode::~CTreeNode()
{
    if (m_Handle != 0)
        Registry().nodes.erase(m_Handle);
}

int CTreeNode::ToHandle(CTreeNode* node)
{
    if (!node)
        return 0;
    if (node->m_Handle == 0) {
        HandleRegistry& registry = Registry();
        // Positive and never 0; after 2^31 handles the numbering starts over, past live ones.
        do
            registry.last = registry.last == INT32_MAX ? 1 : registry.last + 1;
        while (registry.nodes.count(registry.last) != 0);
        node->m_Handle = registry.last;
        registry.nodes[node->m_Handle] = node;
    }
    return node->m_Handle;
}

CTreeNode* CTreeNode::FromHandle(int handle)
{
    if (handle == 0)
        return nullptr;
    const HandleRegistry& registry = Registry();
    const auto it = registry.nodes.find(handle);
    return it == registry.nodes.end() ? nullptr : it->second;
}

} // namespace qe
