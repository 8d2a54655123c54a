// The image box, progress bar, toolbar, clip and Flash widgets: their sizes, their input and what
// they load from a description.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "../graphics/swf_maker.h"
#include "../misc/anim/clip_test_support.h"
#include "fixtures/imagewriter.h"
#include "graphics/renderer.h"
#include "graphics/textures_bindump.h"
#include "graphics/texture_manager.h"
#include "gui/clip_widget.h"
#include "gui/flash_widget.h"
#include "gui/image_box_widget.h"
#include "gui/progress_bar_widget.h"
#include "gui/toolbar_widget.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"

namespace {

using namespace qz;
using gui::CWidget;
using gui::WidgetId;
using misc::Rect;
using misc::Vector;
using qz::testing::Description;
using qz::testing::ProbeWidget;

// "frame" 8 x 6 and "bar" 40 x 4, declared once for the process.
void UseWidgetTextures()
{
    // A function-local static builds this setup on the first call only. Each test calls
    // UseWidgetTextures first so that the textures and factory names exist, whatever the test
    // order.
    struct Setup {
        qz::testing::WorkFolder folder{"qz_small_widgets_"};
        Setup()
        {
            qz::testing::UseRecordingDevice();
            // 48 = 8 * 6 white pixels and 160 = 40 * 4 green pixels, matching the stated sizes.
            fixtures::WriteBytes("img/frame.png", fixtures::MakePng(std::vector<uint32_t>(48, 0xFFFFFFFFu), 8, 6));
            fixtures::WriteBytes("img/bar.png", fixtures::MakePng(std::vector<uint32_t>(160, 0xFF00FF00u), 40, 4));
            const std::string xml = "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/frame.png\"/>"
                                    "<surface path=\"img/bar.png\"/></surfaces><group id=\"g\">"
                                    "<image id=\"frame\" path=\"img/frame.png\"/>"
                                    "<image id=\"bar\" path=\"img/bar.png\"/></group></r>";
            fixtures::WriteBytes("properties/resources.xml", fixtures::Bytes(xml.begin(), xml.end()));
            auto* dump = new core::CTexturesBindump(); // read by the manager to the end
            EXPECT_TRUE(dump->Load());
            core::CTextureManager::Instance().BuildTextureInformation(dump);
            // Registers the element names that Build hands to the factory.
            gui::CWidgetManager::RegisterStandardWidgets();
        }
    };
    static Setup setup;
}

// Creates the widget named by the element through the factory, then loads it with the templates.
// An unknown name records a test failure and returns null without loading. Both descriptions are
// destroyed on return, so Load must keep whatever it needs.
boost::intrusive_ptr<CWidget> Build(const std::string& xml, const std::string& templatesXml = "<t/>")
{
    Description node(xml);
    Description templates(templatesXml);
    boost::intrusive_ptr<CWidget> w(gui::WidgetFactory::Instance().Create(node.Element().GetId()));
    EXPECT_TRUE(w) << xml;
    if (w)
        w->Load(node.Element(), templates.Element());
    return w;
}

// A parent that notes the events its children report.
class EventParent : public CWidget {
public:
    EventParent() : CWidget(WidgetId("parent"), 0, 0) { SetSize(400.f, 300.f); }
    // Records only the event name; the sender is ignored.
    void OnChildAction(const char* name, CWidget* sender) override { events.push_back(name); }
    std::vector<std::string> events;
};

TEST(ProgressBar, RevealsTheProgressImageFromTheLeftAndClampsTheValue)
{
    UseWidgetTextures();
    boost::intrusive_ptr<gui::CProgressBarWidget> bar(new gui::CProgressBarWidget(WidgetId("p"), 0, 0));
    bar->SetImages(graphics::CImage("frame"), graphics::CImage("bar"));
    bar->SetSize(200.f, 20.f);
    // The frame child takes the bar's full size.
    EXPECT_EQ(bar->GetFrameWidget()->GetSize(), Vector<float>(200.f, 20.f));
    EXPECT_TRUE(bar->GetProgressWidget()->HasFlags(CWidget::FlagClipDraw));
    EXPECT_EQ(bar->GetProgressWidget()->GetImage().GetFlags(), graphics::CImage::FlagBoxImage);
    struct Case {
        float value, stored, width;
    };
    // 0.25 gives 50 of 200 pixels. 1.7 is stored as 1, giving the full 200. -1 is stored as 0,
    // giving width 0.
    for (const Case& c : {Case{0.25f, 0.25f, 50.f}, Case{1.7f, 1.f, 200.f}, Case{-1.f, 0.f, 0.f}}) {
        bar->SetValue(c.value);
        EXPECT_EQ(bar->GetValue(), c.stored) << c.value;
        EXPECT_EQ(bar->GetProgressWidget()->GetSize(), Vector<float>(c.width, 20.f)) << c.value;
        // Drawn at the full size, cut by its widget: the left part shows, not a squeezed image.
        EXPECT_EQ(bar->GetProgressWidget()->GetImage().GetRect(), Rect<float>(0.f, 0.f, 200.f, 20.f)) << c.value;
    }
    // The children: the progress in front of the frame.
    ASSERT_EQ(bar->GetWidgetList().size(), 2u);
    EXPECT_EQ(bar->GetWidgetList().front().get(), bar->GetProgressWidget());
}

TEST(ProgressBar, ADescriptionWithoutASizeTakesTheProgressTexturesSize)
{
    UseWidgetTextures();
    // With no size in the description, the bar takes the "bar" texture's 40 x 4. A width alone
    // replaces only x, so the height stays 4.
    auto bar = Build("<progress_bar_widget frame=\"frame\" progress=\"bar\"/>");
    EXPECT_EQ(bar->GetSize(), Vector<float>(40.f, 4.f));
    auto wide = Build("<progress_bar_widget frame=\"frame\" progress=\"bar\" width=\"300\"/>");
    EXPECT_EQ(wide->GetSize(), Vector<float>(300.f, 4.f));
    // With neither image given, the size stays 0 x 0.
    auto empty = Build("<progress_bar_widget/>");
    EXPECT_EQ(empty->GetSize(), Vector<float>(0.f, 0.f));
}

TEST(ImageBox, SwallowsMouseInputOverItsChildrenAndOverWidgetsBehindIt)
{
    UseWidgetTextures();
    std::vector<std::string> journal;
    boost::intrusive_ptr<EventParent> parent(new EventParent);
    boost::intrusive_ptr<ProbeWidget> behind(new ProbeWidget(&journal, "behind"));
    behind->SetSize(100.f, 100.f);
    parent->AddWidget(behind);
    // A box built with the frame image "frame" takes that image's 8 x 6 until it is resized.
    boost::intrusive_ptr<gui::CImageBoxWidget> box(new gui::CImageBoxWidget(WidgetId("frame"), WidgetId("box"), 0, 0));
    EXPECT_EQ(box->GetSize(), Vector<float>(8.f, 6.f)) << "the frame image's size";
    box->SetSize(100.f, 100.f);
    EXPECT_EQ(box->GetFrameImage().GetRect(), Rect<float>(0.f, 0.f, 100.f, 100.f));
    boost::intrusive_ptr<ProbeWidget> inside(new ProbeWidget(&journal, "inside"));
    inside->SetSize(100.f, 100.f);
    box->AddWidget(inside);
    parent->AddWidget(box);

    // The press, move and wheel at (10, 10) all lie over both "inside" and "behind". Each is
    // consumed while neither probe logs anything. The parent hears only the press, which the box
    // reports as a child action.
    EXPECT_TRUE(parent->OnMouseDown({10, 10}, 0, 0, false));
    EXPECT_TRUE(parent->OnMouseMove({10, 10}, 0, false));
    EXPECT_TRUE(parent->OnMouseWheel({10, 10}, -1, 0, false));
    EXPECT_TRUE(journal.empty()) << journal.front();
    EXPECT_EQ(parent->events, (std::vector<std::string>{"on_mouse_down"}));
}

TEST(ImageBox, LoadsItsFrameInsetsAndOnlyTheExactStretchWords)
{
    UseWidgetTextures();
    const std::string templates = "<t><imagebox_template id=\"boxes\"><named_object name=\"insets\">"
                                  "<insets left=\"2\" top=\"3\" right=\"4\"/></named_object></imagebox_template></t>";
    auto sized = Build("<image_box_widget imagebox_template=\"boxes\" frame_image=\"frame\"/>", templates);
    auto* box = dynamic_cast<gui::CImageBoxWidget*>(sized.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize(), Vector<float>(8.f, 6.f));
    // The expected braces list left, right, top and bottom. The absent bottom is 0.
    EXPECT_EQ(box->GetInsets(), (gui::Insets<float>{2.f, 4.f, 3.f, 0.f}));
    EXPECT_EQ(box->GetFrameImage().GetFlags(), graphics::CImage::FlagBoxImage);
    // With no "stretch" attribute, the type is fit.
    EXPECT_EQ(box->GetStretchType(), gui::CImageBoxWidget::StretchFit);

    struct Case {
        const char* word;
        int type;
    };
    // Only the five exact lowercase words map to types 0 to 4. Any other spelling, including a
    // case variant, falls back to fit (1). The width of 50 replaces only x; y stays the frame's 6.
    for (const Case& c : {Case{"no", 0}, Case{"fit", 1}, Case{"width", 2}, Case{"height", 3}, Case{"fill", 4},
                          Case{"Fill", 1}, Case{"NO", 1}, Case{"stretch", 1}}) {
        auto w = Build(std::string("<image_box_widget frame_image=\"frame\" width=\"50\" stretch=\"") + c.word + "\"/>");
        auto* b = dynamic_cast<gui::CImageBoxWidget*>(w.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetStretchType(), c.type) << c.word;
        EXPECT_EQ(b->GetSize(), Vector<float>(50.f, 6.f)) << c.word;
    }
    // Out-of-range types 5 and -1 are ignored, so the type set at load, fit, remains.
    box->SetStretchType(5);
    box->SetStretchType(-1);
    EXPECT_EQ(box->GetStretchType(), gui::CImageBoxWidget::StretchFit);
}

TEST(ImageBox, KeepsItsHostedWidgetAliveAndCentresIt)
{
    UseWidgetTextures();
    std::vector<std::string> journal;
    boost::intrusive_ptr<gui::CImageBoxWidget> box(new gui::CImageBoxWidget(WidgetId("frame"), WidgetId("box"), 0, 0));
    box->SetSize(100.f, 60.f);
    {
        boost::intrusive_ptr<ProbeWidget> hosted(new ProbeWidget(&journal, "hosted"));
        hosted->SetSize(40.f, 20.f);
        box->SetWidget(hosted.get());
        // The widget is centred: ((100 - 40) / 2, (60 - 20) / 2) = (30, 20).
        EXPECT_EQ(hosted->GetOffset(), Vector<float>(30.f, 20.f));
    }
    // The caller's holder is gone: the box's reference keeps the hosted widget updated.
    ASSERT_NE(box->GetHostedWidget(), nullptr);
    box->Update();
    EXPECT_EQ(journal, (std::vector<std::string>{"hosted:update"}));
    // The box updates the hosted widget itself, yet keeps it out of the child list.
    EXPECT_TRUE(box->GetWidgetList().empty()) << "the hosted widget is not a child";
    box->SetWidget(nullptr);
    EXPECT_EQ(box->GetHostedWidget(), nullptr);
}

struct ToolbarTest : ::testing::Test {
    // The toolbar sits at (10, 10), 100 x 50, inside the 400 x 300 parent that records child
    // events.
    ToolbarTest()
    {
        UseWidgetTextures();
        parent = new EventParent;
        toolbar = Build("<toolbar_widget back_image=\"frame\" x=\"10\" y=\"10\" width=\"100\" height=\"50\"/>");
        parent->AddWidget(toolbar);
    }
    gui::CToolbarWidget& Toolbar() { return static_cast<gui::CToolbarWidget&>(*toolbar); }
    // Both passes, as the widget manager routes a mouse event.
    void Move(Vector<int> p)
    {
        parent->OnMouseMove(p, 0, false);
        parent->OnMouseMove(p, 0, true);
    }

