// The bookmark-file export: the file as browsers write it, read back by the
// bookmark import and by a reader of one tag to a line, and the dates of the
// last-visit field.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ImportTestTree.h"
#include "common/SafeFile.h"
#include "import/CharacterReferences.h"
#include "import/ExportarBookmarks.h"
#include "import/ImportarBookmarks.h"
#include "import/VisitDate.h"
#include "support/TempDir.h"
#include "tree/Tag.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::addRootFolder;
using tarvelo::test::describe;
using tarvelo::test::TempDir;

namespace {

class Export : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
};

NodeId addFolder(TaskTree& t, NodeId parent, const std::string& key, const std::string& name,
                 const std::string& tag = "|||||0") {
    const NodeId id = t.addChild(parent, key, name, IMG_CARPETA);
    t.setTag(id, tag);
    return id;
}

NodeId addPage(TaskTree& t, NodeId parent, const std::string& key, const std::string& name,
               const std::string& tag) {
    const NodeId id = t.addChild(parent, key, name, IMG_PAGINA);
    t.setTag(id, tag);
    return id;
}

// A small tree with every kind of text a field can hold.
TaskTree smallTree() {
    TaskTree t;
    addRootFolder(t);
    const NodeId r = t.root();
    const NodeId f = addFolder(t, r, "C2", "Reading & \"Notes\"", "|Folder\r\nnotes||||2");
    addPage(t, f, "P2", "Tom & Jerry <classic>",
            "https://example.org/?q=tom&jerry|Cats & mice\r\nsecond line| cartoons , old ;x|my "
            "notes|2023-11-14 22:21|2");
    addPage(t, f, "P3", "  padded name\t", "https://plain.example/| padded |||13/11/2023 10:05|0");
    addPage(t, r, "P4", "Café €", "https://café.example/\"q\"|||||(never)|1");
    addFolder(t, r, "C3", "Empty");
    return t;
}

TEST_F(Export, WritesTheFileAsBrowsersDo) {
    const TaskTree t = smallTree();
    ExportResult counts;
    const std::string text = bookmarkFileText(t, t.root(), DateOrder::DayMonthYear, &counts);
    EXPECT_EQ(counts.folders, 2);
    EXPECT_EQ(counts.pages, 3);
    // Folders carry the time of the export, the one value that changes.
    std::string fixed = text;
    for (std::size_t p = fixed.find("<H3 ADD_DATE=\""); p != std::string::npos;
         p = fixed.find("<H3 ADD_DATE=\"", p + 1)) {
        const std::size_t start = p + 14;
        fixed.replace(start, fixed.find('"', start) - start, "T");
    }
    EXPECT_EQ(fixed,
              "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
              "<!-- This is an automatically generated file.\r\n"
              "     It will be read and overwritten.\r\n"
              "     DO NOT EDIT! -->\r\n"
              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
              "<TITLE>Bookmarks</TITLE>\r\n"
              "<H1>Tareas</H1>\r\n"
              "<DL><p>\r\n"
              "    <DT><H3 ADD_DATE=\"T\">Reading &amp; &quot;Notes&quot;</H3>\r\n"
              "<DD>Folder&#13;&#10;notes\r\n"
              "    <DL><p>\r\n"
              "        <DT><A HREF=\"https://example.org/?q=tom&amp;jerry\" "
              "ADD_DATE=\"1700000460\" LAST_VISIT=\"1700000460\" "
              "TAGS=\"cartoons,old,x\">Tom &amp; Jerry &lt;classic&gt;</A>\r\n"
              "<DD>Cats &amp; mice&#13;&#10;second line\r\n"
              "        <DT><A HREF=\"https://plain.example/\" ADD_DATE=\"1699869900\" "
              "LAST_VISIT=\"1699869900\">&#32;&#32;padded name&#9;</A>\r\n"
              "<DD>&#32;padded&#32;\r\n"
              "    </DL><p>\r\n"
              "    <DT><A HREF=\"https://café.example/&quot;q&quot;\">Café €</A>\r\n"
              "    <DT><H3 ADD_DATE=\"T\">Empty</H3>\r\n"
              "    <DL><p>\r\n"
              "    </DL><p>\r\n"
              "</DL><p>\r\n");
}

