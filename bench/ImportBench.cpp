// Importing a large bookmark file, a large favourites folder, and the same
// 10 000 links from a Firefox and a Chromium profile; exporting them again.
//
//   bench_import                       run the benchmarks
//   bench_import --write-fixtures DIR  only write the generated files to DIR
//                                      (DIR/bookmarks/bookmarks.html,
//                                      DIR/favourites/, DIR/firefox/places.sqlite
//                                      with its -wal, DIR/chromium/Bookmarks),
//                                      to time other tools on them

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "import/ExportarBookmarks.h"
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

// The tables of places.sqlite that hold bookmarks, as firefox-esr 153 makes them.
constexpr const char* kPlacesSchema = R"sql(
PRAGMA page_size = 32768;
PRAGMA journal_mode = WAL;
PRAGMA wal_autocheckpoint = 0;
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,
  rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL,
  typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL,
  last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL,
  url_hash INTEGER DEFAULT 0 NOT NULL, description TEXT, preview_image_url TEXT,
  site_name TEXT, origin_id INTEGER, recalc_frecency INTEGER NOT NULL DEFAULT 0,
  alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);
CREATE INDEX moz_places_url_hashindex ON moz_places (url_hash);
CREATE UNIQUE INDEX moz_places_guid_uniqueindex ON moz_places (guid);
CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,
  parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT,
  dateAdded INTEGER, lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0,
  syncChangeCounter INTEGER NOT NULL DEFAULT 1);
CREATE INDEX moz_bookmarks_itemindex ON moz_bookmarks (fk, type);
CREATE INDEX moz_bookmarks_parentindex ON moz_bookmarks (parent, position);
CREATE UNIQUE INDEX moz_bookmarks_guid_uniqueindex ON moz_bookmarks (guid);
CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY AUTOINCREMENT, keyword TEXT UNIQUE,
  place_id INTEGER, post_data TEXT);
CREATE TABLE moz_items_annos (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL,
  anno_attribute_id INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0,
  expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, dateAdded INTEGER DEFAULT 0,
  lastModified INTEGER DEFAULT 0);
CREATE TABLE moz_anno_attributes (id INTEGER PRIMARY KEY, name VARCHAR(32) UNIQUE NOT NULL);
INSERT INTO moz_bookmarks (id, type, parent, position, title, guid) VALUES
  (1, 2, 0, 0, '', 'root________'), (2, 2, 1, 0, 'menu', 'menu________'),
  (3, 2, 1, 1, 'toolbar', 'toolbar_____'), (4, 2, 1, 2, 'tags', 'tags________'),
  (5, 2, 1, 3, 'unfiled', 'unfiled_____'), (6, 2, 1, 4, 'mobile', 'mobile______');
)sql";

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::cerr << "places.sqlite: " << (error ? error : "?") << "\n";
        std::exit(1);
    }
}

