/*
 * Runs an animation clip as a widget. Load names the clip and sizes the widget to the clip's view
 * size before the base loading runs. Attaching the widget to a parent restarts the clip, each
 * update advances it, and each draw moves the origin to the clip's centre before drawing it.
 */
#include "gui/clip_widget.h"

#include "core/settings_group.h"
#include "graphics/renderer.h"

namespace qz::gui {

CWidget* CreateClipWidget()
{
    return new CClipWidget();
}

CClipWidget::CClipWidget(const WidgetId& id, int layer, uint32_t broadcastMask) : CWidget(id, layer, broadcastMask) {}

CClipWidget::~CClipWidget() = default;

void CClipWidget::SetSize(float w, float h)
{
    CWidget::SetSize(w, h);
    // The clip takes the size only after the base class has stored it in m_Size, so clip and
    // widget report the same size.
    m_Clip.SetSize(m_Size);
}

misc::Vector<float> CClipWidget::GetPreferredSize() const
{
    return m_Clip.GetViewSize();
}

void CClipWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const std::string& clip = node.GetValue("clip");
    // An empty "clip" value keeps the clip already held.
    if (!clip.empty())
        m_Clip.Load(StringA88(clip.c_str()), true);
    const misc::Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    CWidget::Load(node, templates);
}

void CClipWidget::SetParentWidget(CBaseWidget* parent)
{
    // Stopping before playing makes every attachment start the clip from its beginning instead of
    // continuing it.
    m_Clip.Stop();
    m_Clip.Play();
    CWidget::SetParentWidget(parent);
}

void CClipWidget::DoDraw(graphics::CRenderer* renderer)
{
    // The clip's origin lies at the centre of its size.
    const misc::Vector<float>& size = m_Clip.GetSize();
    renderer->ApplyMatrix(misc::MatrixTranslation(size.x / 2.f, size.y / 2.f));
    m_Clip.Draw(*renderer);
}

void CClipWidget::DoUpdate()
{
    m_Clip.Update();
}

} // namespace qz::gui
