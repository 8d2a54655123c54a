/*
 * CreateFlashControl builds a control through the installed factory, or else logs a warning and
 * answers null.
 */
#include "platforms/video/flash_control.h"

#include "diag/log.h"

namespace qz::video {

namespace {
FlashControlFactory g_Factory = nullptr;
} // namespace

std::unique_ptr<IFlashControl> CreateFlashControl()
{
    // A factory from SetFlashControlFactory wins; setting null restores the warning path.
    if (g_Factory)
        return g_Factory();
    diag::CLog::Instance().Write("graphics", diag::LogWarning,
                                     "Flash playback is unavailable: no Flash player exists on this platform");
    return nullptr;
}

void SetFlashControlFactory(FlashControlFactory factory) { g_Factory = factory; }

} // namespace qz::video
