/*
 * Makes and removes a temporary directory for each test. The constructor creates a unique
 * directory with mkdtemp, `write` and `read` move bytes to and from files inside it, and the
 * destructor gives the owner full permissions again before deleting the tree. `temporaryFilesIn`
 * and `dataFile` are free helpers for finding leftover .tmp files and locating test data.
 */
#include "support/TempDir.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tarvelo::test {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the string itself becomes the created
    // path.
    std::string pattern = (fs::temp_directory_path() / "tarvelo-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Errors go into `ec` and are ignored, so the destructor never throws; iteration stops at the
    // first error.
    std::error_code ec;
    // Tests may make files read-only; give the owner write access back first.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The iterator does not visit the top directory itself, so its permissions are added
    // separately.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(std::string_view name, std::string_view bytes) const {
    const fs::path p = path_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
    return p;
}

// A missing file gives an empty string, not an error.
std::string TempDir::read(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Checks only the folder's direct entries, not its subfolders.
std::vector<std::string> temporaryFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".tmp")
            names.push_back(e.path().filename().string());
    return names;
}

fs::path dataFile(std::string_view name) {
    return fs::path(TARVELO_TEST_DATA_DIR) / name;
}

}  // namespace tarvelo::test
