#include "common/SafeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace tarvelo {
namespace {

// The n-th name a backup copy of target may take: "<name>.bak", then
// "<name>.bak.2", ".bak.3"...
fs::path backupPath(const fs::path& target, int n) {
    fs::path copy = target;
    copy += n == 1 ? std::string(".bak") : ".bak." + std::to_string(n);
    return copy;
}

std::string describe(const std::string& what, const fs::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "a special file";
}

std::string linkTarget(const fs::path& link) {
    std::error_code ec;
    const fs::path to = fs::read_symlink(link, ec);
    return ec ? std::string("?") : to.string();
}

// Why a path that could not be opened (or resolved) with errno err is no file
// to use; nothing when it simply does not exist. A link whose file is missing
// and a link loop are told as such rather than as a missing file.
std::optional<std::string> whyNot(const fs::path& path, int err, bool followLinks = true) {
    struct stat st {};
    if (err == ENOENT) {
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return "it is a symbolic link to " + linkTarget(path) + ", which does not exist";
        return std::nullopt;
    }
    if (err == ELOOP)
        return followLinks ? "it is a symbolic link that loops" : "it is a symbolic link";
    return std::string(std::strerror(err));
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void syncFolder(const fs::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, for the error of close itself.
    int close() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

  private:
    int fd_;
};

// Six letters or digits, for names that no other save picks at the same time.
std::string randomLetters() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[6];
    if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
        static unsigned counter = 0;
        const auto seed = static_cast<unsigned long>(::getpid()) * 2654435761u + ++counter +
                          static_cast<unsigned long>(::time(nullptr));
        for (std::size_t i = 0; i < sizeof raw; ++i)
            raw[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string out;
    for (unsigned char c : raw)
        out += kLetters[c % (sizeof kLetters - 1)];
    return out;
}

constexpr std::string_view kTmpSuffix = ".tmp";
constexpr std::size_t kRandomLetters = 6;

bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Removes the temporary files that saves of file left when they were cut
// short (killed, or the machine went down). A temporary file a save is still
// writing is locked by it and stays; only regular files are looked at.
void removeLeftovers(const fs::path& file, OldTemporary old) {
    std::error_code ec;
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (!isTemporaryFileOf(p.filename().native(), file.filename(), old))
            continue;
        const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(p.c_str());
        ::close(fd);
    }
}

// Takes the lock of a temporary file just made. False when another save holds
// it or removed the file meanwhile; true also where the file system has no
// such locks.
bool lockAsOwn(int fd, const fs::path& temp) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Where a save of target writes: target itself, or the file a link there
// names. An error text when there is nothing fit to write over.
std::optional<std::string> resolveTarget(const fs::path& target, fs::path& file,
                                         std::optional<mode_t>& mode) {
    file = target;
    mode.reset();
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return describe("Cannot save", target, errno);
    }
    if (S_ISLNK(st.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(target.c_str(), nullptr),
                                                         &std::free);
        if (!real) {
            const int err = errno;
            return "Cannot save " + target.string() + ": " +
                   whyNot(target, err).value_or(std::strerror(err)) + "; nothing was written.";
        }
        file = real.get();
        if (::stat(file.c_str(), &st) != 0)
            return describe("Cannot save", file, errno);
    }
    if (!S_ISREG(st.st_mode))
        return "Cannot save " + target.string() + ": it is " + kindOf(st.st_mode) +
               ", not a regular file; nothing was written.";
    mode = st.st_mode & 07777;
    return std::nullopt;
}

}  // namespace

