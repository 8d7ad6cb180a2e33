// Importing a large bookmark file and a large favourites folder.
//
//   bench_import                       run the benchmarks
//   bench_import --write-fixtures DIR  only write the generated files to DIR
//                                      (DIR/bookmarks/bookmarks.html and
//                                      DIR/favourites/), to time other tools on them

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "import/ImportarBookmarks.h"
#include "import/ImportarFavoritosIE.h"
#include "tree/TaskTree.h"

namespace fs = std::filesystem;
using namespace tarvelo;

namespace {

constexpr int kLinks = 10000;
constexpr int kShortcuts = 5000;

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file as Firefox exports it: 100 folders of 100 links, every fourth
// folder with a subfolder, dates on every entry, a favicon on every fifth
// link, a description on every tenth, character references here and there.
std::string bookmarkFile() {
    const std::string icon =
        "data:image/png;base64," + std::string(600, 'A') + "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ";
    std::string s =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n"
        "     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n";
    int link = 0;
    for (int f = 0; f < 100; ++f) {
        s += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000100\">Folder " +
             std::to_string(f) + " &amp; more</H3>\n    <DL><p>\n";
        for (int i = 0; i < 100; ++i, ++link) {
            const bool sub = (f % 4 == 0) && i == 50;
            if (sub)
                s += "        <DT><H3 ADD_DATE=\"1700000000\">Subfolder</H3>\n        <DL><p>\n";
            s += std::string(sub || (f % 4 == 0 && i > 50) ? "            " : "        ") +
                 "<DT><A HREF=\"https://www.site" + std::to_string(link) +
                 ".example/path/to/page?id=" + std::to_string(link) +
                 "&amp;lang=en\" ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\"";
            if (link % 5 == 0)
                s += " ICON_URI=\"https://www.site.example/favicon.ico\" ICON=\"" + icon + "\"";
            s += ">Page number " + std::to_string(link) + " &#8211; a caf&#233; title</A>\n";
            if (link % 10 == 0)
                s += "        <DD>A short description of page " + std::to_string(link) + "\n";
            if (f % 4 == 0 && i == 99)
                s += "        </DL><p>\n";
        }
        s += "    </DL><p>\n";
    }
    return s + "</DL>\n";
}

// 50 folders of 100 Internet shortcuts, CR LF as Windows writes them.
void writeFavourites(const fs::path& dir) {
    for (int n = 0; n < kShortcuts; ++n) {
        const fs::path folder = dir / ("Folder " + std::to_string(n / 100));
        writeFile(folder / ("Shortcut " + std::to_string(n) + ".url"),
                  "[DEFAULT]\r\nBASEURL=https://www.site" + std::to_string(n) +
                      ".example/\r\n[InternetShortcut]\r\nURL=https://www.site" +
                      std::to_string(n) + ".example/page?id=" + std::to_string(n) +
                      "\r\nIDList=\r\nIconIndex=0\r\nHotKey=0\r\n");
    }
}

fs::path fixtures;

void BM_ImportBookmarks(benchmark::State& state) {
    for (auto _ : state) {
        TaskTree tree;
        tree.addRoot("CR", "Tareas", IMG_RAIZ);
        const ImportResult r = ImportarBookmarks(tree, fixtures / "bookmarks");
        if (r.pages != kLinks)
            state.SkipWithError("not every link was imported");
        benchmark::DoNotOptimize(r);
    }
    state.counters["links"] = kLinks;
}
BENCHMARK(BM_ImportBookmarks)->Unit(benchmark::kMillisecond);

void BM_ImportFavourites(benchmark::State& state) {
    for (auto _ : state) {
        TaskTree tree;
        tree.addRoot("CR", "Tareas", IMG_RAIZ);
        const ImportResult r = ImportarFavoritosIE(tree, fixtures / "favourites");
        if (r.pages != kShortcuts)
            state.SkipWithError("not every shortcut was imported");
        benchmark::DoNotOptimize(r);
    }
    state.counters["shortcuts"] = kShortcuts;
}
BENCHMARK(BM_ImportFavourites)->Unit(benchmark::kMillisecond);

void writeFixtures(const fs::path& dir) {
    writeFile(dir / "bookmarks/bookmarks.html", bookmarkFile());
    writeFavourites(dir / "favourites");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-fixtures") == 0) {
        writeFixtures(argv[2]);
        return 0;
    }
    std::string pattern = (fs::temp_directory_path() / "tarvelo-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    fixtures = pattern;
    writeFixtures(fixtures);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(fixtures);
    return 0;
}
