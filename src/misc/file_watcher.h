#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qz::misc {

// Watches files for a change of their last-write time, with one thread per file or by polling.
// A global switch refuses every new watch; a normal run turns it on before anything is watched.
class CFileWatcher {
public:
    CFileWatcher(bool threaded, uint32_t pollIntervalMs);
    ~CFileWatcher();
    CFileWatcher(const CFileWatcher&) = delete;
    CFileWatcher& operator=(const CFileWatcher&) = delete;

    static void SetWatchingDisabled(bool disabled);
    static bool IsWatchingDisabled();

    bool WatchFile(const std::u16string& path, bool initiallyChanged);
    void ClearWatches(bool wait);
    bool IsFilesChanged();
    std::vector<std::u16string> GetChangedFiles() const;
    void ResetChanges();

    // For tests: the tick clock of polling mode, and the watch threads' sleep between checks.
    void SetClockForTest(uint32_t (*clock)()) { m_Clock = clock; }
    void SetThreadIntervalForTest(uint32_t ms) { m_ThreadInterval = ms; }
    size_t WatchCount() const;

private:
    struct Entry {
        std::u16string path;
        std::atomic<bool> running{false};
        std::atomic<bool> stop{false};
        std::atomic<bool> changed{false};
        bool opened = false;         // polling mode: the file could be opened
        int64_t lastWrite = 0;
        uint32_t watchedTick = 0;
        std::thread thread;
    };
    void WatchThread(Entry* entry);
    uint32_t Now() const;

    bool m_Threaded;
    uint32_t m_PollInterval;
    uint32_t m_ThreadInterval = 1000;
    uint32_t (*m_Clock)() = nullptr;
    std::list<Entry> m_Entries;
    // Wakes sleeping watch threads at once when they are told to stop.
    mutable std::mutex m_WakeLock;
    std::condition_variable m_Wake;
};

} // namespace qz::misc
