#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qz::al {

// Stands in for the system's default-device notifications: a thread polls, about once a second,
// the first entry of OpenAL's full device list and whether the open device is still connected,
// and reports a change with the id of the device to use now. A device that drops out while its
// name stays first is reported under a fresh id, so the receiver never takes it for the old one.
class CDeviceWatcher {
public:
    using Callback = std::function<void(const std::u16string& deviceId)>;
    // What is polled; tests hand in their own to play a device change.
    struct Probe {
        std::function<std::string()> firstDeviceName;
        std::function<bool()> connected; // the open device is connected (true when none is open)
    };
    static Probe SystemProbe();

    explicit CDeviceWatcher(Callback callback, int intervalMs = 1000, Probe probe = SystemProbe());
    ~CDeviceWatcher(); // stops and joins the thread
    CDeviceWatcher(const CDeviceWatcher&) = delete;
    CDeviceWatcher& operator=(const CDeviceWatcher&) = delete;

    void Start();
    void Stop();
    // One pass of the poll, on the calling thread; true when it reported a change.
    bool Poll();

private:
    void Run();

    Callback m_Callback;
    int m_IntervalMs;
    Probe m_Probe;
    std::string m_LastName;
    unsigned m_Disconnects = 0;
    bool m_WasConnected = true;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::thread m_Thread;
};

} // namespace qz::al
