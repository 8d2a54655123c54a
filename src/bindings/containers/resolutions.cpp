/*
 * Exposes the renderer's list of display modes to Lua scripts as a class with the std::list member
 * set, plus four iterator classes. Each member that can grow the list passes the resulting count
 * through CheckCount before the standard member runs, and front, back and the pops refuse an empty
 * list. A range given as two iterator holders is first copied into a vector, so a range of the
 * very list being changed is read before the change. Swap and merge move nodes between lists and
 * then call iterators::NoteListMoves.
 */
#include "bindings/containers/resolutions.h"

#include <cstdint>
#include <list>
#include <vector>

#include "bindings/containers/iterator_classes.h"
#include "graphics/resolution.h"

namespace qz::lua {

namespace {

using graphics::Resolution;
using L = std::list<Resolution>;
using It = STLIteratorHolder<L::iterator, Resolution>;
using CIt = STLIteratorHolder<L::const_iterator, Resolution>;
using RIt = STLIteratorHolder<L::reverse_iterator, Resolution>;
using CRIt = STLIteratorHolder<L::const_reverse_iterator, Resolution>;

// The list as the 32-bit program saw it: a display mode took 12 bytes and a node 20, so the
// largest list was (2^32 - 1) / 12 modes, and no list could outgrow that program's 2 GiB of
// address space. Counts are checked before the standard member runs: a script's huge count is
// refused, never attempted.
constexpr uint64_t kMaxSize = 0xFFFFFFFFull / 12;
constexpr uint64_t kNodeBytes = 20;
constexpr uint64_t kMaxBytes = 0x7FFFFFFFull;

// A change that leaves `count` modes.
void CheckCount(uint64_t count)
{
    // With kMaxSize at 357913941, this first check also keeps count * kNodeBytes below 2^33, so
    // the product on the next line cannot wrap.
    if (count > kMaxSize) luabind::RefuseCall("list<T> too long");
    // The byte limit is the tighter of the two: 107374182 modes take 2147483640 bytes and pass,
    // while 107374183 take 2147483660 and are refused.
    if (count * kNodeBytes > kMaxBytes) luabind::RefuseCall("bad allocation");
}

// Front, back and the pops are undefined on an empty std::list, so they are refused first; the
// message names the member, as in "back() called on empty list".
void CheckNotEmpty(const L& l, const char* what)
{
    if (l.empty()) luabind::RefuseCall("%s() called on empty list", what);
}

// Display modes define no order and no equality: no two compare equal, none comes before
// another. `remove` and `merge` compare through these, so `remove` erases nothing and `merge`
// appends the other list in its order.
bool SameMode(const Resolution&, const Resolution&) { return false; }
bool ModeBefore(const Resolution&, const Resolution&) { return false; }

// The copies are taken before any change to the list, so InsertRange and AssignRange can be handed
// a range of the list they modify.
template <class H>
std::vector<Resolution> Copies(const H& first, const H& last)
{
    std::vector<Resolution> out;
    first.ForEachUntil(last, [&out](const Resolution& mode) { out.push_back(mode); });
    return out;
}

template <class H>
void InsertRange(L& l, const It& where, const H& first, const H& last)
{
    where.CheckIn(l);
    std::vector<Resolution> copies = Copies(first, last);
    // The count is checked on the size after insertion, with the copies already counted, so a
    // refused call leaves the list untouched.
    CheckCount(l.size() + copies.size());
    l.insert(where.Pos(), copies.begin(), copies.end());
}

template <class H>
void AssignRange(L& l, const H& first, const H& last)
{
    std::vector<Resolution> copies = Copies(first, last);
    // assign drops the old nodes; working from the copies means a range drawn from l itself still
    // yields its old modes.
    l.assign(copies.begin(), copies.end());
}

It Erase(L& l, const It& where)
{
    where.CheckIn(l);
    // The end position names no node, so erasing it is refused before std::list::erase sees it;
    // the returned holder stands at the node that followed the erased one.
    if (where.Pos() == l.end()) luabind::RefuseCall("list erase iterator outside range");
    return It(l, l.erase(where.Pos()));
}

It EraseRange(L& l, const It& first, const It& last)
{
    first.CheckIn(l);
    last.CheckIn(l);
    // Walks from first toward last; reaching end first means last does not follow first in this
    // list, such as first at the third node and last at the first, and the call is refused before
    // anything is erased.
    for (L::const_iterator i = first.Pos(); i != last.Pos(); ++i)
        if (i == l.end()) luabind::RefuseCall("iterator: invalid iterator range.\n");
    return It(l, l.erase(first.Pos(), last.Pos()));
}

// The class record, the default and copy constructors and the members `begin` to `swap`.
luabind::Class<L> DeclareResolutionsClassTail(const char* name)
{
    // Names are registered once per signature; begin, _end, rbegin and rend each get a mutable and
    // a const overload returning the matching holder type.
    luabind::Class<L> c(name);
    c.Constructor<>()
        .Constructor<const L&>()
        .Method("begin", +[](L& l) { return It::Begin(l); })
        .Method("begin", +[](const L& l) { return CIt::Begin(l); })
        .Method("clear", +[](L& l) { l.clear(); })
        .Method("empty", +[](const L& l) { return l.empty(); })
        .Method("_end", +[](L& l) { return It::End(l); })
        .Method("_end", +[](const L& l) { return CIt::End(l); })
        .Method("erase", &Erase)
        .Method("erase", &EraseRange)
        .Method("insert", &InsertRange<It>)
        .Method("insert", &InsertRange<CIt>)
        .Method("insert", &InsertRange<RIt>)
        .Method("insert", &InsertRange<CRIt>)
        .Method("rbegin", +[](L& l) { return RIt::Begin(l); })
        .Method("rbegin", +[](const L& l) { return CRIt::Begin(l); })
        .Method("rend", +[](L& l) { return RIt::End(l); })
        .Method("rend", +[](const L& l) { return CRIt::End(l); })
        .Method("size", +[](const L& l) { return unsigned(l.size()); })
        .Method("swap", +[](L& l, L& other) {
            l.swap(other);
            // Called after the exchange, once each list's nodes belong to the other list.
            iterators::NoteListMoves();
        });
    return c;
}

// The count constructors and the members `assign` to `resize`.
void DeclareConstructorsAndMembers(luabind::Class<L>& c)
{
    // Each count constructor checks the count before allocating, so a script asking for four
    // billion modes is refused without an allocation attempt.
    c.Constructor(+[](unsigned count) {
            CheckCount(count);
            return new L(count);
        })
        .Constructor(+[](unsigned count, const Resolution& mode) {
            CheckCount(count);
            return new L(count, mode);
        });

    c.Method("assign", +[](L& l, unsigned count, const Resolution& mode) {
            CheckCount(count);
            Resolution copy = mode; // the mode may be one of the list's own
            l.assign(count, copy);
        })
        .Method("assign", &AssignRange<It>)
        .Method("assign", &AssignRange<CIt>)
        .Method("assign", &AssignRange<RIt>)
        .Method("assign", &AssignRange<CRIt>)
        .Method("back", +[](L& l) -> Resolution& {
            CheckNotEmpty(l, "back");
            return l.back();
        })
        .Method("back", +[](const L& l) -> const Resolution& {
            CheckNotEmpty(l, "back");
            return l.back();
        })
        .Method("front", +[](L& l) -> Resolution& {
            CheckNotEmpty(l, "front");
            return l.front();
        })
        .Method("front", +[](const L& l) -> const Resolution& {
            CheckNotEmpty(l, "front");
            return l.front();
        })
        .Method("insert", +[](L& l, const It& where, unsigned count, const Resolution& mode) {
            where.CheckIn(l);
            // The sum is taken in size_t, so 100000000 modes plus a count of 10000000 is refused
            // by the byte limit rather than wrapping.
            CheckCount(l.size() + count);
            l.insert(where.Pos(), count, mode);
        })
        .Method("insert", +[](L& l, const It& where, const Resolution& mode) {
            where.CheckIn(l);
            CheckCount(l.size() + 1);
            return It(l, l.insert(where.Pos(), mode));
        })
        .Method("max_size", +[](const L&) { return unsigned(kMaxSize); })
        .Method("merge", +[](L& l, L& other) {
            // Merging a list into itself returns before the count check, which would otherwise
            // count every mode twice and could refuse a 60000000-mode list as 120000000.
            if (&other == &l) return;
            CheckCount(l.size() + other.size());
            // With ModeBefore always false, std::list::merge moves every node of other after l's
            // last one, leaving other empty.
            l.merge(other, &ModeBefore);
            iterators::NoteListMoves();
        })
        .Method("pop_back", +[](L& l) {
            CheckNotEmpty(l, "pop_back");
            l.pop_back();
        })
        .Method("pop_front", +[](L& l) {
            CheckNotEmpty(l, "pop_front");
            l.pop_front();
        })
        .Method("push_back", +[](L& l, const Resolution& mode) {
            CheckCount(l.size() + 1);
            l.push_back(mode);
        })
        .Method("push_front", +[](L& l, const Resolution& mode) {
            CheckCount(l.size() + 1);
            l.push_front(mode);
        })
        .Method("remove", +[](L& l, const Resolution& mode) {
            l.remove_if([&mode](const Resolution& e) { return SameMode(e, mode); });
        })
        .Method("reverse", +[](L& l) { l.reverse(); })
        .Method("resize", +[](L& l, unsigned count, Resolution mode) {
            CheckCount(count);
            l.resize(count, mode);
        })
        .Method("resize", +[](L& l, unsigned count) {
            CheckCount(count);
            l.resize(count);
        });
}

} // namespace

// The iterator classes are declared before the class; ContainerDeclaration then joins the class
// with their namespace.
luabind::Namespace DeclareResolutionsClass(const char* name)
{
    luabind::Namespace iteratorList = DeclareIteratorClasses<L, Resolution>(name);
    luabind::Class<L> c = DeclareResolutionsClassTail(name);
    DeclareConstructorsAndMembers(c);
    return ContainerDeclaration(c, std::move(iteratorList));
}

} // namespace qz::lua