// What a reader of one tag to a line makes of the file, taking each text as
// it stands: the heading without its tags, a folder's name after the first
// ">" that follows the line's first quote, a link's address between the
// line's first two quotes and its name up to the line's last four
// characters, a description from the line's fifth character. Lines end at
// carriage returns.
std::string readLineByLine(const std::string& file) {
    std::string out;
    int depth = 0;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\r', start);
        if (end == std::string::npos)
            end = file.size();
        std::string line = file.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '\n')
            line.erase(0, 1);
        const auto indent = std::string(static_cast<std::size_t>(depth) * 2, ' ');
        if (line.find("<H1>") != std::string::npos) {
            out += "heading " + line.substr(4, line.size() - 9) + "\n";
            ++depth;
        } else if (line.find("</DL>") != std::string::npos) {
            --depth;
        } else if (line.find("<DT>") != std::string::npos &&
                   line.find("<H3 ") != std::string::npos) {
            const std::size_t g = line.find('>', line.find('"'));
            out += indent + "folder " + line.substr(g + 1, line.find('<', g) - g - 1) + "\n";
            ++depth;
        } else if (line.find("<DT>") != std::string::npos &&
                   line.find("<A HREF=") != std::string::npos) {
            const std::size_t q = line.find('"');
            const std::size_t g = line.find('>', q);
            out += indent + "page " + line.substr(g + 1, line.size() - 4 - g - 1) + " <" +
                   line.substr(q + 1, line.find('"', q + 1) - q - 1) + ">\n";
        } else if (line.find("<DD>") != std::string::npos) {
            out += indent + "description " + line.substr(4) + "\n";
        }
    }
    return out;
}

TEST_F(Export, AReaderOfOneTagToALineFindsEveryEntry) {
    const TaskTree t = smallTree();
    const std::string read = readLineByLine(bookmarkFileText(t, t.root(), DateOrder::DayMonthYear));
    // Folders open a level, and the closing tags close it again.
    EXPECT_EQ(read,
              "heading Tareas\n"
              "  folder Reading &amp; &quot;Notes&quot;\n"
              "    description Folder&#13;&#10;notes\n"
              "    page Tom &amp; Jerry &lt;classic&gt; <https://example.org/?q=tom&amp;jerry>\n"
              "    description Cats &amp; mice&#13;&#10;second line\n"
              "    page &#32;&#32;padded name&#9; <https://plain.example/>\n"
              "    description &#32;padded&#32;\n"
              "  page Café € <https://café.example/&quot;q&quot;>\n"
              "  folder Empty\n");
}

// A tree of 2 000 entries: folders up to four deep, every text kind in names,
// descriptions with line breaks, keywords, and last visits in the program's
// stamp forms.
TaskTree bigTree() {
    TaskTree t;
    addRootFolder(t);
    const NodeId top = addFolder(t, t.root(), "C2", "Exported");
    std::vector<NodeId> folders{top};
    const char* names[] = {"plain",     "a & b",   "<tag>",    "\"quoted\"",
                           "  spaced ", "ñandú €", "tab\there"};
    const char* visits[] = {"", "2024-02-29 23:59", "5/3/26 14:07", "5 Mar 2026 14:07:09",
                            "(never)"};
    int folderNo = 3;
    int pageNo = 2;
    for (int i = 0; t.size() < 2000; ++i) {
        const NodeId parent = folders[static_cast<std::size_t>(i * 7919) % folders.size()];
        int depth = 0;
        for (NodeId up = parent; up != top; up = t.node(up).parent)
            ++depth;
        const std::string name = std::string(names[i % 7]) + " " + std::to_string(i);
        if (i % 9 == 0 && depth < 4) {
            folders.push_back(addFolder(t, parent, hexKey('C', folderNo++), name,
                                        "|folder " + std::to_string(i) + "\r\nline two||||0"));
        } else {
            const std::string description =
                i % 3 == 0 ? "" : "first & <second>\r\n\"third\" " + std::to_string(i);
            const std::string keywords = i % 4 == 0 ? "" : "k" + std::to_string(i % 5) + ", shared";
            addPage(t, parent, hexKey('P', pageNo++), name,
                    "https://site" + std::to_string(i % 13) + ".example/p?i=" + std::to_string(i) +
                        "&x=\"y\"|" + description + "|" + keywords + "||" + visits[i % 5] + "|2");
        }
    }
    t.ordenarHijos(top);  // the import orders the folder it makes
    return t;
}

