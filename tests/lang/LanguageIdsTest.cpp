// The supplied language files against the ids the program uses: the list in
// tests/data/lang/ids.txt and the ids written in the source (see "Language
// ids" in CONTRIBUTING.md).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/SafeFile.h"
#include "common/Text.h"
#include "lang/Entry.h"
#include "lang/LanguageFiles.h"
#include "lang/Languages.h"
#include "lang/Messages.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using namespace tarvelo::lang;

namespace {

// The source tree's root, from a build definition.
const fs::path kSource = TARVELO_SOURCE_DIR;

// One line of the id list: exact is true when the count starts with "=", so the field count must
// match exactly rather than be a minimum; even asks for an even number of fields; where keeps the
// whole line for messages.
struct ExpectedId {
    std::string id;
    std::size_t fields = 1;
    bool exact = false;
    bool even = false;
    bool indirect = false;  // reaches its call through a variable
    std::string where;
};

// For example, a line "0036 =5 even" gives id 0036, exactly five fields and even set. Empty lines
// and lines starting with "#" are skipped; a count that is not a number makes std::stoul throw.
std::vector<ExpectedId> readIdList() {
    std::ifstream in(test::dataFile("lang/ids.txt"));
    std::vector<ExpectedId> ids;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        ExpectedId e;
        std::string count, word;
        s >> e.id >> count;
        e.exact = count.rfind('=', 0) == 0;
        e.fields = std::stoul(e.exact ? count.substr(1) : count);
        // Flags are read until the first word that is neither flag; the rest of the line is
        // ignored.
        while (s >> word && (word == "even" || word == "indirect"))
            (word == "even" ? e.even : e.indirect) = true;
        e.where = line;
        ids.push_back(e);
    }
    return ids;
}

// The entries of a language file: id -> fields, in file order. Also checks
// the file's form, which findEntry alone would forgive.
struct LanguageFile {
    std::string name;
    std::map<std::string, std::vector<std::string>> entries;
    std::vector<std::string> formProblems;
};

// Stricter than findEntry: every line must end with CR LF and match "[id]=text" with a 3- or
// 4-digit id, the file must be valid UTF-8, and an id may appear only once. Each breach is
// recorded rather than stopping the read, except a last line without CR LF, which ends it.
LanguageFile readLanguageFile(const fs::path& path) {
    LanguageFile f;
    f.name = path.filename().string();
    const auto bytes = readWholeFile(path);
    if (!bytes) {
        f.formProblems.push_back("cannot read");
        return f;
    }
    if (!text::isValidUtf8(*bytes))
        f.formProblems.push_back("not UTF-8");
    std::string_view rest = *bytes;
    static const std::regex entry(R"(^\[(\d{3,4})\]=([^\r\n]*)$)");
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        if (end == std::string_view::npos) {
            f.formProblems.push_back("last entry not ended by CR LF");
            break;
        }
        const std::string line(rest.substr(0, end));
        rest.remove_prefix(end + 2);
        std::smatch m;
        if (!std::regex_match(line, m, entry)) {
            f.formProblems.push_back("not an entry: " + line);
            continue;
        }
        // emplace keeps the first entry of an id; a second is only reported.
        if (!f.entries.emplace(m[1], splitFields(m[2].str())).second)
            f.formProblems.push_back("id given twice: " + m[1].str());
    }
    return f;
}

struct Language {
    std::string name;
    LanguageFile captions, messages;
};

// Every file in resources/Tra whose name gives a language name yields that language's caption and
// message files.
std::vector<Language> suppliedLanguages() {
    std::vector<Language> out;
    const fs::path tra = kSource / "resources" / "Tra";
    for (const auto& e : fs::directory_iterator(tra)) {
        const std::string name = languageFromFileName(e.path().filename().string());
        if (name.empty())
            continue;
        out.push_back({name, readLanguageFile(tra / captionFileName(name)),
                       readLanguageFile(tra / messageFileName(name))});
    }
    return out;
}

