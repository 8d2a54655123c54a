#include "gui/widget_factory.h"
#include "qe/alpha_image_widget.h"

namespace {

// The shaped image joins the widget factory before the program starts.
const qz::gui::WidgetRegistrar g_AlphaImageWidget("alpha_image_widget", &qe::CreateAlphaImageWidget);

} // namespace
