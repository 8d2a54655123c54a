// Per-frame cost of the widget tree: Update + Draw of 1,000 image and label widgets in nested boxes
// on the recording device, against drawing the same images and strings straight through the
// renderer; and one mouse move routed through both passes, against hit-testing the same 1,000
// rectangles in a plain loop; and a tree widget of 10,000 expanded rows (scroll ranges measured and
// every row drawn), against drawing the same 10,000 strings straight through the renderer. Compare
// the pairs' times within one run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/resource_declarations.h"
#include "core/settings.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "graphics/direct3d.h"
#include "graphics/font_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/tree_widget.h"
#include "gui/widget_manager.h"
#include "misc/messages.h"
#include "misc/poly.h"
#include "platforms/gl/recording_device.h"

namespace {

using namespace qz;

// Installed as the system factory in Scene so that the renderer's device is a recording device and
// no real drawing happens.
std::unique_ptr<device::ISystem> MakeRecordingSystem()
{
    return std::make_unique<device::CRecordingSystem>();
}

// 25 rows (an hbox in a vbox each) of 20 images and 20 labels: 1,000 widgets.
std::string Description()
{
    // The root element d holds a template group t and a widget group w. The label template t names
    // the font main that Scene declares, and each image names img from resources.xml. Each of the
    // 25 rows adds 20 image and 20 label widgets, 25 × 40 = 1,000.
    std::string xml = "<?xml version=\"1.0\"?><d><t><label_template id=\"t\" font=\"main\"/></t><w><vbox>";
    for (int row = 0; row < 25; ++row) {
        xml += "<vbox><hbox>";
        for (int i = 0; i < 20; ++i)
            xml += "<image_widget image=\"img\"/><label_widget label_template=\"t\" text=\"AB\"/>";
        xml += "</hbox></vbox>";
    }
    return xml + "</vbox></w></d>";
}

// Writes a font, an image and the resource and font declarations to a temporary folder, brings up
// the renderer on the recording device, and loads the widget tree from Description. For each
// widget it keeps a rectangle and, in the same order, an item, so the direct benchmarks can replay
// the tree's drawing without the tree.
struct Scene {
    Scene()
    {
        const auto folder = std::filesystem::temp_directory_path() / "qz_gui_bench";
        std::filesystem::create_directories(folder / "properties");
        // From here on, the relative paths written below, and those the loaders read, resolve
        // inside this folder.
        std::filesystem::current_path(folder);
        fixtures::FontSpec spec;
        const fixtures::FontFiles font = fixtures::MakeBitmapFont(spec);
        fixtures::WriteBytes("fonts/main.png", font.png);
        std::ofstream("fonts/main.xml", std::ios::binary) << font.properties;
        fixtures::WriteBytes("img/img.png", fixtures::MakePng(std::vector<uint32_t>(16 * 16, 0xFFFF0000u), 16, 16));
        // The check image reuses img.png with two columns. Only TreeRows uses it, as its
        // template's check_texture.
        std::ofstream("properties/resources.xml")
            << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"fonts/main.png\"/><surface path=\"img/img.png\"/>"
               "</surfaces><group id=\"g\"><image id=\"font_main\" path=\"fonts/main.png\"/>"
               "<image id=\"img\" path=\"img/img.png\"/>"
               "<image id=\"check\" path=\"img/img.png\" cols=\"2\" anim_type=\"loop\"/></group></r>";
        // Installed before InitWindow, the call that sets up the renderer's device.
        graphics::CDirect3D::Instance()->SetSystemFactory(&MakeRecordingSystem);
        renderer.SetSourceResolution(1024, 768);
        renderer.InitWindow(false, true, 1024, 768);
        // The dump must be loaded before the texture manager builds its information from it.
        dump.Load();
        core::CTextureManager::Instance().BuildTextureInformation(&dump);
        const std::string fonts = "<?xml version=\"1.0\"?><fonts><font id=\"main\" image=\"font_main\" "
                                  "file=\"fonts/main.xml\"/></fonts>";
        // The font main uses the image font_main declared in resources.xml and the properties file
        // written above. Its items are created only after the texture information exists.
        declarations.Parse(fonts.data(), fonts.size(), nullptr);
        core::CFontManager::Instance().CreateItems(declarations, nullptr);

        // Registered before Load so that the vbox, hbox, image_widget and label_widget tags in the
        // description can be turned into widgets.
        gui::CWidgetManager::RegisterStandardWidgets();
        core::CSettings gui;
        gui.LoadXmlString(Description());
        const core::CSettingsGroup& d = gui.GetChild("d");
        root = new gui::CWidget();
        root->Load(d.GetChild("w"), d.GetChild("t"));
        // Lays out the tree, so the absolute positions read in the loop below are final.
        root->UpdateLayout();
        // In the tree's drawing order (back to front), so both sides switch textures alike.
        const auto& list = root->GetWidgetList();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const gui::WidgetPtr& w = *it;
            const misc::Vector<float> at = w->GetAbsPos(true);
            rects.emplace_back(at.x, at.y, w->GetSize().x, w->GetSize().y);
            Item item;
            item.rect = rects.back();
            // Any widget that is neither an image nor a label gets an item with both pointers
            // null. BM_SameDrawingDirect draws nothing for it, but it still counts in rects and so
            // in the items processed.
            if (auto* image = dynamic_cast<gui::CImageWidget*>(w.get()))
                item.image = &image->GetImage();
            else
                item.label = dynamic_cast<gui::CLabelWidget*>(w.get());
            items.push_back(item);
        }
        // The scene is begun once here. Each frame afterwards only flushes and clears, and never
        // ends the scene.
        renderer.BeginScene();
    }
    void EndFrame()
    {
        // Flush pushes out the batched draws, and ClearCalls empties the device's record, so every
        // iteration starts from an empty record.
        renderer.Flush();
        static_cast<device::CRecordingDevice*>(graphics::CDirect3D::Instance()->GetDevice())->ClearCalls();
    }

