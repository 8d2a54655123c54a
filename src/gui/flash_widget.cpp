/*
 * Wraps a Flash player in a widget. Construction and LoadMovie hand the player a size clamped to
 * int and give the widget the requested size. Each update lets the player check its playback. Each
 * draw first draws the base widget, then copies the player's texture over the whole widget
 * rectangle.
 */
#include "gui/flash_widget.h"

#include <algorithm>
#include <climits>

#include "graphics/renderer.h"

namespace qz::gui {

namespace {

// Sizes beyond the player's int range are held at its largest value.
int PlayerSize(unsigned size)
{
    // Example: 3000000000 exceeds INT_MAX and becomes 2147483647, while 640 passes through
    // unchanged.
    return int(std::min<unsigned>(size, INT_MAX));
}

} // namespace

CWidget* CreateFlashWidget()
{
    return new CFlashWidget();
}

CFlashWidget::CFlashWidget(const std::u16string& path, unsigned width, unsigned height, const StringA88& name,
                           const WidgetId& id, int layer, uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Flash(std::u16string(), 0, 0, "")
{
    LoadMovie(path, width, height, name);
}

CFlashWidget::~CFlashWidget() = default;

void CFlashWidget::LoadMovie(const std::u16string& path, unsigned width, unsigned height, const StringA88& name)
{
    m_Flash.LoadMovie(path, PlayerSize(width), PlayerSize(height), name.c_str());
    SetSize(float(width), float(height));
}

void CFlashWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    int width = 0, height = 0;
    m_Flash.GetSize(width, height);
    // The source rectangle uses short coordinates, so player sizes above SHRT_MAX are capped at
    // 32767 instead of wrapping; the destination is always the widget's own size.
    const misc::Rect<short> source(0, 0, short(std::min(width, SHRT_MAX)), short(std::min(height, SHRT_MAX)));
    renderer->RenderTexture(m_Flash.UpdateTexture(true), misc::Rect<float>(0.f, 0.f, m_Size.x, m_Size.y), source,
                            graphics::Color(255, 255, 255, 255));
}

void CFlashWidget::DoUpdate()
{
    CWidget::DoUpdate();
    m_Flash.CheckPlaying();
}

} // namespace qz::gui