// The links of the bookmark file in a places.sqlite: 100 folders of 100
// links in the menu, every fourth with a subfolder, a visit on every third
// link, a tag on every tenth. The last 1 000 links are still in the
// write-ahead log, as while the browser runs: the files are copied before
// the connection closes, which would fold the log in.
void writePlaces(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path work = dir / "work";
    fs::create_directories(work);
    sqlite3* db = nullptr;
    sqlite3_open((work / "places.sqlite").c_str(), &db);
    exec(db, kPlacesSchema);
    exec(db,
         "INSERT INTO moz_bookmarks (id, type, parent, position, title, guid) "
         "VALUES (7, 2, 4, 0, 'reading', 'tagreading01')");
    sqlite3_stmt* place = nullptr;
    sqlite3_stmt* mark = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO moz_places (id, url, title, last_visit_date, guid) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)",
                       -1, &place, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, "
                       "guid) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       -1, &mark, nullptr);
    int id = 100;
    const auto bookmark = [&](int type, int fk, int parent, int position, const std::string& t) {
        sqlite3_bind_int(mark, 1, ++id);
        sqlite3_bind_int(mark, 2, type);
        if (fk)
            sqlite3_bind_int(mark, 3, fk);
        else
            sqlite3_bind_null(mark, 3);
        sqlite3_bind_int(mark, 4, parent);
        sqlite3_bind_int(mark, 5, position);
        sqlite3_bind_text(mark, 6, t.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(mark, 7, ("b" + std::to_string(id)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(mark);
        sqlite3_reset(mark);
        return id;
    };
    exec(db, "BEGIN");
    int link = 0;
    for (int f = 0; f < 100; ++f) {
        if (f == 90) {
            exec(db, "COMMIT");
            exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
            exec(db, "BEGIN");
        }
        const int folder = bookmark(2, 0, 2, f, "Folder " + std::to_string(f) + " & more");
        int sub = 0;
        for (int i = 0; i < 100; ++i, ++link) {
            if (f % 4 == 0 && i == 50)
                sub = bookmark(2, 0, folder, 50, "Subfolder");
            const std::string url = "https://www.site" + std::to_string(link) +
                                    ".example/path/to/page?id=" + std::to_string(link) + "&lang=en";
            sqlite3_bind_int(place, 1, link + 1);
            sqlite3_bind_text(place, 2, url.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(place, 3, "t", -1, SQLITE_STATIC);
            if (link % 3 == 0)
                sqlite3_bind_int64(place, 4, 1700000000000000LL + link);
            else
                sqlite3_bind_null(place, 4);
            sqlite3_bind_text(place, 5, ("p" + std::to_string(link)).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(place);
            sqlite3_reset(place);
            const std::string name = "Page number " + std::to_string(link) + " – a café title";
            if (sub)
                bookmark(1, link + 1, sub, i - 50, name);
            else
                bookmark(1, link + 1, folder, i, name);
            if (link % 10 == 0)
                bookmark(1, link + 1, 7, link / 10, "");
        }
    }
    exec(db, "COMMIT");
    sqlite3_finalize(place);
    sqlite3_finalize(mark);
    fs::copy_file(work / "places.sqlite", dir / "places.sqlite");
    fs::copy_file(work / "places.sqlite-wal", dir / "places.sqlite-wal");
    sqlite3_close(db);
    fs::remove_all(work);
}

// The same links in a Chromium Bookmarks file, on the bookmark bar.
void writeChromium(const fs::path& dir) {
    std::string s =
        "{\n   \"checksum\": \"00000000000000000000000000000000\",\n   \"roots\": {\n"
        "      \"bookmark_bar\": {\n         \"children\": [ ";
    int link = 0;
    const auto url = [&](int n) {
        return "{\"date_added\": \"13345678901234567\", \"date_last_used\": \"" +
               std::string(n % 3 == 0 ? "13346000000000000" : "0") + "\", \"guid\": \"g" +
               std::to_string(n) + "\", \"id\": \"" + std::to_string(n + 1000) +
               "\", \"name\": \"Page number " + std::to_string(n) +
               " – a café title\", \"type\": \"url\", \"url\": \"https://www.site" +
               std::to_string(n) + ".example/path/to/page?id=" + std::to_string(n) + "&lang=en\"}";
    };
    for (int f = 0; f < 100; ++f) {
        s += std::string(f ? ", " : "") + "{\"children\": [ ";
        for (int i = 0; i < 100; ++i, ++link) {
            if (f % 4 == 0 && i == 50)
                s += ", {\"children\": [ ";
            else if (i)
                s += ", ";
            s += url(link);
        }
        if (f % 4 == 0)
            s += " ], \"date_added\": \"13345678901234567\", \"guid\": \"s" + std::to_string(f) +
                 "\", \"id\": \"" + std::to_string(f + 500) +
                 "\", \"name\": \"Subfolder\", \"type\": \"folder\"}";
        s += " ], \"date_added\": \"13345678901234567\", \"guid\": \"f" + std::to_string(f) +
             "\", \"id\": \"" + std::to_string(f + 100) + "\", \"name\": \"Folder " +
             std::to_string(f) + " & more\", \"type\": \"folder\"}";
    }
    s += " ],\n         \"date_added\": \"13345678900000000\", \"guid\": "
         "\"0bc5d13f-2cba-5d74-951f-3f233fe6c908\", \"id\": \"1\", \"name\": "
         "\"Bookmarks bar\", \"type\": \"folder\"\n      }\n   },\n   \"version\": 1\n}\n";
    writeFile(dir / "Bookmarks", s);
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

// The same links from a Firefox profile: the private copy of the database and
// its log, SQLite's recovery of the log, the queries, the tree.
void BM_ImportFirefoxProfile(benchmark::State& state) {
    for (auto _ : state) {
        TaskTree tree;
        tree.addRoot("CR", "Tareas", IMG_RAIZ);
        const ImportResult r = ImportarBookmarks(tree, fixtures / "firefox");
        if (r.pages != kLinks)
            state.SkipWithError(("not every link was imported: " + r.detail).c_str());
        benchmark::DoNotOptimize(r);
    }
    state.counters["links"] = kLinks;
}
BENCHMARK(BM_ImportFirefoxProfile)->Unit(benchmark::kMillisecond);

void BM_ImportChromiumProfile(benchmark::State& state) {
    for (auto _ : state) {
        TaskTree tree;
        tree.addRoot("CR", "Tareas", IMG_RAIZ);
        const ImportResult r = ImportarBookmarks(tree, fixtures / "chromium");
        if (r.pages != kLinks)
            state.SkipWithError(("not every link was imported: " + r.detail).c_str());
        benchmark::DoNotOptimize(r);
    }
    state.counters["links"] = kLinks;
}
BENCHMARK(BM_ImportChromiumProfile)->Unit(benchmark::kMillisecond);

// Writing the 10 000 imported links back out as a bookmark file, through the
// safe save.
void BM_ExportBookmarks(benchmark::State& state) {
    TaskTree tree;
    tree.addRoot("CR", "Tareas", IMG_RAIZ);
    ImportarBookmarks(tree, fixtures / "bookmarks");
    for (auto _ : state) {
        const ExportResult r =
            ExportarBookmarks(tree, tree.root(), fixtures / "export.html", DateOrder::DayMonthYear);
        if (r.pages != kLinks)
            state.SkipWithError(("not every link was exported: " + r.detail).c_str());
        benchmark::DoNotOptimize(r);
    }
    state.counters["links"] = kLinks;
}
BENCHMARK(BM_ExportBookmarks)->Unit(benchmark::kMillisecond);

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
    writePlaces(dir / "firefox");
    writeChromium(dir / "chromium");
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