    graphics::CRenderer renderer;
    core::CTexturesBindump dump;
    core::CResourceDeclarations declarations;
    gui::WidgetPtr root;
    struct Item {
        const graphics::CImage* image = nullptr;
        const gui::CLabelWidget* label = nullptr;
        misc::Rect<float> rect;
    };
    // The rectangles follow the drawing order and match items index for index.
    std::vector<misc::Rect<float>> rects;
    std::vector<Item> items;
};

Scene& TheScene()
{
    // Allocated once and never deleted, so the files, renderer and tree stay for the whole process
    // and are shared by every benchmark.
    static Scene* scene = new Scene();
    return *scene;
}

void BM_TreeUpdateAndDraw(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        s.root->Update();
        s.root->Draw(&s.renderer);
        s.EndFrame();
    }
    // Counted per widget rectangle, so the rate compares directly with BM_SameDrawingDirect, which
    // divides by the same number.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.rects.size()));
}
BENCHMARK(BM_TreeUpdateAndDraw);

void BM_SameDrawingDirect(benchmark::State& state)
{
    Scene& s = TheScene();
    // none is passed for all three extra colour arguments of RenderText.
    const graphics::Color white(255, 255, 255, 255), none(0u);
    for (auto _ : state) {
        for (const Scene::Item& item : s.items) {
            if (item.image) {
                // The widget's image rectangle is in its own coordinates.
                const misc::Rect<float>& own = item.image->GetRect();
                // For example, a widget at (100, 40) whose image rectangle is (2, 3, 16, 16) is
                // drawn at (102, 43, 16, 16).
                item.image->Draw(&s.renderer, misc::Rect<float>(item.rect.x + own.x, item.rect.y + own.y, own.width,
                                                                own.height));
            } else if (item.label) {
                // The float rectangle is converted to the integer rectangle that RenderText takes.
                misc::Rect<int> r(item.rect);
                s.renderer.RenderText(item.label->GetFont(), item.label->GetText(), r, 0, 0, white, none, none, none,
                                      -1, -1);
            }
        }
        s.EndFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.rects.size()));
}
BENCHMARK(BM_SameDrawingDirect);

void BM_MouseMoveBothPasses(benchmark::State& state)
{
    Scene& s = TheScene();
    const misc::Vector<int> at(900, 700);
    for (auto _ : state) {
        // OnMouseMove is called twice at the same point, with the last argument false and then
        // true. Both results go to DoNotOptimize so the calls are not removed.
        benchmark::DoNotOptimize(s.root->OnMouseMove(at, 0, false));
        benchmark::DoNotOptimize(s.root->OnMouseMove(at, 0, true));
    }
}
BENCHMARK(BM_MouseMoveBothPasses);

void BM_PlainHitTestLoop(benchmark::State& state)
{
    Scene& s = TheScene();
    const misc::Vector<float> at(900, 700);
    for (auto _ : state) {
        int hits = 0;
        for (const auto& r : s.rects)
            hits += at.x >= r.x && at.x < r.x + r.width && at.y >= r.y && at.y < r.y + r.height;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainHitTestLoop);

// One WM_MOUSEMOVE through the widget manager into a main window of 1,000 widgets (25 groups of
// 39 plus the groups), with every other widget asking for broadcast moves, against the same tree
// with none asking: the cost of the broadcast pass.
struct BroadcastTree {
    // There are 25 groups of 1024 × 30 at y = g × 30, each holding 39 widgets of 26 × 30 at x = i
    // × 26, which spans 1,014 pixels. That gives 975 leaves and 25 groups. With halfAsk, the even
    // n from 0 to 974 ask for broadcasts: 488 widgets.
    explicit BroadcastTree(bool halfAsk)
    {
        manager.SetViewport({0.f, 0.f, 1024.f, 768.f}, {1.f, 1.f});
        boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow);
        window->SetSize(1024.f, 768.f);
        int n = 0;
        for (int g = 0; g < 25; ++g) {
            gui::WidgetPtr group(new gui::CWidget(gui::WidgetId(), 0, 0));
            group->SetSize(1024.f, 30.f);
            group->SetOffset(0.f, float(g * 30));
            window->AddWidget(group);
            for (int i = 0; i < 39; ++i, ++n) {
                const uint32_t mask = (halfAsk && n % 2 == 0) ? uint32_t(gui::CWidget::BroadcastOnMouseMove) : 0u;
                gui::WidgetPtr w(new gui::CWidget(gui::WidgetId(), 0, mask));
                w->SetOffset(float(i * 26), 0.f);
                w->SetSize(26.f, 30.f);
                group->AddWidget(w);
            }
        }
        manager.SetMainWindow(window);
        // Updated once before any message is sent, so the timed loop covers only ProcessMessage.
        manager.Update();
    }
    gui::CWidgetManager manager;
};

