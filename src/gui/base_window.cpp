/*
 * Adds windows to the widget tree. Each window holds at most one child window, which it updates
 * and draws after its own content and which swallows every mouse and key event before the window's
 * own widgets see it. Modal dialogs run through DoModal: it attaches the dialog as the child and,
 * when a system integration is installed, spins its nested loop until EndModal ends it.
 * g_RunningModalLoops counts those loops, so EndModal refuses to end the main loop. Keys go first
 * to the focused widget, which counts only while it still hangs below this window, and are then
 * broadcast to the children.
 */
#include "gui/base_window.h"

#include <utility>

#include "diag/log.h"
#include "platforms/sdl/system_integration.h"

namespace qz::gui {

namespace {

// While null, DoModal attaches and removes the dialog at once without looping, and EndModal only
// stores its result.
core::CSystemIntegration* g_ModalShell = nullptr;
std::function<CBaseWindow*()> g_TopWindowQuery;
// The depth of DoModal loops currently running.
int g_RunningModalLoops = 0;

bool TakesInput(const CBaseWidget& w)
{
    return !w.HasFlags(CBaseWidget::FlagDisabled | CBaseWidget::FlagDead);
}

} // namespace

void CBaseWindow::SetSystemIntegration(core::CSystemIntegration* shell)
{
    g_ModalShell = shell;
}

core::CSystemIntegration* CBaseWindow::GetSystemIntegration()
{
    return g_ModalShell;
}

void CBaseWindow::SetTopWindowQuery(std::function<CBaseWindow*()> query)
{
    g_TopWindowQuery = std::move(query);
}

CBaseWindow* CBaseWindow::GetTopWindow()
{
    // Null when no query has been installed.
    return g_TopWindowQuery ? g_TopWindowQuery() : nullptr;
}

int CBaseWindow::GetRunningModalLoops()
{
    return g_RunningModalLoops;
}

CBaseWindow::CBaseWindow(const WidgetId& id) : CBaseWidget(id) {}

CBaseWindow::~CBaseWindow()
{
    // The child window may outlive us (a script still holds it): it must not point back here.
    if (m_ChildWindow && m_ChildWindow->m_ParentWindow == this)
        m_ChildWindow->m_ParentWindow = nullptr;
}

misc::Vector<float> CBaseWindow::GetAbsPos(bool throughWindows) const
{
    // Without throughWindows a window is the origin of its own coordinates. Otherwise the offsets
    // are summed up the window chain: (10,0) inside a window at (5,5) gives (15,5).
    if (!throughWindows)
        return {0.f, 0.f};
    return m_ParentWindow ? m_Offset + m_ParentWindow->GetAbsPos(true) : m_Offset;
}

CWidget* CBaseWindow::GetFocusedWidget() const
{
    // A widget that left the tree keeps its focus flag but gets no more keys.
    const CBaseWidget* w = m_FocusedWidget.get();
    // Climbs parent pointers while they are CWidgets; the chain stops at a window or at null.
    // Focus counts only if that stop is this window.
    while (const auto* widget = dynamic_cast<const CWidget*>(w))
        w = widget->GetParentWidget();
    return (m_FocusedWidget && w == this) ? m_FocusedWidget.get() : nullptr;
}

void CBaseWindow::SetChildFocused(CWidget* widget)
{
    // Focusing the current widget again sends no focus calls.
    if (widget == m_FocusedWidget.get())
        return;
    // Held so that SetFocused(false) cannot free the old widget midway.
    const boost::intrusive_ptr<CWidget> old = m_FocusedWidget;
    // Disabled or dead widgets are not told of the change, but the stored pointer still moves.
    if (old && TakesInput(*old))
        old->SetFocused(false);
    if (widget && TakesInput(*widget))
        widget->SetFocused(true);
    m_FocusedWidget = widget;
}

void CBaseWindow::AddChildWindow(const boost::intrusive_ptr<CBaseWindow>& window)
{
    if (!window)
        return;
    // This window or one of its parents as the child would make update and draw recurse.
    for (const CBaseWindow* w = this; w; w = w->m_ParentWindow) {
        if (w == window.get()) {
            diag::CLog::Instance().Write("gui", diag::LogError,
                                         "AddChildWindow: a window cannot be the child of itself or of its child");
            return;
        }
    }
    // A replaced child is detached without OnClose. Re-adding the current child calls its OnOpen
    // again.
    if (m_ChildWindow && m_ChildWindow != window && m_ChildWindow->m_ParentWindow == this)
        m_ChildWindow->m_ParentWindow = nullptr;
    m_ChildWindow = window;
    window->m_ParentWindow = this;
    window->OnOpen();
}

void CBaseWindow::RemoveChildWindow()
{
    // Held across OnClose, which can veto by returning false; the child then stays attached. Both
    // links are re-checked because OnClose may have changed them.
    const boost::intrusive_ptr<CBaseWindow> child = m_ChildWindow;
    if (!child || !child->OnClose())
        return;
    if (m_ChildWindow == child)
        m_ChildWindow = nullptr;
    if (child->m_ParentWindow == this)
        child->m_ParentWindow = nullptr;
}

void CBaseWindow::DoUpdate()
{
    // A dead child is closed here; if OnClose vetoes, it is still updated below.
    if (m_ChildWindow && m_ChildWindow->HasFlags(FlagDead))
        RemoveChildWindow();
    // DoUpdate runs after Update has handled the window's own widgets, so the child window updates
    // last.
    if (const boost::intrusive_ptr<CBaseWindow> child = m_ChildWindow)
        child->Update();
}

void CBaseWindow::DoDraw(graphics::CRenderer* renderer)
{
    // A hidden window skips its own widgets but still draws its child window.
    if (!HasFlags(FlagHidden))
        CBaseWidget::DoDraw(renderer);
    if (const boost::intrusive_ptr<CBaseWindow> child = m_ChildWindow)
        child->Draw(renderer);
}

int CBaseWindow::DoModal(const boost::intrusive_ptr<CBaseWindow>& window)
{
    if (!window)
        return 0;
    for (const CBaseWindow* w = this; w; w = w->m_ParentWindow) {
        if (w == window.get()) {
            diag::CLog::Instance().Write("gui", diag::LogError,
                                         "DoModal: a window cannot be the modal child of itself or of its child");
            return 0;
        }
    }
    // Keeps the dialog alive through the loop even if every other holder drops it.
    const boost::intrusive_ptr<CBaseWindow> hold(window);
    // The loop may drop every other holder of this window (a new main window); an unheld window
    // (on the stack) is not ours to count.
    const boost::intrusive_ptr<CBaseWindow> self(GetRefCount() > 0 ? this : nullptr);
    AddChildWindow(window);
    if (g_ModalShell) {
        ++g_RunningModalLoops;
        // Blocks until EndNestedLoop. The counter is raised around the loop so EndModal calls made
        // inside it are accepted.
        g_ModalShell->RunNestedLoop();
        --g_RunningModalLoops;
    }
    // Even if OnClose vetoes the removal, the result is still read and returned.
    RemoveChildWindow();
    return window->GetModalResult();
}

void CBaseWindow::EndModal(int result)
{
    // The result is stored even when the end is refused.
    m_ModalResult = result;
    // Without a modal loop the innermost loop is the main loop: ending it would skip the
    // application's close path and lose the player's progress.
    if (g_RunningModalLoops == 0) {
        diag::CLog::Instance().Write("gui", diag::LogWarning, "EndModal(%d) without a running DoModal ignored", result);
        return;
    }
    if (g_ModalShell)
        g_ModalShell->EndNestedLoop();
}

namespace {

// Mouse events for a child window: in its coordinates, no hit test; swallowed either way.
template <class Call>
bool ToChildWindow(const boost::intrusive_ptr<CBaseWindow>& child, Call call)
{
    // A disabled or dead child window receives nothing, yet the event is still reported as taken,
    // so widgets behind it never see it.
    if (TakesInput(*child))
        call(*child);
    return true;
}

} // namespace

// With a child window, keys go only to that window and count as taken. Otherwise the focused
// widget gets the key first and its answer is returned; the key is then broadcast to the children,
// whose answers are ignored.
#define QZ_KEY_HANDLER(Name, KeyType)                                                                  \
    bool CBaseWindow::Name(KeyType key, int modifiers, intptr_t keyData, bool pass)                  \
    {                                                                                                \
        if (const boost::intrusive_ptr<CBaseWindow> child = m_ChildWindow) {                         \
            if (TakesInput(*child))                                                                  \
                child->Name(key, modifiers, keyData, pass);                                          \
            return true;                                                                             \
        }                                                                                            \
        bool taken = false;                                                                          \
        if (const boost::intrusive_ptr<CWidget> focused = GetFocusedWidget(); focused && TakesInput(*focused)) \
            taken = focused->Name(key, modifiers, keyData, pass);                                    \
        CBaseWidget::Name(key, modifiers, keyData, pass);                                            \
        return taken;                                                                                \
    }
QZ_KEY_HANDLER(OnChar, char16_t)
QZ_KEY_HANDLER(OnKeyDown, int)
QZ_KEY_HANDLER(OnKeyUp, int)
#undef QZ_KEY_HANDLER

bool CBaseWindow::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    // The position is converted into the child window's coordinates with AdaptPos, using the
    // child's own offset and rotation.
    if (const boost::intrusive_ptr<CBaseWindow> child = m_ChildWindow)
        return ToChildWindow(child, [&](CBaseWindow& c) { c.OnMouseMove(c.AdaptPos(pos), modifiers, pass); });
    return CBaseWidget::OnMouseMove(pos, modifiers, pass);
}

