#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/cli/CliCommand.h"
#include "platform/InstanceLock.h"
#include "tree/TaskStore.h"

// What the tree commands of tarvelo-cli share: reading the task tree without
// changing anything on disk, and JSON text.
namespace tarvelo::cli {

// Takes the data directory's instance lock, as the program holds it while it
// runs, for a command that writes there. False, with the reason and the way
// out told on ctx.err ("tarvelo-cli COMMAND: ..."), when Tarvelo or another
// writing command holds it: the command must then write nothing.
bool takeDataDirectoryLock(const CliContext& ctx, const char* command, platform::InstanceLock& lock,
                           std::string_view instead);

// An error text when the data directory is missing or is no folder; empty when fine.
std::string checkDataDirectory(const std::filesystem::path& home);

// Loads Tareas.mwl of the data directory read-only. A missing directory or
// file is told on ctx.err, and false is returned; problems of the file are
// told on ctx.err as warnings, and the tree holds what could be read.
bool loadTreeReadOnly(const CliContext& ctx, const char* command, TaskTree& tree);

// The language's texts as the windows show them: the names of the window
// states (message 102). The digits themselves when the language has none.
std::vector<std::string> windowStateNames(const std::filesystem::path& home);

// The name a new root takes: field 0 of message 109 of the current language,
// the root's key when the language has none.
std::string rootName(const std::filesystem::path& home);

// A JSON string literal for UTF-8 text: quotes, backslashes and control
// characters escaped; bytes that are no UTF-8 become U+FFFD.
std::string jsonString(std::string_view utf8);

}  // namespace tarvelo::cli
