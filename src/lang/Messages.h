#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "lang/Entry.h"

// Numbered messages, fetched from the message file of the current language.
namespace tarvelo::lang {

// The id as message files write it: three digits ("007", "114").
std::string messageId(int id);

// The fields of message id of the language. The message file is small and is
// read again on every call, so an edited file shows at once. A missing file or
// id gives the three-digit id as the only field (encontrado false).
Mensaje LeerMensaje(const std::filesystem::path& dataDir, std::string_view idioma, int id);

}  // namespace tarvelo::lang
