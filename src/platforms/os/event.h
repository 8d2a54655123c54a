#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qz::os {

// A Windows-style event. An automatic-reset event releases one waiter per Set and clears itself;
// a manual-reset one stays set until Reset. Setting an already set event changes nothing, so
// signals never pile up.
class CEvent {
public:
    explicit CEvent(bool manualReset = false, bool initiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    void Wait();
    // False when the time ran out before the event was set.
    bool WaitFor(uint32_t milliseconds);

private:
    std::mutex m_Lock;
    std::condition_variable m_Signal;
    bool m_Set;
    const bool m_Manual;
};

} // namespace qz::os
