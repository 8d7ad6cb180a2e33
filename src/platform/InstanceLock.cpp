#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvelo::platform {

InstanceLock::InstanceLock(const std::filesystem::path& dataDir)
    : path_(dataDir / "Tarvelo.lock") {}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the last descriptor releases the lock
    }
}

InstanceLock::Result InstanceLock::tryAcquire() {
    if (fd_ >= 0) {
        return Result::Acquired;
    }
    error_.clear();
    // Close-on-exec: programs started by this instance (the browser, the
    // start-up programs) must not keep the lock after it ends.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = path_.string() + ": " + std::strerror(errno);
        return Result::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            return Result::HeldByAnother;
        }
        error_ = path_.string() + ": " + std::strerror(err);
        return Result::Failed;
    }
    fd_ = fd;
    // The holder's pid, for whoever looks at the file; the lock is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] auto written = ::write(fd_, pid.data(), pid.size());
    }
    return Result::Acquired;
}

}  // namespace tarvelo::platform
