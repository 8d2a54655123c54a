#include "minigames/minigame_widget.h"

namespace {

// The mini-game widget joins the widget factory before the program starts.
const bool g_Registered = (qzminigames::RegisterMiniGameWidget(), true);

} // namespace
