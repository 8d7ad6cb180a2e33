#include "common/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tarvelo {
namespace {

std::string describe(const std::string& what, const fs::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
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
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

fs::path tempTwin(const fs::path& target) {
    fs::path twin = target;
    twin.replace_extension(".tmp");
    return twin;
}

SaveResult saveFileAtomically(const fs::path& target, std::string_view content) {
    const fs::path twin = tempTwin(target);
    // O_TRUNC: a stale, longer twin leaves no old bytes behind.
    const int fd = ::open(twin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return {false, describe("Cannot create", twin, errno)};
    if (!writeAll(fd, content)) {
        const int err = errno;
        ::close(fd);
        ::unlink(twin.c_str());
        return {false, describe("Cannot write", twin, err)};
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(twin.c_str());
        return {false, describe("Cannot flush", twin, err)};
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(twin.c_str());
        return {false, describe("Cannot close", twin, err)};
    }
    if (::rename(twin.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(twin.c_str());
        return {false, describe("Cannot replace", target, err)};
    }
    syncFolder(target.parent_path());
    return {true, {}};
}

std::optional<fs::path> keepBackupCopy(const fs::path& target) {
    std::error_code ec;
    if (!fs::is_regular_file(target, ec))
        return std::nullopt;
    fs::path copy = target;
    copy += ".bak";
    for (int n = 2; fs::exists(copy, ec); ++n) {
        copy = target;
        copy += ".bak." + std::to_string(n);
    }
    if (!fs::copy_file(target, copy, fs::copy_options::none, ec))
        return std::nullopt;
    return copy;
}

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(buf).str();
}

bool DamagedFileBackup::beforeSave(const std::filesystem::path& file) {
    if (!due_)
        return true;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        copy_ = keepBackupCopy(file);
        if (!copy_)
            return false;
    }
    due_ = false;
    return true;
}

}  // namespace tarvelo
