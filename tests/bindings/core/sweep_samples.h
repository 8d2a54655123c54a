#pragma once
// Sample values of the framework's classes that nothing constructs, for a bad-argument sweep of a
// state declared with BindQZ: a renderer in a scene, a font, textures, a clip's object, display
// modes, a Flash movie (without a player, as here), a window seen as the widget base, settings,
// timers, a video player, the input recorder, each string's four iterator kinds and the
// display-mode list's; widgets (an edit box as the factory makes it, a window with children, a
// child window, effects running and dropped, widgets without parent); a tree with nodes and its
// selected-nodes vector with the vector's iterators. The application must exist.
#include <gtest/gtest.h>

#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "bindings/gui/editor_fixture.h"
#include "graphics/flash.h"
#include "graphics_scene.h"
#include "gui/edit_widget.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "misc/anim/clip.h"

namespace kitfix {

// A tree with a group and a leaf, its selection in a selected-nodes vector, and the vector's four
// iterator kinds (the const ones from a const copy).
inline const char* const kTreeSweepSamples =
    "local T = qz.gui.CTreeWidget "
    "local none = qz.graphics.CImage(nil) "
    "sweep_tree = T() "
    "local g = sweep_tree.AddNode(none, 'group', 0, 1) "
    "g.RaiseFlag(T.CNode.FlagGroup + T.CNode.FlagExpanded + T.CNode.FlagSelected) "
    "sweep_tree_nodes = { g, sweep_tree.AddNode(none, 'leaf', g, 2, 3) } "
    "sweep_selected = T.SelectedNodesT() "
    "sweep_tree.GetSelectedNodes(sweep_selected) "
    "local cs = __const(T.SelectedNodesT(sweep_selected)) "
    "sweep_selected_iterators = { sweep_selected.begin(), sweep_selected.rbegin(), cs.begin(), cs.rbegin() }";

class FrameworkSweepSamples {
public:
    template <class Host>
    explicit FrameworkSweepSamples(Host& host)
        : m_World(std::make_unique<gfxscene::RecordedWorld>()), m_Modes{{800, 600, true}},
          m_Flash(u"movie.swf", 64, 64, "movie"), m_Clip(std::make_unique<qz::misc::anim::CClip>())
    {
        m_World->scene.Publish(host, m_World->renderer);
        host.SetGlobal("sweep_modes", &m_Modes);
        host.SetGlobal("sweep_mode", &m_Modes.front());
        host.SetGlobal("sweep_flash", &m_Flash);
        ready = m_Clip->Load("title");
        host.SetGlobal("sweep_clip_object", m_Clip->FindObject("star"));
        ready = ready && m_World->renderer.BeginScene();
        error = host.Run("sweep_window = qz.gui.CWindow() "
                         "sweep_widget = __cast(sweep_window, 'qz.gui.CBaseWidget') "
                         // A const widget hands out the read-only child-list iterator.
                         "sweep_const_children = __const(qz.gui.CWindow()).GetWidgets() "
                         "sweep_group = qz.core.g_Application.GetSettings().GetChild('settings', false) "
                         "local time = qz.core.g_Application.GetTimeManager() "
                         "sweep_timer = time.AttachTimer(nil) "
                         "sweep_group_timer = time.AttachGroupTimer('sweep', nil) "
                         "sweep_video = qz.graphics.CVideoPlayer(nil) "
                         "sweep_replay = qz.replay.g_Record.Instance() "
                         "sweep_playback = qz.replay.g_Playback.Instance() "
                         "sweep_group_ptr = qz.core.SettingsGroupPtrT(qz.core.CSettingsGroup('sweep')) "
                         "sweep_iterators = {} "
                         "for _, S in ipairs({std.string, std.wstring}) do "
                         "  local s, c = S('ab'), __const(S('ab')) "
                         "  for _, it in ipairs({s.begin(), s.rbegin(), c.begin(), c.rbegin()}) do "
                         "    sweep_iterators[#sweep_iterators + 1] = it "
                         "  end "
                         "end "
                         // The display-mode list's four, from a list of its own.
                         "local l = qz.graphics.CRenderer.ResolutionsT(2) "
                         "local cl = __const(qz.graphics.CRenderer.ResolutionsT(2)) "
                         "sweep_list_iterators = {l.begin(), l.rbegin(), cl.begin(), cl.rbegin()}");
        qz::gui::CWidgetManager::RegisterStandardWidgets();
        m_Edit.reset(qz::gui::WidgetFactory::Instance().Create(qz::gui::WidgetId("edit_widget")));
        host.SetGlobal("sweep_edit", static_cast<qz::gui::CEditWidget*>(m_Edit.get()));
        if (error.empty())
            error = host.Run("local gui = qz.gui "
                             "sweep_effects = { gui.CPositionChangeEffect(qz.misc.FloatVector(1, 2), 10, 0, nil), "
                             "                  gui.CColorChangeEffect(qz.graphics.Color(), 10, 5, nil) } "
                             "sweep_parent = gui.CWindowPtrT(gui.CWindow()) "
                             "sweep_children = { gui.CButtonWidget(qz.graphics.CImage('red'), nil, 'b', 0, 0), "
                             "                   gui.CLuaWidget('lw', 0, 0), gui.CLabelWidget() } "
                             "for _, c in ipairs(sweep_children) do sweep_parent.AddWidget(c) end "
                             "sweep_parent.AddChildWindow(gui.CWindow()) "
                             "sweep_parent.AddEffect(gui.CPositionChangeEffect(qz.misc.FloatVector(3, 4), 10, 0, nil)) "
                             "local dropped = gui.CEffectPtrT(gui.CColorChangeEffect(qz.graphics.Color(), 0, 0, nil)) "
                             "sweep_parent.AddEffect(dropped) dropped.SetDead(true) sweep_parent.Update()");
        if (error.empty())
            error = host.Run(kTreeSweepSamples);
        if (error.empty())
            error = AddEditorSamples(host);
    }
    // Call once the sweep is over and before the host goes.
    void Close()
    {
        if (!m_World) return;
        m_World->renderer.EndScene();
        m_Clip.reset();
        m_Edit.reset();
        m_TimeLine.reset();
        gfxscene::RecordedWorld::Close(m_World);
    }
    ~FrameworkSweepSamples() { Close(); }

