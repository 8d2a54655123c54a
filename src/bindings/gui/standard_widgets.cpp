/*
 * Exposes the image and label widgets to Lua. CImageWidget is built from, and given its image as,
 * either a WidgetId or a CImage, with stretch-mode constants and mutable and const GetImage forms
 * under one name. CLabelWidget has a no-argument constructor and SetText. DeclareStandardWidgets
 * adds the image widget with its pointer class, then the label; the Flash/progress and toolbar
 * group functions leave the namespace unchanged.
 */
#include "bindings/gui/gui_groups.h"
#include "graphics/image.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"

namespace qz::lua {

namespace {

using gui::CLabelWidget;

luabind::Class<gui::CImageWidget> ImageWidgetClass()
{
    using gui::CImageWidget;
    using gui::WidgetId;
    using graphics::CImage;
    return luabind::Class<CImageWidget>("CImageWidget")
        .Base<gui::CWidget>()
        .Constructor(+[](const WidgetId& image, const WidgetId& id, unsigned layer, int mask) {
            // The first constructor takes the image as a WidgetId, the second as a CImage; both
            // convert layer and mask as the other widgets do.
            return new CImageWidget(image, id, int(layer), uint32_t(mask));
        })
        .Constructor(+[](const CImage& image, const WidgetId& id, unsigned layer, int mask) {
            return new CImageWidget(image, id, int(layer), uint32_t(mask));
        })
        .Constant("StretchMaximum", CImageWidget::StretchMaximum)
        .Constant("StretchProportional", CImageWidget::StretchProportional)
        .Constant("StretchOnlyDecrease", CImageWidget::StretchOnlyDecrease)
        .Constant("StretchNo", CImageWidget::StretchNo)
        .Method("SetImage", static_cast<void (CImageWidget::*)(const WidgetId&)>(&CImageWidget::SetImage))
        .Method("SetImage", static_cast<void (CImageWidget::*)(const CImage&)>(&CImageWidget::SetImage))
        .Method("GetImage", static_cast<const CImage& (CImageWidget::*)() const>(&CImageWidget::GetImage))
        .Method("GetImage", static_cast<CImage& (CImageWidget::*)()>(&CImageWidget::GetImage))
        .Method("SetStretchType", &CImageWidget::SetStretchType)
        .Method("GetStretchType", &CImageWidget::GetStretchType);
}

luabind::Class<CLabelWidget> LabelWidgetClass()
{
    return luabind::Class<CLabelWidget>("CLabelWidget")
        .Base<gui::CWidget>()
        .Constructor(+[]() { return new CLabelWidget(); })
        .Method("SetText", &CLabelWidget::SetText);
}

} // namespace

void DeclareStandardWidgets(luabind::Namespace& gui)
{
    gui.Add(ImageWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CImageWidget>("CImageWidgetPtrT"));
    // No pointer class is added for the label.
    gui.Add(LabelWidgetClass());
}

void DeclareFlashAndProgressWidgets(luabind::Namespace&) {}

void DeclareToolbarWidget(luabind::Namespace&) {}

} // namespace qz::lua