// The ids written in the source by the conventions of CONTRIBUTING.md.
struct SourceIds {
    // emplace keeps the first file found that uses an id.
    std::map<std::string, std::string> captions;  // id -> a file that uses it
    std::map<std::string, std::string> messages;
};

// The top-level arguments of the call whose "(" is at open.
std::vector<std::string> callArguments(const std::string& code, std::size_t open) {
    std::vector<std::string> args;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                args.push_back(code.substr(start, i - start));
                return args;
            }
        } else if (c == ',' && depth == 1) {
            args.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    return {};
}

// Caption ids are any quoted four-digit literal starting with 0 in .cpp, .h or .ui files under
// root; message ids come from any call whose name ends in Mensaje.
SourceIds scanSource(const fs::path& root) {
    SourceIds ids;
    static const std::regex captionLiteral(R"re("(0\d{3})")re");
    static const std::regex messageCall(R"(\w*Mensaje\s*\()");
    static const std::regex integer(R"(\s*(\d{1,3})\s*)");
    // One of two ids by a condition: LeerMensaje(pagina ? 4 : 5).
    static const std::regex eitherOf(R"([^?]+\?\s*(\d{1,3})\s*:\s*(\d{1,3})\s*)");
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".ui"))
            continue;
        const std::string code = readWholeFile(e.path()).value_or("");
        const std::string where = fs::relative(e.path(), kSource).string();
        for (std::sregex_iterator it(code.begin(), code.end(), captionLiteral), end; it != end;
             ++it)
            ids.captions.emplace((*it)[1], where);
        for (std::sregex_iterator it(code.begin(), code.end(), messageCall), end; it != end; ++it) {
            // The match ends with "(", so open is that parenthesis.
            const std::size_t open = static_cast<std::size_t>(it->position() + it->length() - 1);
            // The id is the first argument, or the last one after the data
            // directory and the language: LeerMensaje(dir, idioma, 102).
            const auto args = callArguments(code, open);
            std::smatch m;
            // The id is an integer first argument, or an integer last argument when there are
            // three or more; messageId formats it, so 8 becomes "008".
            if (!args.empty() && (std::regex_match(args.front(), m, integer) ||
                                  (args.size() >= 3 && std::regex_match(args.back(), m, integer))))
                ids.messages.emplace(messageId(std::stoi(m[1])), where);
            else if (!args.empty() && std::regex_match(args.front(), m, eitherOf))
                for (int k : {1, 2})
                    ids.messages.emplace(messageId(std::stoi(m[k])), where);
        }
    }
    return ids;
}

}  // namespace

TEST(LanguageIds, SuppliedFilesAreWellFormedAndAgree) {
    const auto languages = suppliedLanguages();
    std::set<std::string> names;
    for (const auto& l : languages)
        names.insert(l.name);
    // Exactly two languages must be supplied.
    EXPECT_EQ(names, (std::set<std::string>{"English", "Espa\xC3\xB1ol"}));
    ASSERT_FALSE(languages.empty());

    for (const auto& l : languages) {
        for (const auto* f : {&l.captions, &l.messages}) {
            // The message, with front(), is only built when the check fails, that is when
            // formProblems is not empty.
            EXPECT_TRUE(f->formProblems.empty()) << f->name << ": " << f->formProblems.front();
            EXPECT_FALSE(f->entries.empty()) << f->name;
        }
        EXPECT_EQ(l.captions.entries.at("0029"), std::vector<std::string>{"Tarvelo"}) << l.name;
        // A language switch names the root by caption 0038, a new tree by message 109.
        EXPECT_EQ(l.captions.entries.at("0038").at(0), l.messages.entries.at("109").at(0))
            << l.name;
    }
    // Every language holds the same ids with the same number of fields.
    const Language& first = languages.front();
    // Each language must lack none of the first language's ids and have the same number of
    // entries, so both have the same set of ids, with equal field counts.
    for (const auto& l : languages) {
        for (auto [mine, theirs] :
             {std::pair{&l.captions, &first.captions}, std::pair{&l.messages, &first.messages}}) {
            for (const auto& [id, fields] : theirs->entries) {
                auto it = mine->entries.find(id);
                if (it == mine->entries.end()) {
                    ADD_FAILURE() << mine->name << " lacks " << id << " of " << theirs->name;
                    continue;
                }
                EXPECT_EQ(it->second.size(), fields.size())
                    << id << " in " << mine->name << " and " << theirs->name;
            }
            EXPECT_EQ(mine->entries.size(), theirs->entries.size()) << mine->name;
        }
    }
}