    bool ready = false;
    std::string error;

private:
    std::unique_ptr<gfxscene::RecordedWorld> m_World;
    qz::graphics::ResolutionsT m_Modes;
    qz::graphics::CFlash m_Flash;
    std::unique_ptr<qz::misc::anim::CClip> m_Clip;
    boost::intrusive_ptr<qz::gui::CWidget> m_Edit;
    boost::intrusive_ptr<qz::gui::CTimeLineWidget> m_TimeLine;

    // The editor widgets: a timeline loaded from its description with a bar of three key points
    // (so two spans) and a pointer on it, a span and a key point, and the six iterators of the
    // timeline's lists.
    template <class Host>
    std::string AddEditorSamples(Host& host)
    {
        m_TimeLine = editorfix::LoadTimeLine();
        if (!m_TimeLine) return "the timeline's description did not load";
        host.SetGlobal("sweep_timeline", m_TimeLine.get());
        return host.Run("local nested = qz.gui.CTimeLineWidget "
                        "local bar = sweep_timeline.AddAnimationBar('bar', 1) "
                        "sweep_time_bar = bar "
                        "sweep_bar_ptr = nested.CAnimationBarWidgetPtrT(bar) "
                        "sweep_key_point = bar.InsertKeyPoint(10, true, 1) "
                        "bar.InsertKeyPoint(20, false, 2) bar.InsertKeyPoint(30, false, 3) "
                        "sweep_span = bar.GetAnimations().Get().get() "
                        // __const marks the value it is given: the read-only kinds from views of their own.
                        "local cbar = __const(__cast(bar, 'qz.gui.CTimeLineWidget.CAnimationBarWidget')) "
                        "local ctl = __const(__cast(sweep_timeline, 'qz.gui.CTimeLineWidget')) "
                        "sweep_editor_iterators = { bar.GetKeyPoints(), cbar.GetKeyPoints(), bar.GetAnimations(), "
                        "  cbar.GetAnimations(), sweep_timeline.GetAnimationBars(), ctl.GetAnimationBars() }");
    }
};

} // namespace kitfix
