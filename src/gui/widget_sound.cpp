#include "gui/widget_sound.h"

#include <utility>

#include "sound/audiomanager.h"

namespace qz::gui {

namespace {

std::function<void(const StringA88&)>& Listener()
{
    static std::function<void(const StringA88&)> listener;
    return listener;
}

} // namespace

void PlayWidgetSound(const StringA88& name)
{
    // An empty name names no sound: the audio manager would find nothing to play.
    if (name.Empty())
        return;
    if (Listener())
        Listener()(name);
    else
        core::CAudioManager::Instance().Play(name, -2.f, -2.f, -2, -2, -2.f);
}

void SetWidgetSoundListener(std::function<void(const StringA88&)> listener)
{
    Listener() = std::move(listener);
}

} // namespace qz::gui
