// A small editor game on the sample's data: its main.lua shows a window from gui.xml holding a
// tree widget, fills the tree and logs the tree's events from a Lua handler, which refuses one
// node's selection and one drop. An input-playback file clicks, Control- and Shift-clicks, double
// clicks and drags; the script ends the game once a node has been moved.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/sample_game.h"
#include "replay/event_record.h"
#include "support/read_all.h"

namespace {

using namespace qz::testing;
using qz::replay::MakePointerRecord;

// The tree (indent 30, rows 24 high in the sample's font, no icons) at (100, 100) of the editor
// window, which fills the screen: the text of row r at depth d is under these points.
int RowY(int row) { return 100 + 24 * row + 12; }
// Row r's text sits at y = 100 + 24r + 12 and depth d's at x = 100 + 30d + 45, so Alpha (row 1,
// depth 1) is clicked at (175, 136) and Props (row 4, depth 0) at (145, 208).
int TextX(int depth) { return 100 + 30 * depth + 45; }

// Written as the copy's main.lua. Run places the tree at (100, 100) with size 400x400, which the
// coordinates of RowY and TextX assume. It then asks FindNodeByPos for the tree-local point (45,
// 108), that is row 4, and logs the row found so the test can confirm the geometry before any
// input arrives.
const char* const kEditorScript = R"lua(
-- The editor: a window with a scene tree whose events go to the log. Beta may not be selected and
-- Alpha may not go into Props; the game ends once a node has been moved.
local T = qz.gui.CTreeWidget
local names = { [0] = "added", "moved", "removed", "check", "icon", "dbl", "select" }
local tree

local function Log(text) qz.diag.LogA("editor", qz.diag.LogInfo, text) end
local function Text(node)
  local s = node.GetText()
  return s.c_str and s.c_str() or s
end

local function Selection()
  local nodes = T.SelectedNodesT()
  tree.GetSelectedNodes(nodes)
  local out = {}
  local it = nodes.begin()
  while it ~= nodes._end() do
    out[#out + 1] = Text(it.value)
    it.inc()
  end
  return table.concat(out, " ")
end

function OnTreeEvent(t, event, node, other)
  local answer = true
  if event == T.EventOnNodeSelection and Text(node) == "Beta" then answer = false end
  if event == T.EventCheckNodeParent and Text(node) == "Alpha" then answer = false end
  Log("tree: " .. names[event] .. " " .. Text(node) .. (other and (">" .. Text(other)) or "") ..
      (answer and "" or " refused"))
  if event == T.EventNodeMoved then
    Log("tree: selection '" .. Selection() .. "'")
    qz.core.g_Application.Stop()
  end
  return answer
end

function Init(app) end
quest = quest or {}
function quest.OnClose() return true end

function Run()
  local settings = qz.core.g_Application.GetSettings()
  local window = qz.gui.CWindowPtrT(qz.gui.CWindow())
  window.Load(settings.GetChild("GUI", true).GetChildByAttribute("window", "id", "tree_editor", false),
              settings.GetChild("GUITemplates", true))
  tree = __cast(window.GetWidget("scene_tree"), "qz.gui.CTreeWidget")
  tree.SetOffset(100, 100)
  tree.SetSize(400, 400)
  tree.SetEventHandler(qz.lua.CLua.GetLua("main"), "OnTreeEvent")
  local none = qz.graphics.CImage(nil)
  local N = T.CNode
  local scene = tree.AddNode(none, "Scene", 0, 1)
  scene.RaiseFlag(N.FlagGroup + N.FlagExpanded)
  for i, name in ipairs({ "Alpha", "Beta", "Gamma" }) do tree.AddNode(none, name, scene, 0, i + 1) end
  tree.AddNode(none, "Props", 0, 5).RaiseFlag(N.FlagGroup)
  tree.UpdateNodes()
  qz.core.g_Application.SetMainWindow(window)
  local at = tree.GetAbsPos(true)
  local row = qz.misc.FloatRect(0, 0, 0, 0)
  local props = tree.FindNodeByPos(qz.misc.FloatVector(45, 4 * 24 + 12), nil, row)
  Log("shown: the tree at " .. at.X .. "," .. at.Y .. ", row 4 " .. (props and Text(props) or "empty") ..
      " at " .. row.X .. "," .. row.Y .. " " .. row.Width .. "x" .. row.Height)
end
)lua";

// Puts `text` in front of the last `closing` in `file` and rewrites the file. If `closing` is
// absent, the ASSERT returns only from this helper, and the caller carries on with the file
// unchanged.
void InsertBefore(const std::filesystem::path& file, const std::string& closing, const std::string& text)
{
    std::string xml = ReadAll(file);
    // rfind targets the last occurrence, so with several matching tags the text goes into the
    // final one.
    const size_t at = xml.rfind(closing);
    ASSERT_NE(at, std::string::npos) << file;
    xml.insert(at, text);
    std::ofstream(file, std::ios::binary) << xml;
}

// The fixture that adds the editor to the copied game under `game`.
class EditorGame : public SampleGame {
protected:
    void WriteEditor()
    {
        std::ofstream(game / "scripts" / "main.lua", std::ios::binary) << kEditorScript;
        // The two-frame image that the tree template names as check_texture.
        InsertBefore(game / "properties" / "resources.xml", "</group>",
                     "  <image id=\"tree_glyph\" path=\"images/check_mark.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\"/>\n  ");
        // The template editor_tree that the tree_widget in gui.xml names. Its offset of 30 is the
        // indent per depth that TextX uses.
        InsertBefore(game / "properties" / "guitemplates.xml", "</GUITemplates>",
                     "  <tree_template id=\"editor_tree\" font=\"sample\" offset=\"30\" drag_line_length=\"60\" "
                     "check_texture=\"tree_glyph\" background=\"list_back\" color_text_normal=\"#255 255 255 255\" "
                     "color_text_selected=\"#255 0 0 0\" color_selection=\"#255 255 255 255\" "
                     "color_drag_target=\"#255 255 208 32\">\n"
                     "    <named_object name=\"vertical_scroll\"><s scroll_template=\"scroll\"/></named_object>\n"
                     "    <named_object name=\"horizontal_scroll\"><s scroll_template=\"scroll\"/></named_object>\n"
                     "  </tree_template>\n");
        // The window id must match the one Run looks up, and the widget id must match the
        // "scene_tree" it casts.
        InsertBefore(game / "properties" / "gui.xml", "</GUI>",
                     "  <window id=\"tree_editor\" x=\"0\" y=\"0\" width=\"1024\" height=\"768\">\n"
                     "    <tree_widget id=\"scene_tree\" tree_template=\"editor_tree\"/>\n"
                     "  </window>\n");
    }
};

TEST_F(EditorGame, TheTreeIsFilledAndDrivenFromScripts)
{
    WriteEditor();
    namespace r = qz::replay;
    // Playback records, with times in milliseconds starting at 600.
    std::vector<r::EventRecord> events;
    int t = 600;
    // Each click spans 100 ms and the next input starts 300 ms after it began. The first click
    // runs at 600, 650 and 700; the second starts at 900.
    const auto click = [&](int x, int y, int modifiers) {
        events.push_back(MakePointerRecord(r::EventMouseMove, 0, 0, x, y, t));
        events.push_back(MakePointerRecord(r::EventMouseDown, modifiers, 0, x, y, t + 50));
        events.push_back(MakePointerRecord(r::EventMouseUp, modifiers, 0, x, y, t + 100));
        t += 300;
    };
    // The pointer passes the midpoint and then the target before it is released, so the tree sees
    // a drag over Props. Each drag takes 400 ms.
    const auto drag = [&](int x0, int y0, int x1, int y1) {
        events.push_back(MakePointerRecord(r::EventMouseMove, 0, 0, x0, y0, t));
        events.push_back(MakePointerRecord(r::EventMouseDown, 0, 0, x0, y0, t + 50));
        events.push_back(MakePointerRecord(r::EventMouseMove, 0, 0, (x0 + x1) / 2, (y0 + y1) / 2, t + 100));
        events.push_back(MakePointerRecord(r::EventMouseMove, 0, 0, x1, y1, t + 150));
        events.push_back(MakePointerRecord(r::EventMouseUp, 0, 0, x1, y1, t + 200));
        t += 400;
    };
    const int shift = 1, control = 2; // the widgets' modifier bits
    // Gamma is row 3 under Scene, which has been expanded.
    click(TextX(1), RowY(1), 0);       // Alpha
    click(TextX(1), RowY(3), control); // Gamma as well
    // A Shift-click selects the range from Gamma back to Alpha. Beta in that range is asked about
    // and refused by the handler.
    click(TextX(1), RowY(1), shift);   // Gamma back to Alpha: Beta refused
    // A double click on Scene (row 0, depth 0) needs its own release, so 300 ms is reserved for
    // the pair.
    events.push_back(MakePointerRecord(r::EventDoubleClick, 0, 0, TextX(0), RowY(0), t));
    events.push_back(MakePointerRecord(r::EventMouseUp, 0, 0, TextX(0), RowY(0), t + 50));
    t += 300;
    // The handler refuses Alpha's new parent, so nothing moves and the game keeps running.
    drag(TextX(1), RowY(1), TextX(0), RowY(4)); // Alpha into Props: refused
    // The first node to be moved makes the script call Stop, so this drag ends the game.
    drag(TextX(1), RowY(3), TextX(0), RowY(4)); // Gamma into Props
    WriteReplay("editor.replay", events);

    // The replay drives every input, and no message box waits for a click.
    GameProcess& run = Start({"playback", "editor.replay"});
    // A clean end within 90 s with code 0 depends on the move in the last drag happening.
    EXPECT_EQ(run.Wait(std::chrono::seconds(90)), 0) << Output() << "\n" << Log();
    EXPECT_TRUE(run.NothingOutlivesIt());
    // The expected lines must appear in this order. The selection is logged as empty right after
    // the move.
    ExpectLinesInOrder({"[editor][1]: tree: added Scene", "[editor][1]: tree: added Alpha",
                        "[editor][1]: tree: added Props", "[editor][1]: shown: the tree at 100,100, row 4 Props at 0,96 130x25",
                        "[editor][1]: tree: select Alpha", "[editor][1]: tree: select Gamma",
                        "[editor][1]: tree: select Alpha", "[editor][1]: tree: select Beta refused",
                        "[editor][1]: tree: select Gamma", "[editor][1]: tree: dbl Scene",
                        "[editor][1]: tree: select Alpha", "[editor][1]: tree: check Alpha>Props refused",
                        "[editor][1]: tree: select Gamma", "[editor][1]: tree: check Gamma>Props",
                        "[editor][1]: tree: moved Gamma>Scene", "[editor][1]: tree: selection ''"});
    const std::string log = Log();
    EXPECT_EQ(log.find("moved Alpha"), std::string::npos) << "Alpha never moved:\n" << log;
    // While the pointer stays over Props, the parent check for Alpha is asked only once.
    EXPECT_EQ(CountOccurrences(log, "check Alpha>Props"), 1) << "asked once while the pointer stays over Props:\n" << log;
    // Any level-3 line counts as a failure here.
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
    EXPECT_NE(log.find("[app][1]: shutdown complete..."), std::string::npos) << log;
}

} // namespace
