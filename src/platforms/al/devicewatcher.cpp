/*
 * Polls the probe on a background thread and reports the device id to use whenever the first
 * device name changes or the watched device goes from connected to disconnected. Run waits on
 * m_Wake for the interval while holding m_Lock, which guards only m_Stop. It drops the lock around
 * each Poll, so Stop can signal and join without waiting for the probe. m_LastName, m_WasConnected
 * and m_Disconnects are not guarded by the lock, so a direct Poll call must not overlap the
 * thread's.
 */
#include "platforms/al/devicewatcher.h"

#include <chrono>

#include "platforms/al/openal.h"

namespace qz::al {

namespace {

std::u16string Widen(const std::string& text)
{
    // Device names are UTF-8; they only need to compare equal to themselves here, so each byte
    // becomes one unit.
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        out.push_back(char16_t(c));
    return out;
}

} // namespace

CDeviceWatcher::Probe CDeviceWatcher::SystemProbe()
{
    // With no device open the probe reports connected, so closing the device is not counted as a
    // disconnect.
    return Probe{&FirstDeviceName, [] { return !HasDevice() || IsDeviceConnected(); }};
}

CDeviceWatcher::CDeviceWatcher(Callback callback, int intervalMs, Probe probe)
    : m_Callback(std::move(callback)), m_IntervalMs(intervalMs > 0 ? intervalMs : 1000), m_Probe(std::move(probe))
{
    // Because the name is seeded here, the first Poll reports nothing unless the name changed
    // after construction.
    m_LastName = m_Probe.firstDeviceName();
}

CDeviceWatcher::~CDeviceWatcher() { Stop(); }

void CDeviceWatcher::Start()
{
    // A running thread is left alone. m_Stop is reset under the lock, so Start after Stop runs
    // again.
    if (m_Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stop = false;
    }
    m_Thread = std::thread([this] { Run(); });
}

void CDeviceWatcher::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stop = true;
    }
    m_Wake.notify_all();
    // When Stop is called from the watcher's own thread, for example from the callback, it only
    // sets the flag, because joining its own thread would throw.
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
        m_Thread.join();
}

bool CDeviceWatcher::Poll()
{
    const std::string name = m_Probe.firstDeviceName();
    const bool connected = m_Probe.connected();
    bool changed = false;
    if (name != m_LastName) {
        m_LastName = name;
        changed = true;
    } else if (!connected && m_WasConnected) {
        ++m_Disconnects;
        changed = true;
    }
    m_WasConnected = connected;
    if (!changed || !m_Callback)
        return false;
    std::u16string id = Widen(name);
    // For example, "Speakers" after two disconnects gives the id "Speakers#2". The counter is
    // never reset, so the suffix stays after later name changes.
    if (m_Disconnects > 0) {
        id += u"#";
        for (char c : std::to_string(m_Disconnects))
            id.push_back(char16_t(c));
    }
    m_Callback(id);
    // The receiver reopened OpenAL: the device now open is the one to watch.
    m_WasConnected = m_Probe.connected();
    return true;
}

void CDeviceWatcher::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Stop) {
        // The predicate makes the wait return early once Stop sets the flag and notifies.
        m_Wake.wait_for(lock, std::chrono::milliseconds(m_IntervalMs), [this] { return m_Stop; });
        if (m_Stop)
            break;
        lock.unlock();
        Poll();
        lock.lock();
    }
}

} // namespace qz::al