TEST_F(Export, AnExportOf2000EntriesImportsBackToTheSameTree) {
    const TaskTree original = bigTree();
    ASSERT_EQ(original.size(), 2000u);
    TempDir dir;
    const NodeId top = original.find("C2");
    const ExportResult written =
        ExportarBookmarks(original, top, dir / "out/bookmark.htm", DateOrder::DayMonthYear);
    ASSERT_FALSE(written.exported()) << "the folder out/ does not exist yet";
    fs::create_directories(dir / "out");
    const ExportResult r =
        ExportarBookmarks(original, top, dir / "out/bookmark.htm", DateOrder::DayMonthYear);
    ASSERT_TRUE(r.exported()) << r.detail;
    EXPECT_EQ(r.folders + r.pages, 1998);

    TaskTree back;
    addRootFolder(back);
    const ImportResult in = ImportarBookmarks(back, dir / "out");
    ASSERT_EQ(in.status, ImportStatus::Imported) << in.detail;
    EXPECT_EQ(in.folders, r.folders);
    EXPECT_EQ(in.pages, r.pages);

    // Same shape, names, addresses, descriptions and keywords; the last visit
    // is the same time where the stamp was a date, and empty where not.
    std::vector<std::pair<NodeId, NodeId>> pending{{top, in.root}};
    std::size_t compared = 0;
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        const TaskNode& x = original.node(a);
        const TaskNode& y = back.node(b);
        ++compared;
        ASSERT_EQ(x.text, y.text);
        ASSERT_EQ(x.isFolder(), y.isFolder()) << x.text;
        const auto fx = tag::split(x.tag);
        const auto fy = tag::split(y.tag);
        if (a != top) {
            ASSERT_EQ(fy.size(), 6u) << y.tag;
            EXPECT_EQ(fx[0], fy[0]) << x.text;
            EXPECT_EQ(fx[1], fy[1]) << x.text;
            EXPECT_EQ(fx[2], fy[2]) << x.text;
            if (x.isPage()) {
                const auto tx = parseVisitDate(fx[4], DateOrder::DayMonthYear);
                const auto ty = parseVisitDate(fy[4], DateOrder::DayMonthYear);
                EXPECT_EQ(tx.has_value(), !fy[4].empty()) << x.text << ": " << fx[4];
                ASSERT_EQ(tx.has_value(), ty.has_value()) << fx[4] << " came back as " << fy[4];
                if (tx) {
                    EXPECT_EQ(*tx / 60, *ty / 60) << fx[4] << " came back as " << fy[4];
                }
            }
        }
        ASSERT_EQ(x.children.size(), y.children.size()) << x.text;
        for (std::size_t i = 0; i < x.children.size(); ++i)
            pending.emplace_back(x.children[i], y.children[i]);
    }
    EXPECT_EQ(compared, 1999u);
}

TEST_F(Export, WritesNothingForAPageOrAnUnwritableFile) {
    const TaskTree t = smallTree();
    TempDir dir;
    const fs::path file = dir.write("bookmarks.html", "the old file");
    EXPECT_EQ(ExportarBookmarks(t, t.find("P2"), file, DateOrder::DayMonthYear).status,
              ExportStatus::NotAFolder);
    EXPECT_EQ(ExportarBookmarks(t, kNoNode, file, DateOrder::DayMonthYear).status,
              ExportStatus::NotAFolder);
    if (::geteuid() != 0) {
        ::chmod(dir.path().c_str(), 0500);
        const ExportResult r = ExportarBookmarks(t, t.root(), file, DateOrder::DayMonthYear);
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(r.status, ExportStatus::NotWritten);
        EXPECT_FALSE(r.detail.empty());
    }
    const ExportResult intoFolder =
        ExportarBookmarks(t, t.root(), dir.path(), DateOrder::DayMonthYear);
    EXPECT_EQ(intoFolder.status, ExportStatus::NotWritten);
    EXPECT_EQ(dir.read("bookmarks.html"), "the old file");
}