void MoveThrough(benchmark::State& state, bool halfAsk)
{
    BroadcastTree tree(halfAsk);
    int x = 0;
    for (auto _ : state) {
        // x steps by 7 and wraps below 1,000, so the pointer always falls inside a widget. Row y
        // 400 lies in group 13 (400 / 30 = 13.3), and x 700, for example, hits widget 26 of that
        // group.
        x = (x + 7) % 1000;
        tree.manager.ProcessMessage(nullptr, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, 400));
    }
}

void BM_MouseMoveHalfBroadcast(benchmark::State& state)
{
    MoveThrough(state, true);
}
BENCHMARK(BM_MouseMoveHalfBroadcast);

void BM_MouseMoveNoBroadcast(benchmark::State& state)
{
    MoveThrough(state, false);
}
BENCHMARK(BM_MouseMoveNoBroadcast);

// 100 expanded groups of 99 rows each: 10,000 rows. The rows are added under collapsed groups
// (each AddNode then measures only the visible rows) and expanded at the end.
struct TreeRows {
    TreeRows()
    {
        // Called first so that the font main and the image check already exist when the tree
        // template is loaded.
        TheScene();
        core::CSettings gui;
        gui.LoadXmlString("<?xml version=\"1.0\"?><d><t><tree_template id=\"tree\" font=\"main\" offset=\"12\" "
                          "check_texture=\"check\"/></t><tree_widget tree_template=\"tree\"/></d>");
        const core::CSettingsGroup& d = gui.GetChild("d");
        tree = new gui::CTreeWidget();
        tree->Load(d.GetChild("tree_widget"), d.GetChild("t"));
        // Sized like the viewport used for the clip in BM_TreeRowStringsDirect.
        tree->SetSize(1024.f, 768.f);
        std::vector<gui::CTreeWidget::CNode*> groups;
        for (int g = 0; g < 100; ++g) {
            gui::CTreeWidget::CNode* group = tree->AddNode(graphics::CImage(), u"Group", 0, g);
            group->RaiseFlag(gui::CTreeWidget::CNode::FlagGroup);
            groups.push_back(group);
            for (int i = 0; i < 99; ++i)
                tree->AddNode(graphics::CImage(), u"Scene object", group, 0, i);
        }
        for (gui::CTreeWidget::CNode* group : groups)
            group->RaiseFlag(gui::CTreeWidget::CNode::FlagExpanded);
        // Called after the groups are expanded, so the scroll ranges cover all 10,000 rows and not
        // only the 100 groups.
        tree->UpdateScrollBars();
    }
    boost::intrusive_ptr<gui::CTreeWidget> tree;
};

TreeRows& TheTreeRows()
{
    // Built once and never freed, like the scene, so both tree benchmarks draw the same rows.
    static TreeRows* rows = new TreeRows();
    return *rows;
}

void BM_TreeWidgetRows(benchmark::State& state)
{
    Scene& s = TheScene();
    TreeRows& rows = TheTreeRows();
    for (auto _ : state) {
        // Measuring the scroll ranges is part of the timed frame, as the overview of the pair
        // states.
        rows.tree->UpdateScrollBars();
        rows.tree->Draw(&s.renderer);
        s.EndFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_TreeWidgetRows);

void BM_TreeRowStringsDirect(benchmark::State& state)
{
    Scene& s = TheScene();
    TreeRows& rows = TheTreeRows();
    const graphics::CFont* font = rows.tree->GetFont();
    const graphics::Color white(255, 255, 255, 255), none(0u);
    // The row pitch is the tree's own line height, so the direct rows land where the tree puts its
    // rows.
    const float L = rows.tree->GetLineHeight();
    for (auto _ : state) {
        // Clipped to the tree's area as the tree clips its rows.
        s.renderer.PushState();
        s.renderer.SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0.f, 0.f, 1024.f, 768.f)));
        float y = 0.f;
        for (int g = 0; g < 100; ++g) {
            // The x positions 12 and 24 are one and two times the template's offset of 12. If the
            // line height were 20, group g would be drawn at y = 2,000 × g, and most rows would
            // fall below 768 and be clipped.
            s.renderer.RenderString(font, u"Group", 12.f, y, -1, -1, 1.f, white, none);
            y += L;
            for (int i = 0; i < 99; ++i, y += L)
                s.renderer.RenderString(font, u"Scene object", 24.f, y, -1, -1, 1.f, white, none);
        }
        s.renderer.PopState();
        s.EndFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_TreeRowStringsDirect);

} // namespace
