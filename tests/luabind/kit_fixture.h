/*
 * Declares small C++ classes and free functions into a test host's "test" namespace, so Lua case
 * files can drive the binding kit through values with operators and properties, overload sets,
 * objects whose ownership passes between Lua and the program, reference-counted widgets and their
 * pointer class, a base/derived pair, iterators, enumerations and throwing members. The static
 * counters (Tracked::alive and deleted, Name::alive, Widget::deleted) are shared by every host in
 * the process, so a test reads them before and after a script to see what the kit built and freed.
 * Declare makes the host current while it builds the namespace and inserts it into that host at
 * the end.
 */
#pragma once
// Small program classes declared into test hosts: values, overloads, ownership, counted objects,
// iterators, inheritance and a thrower. Counters show what the kit created and deleted.
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <list>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "luabind/kit.h"
#include "misc/generic_iterator.h"
#include "misc/ref_counted_obj.h"
#include "misc/script_liveness.h"

namespace kitfix {

namespace lb = qz::luabind;

// Plain value class with three constructors; the operators, properties and constants in Declare
// all attach to it.
struct Vec {
    float x = 0, y = 0;
    Vec() = default;
    Vec(float ax, float ay) : x(ax), y(ay) {}
    // Bound both as the method Length and the read-only property Len; for (3, 4) it gives 5.
    float Length() const { return std::sqrt(x * x + y * y); }
    void Scale(float k) { x *= k; y *= k; }
    bool operator==(const Vec& o) const { return x == o.x && y == o.y; }
};
// Declared as Vec's + operator: (1, 2) + (3, 4) gives (4, 6).
inline Vec AddVec(const Vec& a, const Vec& b) { return Vec(a.x + b.x, a.y + b.y); }
inline Vec MulVec(const Vec& a, float k) { return Vec(a.x * k, a.y * k); }
inline Vec NegVec(const Vec& a) { return Vec(-a.x, -a.y); }
inline bool EqVec(const Vec& a, const Vec& b) { return a == b; }
inline const char* VecText(const Vec& a)
{
    // One static buffer shared by every call, so the returned text holds only until the next call;
    // Vec(1.5, 2) gives "(1.5, 2)" because %g drops trailing zeros.
    static char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", a.x, a.y);
    return text;
}
// Getter behind the X2 property: x = 3 reads as 6.
inline float GetX2(const Vec& v) { return v.x * 2; }
// Setter behind X2 stores half the value, so assigning 10 to X2 leaves x at 5 and X2 reads 10
// again.
inline void SetX2(Vec& v, float k) { v.x = k / 2; }

// A class-typed data member, reached in place.
struct Line {
    Vec from;
    // A const member: its property record is marked not assignable, which the records test checks.
    const int fixed = 3;
    // Pointer members: a pointer to a constant object cannot be assigned from scripts.
    Vec* to = nullptr;
    const Vec* anchor = nullptr;
};
// One static Line shared by every caller and every host, handed out only by const reference.
inline const Line& ConstLine()
{
    static Line line;
    return line;
}

// Overload choice.
struct Over {
    std::string last;
    // F(int) and F(bool) form one Lua method F; each returns its own signature text so a script
    // sees which overload the kit chose.
    const char* F(int) { return "F(int)"; }
    const char* F(bool) { return "F(bool)"; }
    const char* G(int) { return "G(int)"; }
    const char* G(float) { return "G(float)"; }
    // H takes a text or a Vec, to see whether a Lua string or a Vec object picks the right one.
    const char* H(const char*) { return "H(const char*)"; }
    const char* H(const Vec&) { return "H(Vec)"; }
    // K has a non-const and a const overload, both declared under one name; the records test reads
    // isConst on each.
    const char* K() { return "K()"; }
    const char* K() const { return "K() const"; }
    const char* OnlyConst() const { return "OnlyConst"; }
    const char* Pair(int, float) { return "Pair(int,float)"; }
    // A null pointer gives "(null)" instead of being read.
    const char* Text(const char* s) { return s ? s : "(null)"; }
    int WideLength(const char16_t* s)
    {
        // A null pointer gives -1; otherwise the count of UTF-16 code units before the terminating
        // zero, so u"ab" gives 2.
        if (!s) return -1;
        int n = 0;
        while (s[n]) ++n;
        return n;
    }
    // The largest unsigned 32-bit value, to see how it reaches Lua's number type.
    unsigned Big() { return 4294967295u; }
    int Truncate(int v) { return v; }
    bool Truth(bool b) { return b; }
    const char* Letter(char c)
    {
        // Static, so out[1] starts as zero and is never written: the result is always a
        // one-character C string for a nonzero c.
        static char out[2];
        out[0] = c;
        return out;
    }
};

// A class made from one character: whether a text converts depends on its length.
struct Glyph {
    char c = 0;
};
inline Glyph* MakeGlyph(char c) { return new Glyph{c}; }

// Ownership: counts every construction and deletion.
struct Tracked {
    // Raised by every constructor, copy included, and lowered by the destructor; a test compares
    // it across a script to catch leaks or extra deletions.
    static inline int alive = 0;
    // Only ever raised, so any growth across a step means something was destroyed during it.
    static inline int deleted = 0;
    int id = 0;
    Tracked() { ++alive; }
    explicit Tracked(int i) : id(i) { ++alive; }
    Tracked(const Tracked& o) : id(o.id) { ++alive; }
    ~Tracked() { --alive; ++deleted; }
    int GetId() const { return id; }
    void SetId(int i) { id = i; }
};
// One heap Tracked with id 99 that lives for the whole process; ConstTracked and the TheBorrowed
// constant give out the same object.
inline Tracked& BorrowTracked()
{
    static Tracked* keep = new Tracked(99); // never deleted: owned by the program
    return *keep;
}
inline Tracked MakeTracked(int id) { return Tracked(id); }
inline const Tracked& ConstTracked() { return BorrowTracked(); }

// Takes objects over from Lua.
struct Keeper {
    std::vector<std::unique_ptr<Tracked>> kept;
    void Take(Tracked* t)
    {
        // A pointer already kept is skipped, so taking one object twice never leaves two
        // unique_ptrs that would each delete it.
        for (auto& k : kept)
            if (k.get() == t) return;
        // A null pointer is ignored, so Count stays unchanged.
        if (t) kept.emplace_back(t);
    }
    int Count() const { return int(kept.size()); }
};

// Built implicitly from a Lua string; counts live instances.
struct Name {
    static inline int alive = 0;
    // Snapshot of alive taken inside NameLength, so a test can count the Names that existed while
    // the call ran.
    static inline int seenAlive = 0;
    std::string text;
    // A null text becomes an empty string.
    explicit Name(const char* s) : text(s ? s : "") { ++alive; }
    Name(const Name& o) : text(o.text) { ++alive; }
    ~Name() { --alive; }
};
inline int NameLength(const Name& n)
{
    // With a temporary Name built from 'abc' for this call, seenAlive includes that temporary and
    // the result is 3.
    Name::seenAlive = Name::alive;
    return int(n.text.size());
}

// Counted objects and their pointer class.
struct Widget : qz::misc::CRefCountedObj {
    static inline int deleted = 0;
    int value = 0;
    Widget() = default;
    // Counts destructions, so a test can tell when the last reference released a widget.
    ~Widget() override { ++deleted; }
    int GetValue() const { return value; }
    void SetValue(int v) { value = v; }
};
inline std::vector<boost::intrusive_ptr<Widget>>& HeldWidgets()
{
    // Process-wide, so widgets held here outlive the script and the host; ReleaseHeldWidgets
    // empties it at the end of a test.
    static std::vector<boost::intrusive_ptr<Widget>> held;
    return held;
}
// A null widget gives -1 instead of a count.
inline int RefCount(Widget* w) { return w ? int(w->GetRefCount()) : -1; }
inline void HoldWidget(const boost::intrusive_ptr<Widget>& w) { HeldWidgets().push_back(w); }
inline boost::intrusive_ptr<Widget> NewWidgetPtr(int v)
{
    // The returned pointer holds the only reference; value is set before any script sees the
    // widget.
    boost::intrusive_ptr<Widget> p(new Widget);
    p->value = v;
    return p;
}
inline void ReleaseHeldWidgets() { HeldWidgets().clear(); }

// Inheritance and casts.
struct Base {
    virtual ~Base() = default;
    virtual const char* Who() const { return "Base"; }
    // Read through a Derived too, since the property is declared on Base.
    int baseField = 7;
};
// A scoped enumeration, declared as the constant Derived.Scoped with value 5.
enum class ScopedFlag { Five = 5 };
struct Derived : Base {
    const char* Who() const override { return "Derived"; }
    const char* OnlyDerived() { return "OnlyDerived"; }
};
inline const char* TakeBase(Base& b) { return b.Who(); }
inline Base* DerivedAsBase()
{
    // A static Derived returned as Base*, so a script receives a Base-typed object whose virtual
    // Who still gives "Derived".
    static Derived d;
    return &d;
}

// Iterator over a list of numbers.
struct IntIterator {
    std::vector<int> items;
    size_t at = 0;
    // Past the end it gives 0 instead of reading outside items.
    int Get() const { return at < items.size() ? items[at] : 0; }
    void Next() { ++at; }
    bool IsEnd() const { return at >= items.size(); }
};
inline IntIterator GetItems(int n)
{
    IntIterator it;
    // GetItems(3) gives items 10, 20, 30 with at = 0.
    for (int i = 1; i <= n; ++i) it.items.push_back(i * 10);
    return it;
}

// Enumeration parameters: a plain one and flags, both declared as class constants.
enum Shade { ShadeLight = 1, ShadeMid = 2, ShadeDark = 3 };
// Powers of two so the flags combine: SideLeft | SideTop is 5.
enum Sides : int { SideLeft = 1, SideRight = 2, SideTop = 4 };
struct Painter {
    Shade shade = ShadeLight;
    int sides = 0;
    void SetShade(Shade s) { shade = s; }
    int GetShade() const { return int(shade); }
    // Stored as int, so a combined value such as 5 is kept whole.
    void SetSides(Sides s) { sides = s; }
    int GetSides() const { return sides; }
};

struct Thrower {
    // Throws from a method and, below, from a const getter bound as the property Bad, so tests see
    // what the kit does with C++ exceptions in either place.
    void Throw() { throw std::runtime_error("boom from C++"); }
    int ThrowInGetter() const { throw std::logic_error("getter failed"); }
};

// Wide text through the per-call storage: echoed back whole, and kept intact while a nested
// call converts more texts than any fixed set of buffers would hold.
inline const char16_t* EchoWide(const char16_t* s) { return s; }
inline bool WideSurvivesNestedCalls(const char16_t* s)
{
    // Copies the text before the nested calls run, so the later comparison has something to
    // compare against.
    std::u16string before = s ? s : u"";
    // Needs a current host: it is only meaningful inside a bound call, since Current() is null
    // outside every CurrentHost scope.
    lua_State* L = lb::CHost::Current()->GetLuaState();
    // Twelve 600-character texts each go through EchoWide; a load or run error is popped and
    // ignored, so only the comparison below decides the result.
    if (luaL_dostring(L, "for i = 1, 12 do test.EchoWide(string.rep('z', 600)) end") != 0) lua_pop(L, 1);
    // True only for a non-null s whose code units are unchanged after the nested calls.
    return s && before == s;
}

// An object its owner deletes while scripts may still hold it.
struct Timer;
// The last timer made, whoever owns it: a script that let its own timer go still reaches it here.
inline Timer*& LastTimerSlot()
{
    static Timer* timer = nullptr;
    return timer;
}
// Every construction, copy included, points LastTimerSlot at the new timer; the destructor clears
// the slot only if it still points here, so an older timer dying leaves a newer one in place.
struct Timer : qz::misc::CScriptTracked {
    Timer() { LastTimerSlot() = this; }
    // Copies the tracked base as well as ticks and origin.
    Timer(const Timer& other) : qz::misc::CScriptTracked(other), ticks(other.ticks), origin(other.origin)
    {
        LastTimerSlot() = this;
    }
    ~Timer()
    {
        if (LastTimerSlot() == this) LastTimerSlot() = nullptr;
    }
    int ticks = 0;
    Vec origin;
    int GetTicks() const { return ticks; }
    void Tick() { ++ticks; }
};
inline std::unique_ptr<Timer>& ProgramTimerSlot()
{
    static std::unique_ptr<Timer> timer;
    return timer;
}
inline Timer* ProgramTimer()
{
    // Made on first use and owned by ProgramTimerSlot; after DeleteProgramTimer the next call
    // makes a fresh timer with ticks 0.
    if (!ProgramTimerSlot()) ProgramTimerSlot() = std::make_unique<Timer>();
    return ProgramTimerSlot().get();
}
// Destroys the program's timer while scripts may still hold it.
inline void DeleteProgramTimer() { ProgramTimerSlot().reset(); }
inline int TimerTicks(const Timer& t) { return t.ticks; }
// A reference into the timer, so the result lives only as long as the timer.
inline Vec& OriginOf(Timer& t) { return t.origin; }
inline Timer* LastTimer() { return LastTimerSlot(); }

// A value made by a function of its own that refuses long texts, joined by an operator that
// takes either operand order.
struct Id {
    std::string text;
};
inline Id* MakeId(const char* s)
{
    // "abcdefgh" (8 characters) is accepted and "abcdefghi" (9) goes to lb::RefuseCall.
    if (s && std::strlen(s) > 8) lb::RefuseCall("test.Id: '%s' is longer than 8.\n", s);
    // A null text becomes an empty Id.
    return new Id{s ? s : ""};
}
// Declared as a free operator, so both operands arrive as arguments: Id 'ab' + Id 'cd' gives
// 'abcd'.
inline Id JoinIds(const Id& a, const Id& b) { return Id{a.text + b.text}; }
// Overloads between a text and classes a text converts to.
inline const char* FindText(Over&, const char*, int) { return "Find(const char*)"; }
// Find takes a text or an Id, which MakeId builds from a text, to see which overload the kit picks
// for a Lua string.
inline const char* FindId(Over&, const Id&, int) { return "Find(Id)"; }
inline const char* SpellGlyph(Over&, const Glyph&, int) { return "Spell(Glyph)"; }
// Spell takes a Glyph, which one character converts to, or a bool.
inline const char* SpellBool(Over&, bool, int) { return "Spell(bool)"; }
inline const char* IdText(const Id& id) { return id.text.c_str(); }

// A list whose iterators point into it: an iterator keeps a Lua-made list alive.
struct Numbers {
    std::vector<int> items{4, 5, 6};
};
struct NumbersIterator {
    // Points into a Numbers' vector, so it is valid only while that list lives; the class is
    // declared RefersIntoParent in Declare.
    const int* at;
    int Value() const { return *at; }
};
// Points at the first element, 4.
inline NumbersIterator FirstNumber(const Numbers& n) { return NumbersIterator{n.items.data()}; }

// A counted owner of a list of widgets, walked with the generic iterators. Adding and measuring
// dereference their arguments: those parameters are required.
struct Shelf : qz::misc::CRefCountedObj {
    using Items = std::list<boost::intrusive_ptr<Widget>>;
    Items items;
    // Raised by every add, remove and labelled change; the generic iterators are given its
    // address.
    uint32_t changes = 0;
    void Add(const boost::intrusive_ptr<Widget>& w)
    {
        items.push_back(w);
        ++changes;
    }
    bool Remove(Widget* w)
    {
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (it->get() == w) {
                items.erase(it);
                ++changes;
                return true;
            }
        }
        return false;
    }
    // A widget of value 2 on a shelf of three items gives 5.
    int Sum(Widget* w) const { return w->value + int(items.size()); }
    // A non-const and a const overload, both declared as GetItems so the kit chooses by the
    // shelf's constness.
    qz::misc::CGenericIterator<Items> GetItems() { return qz::misc::CGenericIterator<Items>(items, &changes); }
    qz::misc::CConstGenericIterator<Items> GetItems() const
    {
        return qz::misc::CConstGenericIterator<Items>(items, &changes);
    }
    std::pair<int, boost::intrusive_ptr<Widget>> Front() const
    {
        // An empty shelf gives the pair {0, null}.
        return {int(items.size()), items.empty() ? nullptr : items.front()};
    }
    // Labelled widgets, walked by iterators that hand out copies of the pairs.
    using Labelled = std::list<std::pair<int, boost::intrusive_ptr<Widget>>>;
    Labelled labelled;
    void AddLabelled(int label, const boost::intrusive_ptr<Widget>& w)
    {
        labelled.emplace_back(label, w);
        ++changes;
    }
    void ClearLabelled()
    {
        labelled.clear();
        ++changes;
    }
    qz::misc::CGenericIterator<Labelled> GetLabelled()
    {
        return qz::misc::CGenericIterator<Labelled>(labelled, &changes);
    }
    qz::misc::CConstGenericIterator<Labelled> GetLabelled() const
    {
        return qz::misc::CConstGenericIterator<Labelled>(labelled, &changes);
    }
};
using ShelfIterator = qz::misc::CGenericIterator<Shelf::Items>;
using LabelledIterator = qz::misc::CGenericIterator<Shelf::Labelled>;
using ConstLabelledIterator = qz::misc::CConstGenericIterator<Shelf::Labelled>;
using ConstShelfIterator = qz::misc::CConstGenericIterator<Shelf::Items>;
// Declared with Required{1} in Declare, since it measures its argument directly.
inline int TextLength(const char* s) { return int(std::strlen(s)); }
// Built from a text it reads: its constructor's parameter is required, so nil never builds one.
struct Label {
    std::string text;
    explicit Label(const char* s) : text(s) {}
};
inline int LabelLength(const Label& l) { return int(l.text.size()); }

