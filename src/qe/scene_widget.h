#pragma once
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "gui/widget.h"
#include "misc/float_matrix.h"
#include "qe/scene.h"

namespace qz::gui {
class CButtonWidget;
class CImageWidget;
}

namespace qe {

class CBaseSceneObject;

// Shows one scene of the running level and turns the mouse into the quest's script calls: hover
// keeps the level's focus, a press runs the click flow in Lua. Optionally framed (background,
// insets, close button, clipping); may hold child scene widgets (close-ups).
class CSceneWidget : public qz::gui::CWidget {
public:
    CSceneWidget();
    CSceneWidget(const std::string& templateId, bool showBorder, const qz::core::CSettingsGroup& templates);
    ~CSceneWidget() override;

    void SetSize(float w, float h) override;
    void OnChildAction(const char* name, qz::gui::CWidget* sender) override;
    bool OnMouseMove(const qz::misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates) override;

    void SetScene(CScene* scene);
    CScene* GetScene() const { return m_Scene.get(); }
    const ObjectId& GetSceneId() const;
    void UpdateFocusedObject();
    void RunMouseCickScript(CBaseSceneObject* object, const qz::misc::Vector<float>& clickPos);
    static void RunIventoryClickScript(CBaseSceneObject* object);
    // The level's focus change runs these (installed as its hooks).
    static void RunMouseEnterScript(CBaseSceneObject* object);
    static void RunMouseLeaveScript(CBaseSceneObject* object);
    void CloseChildScenes();
    void CloseChildSceneById(const ObjectId& id, bool flag);
    qz::gui::CButtonWidget* GetCloseButton() const { return m_CloseButton.get(); }
    void SetCloseButtonText(const std::u16string& text);
    void DisableCloseButton(bool disable);
    void UpdateCloseButtonPos();
    void SetInitPos(const qz::misc::Vector<float>& pos) { m_InitPos = pos; }
    const qz::misc::Vector<float>& GetInitPos() const { return m_InitPos; }
    void SetTransformationMatrix(const qz::misc::FloatMatrix& m) { m_Transformation = m; }
    const qz::misc::FloatMatrix& GetTransformationMatrix() const { return m_Transformation; }
    bool IsDead() const { return m_Closed; }
    bool GetShowBorder() const { return m_ShowBorder; }
    const qz::misc::Vector<float>& GetSceneOrigin() const { return m_SceneOrigin; }
    qz::gui::CImageWidget* GetBackground() const { return m_Background.get(); }

    // The scene point under a widget-local position; false when the transformation cannot be
    // inverted (then no point maps).
    bool MapToScene(const qz::misc::Vector<int>& pos, qz::misc::Vector<int>& scene) const;
    // The front-most object (then area) under a scene point, or null.
    CBaseSceneObject* FindObjectAt(const qz::misc::Vector<float>& point) const;

protected:
    void DoDraw(qz::graphics::CRenderer* renderer) override;
    void DoUpdate() override;

private:
    void LoadTemplate(const std::string& templateId, const qz::core::CSettingsGroup& templates);
    void OnSceneClick(const qz::misc::Vector<int>& pressPos);
    void Close(bool flag);
    static void RunObjectScript(int index, CBaseSceneObject* object, bool withEvents, bool wrongItem);

    boost::intrusive_ptr<qz::gui::CImageWidget> m_Background;
    boost::intrusive_ptr<qz::gui::CButtonWidget> m_CloseButton;
    CScenePtr m_Scene;
    qz::misc::Vector<float> m_SceneOrigin;
    bool m_ShowBorder = false;
    qz::misc::Vector<float> m_InitPos;
    std::u16string m_CloseButtonText;
    bool m_Closed = false;
    qz::misc::FloatMatrix m_Transformation = qz::misc::MatrixIdentity();
};

using CSceneWidgetPtr = boost::intrusive_ptr<CSceneWidget>;

qz::gui::CWidget* CreateSceneWidget();
// Makes "scene_widget" known to the widget factory and the scene widget's scripts to the level's
// focus change (done before the program starts).
void RegisterSceneWidget();

} // namespace qe
