/*
 * Serves the tree commands of tarvelo-cli: it takes the data directory's instance lock before a
 * write, checks that the directory is there, loads the task tree without saving anything, reads
 * two texts of the current language, and turns text into JSON string literals. loadTreeReadOnly
 * calls checkDataDirectory first and then rootName, so a tree loaded here names its root as the
 * current language does. Each failure goes to ctx.err with the prefix "tarvelo-cli COMMAND: ", and
 * the caller sees it as a false return or a non-empty text.
 */
#include "app/cli/CliTree.h"

#include <ostream>
#include <system_error>

#include "lang/Messages.h"
#include "settings/Layout.h"

namespace fs = std::filesystem;

namespace tarvelo::cli {

bool takeDataDirectoryLock(const CliContext& ctx, const char* command, platform::InstanceLock& lock,
                           std::string_view instead) {
    using Result = platform::InstanceLock::Result;
    // Acquired is the only result that lets the caller write. Failed leaves the switch and reaches
    // the message below, and so does any value the switch does not name.
    switch (lock.tryAcquire()) {
        case Result::Acquired:
            return true;
        case Result::HeldByAnother:
            // instead is the way out the caller offers, such as "Close Tarvelo and run the command
            // again.", printed after the notice that nothing was written.
            ctx.err << "tarvelo-cli " << command << ": Tarvelo (or another tarvelo-cli command "
                    << "that writes) is using " << ctx.home.string() << "; nothing was written. "
                    << instead << "\n";
            return false;
        case Result::Failed:
            break;
    }
    ctx.err << "tarvelo-cli " << command
            << ": cannot take the lock of the data directory: " << lock.error()
            << "; nothing was written.\n";
    return false;
}

std::string checkDataDirectory(const fs::path& home) {
    std::error_code ec;
    // The error_code keeps status from throwing. A path whose status cannot be read gets a type
    // that does not count as existing, so it is reported as missing rather than as no folder.
    const auto st = fs::status(home, ec);
    if (!fs::exists(st))
        return "the data directory " + home.string() + " does not exist";
    if (!fs::is_directory(st))
        return "the data directory " + home.string() + " is no folder";
    return {};
}

bool loadTreeReadOnly(const CliContext& ctx, const char* command, TaskTree& tree) {
    const std::string dirError = checkDataDirectory(ctx.home);
    if (!dirError.empty()) {
        ctx.err << "tarvelo-cli " << command << ": " << dirError << "\n";
        return false;
    }
    const fs::path file = ctx.home / kTareasFile;
    std::error_code ec;
    // A link to nowhere is the file's problem, told by the load.
    if (!fs::exists(fs::symlink_status(file, ec))) {
        ctx.err << "tarvelo-cli " << command << ": there is no " << file.string()
                << " (the program starts such a directory with an empty tree)\n";
        return false;
    }
    TaskStore store(file);
    const TareasLoad load = store.cargarTareas(tree, rootName(ctx.home));
    for (const auto& p : load.problems)
        ctx.err << "tarvelo-cli " << command << ": warning: " << kTareasFile << ": " << p.message
                << "\n";
    // All problems are printed first, and only then can an Unreadable one end the load. The user
    // sees each warning even when false is returned.
    for (const auto& p : load.problems)
        if (p.kind == TareasProblem::Kind::Unreadable)
            return false;
    return true;
}

std::string rootName(const fs::path& home) {
    const auto layout = settings::LeerIni(home, false);
    // An empty field 0 counts as no text. The root therefore never gets an empty name and falls
    // back to kClaveRaiz instead.
    const lang::Mensaje m = lang::LeerMensaje(home, layout.layout.idiomaActual, 109);
    return m.encontrado && !m.campo(0).empty() ? m.campo(0) : std::string(kClaveRaiz);
}

std::vector<std::string> windowStateNames(const fs::path& home) {
    const auto layout = settings::LeerIni(home, false);
    const lang::Mensaje m = lang::LeerMensaje(home, layout.layout.idiomaActual, 102);
    // With fewer than three fields the digits are used, so callers can always index 0 to 2 without
    // checking the size.
    if (!m.encontrado || m.size() < 3)
        return {"0", "1", "2"};
    return {m.campo(0), m.campo(1), m.campo(2)};
}

std::string jsonString(std::string_view s) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    out.reserve(s.size() + 2);
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 0xF];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // Copy a whole valid UTF-8 sequence; anything else is replaced.
        std::size_t len = (c & 0xE0) == 0xC0   ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
        // The lead byte gives the length: 110xxxxx means two bytes, 1110xxxx three, and 11110xxx
        // four. A lone continuation byte, or a byte from 0xF8 up, gets 0 and is invalid. The whole
        // sequence must also end within s.
        bool valid = len != 0 && i + len <= s.size();
        // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For example, 0xC3 gives 3.
        char32_t cp = len ? c & (0x7F >> len) : 0;
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            // Each following byte must be 10xxxxxx and adds six bits. For example, C3 A9 gives (3
            // << 6) | 0x29 = 0xE9.
            valid = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (valid) {
            // kMin rejects overlong forms, such as C0 80, which encodes 0 in two bytes and falls
            // below 0x80. Values past U+10FFFF and the surrogates D800 to DFFF are refused as
            // well.
            static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            valid = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (valid) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            // Only the lead byte is replaced, by U+FFFD in UTF-8, and the scan resumes at the very
            // next byte. E2 82 41 thus gives two replacements and then 'A': E2 fails on 41, 82 has
            // no valid length, and 41 is ASCII.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
    return out;
}

}  // namespace tarvelo::cli
