/*
 * Turns the device watcher's default-device reports into at most one callback for each new render
 * device id, behind a lock that SetCallback also takes.
 */
#include "sound/openalpool/devicechangenotifier.h"

#include "platforms/al/devicewatcher.h"

namespace qz::sound {

DeviceChangeNotifier::DeviceChangeNotifier()
{
    m_Watcher = std::make_unique<al::CDeviceWatcher>([this](const std::u16string& id) {
        // Each report from the watcher is treated as a render change for the console role.
        OnDefaultDeviceChanged(eRender, eConsole, id.c_str());
    });
    m_Watcher->Start();
}

DeviceChangeNotifier::~DeviceChangeNotifier()
{
    m_Watcher->Stop();
}

void DeviceChangeNotifier::SetCallback(Callback callback)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Callback = callback;
}

void DeviceChangeNotifier::OnDefaultDeviceChanged(int flow, int role, const char16_t* deviceId)
{
    if (flow != eRender)
        return;
    // No id: no default device is left. It still differs from a real one and is reported.
    const StringW124 id(deviceId ? deviceId : u"");
    // The lock covers both the comparison and the callback, so a concurrent SetCallback waits for
    // a callback that is running.
    std::lock_guard<std::mutex> lock(m_Lock);
    if (id == m_LastDeviceId)
        return;
    m_LastDeviceId = id;
    if (m_Callback)
        m_Callback();
}

DeviceChangeNotifier& GetDeviceChangeNotifier()
{
    static DeviceChangeNotifier notifier;
    return notifier;
}

} // namespace qz::sound
