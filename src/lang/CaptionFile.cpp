/*
 * Builds a CaptionFile from the language's resolved caption path and keeps that path even when
 * reading fails.
 */
#include "lang/CaptionFile.h"

#include "common/SafeFile.h"
#include "common/Text.h"
#include "lang/LanguageFiles.h"

namespace tarvelo::lang {

CaptionFile CaptionFile::load(const std::filesystem::path& dataDir, std::string_view idioma) {
    CaptionFile file;
    file.path_ = captionFilePath(dataDir, idioma);
    // A failed read leaves text_ empty and loaded_ false.
    if (const FileRead read = readRegularFile(file.path_, kMaxLanguageFileSize)) {
        file.text_ = text::decodeFileText(*read.bytes);
        file.loaded_ = true;
    }
    return file;
}

}  // namespace tarvelo::lang
