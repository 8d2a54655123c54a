// The inventory box (state rule, order, state changes) and its widget (cells, events, drawing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "../gui/gui_test_helpers.h"
#include "graphics/renderer.h"
#include "gui/widget_factory.h"
#include "qe/image_object.h"
#include "qe/objects_box.h"
#include "qe/objects_box_widget.h"
#include "qe/scene.h"
#include "qe/scene_group.h"
#include "support/log_capture.h"

namespace {

using namespace qe;
using qz::misc::Vector;
using Obj = CBaseSceneObject;

// A scene object that notes where the renderer's matrix puts its origin when it is drawn.
class ProbeObject : public CSceneObject {
public:
    // The vector is not owned and may be shared by every probe of a box; with null, Draw records
    // nothing.
    explicit ProbeObject(std::vector<Vector<float>>* draws = nullptr) : m_Draws(draws) {}
    Vector<float> GetPos() const override { return m_Pos; }
    void SetPos(const Vector<float>& pos) override { m_Pos = pos; }
    // Maps the point (0, 0) through the renderer's current matrix, so the recorded point is where
    // the drawing transform put this object's origin; m_Pos plays no part in it.
    void Draw(qz::graphics::CRenderer* renderer) const override
    {
        if (m_Draws)
            m_Draws->push_back(Vector<float>(0.f, 0.f) * renderer->GetMatrix());
    }

private:
    std::vector<Vector<float>>* m_Draws;
    Vector<float> m_Pos;
};

// Each object made here has no draw sink; a hidden one carries ObjectFlagHidden.
boost::intrusive_ptr<CSceneObject> Object(const char* id, bool hidden = false)
{
    boost::intrusive_ptr<CSceneObject> o(new ProbeObject());
    o->SetId(ObjectId(id));
    if (hidden)
        o->RaiseObjectFlag(Obj::ObjectFlagHidden);
    return o;
}

// A group with states of the given ids; a leading '-' marks a hidden state.
boost::intrusive_ptr<CSceneGroup> Group(std::vector<std::string> states)
{
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
    group->SetId(ObjectId("g"));
    CBaseSceneObject* after = nullptr;
    // Each state goes in right behind the one before, so the group's child order is the order of
    // the vector. For example, {"-a", "b"} yields a hidden "a" followed by a visible "b".
    for (const std::string& s : states) {
        const bool hidden = s[0] == '-';
        // Skipping one character drops the leading '-' from the id.
        auto state = Object(s.c_str() + (hidden ? 1 : 0), hidden);
        state->SetParentGroup(group.get());
        group->InsertChild(state, after);
        after = state.get();
    }
    return group;
}

std::string Shown(CBaseSceneObject* state)
{
    return state ? std::string(state->GetId().c_str()) : "null";
}

// One "item:state " pair per box entry, with a trailing space. For example, two plain objects A
// and B give "A:A B:B ".
std::string Order(const CObjectsBox& box)
{
    std::string out;
    for (const BoxItem& item : box.GetObjectList())
        out += std::string(item.Item->GetId().c_str()) + ":" + Shown(item.InventState.get()) + " ";
    return out;
}

// Expected rules, case by case: a "__inv" state beats "__cur", "__cur" beats a plain state, hidden
// states are passed over for the first visible one, an all-hidden group falls back to its first
// state, and an empty group gives null.
TEST(ObjectsBox, PicksTheShownStateOfAGroup)
{
    struct Case {
        std::vector<std::string> states;
        const char* box;
    };
    const Case cases[] = {
        {{"plain", "__cur", "__inv"}, "__inv"},
        {{"__inv", "plain", "__inv"}, "__inv"},
        {{"plain", "__cur"}, "__cur"},
        {{"-a", "b", "c"}, "b"},
        {{"-a", "-b"}, "a"},
        {{}, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(CObjectsBox::PickBoxState(Group(c.states).get())), c.box) << c.states.size();
    auto single = Object("single");
    // An object that is not a group is its own box state, and null stays null.
    EXPECT_EQ(CObjectsBox::PickBoxState(single.get()), single.get());
    EXPECT_EQ(CObjectsBox::PickBoxState(nullptr), nullptr);
}

TEST(ObjectsBox, InsertsBehindTheAnchorOrAtTheFront)
{
    boost::intrusive_ptr<CObjectsBox> box(new CObjectsBox);
    auto a = Object("A"), b = Object("B"), o = Object("o"), p = Object("p"), q = Object("q");
    // A null anchor inserts at the front, so B and then A gives "A B".
    box->InsertObject(b, nullptr);
    box->InsertObject(a, nullptr);
    EXPECT_EQ(Order(*box), "A:A B:B ");
    box->InsertObject(o, nullptr);
    EXPECT_EQ(Order(*box), "o:o A:A B:B ");
    box->InsertObject(p, a.get());
    EXPECT_EQ(Order(*box), "o:o A:A p:p B:B ");
    // The anchor was never put in the box, so q falls back to the front.
    box->InsertObject(q, Object("stranger").get());
    EXPECT_EQ(Order(*box), "q:q o:o A:A p:p B:B ");

    // Scene objects match by full id: "scene/object".
    boost::intrusive_ptr<CScene> scene(new CScene);
    scene->SetId(ObjectId("room"));
    // Once a belongs to scene "room", it matches only by the full id "room/A" and not by the bare
    // "A".
    a->SetParentScene(scene.get());
    EXPECT_TRUE(box->FindObjectInBox(ObjectId("room/A")));
    EXPECT_FALSE(box->FindObjectInBox(ObjectId("A")));
    box->InsertObject(a, a.get()); // a second copy beside the first
    // Removal takes every entry with the id, so both copies of A go.
    box->RemoveObject(ObjectId("room/A"));
    EXPECT_EQ(Order(*box), "q:q o:o p:p B:B ");
    EXPECT_EQ(box->EnumObjects(), 4u);
    // GetObject is zero-based; with four entries, index 3 is B and index 4 is out of range and
    // gives null.
    ASSERT_NE(box->GetObject(3), nullptr);
    EXPECT_EQ(box->GetObject(3)->Item, b);
    EXPECT_EQ(box->GetObject(4), nullptr);
    box->Clear();
    EXPECT_EQ(box->EnumObjects(), 0u);
}

TEST(ObjectsBox, StepsAndSetsTheStatesOfGroupItems)
{
    boost::intrusive_ptr<CObjectsBox> box(new CObjectsBox);
    // "one" is hidden, so "two" is the shown state at first.
    auto group = Group({"-one", "two", "three"});
    box->InsertObject(group, nullptr);
    // Both entries hold the same group, so every state change below shows in both of them.
    box->InsertObject(group, group.get());
    EXPECT_EQ(Order(*box), "g:two g:two ");
    box->SetItemNextState(ObjectId("g"));
    EXPECT_EQ(Order(*box), "g:three g:three ");
    EXPECT_TRUE(group->IsCurrent(ObjectId("three")));
    box->SetItemNextState(ObjectId("g")); // the last state: no wrap-around
    EXPECT_EQ(Order(*box), "g:three g:three ");
    // A hidden state can still be chosen by id.
    box->SetItemStateById(ObjectId("g"), ObjectId("one"));
    EXPECT_EQ(Order(*box), "g:one g:one ");
    EXPECT_TRUE(group->IsCurrent(ObjectId("one")));
    // An unknown state id changes nothing.
    box->SetItemStateById(ObjectId("g"), ObjectId("none"));
    EXPECT_EQ(Order(*box), "g:one g:one ");

    // Not a group: nothing to step.
    auto single = Object("s");
    // Inserted at the front, so it leads the order string.
    box->InsertObject(single, nullptr);
    box->SetItemNextState(ObjectId("s"));
    box->SetItemStateById(ObjectId("s"), ObjectId("one"));
    EXPECT_EQ(Order(*box), "s:s g:one g:one ");
}

// The parent of a box widget: records the events.
class EventParent : public qz::gui::CWidget {
public:
    // Keeps each child event name in arrival order; the widget argument is ignored.
    void OnChildAction(const char* name, qz::gui::CWidget*) override { events.push_back(name); }
    std::vector<std::string> events;
};

// The factory creates the widget by its tag name. The cast assumes the result is a
// CObjectsBoxWidget, and an empty templates element is passed to Load.
boost::intrusive_ptr<CObjectsBoxWidget> LoadWidget(const std::string& attributes)
{
    qz::testing::Description element("<objects_box_widget id=\"inv\" " + attributes + "/>");
    qz::testing::Description templates("<templates/>");
    boost::intrusive_ptr<CObjectsBoxWidget> widget(
        static_cast<CObjectsBoxWidget*>(qz::gui::WidgetFactory::Instance().Create("objects_box_widget")));
    widget->Load(element.Element(), templates.Element());
    return widget;
}

// Items get ids "0" up to count-1, are kept in that order, and are placed at (10, 5), (20, 5) and
// so on; all of them share the one draw sink.
boost::intrusive_ptr<CObjectsBox> BoxOf(int count, std::vector<Vector<float>>* draws = nullptr)
{
    boost::intrusive_ptr<CObjectsBox> box(new CObjectsBox);
    CBaseSceneObject* after = nullptr;
    for (int i = 0; i < count; ++i) {
        boost::intrusive_ptr<CSceneObject> o(new ProbeObject(draws));
        o->SetId(ObjectId(std::to_string(i).c_str()));
        o->SetPos(Vector<float>(10.f * float(i + 1), 5.f));
        box->InsertObject(o, after);
        after = o.get();
    }
    return box;
}

TEST(ObjectsBoxWidget, CellsUnderTheMouseAndTheirEvents)
{
    boost::intrusive_ptr<EventParent> parent(new EventParent);
    auto widget = LoadWidget("width=\"300\" height=\"60\" visible_cells_count=\"3\"");
    widget->SetSize(300, 60);
    parent->AddWidget(widget);
    // The size comes from the description's layout; here it is set, so the cells are made again.
    widget->Load(qz::testing::Description("<objects_box_widget visible_cells_count=\"3\"/>").Element(),
                 qz::testing::Description("<t/>").Element());
    // 300 width over 3 visible cells gives 100 per cell, and each cell takes the full 60 height.
    EXPECT_EQ(widget->GetCellSize(), Vector<float>(100, 60));

    struct Case {
        int items, x, y;
        bool taken;
        int index;
    };
    // The cell index is x / 100. At x = 250 it is cell 2, which holds an item with 3 items but not
    // with 2, giving -1. The right and bottom edges (300, 60) still count as inside. x = 300 is
    // index 3, an item only in a box of 4. Points past the edges are not taken, and their index 7
    // is never read. A null box is taken with -1.
    const Case cases[] = {
        {3, 250, 10, true, 2}, {2, 250, 10, true, -1}, {3, 0, 0, true, 0},    {3, 300, 60, true, -1},
        {4, 300, 10, true, 3}, {3, 301, 10, false, 7}, {3, 10, 61, false, 7}, {0, 50, 10, true, -1},
    };
    for (const Case& c : cases) {
        // The box is a temporary whose only holder is the widget.
        widget->SetObjectsBox(c.items ? BoxOf(c.items).get() : nullptr);
        parent->events.clear();
        EXPECT_EQ(widget->OnMouseMove({c.x, c.y}, 0, false), c.taken) << c.items << " x " << c.x;
        // Both the move and the press must agree on being taken; the press uses button 1.
        EXPECT_EQ(widget->OnMouseDown({c.x, c.y}, 1, 0, false), c.taken);
        if (c.taken) {
            EXPECT_EQ(widget->GetOverIndex(), c.index) << c.items << " x " << c.x;
            EXPECT_EQ(widget->GetSelectedIndex(), c.index);
            // Both events fire even when the index is -1.
            EXPECT_EQ(parent->events, (std::vector<std::string>{"mouse_over", "object_selected"}));
            EXPECT_EQ(widget->GetOverObject(), c.index < 0 ? nullptr : widget->GetObjectsBox()->GetObject(c.index)->Item);
        } else {
            EXPECT_TRUE(parent->events.empty());
        }
    }
}

TEST(ObjectsBoxWidget, GuardsItsCellsAndKeepsItsBoxAlive)
{
    qz::testing::LogCapture log;
    // A count of 0 is raised to 1 and logged.
    auto widget = LoadWidget("visible_cells_count=\"0\"");
    EXPECT_EQ(widget->GetVisibleCellsCount(), 1);
    EXPECT_TRUE(log.Contains("visible_cells_count 0, using 1"));
    // Never sized: cells of width 0 point at nothing.
    widget->SetObjectsBox(BoxOf(2).get());
    // The press is still taken, but no cell is hit.
    EXPECT_TRUE(widget->OnMouseDown({0, 0}, 0, 0, false));
    EXPECT_EQ(widget->GetSelectedIndex(), -1);
    EXPECT_EQ(widget->GetSelectedObject(), nullptr);

    // The box made above has no other holder: the widget's reference keeps it.
    ASSERT_NE(widget->GetObjectsBox(), nullptr);
    EXPECT_EQ(widget->GetObjectsBox()->EnumObjects(), 2u);
    // A count of 1 shows that the widget's own reference is the only one left.
    EXPECT_EQ(widget->GetObjectsBox()->GetRefCount(), 1u);
}

TEST(ObjectsBoxWidget, DrawsOnlyTheVisibleCellsOneUnitRightOfTheirCentres)
{
    // Every renderer call below goes to the recording device, which the test needs to run without
    // a window.
    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    {
        qz::graphics::CRenderer renderer;
        renderer.SetSourceResolution(1024, 768);
        ASSERT_TRUE(renderer.InitWindow(false, true, 1024, 768));
        std::vector<Vector<float>> draws;
        auto widget = LoadWidget("visible_cells_count=\"3\"");
        widget->SetSize(300, 60);
        widget->Load(qz::testing::Description("<objects_box_widget visible_cells_count=\"3\"/>").Element(),
                     qz::testing::Description("<t/>").Element());
        auto box = BoxOf(5, &draws);
        widget->SetObjectsBox(box.get());
        // The origin is taken before drawing, so each recorded point can be read relative to the
        // renderer's starting transform.
        const Vector<float> origin = Vector<float>(0.f, 0.f) * renderer.GetMatrix();
        widget->Draw(&renderer);
        // Five items but three visible cells, so three draws.
        ASSERT_EQ(draws.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(draws[size_t(i)] - origin, Vector<float>(51.f + 100.f * float(i), 30.f)) << i;

        draws.clear();
        widget->SetObjectsBox(nullptr);
        widget->Draw(&renderer);
        // With no box, nothing is drawn.
        EXPECT_TRUE(draws.empty());
    }
    // Runs after the inner block has destroyed the renderer, so the device instance is released
    // last.
    qz::graphics::CDirect3D::Instance()->Release(false);
}

} // namespace
