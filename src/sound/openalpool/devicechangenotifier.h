#pragma once
#include <memory>
#include <mutex>

#include "misc/string.h"

namespace qz::al {
class CDeviceWatcher;
}

namespace qz::sound {

// Reports a change of the default playback device to the function the OpenAL pool registered.
// The notifications come from the device watcher's thread; the callback runs there.
class DeviceChangeNotifier {
public:
    using Callback = void (*)();
    enum DataFlow { eRender = 0, eCapture = 1 };
    enum Role { eConsole = 0, eMultimedia = 1, eCommunications = 2 };

    DeviceChangeNotifier();
    ~DeviceChangeNotifier();
    DeviceChangeNotifier(const DeviceChangeNotifier&) = delete;
    DeviceChangeNotifier& operator=(const DeviceChangeNotifier&) = delete;

    // Waits for a callback that is running, so after SetCallback(nullptr) none runs any more.
    void SetCallback(Callback callback);
    // A render notification with a device id other than the last one calls the callback once;
    // the same change reported again (for other roles) is absorbed.
    void OnDefaultDeviceChanged(int flow, int role, const char16_t* deviceId);

private:
    std::mutex m_Lock;
    Callback m_Callback = nullptr;
    StringW124 m_LastDeviceId;
    std::unique_ptr<al::CDeviceWatcher> m_Watcher;
};

// The process-wide notifier, made on first use; its watcher starts with it.
DeviceChangeNotifier& GetDeviceChangeNotifier();

} // namespace qz::sound
