/*
 * Exposes three widget types to Lua: the scene widget with its scene, close button and mouse
 * handlers, the objects box widget, and the alpha image widget. Constructors and several methods
 * are wrapped in captureless lambdas, which the unary plus turns into plain function pointers;
 * this fixes the exact argument list scripts call with. DeclareWidgets adds the first two, each
 * followed by its pointer class. DeclareAlphaImageWidget adds the third the same way.
 */
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "core/settings.h"
#include "graphics/renderer.h"
#include "gui/button_widget.h"
#include "gui/window.h"
#include "qe/alpha_image_widget.h"
#include "qe/objects_box.h"
#include "qe/objects_box_widget.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scene_widget.h"

namespace qe {

namespace lb = qz::luabind;
using qz::misc::Vector;

namespace {

lb::Class<CSceneWidget> SceneWidgetClass()
{
    // There are two constructors: an empty one, and one taking a template id, a border switch and
    // a settings group of templates. RunIventoryClickScript is static on CSceneWidget, so its
    // lambda ignores the widget argument while scripts still call it as a method. The mouse
    // handlers and UpdateFocusedObject are wrapped so that only the listed parameters are exposed,
    // and the handlers' results are returned.
    return lb::Class<CSceneWidget>("CSceneWidget")
        .Base<qz::gui::CWidget>()
        .Constructor(+[]() { return new CSceneWidget(); })
        .Constructor(+[](const std::string& templateId, bool showBorder,
                         const qz::core::CSettingsGroup& templates) {
            return new CSceneWidget(templateId, showBorder, templates);
        })
        .Method("SetScene", &CSceneWidget::SetScene)
        .Method("GetScene", &CSceneWidget::GetScene)
        .Method("CloseChildScenes", &CSceneWidget::CloseChildScenes)
        .Method("CloseChildSceneById", &CSceneWidget::CloseChildSceneById)
        .Method("GetSceneId", &CSceneWidget::GetSceneId)
        .Method("RunMouseCickScript", &CSceneWidget::RunMouseCickScript, lb::Required{1})
        .Method("RunIventoryClickScript",
                +[](CSceneWidget&, CBaseSceneObject* object) { CSceneWidget::RunIventoryClickScript(object); },
                lb::Required{1})
        .Method("OnMouseDown", +[](CSceneWidget& w, const Vector<int>& pos, int button, int modifiers,
                                   bool pass) { return w.OnMouseDown(pos, button, modifiers, pass); })
        .Method("OnMouseUp", +[](CSceneWidget& w, const Vector<int>& pos, int button, int modifiers,
                                 bool pass) { return w.OnMouseUp(pos, button, modifiers, pass); })
        .Method("SetInitPos", &CSceneWidget::SetInitPos)
        .Method("GetInitPos", &CSceneWidget::GetInitPos)
        .Method("SetCloseButtonText", &CSceneWidget::SetCloseButtonText)
        .Method("UpdateCloseButtonPos", &CSceneWidget::UpdateCloseButtonPos)
        .Method("DisableCloseButton", &CSceneWidget::DisableCloseButton)
        .Method("IsDead", &CSceneWidget::IsDead)
        .Method("SetTransformationMatrix", &CSceneWidget::SetTransformationMatrix)
        .Method("GetTransformationMatrix", &CSceneWidget::GetTransformationMatrix)
        .Method("GetCloseButton", &CSceneWidget::GetCloseButton)
        .Method("UpdateFocusedObject",
                +[](CSceneWidget& w) { w.UpdateFocusedObject(); });
}

lb::Class<CObjectsBoxWidget> ObjectsBoxWidgetClass()
{
    // The only constructor goes through CreateObjectsBoxWidget and casts the result down with
    // static_cast. That cast checks nothing, so it requires the factory to return a
    // CObjectsBoxWidget.
    return lb::Class<CObjectsBoxWidget>("CObjectsBoxWidget")
        .Base<qz::gui::CWidget>()
        .Constructor(+[]() { return static_cast<CObjectsBoxWidget*>(CreateObjectsBoxWidget()); })
        .Method("SetObjectsBox", &CObjectsBoxWidget::SetObjectsBox)
        .Method("GetSelectedObject", &CObjectsBoxWidget::GetSelectedObject)
        .Method("GetOverObject", &CObjectsBoxWidget::GetOverObject);
}

// The image widget's two constructors; the widget then takes the mouse on its opaque pixels.
lb::Class<CAlphaImageWidget> AlphaImageWidgetClass()
{
    using qz::gui::WidgetId;
    return lb::Class<CAlphaImageWidget>("CAlphaImageWidget")
        .Base<qz::gui::CImageWidget>()
        .Constructor(+[](const WidgetId& image, const WidgetId& id, unsigned layer, int mask) {
            // layer arrives unsigned and mask as int, and both are converted to the constructor's
            // types. A mask of -1 becomes 0xFFFFFFFF, with every bit set.
            return new CAlphaImageWidget(image, id, int(layer), uint32_t(mask));
        })
        .Constructor(+[](const qz::graphics::CImage& image, const WidgetId& id, unsigned layer, int mask) {
            // Same conversions, starting from a loaded image instead of an image id.
            return new CAlphaImageWidget(image, id, int(layer), uint32_t(mask));
        });
}

} // namespace

void DeclareWidgets(lb::Namespace& qe)
{
    qe.Add(SceneWidgetClass());
    qe.Add(lb::DeclarePtrClass<CSceneWidget>("CSceneWidgetPtrT"));
    qe.Add(ObjectsBoxWidgetClass());
    qe.Add(lb::DeclarePtrClass<CObjectsBoxWidget>("CObjectsBoxWidgetPtrT"));
}

// The alpha image widget is declared on its own, with CImageWidget as its base rather than
// CWidget.
void DeclareAlphaImageWidget(lb::Namespace& qe)
{
    qe.Add(AlphaImageWidgetClass());
    qe.Add(lb::DeclarePtrClass<CAlphaImageWidget>("CAlphaImageWidgetPtrT"));
}

} // namespace qe
