/*
 * Reads and writes the start-up program list as length-prefixed binary records. Reader walks the
 * bytes as little-endian 16-bit counts and texts, readRecord takes one record, and decodeExeIni
 * keeps records until the bytes run out, noting each loss or change in problems. encodeExeIni
 * checks every limit before writing the same layout back. ExeIniStore ties both to one file,
 * marking its backup as damaged after a bad read and saving through a temporary file.
 */
#include "programs/ExeIni.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unordered_set>

#include "common/Text.h"

namespace fs = std::filesystem;

namespace tarvelo::programs {
namespace {

// The largest length a 16-bit count can hold.
constexpr std::size_t kMaxText = 0xFFFF;

class Reader {
  public:
    explicit Reader(std::string_view b) : b_(b) {}
    std::size_t pos() const { return pos_; }
    bool atEnd() const { return pos_ >= b_.size(); }

    // Little-endian: bytes 0x34 0x12 give 0x1234. pos_ only grows after a check, so the
    // subtraction cannot wrap.
    bool u16(std::uint16_t& v) {
        if (b_.size() - pos_ < 2)
            return false;
        v = static_cast<std::uint16_t>(static_cast<unsigned char>(b_[pos_]) |
                                       (static_cast<unsigned char>(b_[pos_ + 1]) << 8));
        pos_ += 2;
        return true;
    }
    bool text(std::string& out) {
        std::uint16_t n;
        if (!u16(n) || b_.size() - pos_ < n)
            return false;
        out = text::decodeFileText(b_.substr(pos_, n));
        pos_ += n;
        return true;
    }

  private:
    std::string_view b_;
    std::size_t pos_ = 0;
};

bool readRecord(Reader& r, ProgramaExe& p) {
    std::uint16_t ticked;
    // A false return may leave p partly filled; decodeExeIni then discards it.
    if (!r.text(p.key) || !r.text(p.path) || !r.u16(ticked) || !r.text(p.windowState))
        return false;
    // Written as -1; any value but 0 is taken as ticked.
    p.ticked = ticked != 0;
    return true;
}

void putU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void putText(std::string& out, const std::string& s) {
    putU16(out, static_cast<std::uint16_t>(s.size()));
    out += s;
}

// Upper-case hexadecimal: 26 gives "E1A".
std::string hexKey(unsigned n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%X", n);
    return buf;
}

}  // namespace

std::string claveLibre(const ListaExe& lista, unsigned counter) {
    // These are views into lista's keys, so the list must not change during the search.
    std::unordered_set<std::string_view> taken;
    for (const auto& p : lista)
        taken.insert(p.key);
    // With E1 and E2 taken and counter 0, E1 and E2 are passed and E3 is returned.
    for (unsigned n = counter + 1;; ++n) {
        std::string key = hexKey(n);
        if (!taken.count(key))
            return key;
    }
}

ExeIniLoad decodeExeIni(std::string_view bytes) {
    ExeIniLoad result;
    Reader r(bytes);
    std::vector<std::size_t> offsets;  // of the records, for the messages
    std::size_t beyond = 0;            // records after the 255th
    std::size_t beyondOffset = 0;
    while (!r.atEnd()) {
        const std::size_t offset = r.pos();
        ProgramaExe p;
        if (!readRecord(r, p)) {
            result.problems.push_back(
                "The file ends inside the record at byte " + std::to_string(offset) + "; its " +
                std::to_string(bytes.size() - offset) + " bytes were left out.");
            break;
        }
        // Records beyond the limit are counted too, so records may exceed lista.size().
        ++result.records;
        // Records past the 255th are still read, to find where the file ends; only the first one's
        // offset is kept for the message.
        if (result.lista.size() == kMaxProgramas) {
            if (beyond++ == 0)
                beyondOffset = offset;
            continue;
        }
        result.lista.push_back(std::move(p));
        offsets.push_back(offset);
    }
    if (beyond)
        result.problems.push_back("The list holds at most " + std::to_string(kMaxProgramas) +
                                  " programs; the " + std::to_string(beyond) +
                                  " records from byte " + std::to_string(beyondOffset) +
                                  " on were left out.");
    // Keys name the rows: one that is missing or taken gets a free one, once
    // every key of the file is known.
    std::unordered_set<std::string> seen;
    std::vector<std::size_t> renamed;
    // The first holder of a key keeps it; only later repeats and empty keys are renamed.
    for (std::size_t i = 0; i < result.lista.size(); ++i)
        if (result.lista[i].key.empty() || !seen.insert(result.lista[i].key).second)
            renamed.push_back(i);
    for (std::size_t i : renamed) {
        ProgramaExe& p = result.lista[i];
        const std::string old = p.key;
        // Each new key is picked against the list as it stands, renamed keys included: keys E1, E1
        // and "" become E1, E2, E3.
        p.key = claveLibre(result.lista);
        result.problems.push_back("The record at byte " + std::to_string(offsets[i]) + " (\"" +
                                  p.path + "\") " +
                                  (old.empty() ? "has no key" : "repeats the key \"" + old + "\"") +
                                  "; kept as \"" + p.key + "\".");
    }
    return result;
}

std::optional<std::string> encodeExeIni(const ListaExe& lista, std::string* error) {
    // Every limit is checked before any record is encoded, so a failure returns no partial bytes.
    if (lista.size() > kMaxProgramas) {
        if (error)
            *error = "The list holds " + std::to_string(lista.size()) + " programs; at most " +
                     std::to_string(kMaxProgramas) + " can be stored.";
        return std::nullopt;
    }
    std::string out;
    for (const auto& p : lista) {
        for (const std::string* field : {&p.key, &p.path, &p.windowState}) {
            if (field->size() > kMaxText) {
                if (error)
                    *error = "A text of the program \"" + p.key + "\" is " +
                             std::to_string(field->size()) + " bytes long; at most " +
                             std::to_string(kMaxText) + " can be stored.";
                return std::nullopt;
            }
        }
        putText(out, p.key);
        putText(out, p.path);
        // 0xFFFF is the 16-bit form of -1.
        putU16(out, p.ticked ? 0xFFFF : 0);
        putText(out, p.windowState);
    }
    return out;
}

ExeIniStore::ExeIniStore(fs::path file) : file_(std::move(file)) {}

ExeIniLoad ExeIniStore::leerLista() {
    ExeIniLoad result;
    FileRead read = readRegularFile(file_, kMaxDataFileSize);
    if (read.missing) {
        backup_.setDamaged(false);
        result.missing = true;
        return result;
    }
    if (!read) {
        result.problems.push_back(read.error);
        // An unreadable file counts as damaged, so the next save keeps a copy first.
        backup_.setDamaged(true);
        return result;
    }
    result = decodeExeIni(*read.bytes);
    backup_.setDamaged(result.damaged());
    return result;
}

SaveResult ExeIniStore::guardarExeIni(const ListaExe& lista) {
    std::string error;
    // Encoding comes first, so a list that cannot be stored touches neither the backup nor the
    // file.
    const std::optional<std::string> bytes = encodeExeIni(lista, &error);
    if (!bytes)
        return {false, error};
    if (!backup_.beforeSave(file_))
        return {false, "Cannot keep a copy of the damaged " + file_.string() +
                           "; the list was not saved over it."};
    return saveFileAtomically(file_, *bytes, OldTemporary::Remove);
}

}  // namespace tarvelo::programs