// Runs a chunk inside a bound call; true when the outer argument (a temporary built for this call)
// is intact afterwards and the current host is this one again.
inline bool Reenter(const Name& outer, const char* chunk)
{
    // Copied before the chunk runs, so a temporary freed or overwritten by a nested call shows up
    // as a changed text.
    const std::string before = outer.text;
    // Kept so the end can check that nested calls made this host current again.
    lb::CHost* host = lb::CHost::Current();
    lua_State* L = host->GetLuaState();
    // On a load or run error the message goes to stderr and is popped before returning false,
    // leaving the stack as it was.
    if (luaL_dostring(L, chunk) != 0) {
        std::fprintf(stderr, "Reenter: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    return outer.text == before && lb::CHost::Current() == host;
}

// Declares all of the above on the current host.
inline void Declare(lb::CHost& host)
{
    // Every declaration below needs this host current; the scope restores the previous current
    // host when Declare returns.
    lb::CurrentHost scope(host);
    // All classes and functions are added to this Namespace and inserted into the host with one
    // Insert at the end.
    lb::Namespace test("test");
    test.Add(lb::Class<Vec>("Vec")
                 .Constructor<>()
                 .Constructor<float, float>()
                 .Constructor<const Vec&>()
                 .Property("x", &Vec::x)
                 .Property("y", &Vec::y)
                 .Property("Len", &Vec::Length)
                 .Property("X2", &GetX2, &SetX2)
                 .Method("Length", &Vec::Length)
                 .Method("Scale", &Vec::Scale)
                 .Operator(lb::OpAdd, &AddVec)
                 .Operator(lb::OpMul, &MulVec)
                 .Operator(lb::OpUnm, &NegVec)
                 .Operator(lb::OpEq, &EqVec)
                 .Operator(lb::OpToString, &VecText)
                 .Constant("Dims", 2)
                 .Constant("AllBits", 0xffffffffu));
    test.Add(lb::Class<Line>("Line").Constructor<>().Property("from", &Line::from).Property("fixed", &Line::fixed)
                 .Property("to", &Line::to).Property("anchor", &Line::anchor));
    test.Add(lb::Class<Over>("Over")
                 .Constructor<>()
                 .Method("F", static_cast<const char* (Over::*)(int)>(&Over::F))
                 .Method("F", static_cast<const char* (Over::*)(bool)>(&Over::F))
                 .Method("G", static_cast<const char* (Over::*)(int)>(&Over::G))
                 .Method("G", static_cast<const char* (Over::*)(float)>(&Over::G))
                 .Method("H", static_cast<const char* (Over::*)(const char*)>(&Over::H))
                 .Method("H", static_cast<const char* (Over::*)(const Vec&)>(&Over::H))
                 .Method("K", static_cast<const char* (Over::*)()>(&Over::K))
                 .Method("K", static_cast<const char* (Over::*)() const>(&Over::K))
                 .Method("OnlyConst", &Over::OnlyConst)
                 .Method("Pair", &Over::Pair)
                 .Method("Text", &Over::Text)
                 .Method("WideLength", &Over::WideLength)
                 .Method("Big", &Over::Big)
                 .Method("Truncate", &Over::Truncate)
                 .Method("Truth", &Over::Truth)
                 .Method("Letter", &Over::Letter)
                 .Method("Find", &FindText)
                 .Method("Find", &FindId)
                 .Method("Spell", &SpellGlyph)
                 .Method("Spell", &SpellBool));
    test.Add(lb::Class<Tracked>("Tracked")
                 .Constructor<>()
                 .Constructor<int>()
                 .Constructor<const Tracked&>()
                 .Method("GetId", &Tracked::GetId)
                 .Method("SetId", &Tracked::SetId)
                 .Property("id", &Tracked::id));
    test.Add(lb::Class<Keeper>("Keeper")
                 .Constructor<>()
                 .Method("Take", &Keeper::Take, lb::Adopt{1})
                 .Method("Count", &Keeper::Count));
    test.Add(lb::Class<Name>("Name").Constructor<const char*>());
    test.Add(lb::Class<Widget>("Widget")
                 .Constructor<>()
                 .Method("GetValue", &Widget::GetValue)
                 .Method("SetValue", &Widget::SetValue));
    // The pointer class for boost::intrusive_ptr<Widget>, named WidgetPtrT.
    test.Add(lb::DeclarePtrClass<Widget>("WidgetPtrT"));
    test.Add(lb::Class<Base>("Base").Method("Who", &Base::Who).Property("baseField", &Base::baseField).Constant("BaseFlag", 4));
    // Base<Base>() links Derived's record to Base's, so Base's members and the Base parameter of
    // TakeBase accept a Derived.
    test.Add(lb::Class<Derived>("Derived").Base<Base>().Constructor<>().Method("OnlyDerived", &Derived::OnlyDerived).Constant("DerivedFlag", 8).Constant("Scoped", ScopedFlag::Five));
    test.Add(lb::Class<IntIterator>("IntIterator")
                 .Method("Get", &IntIterator::Get)
                 .Method("Next", &IntIterator::Next)
                 .Method("IsEnd", &IntIterator::IsEnd));
    test.Add(lb::Class<Timer>("Timer")
                 .Constructor<>()
                 .Method("GetTicks", &Timer::GetTicks)
                 .Method("Tick", &Timer::Tick)
                 .Property("ticks", &Timer::ticks)
                 .Property("origin", &Timer::origin));
    test.Add(lb::Class<Id>("Id")
                 .Constructor(&MakeId)
                 .Method("Text", &IdText)
                 .FreeOperator(lb::OpAdd, &JoinIds));
    test.Add(lb::Class<Glyph>("Glyph").Constructor(&MakeGlyph));
    test.Add(lb::Class<Numbers>("Numbers").Constructor<>().Method("First", &FirstNumber));
    // RefersIntoParent, because a NumbersIterator points into the Numbers that made it.
    test.Add(lb::Class<NumbersIterator>("NumbersIterator").RefersIntoParent().Method("Value", &NumbersIterator::Value));
    test.Add(lb::Class<Shelf>("Shelf")
                 .Constructor<>()
                 .Method("Add", &Shelf::Add, lb::Required{1})
                 .Method("Remove", &Shelf::Remove)
                 .Method("Sum", &Shelf::Sum, lb::Required{1})
                 .Method("GetItems", static_cast<ShelfIterator (Shelf::*)()>(&Shelf::GetItems))
                 .Method("GetItems", static_cast<ConstShelfIterator (Shelf::*)() const>(&Shelf::GetItems))
                 .Method("Front", &Shelf::Front)
                 .Method("AddLabelled", &Shelf::AddLabelled)
                 .Method("ClearLabelled", &Shelf::ClearLabelled)
                 .Method("GetLabelled", static_cast<LabelledIterator (Shelf::*)()>(&Shelf::GetLabelled))
                 .Method("GetLabelled", static_cast<ConstLabelledIterator (Shelf::*)() const>(&Shelf::GetLabelled)));
    // Shares its name with the class Shelf; records of one name join one table, so these appear as
    // test.Shelf.ItemIteratorT and so on.
    lb::Namespace shelf("Shelf");
    shelf.Add(lb::DeclareGenericIteratorClass<ShelfIterator>("ItemIteratorT"))
        .Add(lb::DeclareGenericIteratorClass<ConstShelfIterator>("ConstItemIteratorT"))
        .Add(lb::DeclarePairClass<int, boost::intrusive_ptr<Widget>>())
        .Add(lb::DeclareGenericIteratorClass<LabelledIterator>("LabelledIteratorT", lb::ElementCopies{}))
        .Add(lb::DeclareGenericIteratorClass<ConstLabelledIterator>("ConstLabelledIteratorT", lb::ElementCopies{}));
    test.Add(std::move(shelf));
    // Required{1}, so nil never reaches the constructor, which reads its text.
    test.Add(lb::Class<Label>("Label").Constructor<const char*>(lb::Required{1}));
    test.Add(lb::Class<Painter>("Painter")
                 .Constructor<>()
                 .Method("SetShade", &Painter::SetShade)
                 .Method("GetShade", &Painter::GetShade)
                 .Method("SetSides", &Painter::SetSides)
                 .Method("GetSides", &Painter::GetSides)
                 .Constant("ShadeLight", ShadeLight)
                 .Constant("ShadeMid", ShadeMid)
                 .Constant("ShadeDark", ShadeDark)
                 .Constant("SideLeft", SideLeft)
                 .Constant("SideRight", SideRight)
                 .Constant("SideTop", SideTop));
    // Bad has only a getter, which always throws.
    test.Add(lb::Class<Thrower>("Thrower").Constructor<>().Method("Throw", &Thrower::Throw).Property("Bad", &Thrower::ThrowInGetter));
    test.Function("BorrowTracked", &BorrowTracked)
        .Function("MakeTracked", &MakeTracked)
        .Function("ConstLine", &ConstLine)
        .Function("ConstTracked", &ConstTracked)
        .Function("NameLength", &NameLength)
        .Function("RefCount", &RefCount)
        .Function("HoldWidget", &HoldWidget)
        .Function("NewWidgetPtr", &NewWidgetPtr)
        .Function("ReleaseHeldWidgets", &ReleaseHeldWidgets)
        .Function("TakeBase", &TakeBase)
        .Function("DerivedAsBase", &DerivedAsBase)
        .Function("GetItems", &GetItems)
        .Function("EchoWide", &EchoWide)
        .Function("WideSurvivesNestedCalls", &WideSurvivesNestedCalls)
        .Function("ProgramTimer", &ProgramTimer)
        .Function("DeleteProgramTimer", &DeleteProgramTimer)
        .Function("TimerTicks", &TimerTicks)
        .Function("OriginOf", &OriginOf)
        .Function("LastTimer", &LastTimer)
        .Function("TextLength", &TextLength, lb::Required{1})
        .Function("LabelLength", &LabelLength)
        .Function("Reenter", &Reenter, lb::Required{2})
        .Function("Pick", +[](int) { return "Pick(int)"; })
        .Function("Pick", +[](const char*) { return "Pick(const char*)"; })
        .Function("NewTrackedAdopted", +[](int id) { return new Tracked(id); }, lb::Adopt{-1})
        .Constant("Answer", 42)
        .Constant("TheBorrowed", &BorrowTracked());
    // Places the whole namespace, with its nested Shelf namespace, into this host's Lua state.
    host.Insert(test);
}

} // namespace kitfix
