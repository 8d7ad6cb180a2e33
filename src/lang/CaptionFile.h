#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "lang/Entry.h"

// The caption file of a language, read once for a captioning pass over a
// window and then asked for each control's id.
namespace tarvelo::lang {

class CaptionFile {
  public:
    CaptionFile() = default;
    explicit CaptionFile(std::string text) : text_(std::move(text)), loaded_(true) {}

    // Reads "TVL_" + language + "c.txt" whole. When it cannot be read the file
    // is empty and every lookup gives the id back.
    static CaptionFile load(const std::filesystem::path& dataDir, std::string_view idioma);

    // The entry of a four-character caption id ("0029"), looked up after the
    // seven-character prefix "[0029]=".
    Mensaje lookup(std::string_view id) const { return lookupEntry(text_, id); }

    bool loaded() const { return loaded_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::string text_;
    bool loaded_ = false;
    std::filesystem::path path_;
};

}  // namespace tarvelo::lang
