// The shaped image widget: presses and releases count only over opaque pixels, moves over them
// are reported to the parent, and the broadcast pass never takes anything.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "../gui/gui_test_helpers.h"
#include "gui/widget_factory.h"
#include "qe/alpha_image_widget.h"
#include "quest_fixture.h"

namespace {

using qe::CAlphaImageWidget;
using qz::gui::CWidget;
using qz::gui::WidgetId;
using qz::misc::Vector;

// A parent that notes the events its children report.
class EventParent : public CWidget {
public:
    // The 100 x 100 parent covers both 4 x 2 children.
    EventParent() : CWidget(WidgetId("parent"), 0, 0) { SetSize(100.f, 100.f); }
    void OnChildAction(const char* name, CWidget* sender) override
    {
        // Records "action:sender id", e.g. "mouse_move:shape".
        events.push_back(std::string(name) + ":" + sender->GetId().c_str());
    }
    std::vector<std::string> events;
};

struct AlphaImage : ::testing::Test {
    AlphaImage()
    {
        // Provides the "hole" picture the image widget reads its pixels from.
        qetest::UseQuestTextures();
        parent = new EventParent;
        // beneath is added before the image and given its 4 x 2 size, so both cover the same
        // pixels.
        beneath = new qz::testing::ProbeWidget(&journal, "beneath");
        beneath->SetSize(4.f, 2.f);
        parent->AddWidget(beneath);
        shape = new CAlphaImageWidget(WidgetId("hole"), WidgetId("shape"), 0, 0);
        parent->AddWidget(shape);
    }

    std::vector<std::string> journal;
    boost::intrusive_ptr<EventParent> parent;
    boost::intrusive_ptr<qz::testing::ProbeWidget> beneath;
    boost::intrusive_ptr<CAlphaImageWidget> shape;
};

TEST_F(AlphaImage, PressesAndReleasesCountOnlyOverOpaquePixels)
{
    EXPECT_FALSE(shape->HasFlags(CWidget::FlagDisabled));
    // The widget takes its size from the 4 x 2 picture.
    EXPECT_EQ(shape->GetSize(), Vector<float>(4.f, 2.f));
    // "hole": (3, 0) has alpha 0, (2, 0) alpha 1, the rest is opaque.
    EXPECT_FALSE(shape->OnMouseDown({3, 0}, 0, 0, false));
    // Any nonzero alpha counts as opaque: (2, 0), with alpha 1, takes the press.
    EXPECT_TRUE(shape->OnMouseDown({2, 0}, 0, 0, false));
    EXPECT_TRUE(shape->OnMouseUp({0, 1}, 0, 0, false));
    EXPECT_FALSE(shape->OnMouseUp({3, 0}, 0, 0, false));

    // Through the parent's routing: the transparent pixel lets the widget beneath have the press.
    EXPECT_TRUE(parent->OnMouseDown({3, 0}, 0, 0, false));
    EXPECT_EQ(journal, (std::vector<std::string>{"beneath:down0@3,0"}));
    journal.clear();
    EXPECT_TRUE(parent->OnMouseDown({2, 0}, 0, 0, false));
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(parent->events.empty()) << "presses fire no event";
}

TEST_F(AlphaImage, MovesOverOpaquePixelsAreReportedAndTheBroadcastPassTakesNothing)
{
    // Two moves over opaque pixels report two events; the move over the transparent (3, 0) reports
    // none.
    EXPECT_TRUE(shape->OnMouseMove({0, 0}, 0, false));
    EXPECT_TRUE(shape->OnMouseMove({1, 1}, 0, false));
    EXPECT_FALSE(shape->OnMouseMove({3, 0}, 0, false));
    EXPECT_EQ(parent->events, (std::vector<std::string>{"mouse_move:shape", "mouse_move:shape"}));
    parent->events.clear();
    for (const Vector<int>& p : {Vector<int>(0, 0), Vector<int>(3, 0)}) {
        // The last argument set to true marks the broadcast pass. Every handler declines it, on
        // opaque and transparent pixels alike.
        EXPECT_FALSE(shape->OnMouseMove(p, 0, true));
        EXPECT_FALSE(shape->OnMouseDown(p, 0, 0, true));
        EXPECT_FALSE(shape->OnMouseUp(p, 0, 0, true));
    }
    EXPECT_TRUE(parent->events.empty());
}

TEST_F(AlphaImage, PointsOutsideTheFrameAndWidgetsWithoutATextureAreNeverOpaque)
{
    // One point just outside each side of the 4 x 2 picture.
    for (const Vector<int>& p : {Vector<int>(-1, 0), Vector<int>(4, 0), Vector<int>(0, 2), Vector<int>(0, -1)})
        EXPECT_FALSE(shape->OnMouseDown(p, 0, 0, false)) << p.x << "," << p.y;
    // A stretched image is not scaled: the point is a pixel of the picture as it is.
    shape->SetSize(40.f, 20.f);
    // Both points lie inside the 40 x 20 widget but outside the 4 x 2 picture, so neither is
    // opaque.
    EXPECT_FALSE(shape->OnMouseDown({30, 0}, 0, 0, false));
    EXPECT_FALSE(shape->OnMouseDown({20, 10}, 0, 0, false));

    // Made by the factory with no image, it has no texture: it stays enabled but never takes a
    // press or a move.
    boost::intrusive_ptr<CWidget> made(qz::gui::WidgetFactory::Instance().Create(WidgetId("alpha_image_widget")));
    ASSERT_TRUE(made);
    auto* plain = dynamic_cast<CAlphaImageWidget*>(made.get());
    ASSERT_NE(plain, nullptr);
    plain->SetSize(10.f, 10.f);
    EXPECT_FALSE(plain->HasFlags(CWidget::FlagDisabled));
    EXPECT_FALSE(plain->OnMouseDown({1, 1}, 0, 0, false));
    EXPECT_FALSE(plain->OnMouseMove({1, 1}, 0, false));
}

TEST_F(AlphaImage, ADescriptionLoadsTheImageAndTheMasksDecideWhenLoaded)
{
    qz::testing::Description node("<alpha_image_widget image=\"hole\" id=\"sign\"/>");
    qz::testing::Description templates("<t/>");
    boost::intrusive_ptr<CWidget> made(qz::gui::WidgetFactory::Instance().Create(WidgetId("alpha_image_widget")));
    made->Load(node.Element(), templates.Element());
    // Loading the description sets the widget's size from the named picture.
    EXPECT_EQ(made->GetSize(), Vector<float>(4.f, 2.f));
    EXPECT_FALSE(made->HasFlags(CWidget::FlagDisabled));
    EXPECT_FALSE(made->OnMouseDown({3, 0}, 0, 0, false));
    EXPECT_TRUE(made->OnMouseDown({0, 1}, 0, 0, false));

    // The mask says the reverse of the picture at (3, 0) and (0, 1).
    std::vector<uint32_t> mask(8, qetest::kOpaque);
    mask[3] = qetest::kOpaque;
    mask[4] = 0;
    qetest::AttachedMasks masks({{"hole", mask, 4, 2}});
    EXPECT_TRUE(made->OnMouseDown({3, 0}, 0, 0, false));
    EXPECT_FALSE(made->OnMouseDown({0, 1}, 0, 0, false));
}

} // namespace
