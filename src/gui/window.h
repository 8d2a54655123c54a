#pragma once
#include <cstdint>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "gui/base_window.h"
#include "gui/insets.h"
#include "gui/lua_handlers.h"
#include "misc/string.h"

namespace qz::lua {
class CLua;
}
namespace qz::graphics {
class CImage;
}

namespace qz::gui {

class CImageWidget;
class CLabelWidget;

// The window of GUI descriptions and scripts: a nine-part background, open and close sounds,
// show and hide effects by name, dragging, a tool tip, and handlers in a Lua table that take the
// place of the default behaviour.
class CWindow : public CBaseWindow {
public:
    CWindow();
    CWindow(const graphics::CImage& background, const WidgetId& id);
    ~CWindow() override;

    // The renderer whose source resolution bounds dragging (null: no bound); the application
    // hands it over.
    static void SetRenderer(const graphics::CRenderer* renderer);
    static const graphics::CRenderer* GetRenderer();

    void SetCanDrag(bool canDrag) { m_CanDrag = canDrag; }
    bool IsCanDrag() const { return m_CanDrag; }
    bool IsDragging() const { return m_Dragging; }
    void SetOverloadTable(const std::string& table);
    const std::string& GetOverloadTable() const { return m_Handlers.GetTable(); }
    void ShowToolTip(const misc::Vector<int>& pos, const std::u16string& text);
    void HideToolTip();
    CLabelWidget* GetToolTipLabel() const { return m_ToolTipLabel.get(); }
    CImageWidget* GetToolTipBackground() const { return m_ToolTipBackground.get(); }
    CImageWidget* GetBackground() const { return m_Background.get(); }

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* name, CWidget* sender) override;
    bool OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass) override;
    bool OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass) override;
    bool OnKeyUp(int key, int modifiers, intptr_t keyData, bool pass) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void AddChildWindow(const boost::intrusive_ptr<CBaseWindow>& window) override;
    void RemoveChildWindow() override;
    void OnOpen() override;
    bool OnClose() override;

    // The default behaviour without the Lua handlers (scripts call these from their handlers).
    bool SuperOnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass);
    bool SuperOnKeyDown(int key, int modifiers, intptr_t keyData, bool pass);
    bool SuperOnKeyUp(int key, int modifiers, intptr_t keyData, bool pass);
    bool SuperOnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass);
    bool SuperOnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass);
    bool SuperOnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass);
    bool SuperOnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass);
    bool SuperOnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass);
    void SuperOnChildAction(const char* name, CWidget* sender);

    // Handler indices and presence values, in the order of the presence cache.
    using enum CLuaHandlers::Handler;
    using enum CLuaHandlers::Presence;
    uint8_t GetHandlerPresence(int handler) const { return m_Handlers.GetPresence(handler); }
    // The Lua state of the handlers, while it exists (tests and the game set it without Load).
    void SetLua(lua::CLua* lua);
    lua::CLua* GetLua();

protected:
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;

private:
    void AttachBackground();
    bool Drag(const misc::Vector<int>& pos);
    void FitToolTipBackground();
    void PlaySound(const StringA88& name) const;
    void AddNamedEffect(std::u16string& name, bool clearAlways);

    CLuaHandlers m_Handlers;
    std::string m_OnActionScript;
    boost::intrusive_ptr<CImageWidget> m_Background;
    boost::intrusive_ptr<CImageWidget> m_ToolTipBackground;
    Insets<int> m_ToolTipBackgroundInsets;
    boost::intrusive_ptr<CLabelWidget> m_ToolTipLabel;
    bool m_CanDrag = true;
    bool m_Dragging = false;
    misc::Vector<float> m_DragAnchor;
    std::u16string m_ShowEffect;
    std::u16string m_HideEffect;
    StringA88 m_OpenSound;
    StringA88 m_CloseSound;
    misc::Vector<int> m_TileStep;
};

using WindowPtr = boost::intrusive_ptr<CWindow>;

} // namespace qz::gui
