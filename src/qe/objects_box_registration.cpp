#include "qe/objects_box_widget.h"

namespace {

// The inventory row joins the widget factory before the program starts.
const bool g_Registered = (qe::RegisterObjectsBoxWidget(), true);

} // namespace
