/*
 * Exposes the tree widget's selected nodes to Lua scripts as a vector with the std::vector member
 * set, plus four iterator classes. Each element is a SelectedNodeEntry, so front, back and at hand
 * back a node only through Read, which refuses an entry whose node has been released. Iterator
 * holders are turned into indices, positions are rebuilt from v.begin(), and a range is first
 * copied into a vector of its own. Each member that can grow the vector checks the resulting count
 * first; ReadSelectedNodes refills a vector from the tree's current selection.
 */
#include "bindings/containers/selected_nodes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bindings/containers/iterator_classes.h"
#include "gui/tree_widget.h"

namespace qz::lua {

namespace {

using CNode = gui::CTreeWidget::CNode;
using V = ScriptSelectedNodes;
using It = STLIteratorHolder<V::iterator, CNode*>;
using CIt = STLIteratorHolder<V::const_iterator, CNode*>;
using RIt = STLIteratorHolder<V::reverse_iterator, CNode*>;
using CRIt = STLIteratorHolder<V::const_reverse_iterator, CNode*>;

// The vector as the 32-bit program saw it: 4-byte pointers, so at most (2^32 - 1) / 4 elements,
// and no block beyond that program's 2 GiB of address space. Counts are checked before the
// standard member runs: a script's huge count is refused, never attempted.
constexpr uint64_t kMaxSize = 0xFFFFFFFFull / 4;
constexpr uint64_t kElementBytes = 4;
constexpr uint64_t kMaxBytes = 0x7FFFFFFFull;

// A change that leaves `count` elements.
void CheckCount(uint64_t count)
{
    // With kMaxSize at 1073741823, this check keeps count * 4 below 2^32, so the product on the
    // next line cannot wrap.
    if (count > kMaxSize) luabind::RefuseCall("vector<T> too long");
    // Here the byte limit is the tighter one: 536870911 elements take 2147483644 bytes and pass,
    // while 536870912 take 2147483648 and are refused.
    if (count * kElementBytes > kMaxBytes) luabind::RefuseCall("bad allocation");
}

void CheckNotEmpty(const V& v, const char* what)
{
    if (v.empty()) luabind::RefuseCall("%s() called on empty vector", what);
}

// The elements of [first, last) in the holders' direction, as a vector of their own (so a range of
// the vector being changed is safe to insert).
template <class H>
V Range(const H& first, const H& last)
{
    // An inverted range is refused, with the iterator's class name in the message, before any
    // element is read.
    if (last.Before(first)) luabind::RefuseCall("%s: invalid iterator range.\n", iterators::ClassName<typename H::IteratorT>());
    const V& c = *first.GetContainer();
    // A reverse holder's position is rbegin + (size - Index); with 5 elements, first.Index() 4 and
    // last.Index() 1 copy the elements at indices 3, 2 and 1 in that order.
    if constexpr (H::kReverse) return V(c.rbegin() + (c.size() - first.Index()), c.rbegin() + (c.size() - last.Index()));
    else return V(c.begin() + first.Index(), c.begin() + last.Index());
}

template <class H>
void InsertRange(V& v, const It& where, const H& first, const H& last)
{
    where.CheckIn(v);
    V range = Range(first, last);
    CheckCount(v.size() + range.size());
    // The position is rebuilt from where.Index() after the copy, and the count was checked against
    // the final size, so a refused call changes nothing.
    v.insert(v.begin() + where.Index(), range.begin(), range.end());
}

template <class H>
void AssignRange(V& v, const H& first, const H& last)
{
    // Assigning the copied vector replaces every entry; the old entries release their tokens as
    // they are destroyed.
    v = Range(first, last);
}

// The class record, the default and copy constructors and the members `begin` to `swap`.
luabind::Class<V> DeclareSelectedNodesClassTail(const char* name)
{
    luabind::Class<V> c(name);
    c.Constructor<>()
        .Constructor<const V&>()
        .Method("begin", +[](V& v) { return It::Begin(v); })
        .Method("begin", +[](const V& v) { return CIt::Begin(v); })
        .Method("clear", +[](V& v) { v.clear(); })
        .Method("empty", +[](const V& v) { return v.empty(); })
        .Method("_end", +[](V& v) { return It::End(v); })
        .Method("_end", +[](const V& v) { return CIt::End(v); })
        .Method("erase", +[](V& v, const It& where) {
            where.CheckIn(v);
            // The returned holder is built from the erased element's index, which after erase
            // names its successor, or the end when the last element went.
            const size_t at = where.ElementIndex();
            v.erase(v.begin() + at);
            return It(v, at);
        })
        .Method("erase", +[](V& v, const It& first, const It& last) {
            first.CheckIn(v);
            last.CheckIn(v);
            // Refused when last precedes first; first.Index() then names the element that followed
            // the erased range.
            if (last.Before(first)) luabind::RefuseCall("iterator: invalid iterator range.\n");
            v.erase(v.begin() + first.Index(), v.begin() + last.Index());
            return It(v, first.Index());
        })
        .Method("insert", &InsertRange<It>)
        .Method("insert", &InsertRange<CIt>)
        .Method("insert", &InsertRange<RIt>)
        .Method("insert", &InsertRange<CRIt>)
        .Method("rbegin", +[](V& v) { return RIt::Begin(v); })
        .Method("rbegin", +[](const V& v) { return CRIt::Begin(v); })
        .Method("rend", +[](V& v) { return RIt::End(v); })
        .Method("rend", +[](const V& v) { return CRIt::End(v); })
        .Method("size", +[](const V& v) { return unsigned(v.size()); })
        .Method("swap", +[](V& v, V& other) { v.swap(other); });
    return c;
}

// The count constructors and the members `front` to `resize`.
void DeclareConstructorsAndMembers(luabind::Class<V>& c)
{
    c.Constructor(+[](unsigned count) {
            CheckCount(count);
            return new V(count);
        })
        .Constructor(+[](unsigned count, CNode* node) {
            CheckCount(count);
            return new V(count, node);
        });

    c.Method("front", +[](V& v) {
            CheckNotEmpty(v, "front");
            // front, back and at return the plain node pointer from Read, so a dead entry is
            // refused instead of a released node reaching the script.
            return v.front().Read();
        })
        .Method("front", +[](const V& v) {
            CheckNotEmpty(v, "front");
            return v.front().Read();
        })
        .Method("assign", +[](V& v, unsigned count, CNode* node) {
            CheckCount(count);
            v.assign(count, node);
        })
        .Method("assign", &AssignRange<It>)
        .Method("assign", &AssignRange<CIt>)
        .Method("assign", &AssignRange<RIt>)
        .Method("assign", &AssignRange<CRIt>)
        .Method("at", +[](V& v, unsigned index) {
            // index is unsigned, so only the upper bound needs checking: with 3 elements, indices
            // 0 to 2 read and 3 is refused.
            if (index >= v.size()) luabind::RefuseCall("invalid vector<T> subscript");
            return v[index].Read();
        })
        .Method("at", +[](const V& v, unsigned index) {
            if (index >= v.size()) luabind::RefuseCall("invalid vector<T> subscript");
            return v[index].Read();
        })
        .Method("back", +[](V& v) {
            CheckNotEmpty(v, "back");
            return v.back().Read();
        })
        .Method("back", +[](const V& v) {
            CheckNotEmpty(v, "back");
            return v.back().Read();
        })
        .Method("capacity", +[](const V& v) { return unsigned(std::min<size_t>(v.capacity(), kMaxSize)); })
        .Method("insert", +[](V& v, const It& where, unsigned count, CNode* node) {
            where.CheckIn(v);
            CheckCount(v.size() + count);
            v.insert(v.begin() + where.Index(), count, node);
        })
        .Method("insert", +[](V& v, const It& where, CNode* node) {
            where.CheckIn(v);
            CheckCount(v.size() + 1);
            v.insert(v.begin() + where.Index(), node);
            // The inserted entry sits at where.Index(), so the returned holder names it.
            return It(v, where.Index());
        })
        .Method("max_size", +[](const V&) { return unsigned(kMaxSize); })
        .Method("pop_back", +[](V& v) {
            CheckNotEmpty(v, "pop_back");
            v.pop_back();
        })
        .Method("push_back", +[](V& v, CNode* node) {
            CheckCount(v.size() + 1);
            v.push_back(node);
        })
        .Method("reserve", +[](V& v, unsigned count) {
            CheckCount(count);
            v.reserve(count);
        })
        .Method("resize", +[](V& v, unsigned count, CNode* node) {
            CheckCount(count);
            v.resize(count, node);
        });
}

} // namespace

// An entry without a token is never dead, so a nil entry reads back as null.
SelectedNodeEntry::CNode* SelectedNodeEntry::Read() const
{
    if (IsDead())
        luabind::RefuseCall("Can't use qz.gui.CTreeWidget.CNode: the object has been deleted by the program.\n");
    return m_Node;
}

void ReadSelectedNodes(const gui::CTreeWidget& tree, ScriptSelectedNodes& out)
{
    gui::CTreeWidget::SelectedNodesT nodes;
    tree.GetSelectedNodes(nodes);
    // Each pointer becomes an entry through the implicit constructor, taking a fresh token, while
    // the entries out held are destroyed and release theirs.
    out.assign(nodes.begin(), nodes.end());
}

luabind::Namespace DeclareSelectedNodesClass(const char* name)
{
    // The iterators read an element through its entry, so a dead one is refused there.
    luabind::Namespace iteratorList = DeclareIteratorClasses<V, CNode*>(name);
    // The iterator classes are declared before the class itself; ContainerDeclaration then joins
    // the two.
    luabind::Class<V> c = DeclareSelectedNodesClassTail(name);
    DeclareConstructorsAndMembers(c);
    return ContainerDeclaration(c, std::move(iteratorList));
}

} // namespace qz::lua
