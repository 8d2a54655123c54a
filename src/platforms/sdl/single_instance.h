#pragma once
#include <string>

namespace qz::platform {

// One running copy per product. The first instance holds an exclusive flock on
// "<folder>/<product>MutexQZ" (folder: $XDG_RUNTIME_DIR, else the temp folder) and listens on the
// datagram socket "<folder>/Notify<product>"; a later instance finds the lock taken, sends one
// datagram to that socket and gives up. The lock dies with its process, so a crash leaves no
// stale lock behind.
class CSingleInstance {
public:
    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when this process is now the one instance (or the check could not be made: a lock that
    // cannot be created never keeps the game from starting). False when another instance holds it;
    // that instance has then been notified.
    bool Acquire(const std::string& product);
    // Releases the lock and the socket.
    void Release();
    bool Held() const { return m_LockFd >= 0; }

    // True once per datagram received since the last call (non-blocking).
    bool PollNotify();

    // Whether some process holds the product's lock now, without taking it.
    static bool IsHeldElsewhere(const std::string& product);
    // The folder of the lock and socket files.
    static std::string Folder();
    // The product name made safe as one file-name component.
    static std::string SafeName(const std::string& product);

private:
    int m_LockFd = -1;
    int m_SocketFd = -1;
    std::string m_SocketPath;
};

} // namespace qz::platform