    boost::intrusive_ptr<EventParent> parent;
    boost::intrusive_ptr<CWidget> toolbar;
};

TEST_F(ToolbarTest, ADragMovesItByExactlyThePointersPath)
{
    // Moves and releases are broadcast to the toolbar, so a drag keeps going even when the pointer
    // leaves its bounds.
    EXPECT_EQ(toolbar->GetBroadcastMask(), uint32_t(CWidget::BroadcastOnMouseMove | CWidget::BroadcastOnMouseUp));
    EXPECT_EQ(toolbar->GetOffset(), Vector<float>(10.f, 10.f));
    EXPECT_EQ(toolbar->GetSize(), Vector<float>(100.f, 50.f));
    ASSERT_NE(Toolbar().GetBackImage(), nullptr);
    EXPECT_EQ(Toolbar().GetBackImage()->GetSize(), Vector<float>(100.f, 50.f)) << "the background follows";

    // A press on the bare background at (20, 20) starts a drag.
    EXPECT_TRUE(parent->OnMouseDown({20, 20}, 0, 0, false));
    EXPECT_TRUE(Toolbar().IsDragging());
    Move({35, 25});
    Move({50, 30});
    // The pointer travels from (20, 20) to (50, 30), a path of (30, 10), so the offset moves from
    // (10, 10) to (40, 20).
    EXPECT_EQ(toolbar->GetOffset(), Vector<float>(40.f, 20.f));
    // The release ends the drag wherever it happens.
    parent->OnMouseUp({350, 290}, 0, 0, true);
    EXPECT_FALSE(Toolbar().IsDragging());
    // The release adds the last stretch, (300, 260), giving (340, 280). Later moves no longer
    // shift the toolbar.
    EXPECT_EQ(toolbar->GetOffset(), Vector<float>(340.f, 280.f));
    Move({10, 10});
    EXPECT_EQ(toolbar->GetOffset(), Vector<float>(340.f, 280.f));
}

TEST_F(ToolbarTest, APressTakenByAChildOrOnAFixedToolbarStartsNoDrag)
{
    std::vector<std::string> journal;
    boost::intrusive_ptr<ProbeWidget> button(new ProbeWidget(&journal, "button"));
    button->SetOffset(60.f, 0.f);
    button->SetSize(20.f, 20.f);
    toolbar->AddWidget(button);
    // (75, 15) is (65, 5) inside the toolbar and (5, 5) inside the button. The button takes the
    // press, so no drag starts.
    EXPECT_TRUE(parent->OnMouseDown({75, 15}, 0, 0, false));
    EXPECT_EQ(journal, (std::vector<std::string>{"button:down0@5,5"}));
    EXPECT_FALSE(Toolbar().IsDragging());

    auto fixed = Build("<toolbar_widget back_image=\"frame\" draggable=\"false\"/>");
    // Without a size, the toolbar takes its back image's 8 x 6.
    EXPECT_EQ(fixed->GetSize(), Vector<float>(8.f, 6.f));
    // With draggable set to false, a press on the background is not consumed.
    EXPECT_FALSE(fixed->OnMouseDown({2, 2}, 0, 0, false));
    EXPECT_FALSE(static_cast<gui::CToolbarWidget&>(*fixed).IsDragging());
}

TEST(ClipWidget, RestartsItsClipWheneverItIsAttached)
{
    // The clip tests use their own scratch folder and a test clock that moves only when Advance is
    // called.
    cliptest::ScratchFolder folder("qz_clip_widget");
    cliptest::Clock clock;
    cliptest::LoadStore("<?xml version=\"1.0\"?><Clip id=\"spin\" w=\"120\" h=\"80\">"
                        "<image id=\"o\" vis=\"true\"><kp t=\"0\"/><kp t=\"1000\"/></image></Clip>");
    gui::CWidgetManager::RegisterStandardWidgets();
    auto widget = Build("<clip_widget clip=\"spin\"/>");
    auto& clipWidget = static_cast<gui::CClipWidget&>(*widget);
    EXPECT_EQ(widget->GetSize(), Vector<float>(120.f, 80.f));
    EXPECT_EQ(clipWidget.GetClip().GetSize(), Vector<float>(120.f, 80.f));
    ASSERT_EQ(clipWidget.GetClip().GetObjects().size(), 1u);
    const misc::anim::CClipObject& object = *clipWidget.GetClip().GetObjects()[0];

    boost::intrusive_ptr<CWidget> parent(new CWidget(WidgetId("parent"), 0, 0));
    // Each pass advances the clock by 300 ms and updates the widget, so the clip reads 300.
    // Attaching then rewinds it to 0 in the playing state. The widget is detached again before the
    // next pass, so the second attach is checked too.
    for (int attach = 0; attach < 2; ++attach) {
        clock.Advance(300);
        widget->Update();
        EXPECT_EQ(object.GetTime(), 300) << attach;
        parent->AddWidget(widget);
        EXPECT_EQ(object.GetTime(), 0) << "restarted at attach " << attach;
        EXPECT_EQ(object.GetAnimationState(), misc::anim::CClipObject::AnimationStatePlaying);
        parent->RemoveWidget(widget);
        parent->Update();
    }
    // With no clip named, the size stays 0 x 0.
    auto empty = Build("<clip_widget/>");
    EXPECT_EQ(empty->GetSize(), Vector<float>(0.f, 0.f));
    // Releases the clips held by the process-wide loader, so they do not reach later tests.
    misc::anim::CClipsLoader::Instance().Release();
}

TEST(FlashWidget, TakesTheRequestedSizeWhetherOrNotTheMovieLoads)
{
    UseWidgetTextures();
    qz::testing::LogCapture log;
    // A generated movie, 320 x 240, whose header reports 10 frames.
    const std::vector<uint8_t> swf = qz::testing::MakeSwf(false, 320, 240, 24, 0, 10);
    fixtures::WriteBytes("movies/intro.swf", fixtures::Bytes(swf.begin(), swf.end()));

    boost::intrusive_ptr<CWidget> made(gui::WidgetFactory::Instance().Create(WidgetId("flash_widget")));
    auto& flash = dynamic_cast<gui::CFlashWidget&>(*made);
    EXPECT_EQ(made->GetSize(), Vector<float>(0.f, 0.f));
    // Loading a file that does not exist still applies the requested size, but leaves no movie
    // header.
    flash.LoadMovie(u"movies/missing.swf", 320, 240, StringA88("missing"));
    EXPECT_EQ(made->GetSize(), Vector<float>(320.f, 240.f));
    EXPECT_FALSE(flash.GetFlash().HasMovieHeader());

    boost::intrusive_ptr<gui::CFlashWidget> movie(
        new gui::CFlashWidget(u"movies/intro.swf", 320, 240, StringA88("intro"), WidgetId("movie"), 0, 0));
    EXPECT_EQ(movie->GetSize(), Vector<float>(320.f, 240.f));
    ASSERT_TRUE(movie->GetFlash().HasMovieHeader());
    EXPECT_EQ(movie->GetFlash().GetMovieHeader().FrameCount, 10);
    // Each of the two widgets logs the playback line once.
    EXPECT_EQ(log.Count("Flash playback is unavailable"), 2) << "one line for each player";

    // Without a player there is nothing to draw and nothing to check: no crash either way.
    graphics::CRenderer renderer;
    movie->Update();
    movie->Draw(&renderer);
}

} // namespace
