#pragma once
#include <cstdint>
#include <string>

#include "graphics/flash.h"
#include "gui/widget.h"
#include "misc/string.h"

namespace qz::gui {

// A Flash movie stretched over the widget. The widget owns its player; where no Flash player
// exists the player only reads the movie's header, and the widget shows its empty texture.
class CFlashWidget : public CWidget {
public:
    CFlashWidget(const std::u16string& path = std::u16string(), unsigned width = 0, unsigned height = 0,
                 const StringA88& name = StringA88(), const WidgetId& id = WidgetId(), int layer = 0,
                 uint32_t broadcastMask = 0);
    ~CFlashWidget() override;

    // Loads through the player, then takes the requested size, also when the load failed.
    virtual void LoadMovie(const std::u16string& path, unsigned width, unsigned height, const StringA88& name);
    graphics::CFlash& GetFlash() { return m_Flash; }
    const graphics::CFlash& GetFlash() const { return m_Flash; }

protected:
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;

private:
    graphics::CFlash m_Flash;
};

CWidget* CreateFlashWidget();

} // namespace qz::gui
