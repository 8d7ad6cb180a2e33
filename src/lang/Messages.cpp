/*
 * Fetches one numbered message: the id is written as its file key, the language's message file is
 * read again on each call, and the key is looked up in the decoded text. An unreadable file is
 * looked up as empty text, so the result still comes from lookupEntry.
 */
#include "lang/Messages.h"

#include <cstdio>

#include "common/SafeFile.h"
#include "common/Text.h"
#include "lang/LanguageFiles.h"

namespace tarvelo::lang {

std::string messageId(int id) {
    char buf[16];
    // "%03d" pads to at least three characters: 7 gives "007", 1234 gives "1234".
    std::snprintf(buf, sizeof buf, "%03d", id);
    return buf;
}

Mensaje LeerMensaje(const std::filesystem::path& dataDir, std::string_view idioma, int id) {
    const std::string key = messageId(id);
    const auto bytes =
        readRegularFile(messageFilePath(dataDir, idioma), kMaxLanguageFileSize).bytes;
    if (!bytes)
        return lookupEntry({}, key);
    return lookupEntry(text::decodeFileText(*bytes), key);
}

}  // namespace tarvelo::lang