TEST(LanguageIds, EveryListedIdIsInEveryLanguage) {
    const auto ids = readIdList();
    ASSERT_FALSE(ids.empty());
    for (const auto& l : suppliedLanguages()) {
        for (const auto& e : ids) {
            // Four-character ids are captions, the others messages.
            const auto& file = e.id.size() == 4 ? l.captions : l.messages;
            auto it = file.entries.find(e.id);
            if (it == file.entries.end()) {
                ADD_FAILURE() << file.name << " lacks " << e.where;
                continue;
            }
            const std::size_t n = it->second.size();
            if (e.exact) {
                EXPECT_EQ(n, e.fields) << file.name << ": " << e.where;
            } else {
                EXPECT_GE(n, e.fields) << file.name << ": " << e.where;
            }
            if (e.even) {
                EXPECT_EQ(n % 2, 0u) << file.name << ": " << e.where;
            }
        }
    }
}

// Ids found by the conventions must exist in both files of every language.
TEST(LanguageIds, EveryIdWrittenInTheSourceIsInEveryLanguage) {
    const SourceIds used = scanSource(kSource / "src");
    for (const auto& l : suppliedLanguages()) {
        for (const auto& [id, where] : used.captions)
            EXPECT_TRUE(l.captions.entries.count(id))
                << l.captions.name << " lacks " << id << ", used in " << where;
        for (const auto& [id, where] : used.messages)
            EXPECT_TRUE(l.messages.entries.count(id))
                << l.messages.name << " lacks " << id << ", used in " << where;
    }
}

// The list holds no id that nothing uses: each one is written in the source,
// or marked as one that reaches its call through a variable.
TEST(LanguageIds, EveryListedIdIsUsedInTheSource) {
    const SourceIds used = scanSource(kSource / "src");
    for (const auto& e : readIdList()) {
        const auto& found = e.id.size() == 4 ? used.captions : used.messages;
        // Ids marked indirect are reached through a variable, so the scan cannot find them.
        if (!e.indirect) {
            EXPECT_TRUE(found.count(e.id)) << "nothing in src uses " << e.where;
        }
    }
}

// "12345" and "1029" are no ids (too long, or not starting with 0); "LeerMensaje( 31 )" allows
// spaces; the declaration and "LeerMensaje(d, i, id)" carry no integer, and campoMensaje(id, 1)
// has a variable, so all three give nothing.
TEST(LanguageIds, TheSourceScanFindsIdsByTheConventions) {
    test::TempDir src;
    src.write("window/frmX.cpp",
              "auto* b = new QPushButton(QStringLiteral(\"0258\"));\n"
              "setToolTip(u\"0040\"_s); // \"12345\" and \"1029\" are no ids\n"
              "auto m = LeerMensaje(run.dataDir, run.idiomaActual, 102);\n"
              "dialogos.aviso(this, t.campoMensaje(8, 0), Textos(run).campoMensaje(id, 1));\n"
              "auto t = LeerMensaje( 31 ).value(0);\n"
              "m = textos().LeerMensaje(n.isPage() ? 4 : 5);\n"
              "Mensaje LeerMensaje(const fs::path& d, std::string_view i, int id);\n"
              "auto n = LeerMensaje(d, i, id);\n");
    const SourceIds ids = scanSource(src.path());
    std::set<std::string> captions, messages;
    for (const auto& [id, _] : ids.captions)
        captions.insert(id);
    for (const auto& [id, _] : ids.messages)
        messages.insert(id);
    EXPECT_EQ(captions, (std::set<std::string>{"0040", "0258"}));
    EXPECT_EQ(messages, (std::set<std::string>{"004", "005", "008", "031", "102"}));
}
