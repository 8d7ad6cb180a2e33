#pragma once

#include <filesystem>
#include <string>

// Marks the running instance: an exclusive lock on a file in the data
// directory. The system drops the lock when the process ends, however it
// ends, so a crashed instance never blocks the next start.
namespace tarvelo::platform {

class InstanceLock {
  public:
    enum class Result { Acquired, HeldByAnother, Failed };

    // The lock file "Tarvelo.lock" in the data directory (which must exist).
    explicit InstanceLock(const std::filesystem::path& dataDir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock unless another process holds it; never waits.
    Result tryAcquire();
    bool held() const { return fd_ >= 0; }
    // Why the last tryAcquire failed (Failed only).
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::string error_;
};

}  // namespace tarvelo::platform
