#include "import/ExportarBookmarks.h"

#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

#include "common/SafeFile.h"
#include "import/ImportTag.h"
#include "tree/Tag.h"

namespace tarvelo {
namespace {

// CR LF: a reader that ends lines at carriage returns only, as old ones do,
// still finds one tag to a line.
constexpr std::string_view kEol = "\r\n";

// Text as HTML character data or attribute value. Line breaks become
// character references, so that a description stays on its line; so do
// blanks at either end, which a line-by-line reader would trim away.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool edge = i < first || i >= last;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case ' ':
                out += edge ? "&#32;" : " ";
                break;
            case '\t':
                out += edge ? "&#9;" : "\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string field(const std::vector<std::string>& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

class Writer {
  public:
    Writer(const TaskTree& tree, DateOrder order, ExportResult& counts)
        : tree_(tree), order_(order), counts_(counts) {}

    std::string file(NodeId folder) {
        const TaskNode& top = tree_.node(folder);
        out_ += "<!DOCTYPE NETSCAPE-Bookmark-file-1>";
        out_ += kEol;
        out_ += "<!-- This is an automatically generated file.";
        out_ += kEol;
        out_ += "     It will be read and overwritten.";
        out_ += kEol;
        out_ += "     DO NOT EDIT! -->";
        out_ += kEol;
        out_ += R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">)";
        out_ += kEol;
        out_ += "<TITLE>Bookmarks</TITLE>";
        out_ += kEol;
        // The heading alone on its line: a reader may cut the tags off by length.
        out_ += "<H1>" + escaped(top.text) + "</H1>";
        out_ += kEol;
        contents(folder, 0);
        return std::move(out_);
    }

  private:
    void contents(NodeId folder, int depth) {
        indent(depth);
        out_ += "<DL><p>";
        out_ += kEol;
        for (NodeId child : tree_.node(folder).children) {
            const TaskNode& n = tree_.node(child);
            if (n.isFolder())
                subfolder(child, depth + 1);
            else
                page(n, depth + 1);
        }
        indent(depth);
        out_ += "</DL><p>";
        out_ += kEol;
    }

    void subfolder(NodeId id, int depth) {
        const TaskNode& n = tree_.node(id);
        const auto fields = tag::split(n.tag);
        ++counts_.folders;
        indent(depth);
        // An attribute with a quoted value: a reader that finds the name after
        // the first ">" following the first quote needs one. A folder has no
        // date of its own; the export's time is what a browser takes for none.
        out_ += "<DT><H3 ADD_DATE=\"" + std::to_string(dateOf(field(fields, 4)).value_or(now_)) +
                "\">" + escaped(n.text) + "</H3>";
        out_ += kEol;
        description(field(fields, 1));
        contents(id, depth);
    }

    void page(const TaskNode& n, int depth) {
        const auto fields = tag::split(n.tag);
        ++counts_.pages;
        indent(depth);
        out_ += "<DT><A HREF=\"" + escaped(field(fields, 0)) + "\"";
        if (const auto visit = dateOf(field(fields, 4))) {
            // The page was added by its last visit at the latest.
            const std::string t = std::to_string(*visit);
            out_ += " ADD_DATE=\"" + t + "\" LAST_VISIT=\"" + t + "\"";
        }
        if (const std::string tags = tagsOfKeywords(field(fields, 2)); !tags.empty())
            out_ += " TAGS=\"" + escaped(tags) + "\"";
        out_ += ">" + escaped(n.text) + "</A>";
        out_ += kEol;
        description(field(fields, 1));
    }

    // In the first column: a reader may take the text from the line's fifth
    // character on.
    void description(const std::string& text) {
        if (text.empty())
            return;
        out_ += "<DD>" + escaped(text);
        out_ += kEol;
    }

    std::optional<std::time_t> dateOf(const std::string& text) const {
        if (text.empty())
            return std::nullopt;
        const auto t = parseVisitDate(text, order_);
        if (t && *t < 0)
            return std::nullopt;
        return t;
    }

    void indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 4, ' '); }

    const TaskTree& tree_;
    DateOrder order_;
    ExportResult& counts_;
    std::time_t now_ = std::time(nullptr);
    std::string out_;
};

}  // namespace

std::string bookmarkFileText(const TaskTree& tree, NodeId folder, DateOrder order,
                             ExportResult* counts) {
    ExportResult ignored;
    Writer writer(tree, order, counts ? *counts : ignored);
    return writer.file(folder);
}

ExportResult ExportarBookmarks(const TaskTree& tree, NodeId folder,
                               const std::filesystem::path& file, DateOrder order) {
    ExportResult result;
    if (folder == kNoNode || !tree.contains(folder) || !tree.node(folder).isFolder()) {
        result.status = ExportStatus::NotAFolder;
        result.detail = "there is no such folder in the tree";
        return result;
    }
    const std::string text = bookmarkFileText(tree, folder, order, &result);
    const SaveResult saved = saveFileAtomically(file, text);
    if (!saved.ok) {
        result.status = ExportStatus::NotWritten;
        result.detail = saved.error;
        return result;
    }
    result.status = ExportStatus::Exported;
    return result;
}

}  // namespace tarvelo
