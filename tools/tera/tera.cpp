// tera: writes Tarvelo's string store from its plain source.
//
//   tera SOURCE STORE      scramble SOURCE into STORE
//   tera --decode STORE    print the unscrambled store
//
// The source is the store's plain layout, one entry after the other:
// "|01|=value", "|02|=value"... in number order from 01; a value may span
// lines. Line ends become CR LF, so every entry, the last one included, ends
// with CR LF, as the reader expects.
//
// Scrambling: every byte is stored as (byte + offset) mod 256, where the
// offset cycles through 0x1B 0x05 0x2A 0x11 0x3C 0x08 0x17 by the byte's
// position in the file (position 0 takes 0x1B, position 7 takes 0x1B again).
// The cycle lives in src/browser/TeraCipher.h, shared with the reader.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "browser/TeraCipher.h"

namespace {

bool readFile(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        if (text[i] == '\n')
            out += '\r';
        out += text[i];
    }
    if (!out.empty() && out.back() != '\n')
        out += "\r\n";
    return out;
}

// Every entry from 01 up must be there, in order, each marker once, so that
// the reader finds each value where the source put it.
std::string checkEntries(const std::string& plain) {
    if (plain.rfind("|01|=", 0) != 0)
        return "the source must begin with |01|=";
    std::size_t from = 0;
    int n = 1;
    for (;; ++n) {
        char m[24];
        std::snprintf(m, sizeof m, "|%02d|=", n);
        const auto at = plain.find(m);
        if (at == std::string::npos)
            break;
        if (at < from)
            return std::string("entry ") + m + " is out of order";
        if (plain.find(m, at + 1) != std::string::npos)
            return std::string("entry ") + m + " appears twice";
        from = at;
    }
    if (n - 1 < 17)
        return "the store needs at least entries 01 to 17";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvelo::browser::tera;
    if (argc == 3 && std::string(argv[1]) == "--decode") {
        std::string stored;
        if (!readFile(argv[2], stored)) {
            std::cerr << "tera: cannot read " << argv[2] << "\n";
            return 1;
        }
        std::cout << unscramble(stored);
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: tera SOURCE STORE | tera --decode STORE\n";
        return 2;
    }
    std::string source;
    if (!readFile(argv[1], source)) {
        std::cerr << "tera: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string plain = withCrLf(source);
    if (const auto problem = checkEntries(plain); !problem.empty()) {
        std::cerr << "tera: " << argv[1] << ": " << problem << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << scramble(plain);
    out.close();
    if (!out) {
        std::cerr << "tera: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