TEST(VisitDate, ReadsTheStampsOfTheProgramAndOfImports) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const auto at = [](int y, int mo, int d, int h, int mi, int s) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        return std::optional<std::time_t>(::timegm(&tm));
    };
    using O = DateOrder;
    const std::optional<std::time_t> none;
    const struct {
        const char* text;
        DateOrder order;
        std::optional<std::time_t> expected;
    } kCases[] = {
        {"2024-02-29 23:59", O::MonthDayYear, at(2024, 2, 29, 23, 59, 0)},  // an import's stamp
        {"5/3/26 14:07", O::DayMonthYear, at(2026, 3, 5, 14, 7, 0)},        // es_ES
        {"3/5/26 2:07 PM", O::MonthDayYear, at(2026, 3, 5, 14, 7, 0)},      // en_US
        {"3/5/26 12:07 AM", O::MonthDayYear, at(2026, 3, 5, 0, 7, 0)},
        {"3/5/26 2:07\u202FPM", O::MonthDayYear, at(2026, 3, 5, 14, 7, 0)},
        {"05.03.26 14:07", O::DayMonthYear, at(2026, 3, 5, 14, 7, 0)},       // de_DE
        {"05/03/2026 14:07", O::DayMonthYear, at(2026, 3, 5, 14, 7, 0)},     // en_GB
        {"2026/03/05 14:07", O::DayMonthYear, at(2026, 3, 5, 14, 7, 0)},     // ja_JP
        {"5 Mar 2026 14:07:09", O::MonthDayYear, at(2026, 3, 5, 14, 7, 9)},  // the C locale
        {"13/11/2023 10:05", O::MonthDayYear, at(2023, 11, 13, 10, 5, 0)},   // no 13th month
        {"13/11/2023", O::DayMonthYear, at(2023, 11, 13, 0, 0, 0)},
        {"1/1/99 0:00", O::DayMonthYear, at(1999, 1, 1, 0, 0, 0)},
        {"", O::DayMonthYear, none},
        {"(never)", O::DayMonthYear, none},          // a placeholder
        {"31/4/2026 10:00", O::DayMonthYear, none},  // no such day
        {"5/3 14:07", O::DayMonthYear, none},
        {"5/3/26 25:07", O::DayMonthYear, none},
        {"5/3/26 14:07 PM", O::DayMonthYear, none},
        {"1/2/3/4", O::DayMonthYear, none},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(parseVisitDate(c.text, c.order), c.expected) << c.text;
    EXPECT_EQ(formatVisitDate(*at(2023, 11, 14, 22, 21, 40)), "2023-11-14 22:21");
}

TEST(VisitDate, TakesTheOrderOfADatePattern) {
    const struct {
        const char* pattern;
        DateOrder order;
    } kCases[] = {
        {"d/M/yy", DateOrder::DayMonthYear},     {"M/d/yy", DateOrder::MonthDayYear},
        {"yyyy-MM-dd", DateOrder::YearMonthDay}, {"dd.MM.yy", DateOrder::DayMonthYear},
        {"%m/%d/%y", DateOrder::MonthDayYear},   {"%d.%m.%Y", DateOrder::DayMonthYear},
        {"%D", DateOrder::MonthDayYear},         {"%F", DateOrder::YearMonthDay},
        {"%e/%m/%Y", DateOrder::DayMonthYear},   {"", DateOrder::DayMonthYear},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(dateOrderOfPattern(c.pattern), c.order) << c.pattern;
}

}  // namespace
