/*
 * Tracks a set of files and flags each one whose last-write time moves away from the value first
 * read. In threaded mode each watch gets its own thread, which sleeps on a shared condition
 * variable and sets the entry's atomic flag. In polling mode IsFilesChanged reads the times
 * itself. Callers ask IsFilesChanged, fetch GetChangedFiles, then ResetChanges. ClearWatches stops
 * threads and drops entries, and the destructor waits for every thread, so no thread outlives the
 * entry it writes to.
 */
#include "misc/file_watcher.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platforms/os/clock.h"

namespace qz::misc {

namespace {
// Shared by every CFileWatcher in the process. It is atomic because it can be set from one thread
// while WatchFile reads it on another.
std::atomic<bool> g_WatchingDisabled{false};

std::filesystem::path ToPath(const std::u16string& path)
{
    return std::filesystem::path(path);
}

// Last-write time as a number, or false when the file cannot be opened for reading.
bool ReadLastWrite(const std::u16string& path, int64_t& time)
{
    std::error_code ec;
    auto p = ToPath(path);
    // Opening the file first makes a file that exists but cannot be read count as a failure, not
    // just a missing one.
    std::ifstream probe(p, std::ios::binary);
    if (!probe) return false;
    auto t = std::filesystem::last_write_time(p, ec);
    if (ec) return false;
    // The clock's tick count is kept only to compare two readings for equality, so its unit does
    // not matter.
    time = int64_t(t.time_since_epoch().count());
    return true;
}
} // namespace

CFileWatcher::CFileWatcher(bool threaded, uint32_t pollIntervalMs)
    : m_Threaded(threaded), m_PollInterval(pollIntervalMs)
{
}

CFileWatcher::~CFileWatcher()
{
    // Waits for every watch thread, because each thread holds a pointer into m_Entries.
    ClearWatches(true);
}

void CFileWatcher::SetWatchingDisabled(bool disabled)
{
    g_WatchingDisabled = disabled;
}

bool CFileWatcher::IsWatchingDisabled()
{
    return g_WatchingDisabled;
}

uint32_t CFileWatcher::Now() const
{
    // A test clock set through SetClockForTest replaces the system tick count.
    return m_Clock ? m_Clock() : qz::os::TickCount();
}

size_t CFileWatcher::WatchCount() const
{
    return m_Entries.size();
}

bool CFileWatcher::WatchFile(const std::u16string& path, bool initiallyChanged)
{
    if (g_WatchingDisabled) return false;
    // A path that is already watched is not added twice. It reports success and leaves its
    // existing changed flag as it is.
    for (const Entry& e : m_Entries)
        if (e.path == path) return true;
    // m_Entries is a std::list, so this node never moves and the pointer handed to the thread
    // stays valid until the entry is erased.
    Entry& e = m_Entries.emplace_back();
    e.path = path;
    e.changed = initiallyChanged;
    if (m_Threaded) {
        // Set before the thread starts, so a non-waiting ClearWatches that runs at once cannot
        // erase an entry whose thread is still about to run.
        e.running = true;
        e.thread = std::thread(&CFileWatcher::WatchThread, this, &e);
        return true;
    }
    if (!ReadLastWrite(path, e.lastWrite)) return false; // stays listed, never polled
    e.opened = true;
    e.watchedTick = Now();
    return true;
}

void CFileWatcher::WatchThread(Entry* e)
{
    int64_t last = 0;
    // If the file cannot be read at the start, the thread ends at once with running cleared, and
    // the entry never reports a change.
    if (ReadLastWrite(e->path, last)) {
        std::unique_lock<std::mutex> lock(m_WakeLock);
        while (!e->stop) {
            // The predicate is checked under m_WakeLock, and ClearWatches sets stop under the same
            // lock. A stop request therefore cannot slip in between the check and the sleep and be
            // missed.
            m_Wake.wait_for(lock, std::chrono::milliseconds(m_ThreadInterval), [e] { return e->stop.load(); });
            if (e->stop) break;
            // The lock is released during the file read, so a slow read does not hold up
            // ClearWatches or the other watch threads.
            lock.unlock();
            int64_t now = 0;
            if (ReadLastWrite(e->path, now) && now != last) {
                last = now;
                e->changed = true;
            }
            lock.lock();
        }
    }
    e->running = false;
}

void CFileWatcher::ClearWatches(bool wait)
{
    {
        // The stop flags are set under the lock the threads wait on, so the notify_all that
        // follows wakes every sleeping thread.
        std::lock_guard<std::mutex> lock(m_WakeLock);
        for (Entry& e : m_Entries) e.stop = true;
    }
    m_Wake.notify_all();
    // In the non-waiting path, entries whose threads have finished are joined and erased. Entries
    // still running stay listed, with stop set, until a later ClearWatches.
    if (m_Threaded && !wait) {
        // Threads end on their own; finished entries are removed now.
        for (auto it = m_Entries.begin(); it != m_Entries.end();) {
            if (!it->running && it->thread.joinable()) it->thread.join();
            if (!it->running) it = m_Entries.erase(it);
            else ++it;
        }
        return;
    }
    // Polling mode reaches this path too. Its entries have no joinable thread, so they are simply
    // cleared.
    for (Entry& e : m_Entries)
        if (e.thread.joinable()) e.thread.join();
    m_Entries.clear();
}

bool CFileWatcher::IsFilesChanged()
{
    if (!m_Threaded) {
        uint32_t now = Now();
        for (Entry& e : m_Entries) {
            // Entries that could not be opened, and entries already flagged, are skipped. Unsigned
            // subtraction keeps the age right across tick wraparound: watched at 0xFFFFFF00 and
            // now 0x100 gives 0x200. watchedTick is set only in WatchFile. With an interval of 500
            // and a watch at tick 1000, a call at 1400 skips the read, and every call from 1501 on
            // reads the file.
            if (!e.opened || e.changed || now - e.watchedTick <= m_PollInterval) continue;
            int64_t t = 0;
            if (ReadLastWrite(e.path, t) && t != e.lastWrite) {
                e.lastWrite = t;
                e.changed = true;
            }
        }
    }
    // In threaded mode this is the only work done here; the flags were set by the watch threads.
    for (const Entry& e : m_Entries)
        if (e.changed) return true;
    return false;
}

std::vector<std::u16string> CFileWatcher::GetChangedFiles() const
{
    std::vector<std::u16string> out;
    for (const Entry& e : m_Entries)
        if (e.changed) out.push_back(e.path);
    return out;
}

void CFileWatcher::ResetChanges()
{
    for (Entry& e : m_Entries) e.changed = false;
}

} // namespace qz::misc
