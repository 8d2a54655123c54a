#include "bindings/gui/gui_groups.h"
#include "gui/label_widget.h"

namespace qz::lua {

namespace {

using gui::CLabelWidget;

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
    gui.Add(LabelWidgetClass());
}

void DeclareFlashAndProgressWidgets(luabind::Namespace&) {}

void DeclareToolbarWidget(luabind::Namespace&) {}

} // namespace qz::lua
