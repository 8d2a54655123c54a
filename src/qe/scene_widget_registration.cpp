#include "qe/scene_widget.h"

namespace {

// The scene widget joins the widget factory, and its enter and leave scripts the level's focus
// change, before the program starts.
const bool g_Registered = (qe::RegisterSceneWidget(), true);

} // namespace