bool CBaseWindow::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (const boost::intrusive_ptr<CBaseWindow> child = m_ChildWindow)
        return ToChildWindow(child, [&](CBaseWindow& c) { c.OnMouseDown(c.AdaptPos(pos), button, modifiers, pass); });
    return CBaseWidget::OnMouseDown(pos, button, modifiers, pass);
}

bool CBaseWindow::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (const boost::intrusive_ptr<CBaseWindow> child = m_ChildWindow)
        return ToChildWindow(child, [&](CBaseWindow& c) { c.OnMouseUp(c.AdaptPos(pos), button, modifiers, pass); });
    return CBaseWidget::OnMouseUp(pos, button, modifiers, pass);
}

bool CBaseWindow::OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    if (const boost::intrusive_ptr<CBaseWindow> child = m_ChildWindow)
        return ToChildWindow(child, [&](CBaseWindow& c) { c.OnDoubleClick(c.AdaptPos(pos), modifiers, pass); });
    return CBaseWidget::OnDoubleClick(pos, modifiers, pass);
}

bool CBaseWindow::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    if (const boost::intrusive_ptr<CBaseWindow> child = m_ChildWindow)
        return ToChildWindow(child, [&](CBaseWindow& c) { c.OnMouseWheel(c.AdaptPos(pos), steps, modifiers, pass); });
    return CBaseWidget::OnMouseWheel(pos, steps, modifiers, pass);
}

} // namespace qz::gui