int openRegularFile(const fs::path& path, std::size_t maxSize, bool& missing, std::string& error,
                    bool followLinks) {
    missing = false;
    error.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int err = errno;
        const auto why = whyNot(path, err, followLinks);
        if (!why)
            missing = true;
        else
            error = "Cannot read " + path.string() + ": " + *why;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = describe("Cannot read", path, errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "Cannot read " + path.string() + ": it is " + kindOf(st.st_mode) +
                ", not a regular file";
        ::close(fd);
        return -1;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxSize) {
        error = "Cannot read " + path.string() + ": it holds " + std::to_string(st.st_size) +
                " bytes, more than the " + std::to_string(maxSize) + " such a file can hold";
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait; the flag is cleared all the same.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileRead readRegularFile(const fs::path& path, std::size_t maxSize, bool followLinks) {
    FileRead result;
    Descriptor fd(openRegularFile(path, maxSize, result.missing, result.error, followLinks));
    if (fd.get() < 0)
        return result;
    struct stat st {};
    std::string bytes;
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = describe("Cannot read", path, errno);
            return result;
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same bound.
        if (bytes.size() + static_cast<std::size_t>(n) > maxSize) {
            result.error = "Cannot read " + path.string() + ": it holds more than the " +
                           std::to_string(maxSize) + " bytes such a file can hold";
            return result;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    result.bytes = std::move(bytes);
    return result;
}

std::optional<std::string> readWholeFile(const fs::path& path) {
    return readRegularFile(path, kMaxDataFileSize).bytes;
}

bool isTemporaryFileOf(std::string_view name, const fs::path& fileName, OldTemporary old) {
    const std::string own = fileName.filename().string();
    if (old == OldTemporary::Remove &&
        name == fs::path(own).stem().string() + std::string(kTmpSuffix))
        return true;
    const std::size_t length = own.size() + 1 + kRandomLetters + kTmpSuffix.size();
    if (name.size() != length || !name.starts_with(own) || name[own.size()] != '.' ||
        !name.ends_with(kTmpSuffix))
        return false;
    for (std::size_t i = own.size() + 1; i < own.size() + 1 + kRandomLetters; ++i)
        if (!isLetterOrDigit(name[i]))
            return false;
    return true;
}

SaveResult saveFileAtomically(const fs::path& target, std::string_view content, OldTemporary old) {
    fs::path file;
    std::optional<mode_t> mode;
    if (auto error = resolveTarget(target, file, mode))
        return {false, *error};
    removeLeftovers(file, old);

    // A fresh file: O_EXCL and O_NOFOLLOW never open what is there already,
    // be it a stale temporary file or a link someone left in its place.
    fs::path temp;
    int fd = -1;
    int err = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = file;
        temp += "." + randomLetters() + std::string(kTmpSuffix);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode.value_or(0644));
        err = errno;
        if (fd < 0 && err != EEXIST)
            break;
        // Locked while it is written, so that another save does not take it
        // for a leftover. Another save that took it for one in the moment
        // before holds the lock and removes it (or has removed it): then
        // another name.
        if (fd >= 0 && !lockAsOwn(fd, temp)) {
            ::close(fd);
            fd = -1;
            err = EEXIST;
        }
    }
    if (fd < 0)
        return {false, describe("Cannot create a temporary file for", file, err)};
    Descriptor out(fd);
    auto fail = [&](const char* what) {
        const int err = errno;
        ::unlink(temp.c_str());
        return SaveResult{false, describe(what, file, err)};
    };
    // The old file's permissions carry over, whatever the umask.
    if (mode && ::fchmod(fd, *mode) != 0)
        return fail("Cannot set the permissions of");
    if (!writeAll(fd, content))
        return fail("Cannot write");
    if (::fsync(fd) != 0)
        return fail("Cannot flush");
    if (::rename(temp.c_str(), file.c_str()) != 0)
        return fail("Cannot replace");
    // Closed only now, so that the lock is held until the rename. The file
    // was flushed already: the save stands whatever close says.
    out.close();
    syncFolder(file.parent_path());
    return {true, {}};
}

fs::path nextBackupPath(const fs::path& target) {
    fs::path copy;
    std::error_code ec;
    for (int n = 1;; ++n)
        if (copy = backupPath(target, n); !fs::exists(fs::symlink_status(copy, ec)))
            return copy;
}

std::optional<fs::path> keepBackupCopy(const fs::path& target) {
    bool missing = false;
    std::string error;
    Descriptor in(openRegularFile(target, SIZE_MAX, missing, error));
    if (in.get() < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return std::nullopt;
    fs::path copy;
    int fd = -1;
    for (int n = 1; fd < 0; ++n) {
        copy = backupPath(target, n);
        fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    st.st_mode & 0777);
        if (fd < 0 && errno != EEXIST)
            return std::nullopt;
    }
    Descriptor out(fd);
    // A copy that could not be written whole is no copy: it goes, so that the
    // next attempt takes its name.
    auto fail = [&] {
        ::unlink(copy.c_str());
        return std::nullopt;
    };
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail();
        if (n == 0)
            break;
        if (!writeAll(out.get(), std::string_view(buffer, static_cast<std::size_t>(n))))
            return fail();
    }
    if (::fsync(out.get()) != 0 || out.close() != 0)
        return fail();
    return copy;
}

bool DamagedFileBackup::beforeSave(const fs::path& file) {
    if (!due_)
        return true;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) {
        copy_ = keepBackupCopy(file);
        if (!copy_)
            return false;
    }
    due_ = false;
    return true;
}

}  // namespace tarvelo
