/*
 * Keeps one running process per product name with an exclusive, non-blocking flock on a lock file,
 * plus a Unix datagram socket that a later process uses to signal the one holding the lock.
 * Acquire drops any earlier hold, builds both paths from Folder and SafeName, and takes the lock.
 * On success it binds the socket; on contention it sends one datagram and returns false.
 * PollNotify drains that socket without blocking. Release closes and unlinks the socket before
 * dropping the lock, and the destructor calls Release. IsHeldElsewhere probes the lock without
 * keeping it.
 */
#include "platforms/sdl/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "diag/log.h"

namespace qz::platform {
namespace {

// Returns false when the path and its terminating zero would not fit in sun_path, so a path whose
// size equals sizeof sun_path is already rejected.
bool FillAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    // The copy includes the terminating zero; the memset has already zeroed the rest of the
    // address.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int OpenLockFile(const std::string& path)
{
    // O_CREAT with mode 0600 lets only the owner open the file. O_CLOEXEC keeps the descriptor out
    // of programs this process executes.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

} // namespace

CSingleInstance::~CSingleInstance()
{
    Release();
}

std::string CSingleInstance::Folder()
{
    // The runtime folder is used only when it names an existing directory; otherwise TMPDIR, then
    // /tmp.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
            return runtime;
    }
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp)
        return tmp;
    return "/tmp";
}

std::string CSingleInstance::SafeName(const std::string& product)
{
    // The name must stay one component of the folder: no separators, no "..".
    std::string name = product;
    // Each slash, backslash and NUL becomes an underscore, e.g. "a/b" gives "a_b". An empty
    // product stays empty.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == 0)
            c = '_';
    // These two names would make the path name the folder itself or its parent.
    if (name == "." || name == "..")
        name = "_";
    return name;
}

bool CSingleInstance::IsHeldElsewhere(const std::string& product)
{
    if (product.empty())
        return false;
    const std::string path = Folder() + "/" + SafeName(product) + "MutexQZ";
    // Opened without O_CREAT, so the probe never creates the file; a missing file means no holder.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool held = false;
    // Only EWOULDBLOCK counts as held, and any other error counts as free. A lock taken here is
    // dropped at once. flock locks belong to each open file, so a lock this process holds through
    // Acquire's descriptor also reports held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        held = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}

bool CSingleInstance::Acquire(const std::string& product)
{
    // Releasing first means a second Acquire, even for another product, leaves no earlier
    // descriptor or socket behind.
    Release();
    const std::string folder = Folder();
    const std::string safe = SafeName(product);
    const std::string lockPath = folder + "/" + safe + "MutexQZ";
    const std::string socketPath = folder + "/Notify" + safe;

    const int fd = OpenLockFile(lockPath);
    if (fd < 0) {
        diag::CLog::Instance().Write("app", diag::LogWarning, "single-instance lock %s cannot be created: %s",
                                     lockPath.c_str(), std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        // Only contention means another instance. Any other flock error is logged and lets this
        // process start.
        if (err != EWOULDBLOCK) {
            diag::CLog::Instance().Write("app", diag::LogWarning, "single-instance lock %s failed: %s",
                                         lockPath.c_str(), std::strerror(err));
            return true;
        }
        // Another instance runs: ask it to come to the front.
        sockaddr_un addr;
        if (FillAddress(socketPath, addr)) {
            const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (s >= 0) {
                // The payload uses the raw product name, not SafeName. MSG_DONTWAIT keeps a full
                // receiver from blocking this exit path, and the send result is ignored.
                const std::string text = "Notify" + product;
                ::sendto(s, text.data(), text.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
                ::close(s);
            }
        }
        return false;
    }
    // The descriptor stays open for as long as the hold lasts; closing it would drop the lock.
    m_LockFd = fd;

    // Holding the lock makes any socket file left there stale: a crashed instance cannot answer.
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr)) {
        diag::CLog::Instance().Write("app", diag::LogWarning, "notify socket path too long: %s", socketPath.c_str());
        return true;
    }
    ::unlink(socketPath.c_str());
    const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A socket failure is only logged. The lock is still held and Acquire returns true, but
    // PollNotify then always returns false.
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        m_SocketFd = s;
        m_SocketPath = socketPath;
    } else {
        diag::CLog::Instance().Write("app", diag::LogWarning, "notify socket %s: %s", socketPath.c_str(), std::strerror(errno));
        if (s >= 0)
            ::close(s);
    }
    return true;
}

void CSingleInstance::Release()
{
    // The socket is closed and unlinked while the lock is still held. A new instance therefore
    // cannot bind its own socket at this path and then have it deleted here.
    if (m_SocketFd >= 0) {
        ::close(m_SocketFd);
        ::unlink(m_SocketPath.c_str());
        m_SocketFd = -1;
        m_SocketPath.clear();
    }
    if (m_LockFd >= 0) {
        ::flock(m_LockFd, LOCK_UN);
        ::close(m_LockFd);
        m_LockFd = -1;
    }
}

bool CSingleInstance::PollNotify()
{
    if (m_SocketFd < 0)
        return false;
    char buffer[256];
    bool any = false;
    // Reads until recv fails, which it does once the queue is empty, so several waiting datagrams
    // yield a single true. Their content is discarded, and datagrams longer than the buffer are
    // truncated.
    while (::recv(m_SocketFd, buffer, sizeof buffer, MSG_DONTWAIT) >= 0)
        any = true;
    return any;
}

} // namespace qz::platform
