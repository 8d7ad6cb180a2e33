// tarvelo-cli search: the rows the search window lists for a text.

#include <ostream>

#include "app/cli/CliTree.h"
#include "tree/Busqueda.h"

namespace tarvelo::cli {
namespace {

constexpr const char* kColumnNames[] = {"key",      "name",  "address",   "description",
                                        "keywords", "notes", "lastVisit", "state"};

// A field of a tab-separated line: tabs and line breaks shown as escapes.
std::string tsvField(const std::string& s) {
    // Backslashes are doubled as well, so an escape is never ambiguous. A real tab becomes the two
    // characters \t, while a literal backslash-t in the text becomes the three characters \\t.
    std::string out;
    for (char c : s) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

}  // namespace

// --json and "--" are options only before "--". After it, the text may start with '-'. A lone "-"
// is always the text. Exactly one text is allowed.
int cmdSearch(const CliContext& ctx, const std::vector<std::string>& args) {
    bool json = false;
    bool optionsEnded = false;
    std::optional<std::string> text;
    for (const auto& a : args) {
        if (!optionsEnded && a == "--json")
            json = true;
        else if (!optionsEnded && a == "--")
            optionsEnded = true;
        else if (!optionsEnded && a.size() > 1 && a[0] == '-')
            throw UsageError{"unknown option '" + a + "'"};
        else if (!text)
            text = a;
        else
            throw UsageError{"takes one search text (quote it when it holds spaces)"};
    }
    if (!text)
        throw UsageError{"needs the text to search for"};

    TaskTree tree;
    if (!loadTreeReadOnly(ctx, "search", tree))
        return kExitFailure;
    // The window-state names from the data directory let filaDetalle render the state column as
    // words.
    const std::vector<std::string> estados = windowStateNames(ctx.home);
    const std::vector<NodeId> found = buscarNodos(tree, *text);

    if (json) {
        ctx.out << "[";
        for (std::size_t i = 0; i < found.size(); ++i) {
            const FilaDetalle row = filaDetalle(tree, found[i], estados);
            ctx.out << (i ? ",\n" : "\n") << "  {\"" << kColumnNames[0]
                    << "\": " << jsonString(row.key);
            for (std::size_t c = 0; c < row.columns.size(); ++c)
                ctx.out << ", \"" << kColumnNames[c + 1] << "\": " << jsonString(row.columns[c]);
            ctx.out << "}";
        }
        ctx.out << (found.empty() ? "]\n" : "\n]\n");
    } else {
        for (std::size_t c = 0; c < 8; ++c)
            ctx.out << (c ? "\t" : "") << kColumnNames[c];
        ctx.out << "\n";
        for (NodeId id : found) {
            const FilaDetalle row = filaDetalle(tree, id, estados);
            ctx.out << tsvField(row.key);
            for (const auto& col : row.columns)
                ctx.out << "\t" << tsvField(col);
            ctx.out << "\n";
        }
    }
    // With no match, the empty array or the header line is still printed, and the exit status is
    // kExitFailure.
    if (found.empty()) {
        ctx.err << "tarvelo-cli search: no entry holds \"" << *text << "\"\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace tarvelo::cli
