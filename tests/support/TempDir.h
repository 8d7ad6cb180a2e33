#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::test {

// A fresh directory under $TMPDIR, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // Writes bytes to a file below the directory (folders made as needed).
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;

  private:
    std::filesystem::path path_;
};

// The names of the temporary files of saves left in a folder ("*.tmp").
std::vector<std::string> temporaryFilesIn(const std::filesystem::path& folder);

// A file of tests/data.
std::filesystem::path dataFile(std::string_view name);

}  // namespace tarvelo::test
