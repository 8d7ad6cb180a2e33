#include "import/FirefoxPlaces.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "common/SafeFile.h"
#include "import/ImportTag.h"

namespace fs = std::filesystem;

namespace tarvelo {
namespace {

constexpr std::string_view kMenuGuid = "menu________";
constexpr std::string_view kToolbarGuid = "toolbar_____";
constexpr std::string_view kTagsGuid = "tags________";
constexpr std::string_view kUnfiledGuid = "unfiled_____";
constexpr std::string_view kMobileGuid = "mobile______";

// Bookmark types of moz_bookmarks.
constexpr int kTypeBookmark = 1;
constexpr int kTypeFolder = 2;

// Copies that keep changing while they are made are tried again this often.
constexpr int kCopyAttempts = 5;

// A private folder for the copy, removed with everything in it at the end.
class PrivateFolder {
  public:
    PrivateFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvelo-places.XXXXXX";
        if (::mkdtemp(pattern.data()))  // mode 0700
            path_ = pattern;
    }
    ~PrivateFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct FileState {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};

    bool operator==(const FileState& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileState stateOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// Copies a regular file into a new file (never through a link); the source
// is only read. An error text, empty when done.
std::string copyFile(const fs::path& from, const fs::path& to) {
    // Never waits on a FIFO put in the file's place since it was looked at.
    bool missing = false;
    std::string readError;
    const int in = openRegularFile(from, SIZE_MAX, missing, readError);
    if (in < 0)
        return missing ? "cannot read " + from.string() : readError;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return "cannot copy " + from.string() + ": " + std::strerror(err);
    }
    std::string error;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "cannot read " + from.string() + ": " + std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        const char* p = buf.data();
        ssize_t left = n;
        while (left > 0) {
            const ssize_t w = ::write(out, p, static_cast<std::size_t>(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                error = "cannot copy " + from.string() + ": " + std::strerror(errno);
                break;
            }
            p += w;
            left -= w;
        }
        if (!error.empty())
            break;
    }
    ::close(in);
    if (::close(out) != 0 && error.empty())
        error = "cannot copy " + from.string() + ": " + std::strerror(errno);
    return error;
}

// Copies the database and its write-ahead log as one consistent pair: when
// either changed while they were copied (the browser wrote or checkpointed),
// they are copied again. The index of the log (-shm) is not copied: it is
// rebuilt from the log itself, while a copy of it could describe another
// state of the log.
std::string copyDatabase(const fs::path& profile, const fs::path& into) {
    const fs::path db = profile / kFirefoxPlacesFile;
    const fs::path wal = profile / (std::string(kFirefoxPlacesFile) + "-wal");
    const fs::path dbCopy = into / kFirefoxPlacesFile;
    const fs::path walCopy = into / (std::string(kFirefoxPlacesFile) + "-wal");
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        const FileState dbBefore = stateOf(db);
        const FileState walBefore = stateOf(wal);
        if (!dbBefore.exists)
            return "cannot read " + db.string();
        std::error_code ec;
        fs::remove(walCopy, ec);
        if (std::string e = copyFile(db, dbCopy); !e.empty())
            return e;
        if (walBefore.exists)
            if (std::string e = copyFile(wal, walCopy); !e.empty())
                return e;
        if (stateOf(db) == dbBefore && stateOf(wal) == walBefore)
            break;
        // A browser that keeps writing all along: the last copy is read as
        // it stands (the log's checksums keep a half-written transaction out).
    }
    return {};
}

using Param = std::variant<std::int64_t, std::string_view>;

class Database {
  public:
    explicit Database(const fs::path& file) {
        // Read-write on the private copy: a database in write-ahead-log mode
        // can only be opened with its log when its index can be made.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            fail();
        else
            sqlite3_busy_timeout(db_, 2000);
        // The copy is thrown away: no flushes to disk, and no folding of the
        // log into it at the end.
        if (ok()) {
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        }
    }
    ~Database() { sqlite3_close_v2(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Runs sql with the parameters bound in order and calls row(stmt) for
    // every row. False (error set) when the statement fails.
    template <typename Row>
    bool query(const char* sql, const std::vector<Param>& params, Row&& row) {
        if (!ok())
            return false;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            fail();
            sqlite3_finalize(stmt);
            return false;
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            if (const auto* number = std::get_if<std::int64_t>(&params[i]))
                sqlite3_bind_int64(stmt, n, *number);
            else if (const auto* text = std::get_if<std::string_view>(&params[i]))
                sqlite3_bind_text(stmt, n, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            row(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            fail();
            return false;
        }
        return true;
    }

  private:
    void fail() {
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        if (error_.empty())
            error_ = "unknown error";
    }

    sqlite3* db_ = nullptr;
    std::string error_;
};

std::string text(sqlite3_stmt* stmt, int column) {
    const auto* p = sqlite3_column_text(stmt, column);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
             : std::string();
}

struct Row {
    std::int64_t id = 0;
    int type = 0;
    std::int64_t parent = 0;
    std::int64_t place = 0;
    std::string title;
    std::string url;
    bool hasUrl = false;
    std::optional<std::time_t> lastVisit;
};

class PlacesReader {
  public:
    explicit PlacesReader(Database& db) : db_(db) {}

    ProfileRead read() {
        ProfileRead out;
        if (!readRows() || !readTags() || !readKeywords() || !readDescriptions()) {
            out.error = db_.error();
            return out;
        }
        const auto menu = roots_.find(std::string(kMenuGuid));
        if (menu == roots_.end()) {
            out.error = "it has no bookmarks menu";
            return out;
        }
        ProfileBookmarks bookmarks;
        ProfileEntry head;
        head.folder = true;
        head.name = "Bookmarks Menu";
        bookmarks.add(std::move(head));
        addChildren(bookmarks, menu->second, 0);
        // The roots the export puts in the menu, named as it names them, when
        // they hold anything at all.
        const std::pair<std::string_view, const char*> kFolders[] = {
            {kToolbarGuid, "Bookmarks Toolbar"},
            {kUnfiledGuid, "Other Bookmarks"},
            {kMobileGuid, "Mobile Bookmarks"},
        };
        for (const auto& [guid, name] : kFolders) {
            const auto root = roots_.find(std::string(guid));
            if (root == roots_.end() || children_[root->second].empty())
                continue;
            ProfileEntry folder;
            folder.folder = true;
            folder.name = name;
            const std::size_t index = bookmarks.add(std::move(folder));
            bookmarks.entries[0].children.push_back(index);
            addChildren(bookmarks, root->second, index);
        }
        out.bookmarks = std::move(bookmarks);
        return out;
    }

  private:
    bool readRows() {
        return db_.query(
            "SELECT b.id, b.type, b.parent, b.fk, b.guid, IFNULL(b.title, ''), p.url, "
            "p.last_visit_date FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
            "ORDER BY b.parent, b.position, b.id",
            {}, [&](sqlite3_stmt* s) {
                Row r;
                r.id = sqlite3_column_int64(s, 0);
                r.type = sqlite3_column_int(s, 1);
                r.parent = sqlite3_column_int64(s, 2);
                r.place = sqlite3_column_int64(s, 3);
                const std::string guid = text(s, 4);
                r.title = text(s, 5);
                r.hasUrl = sqlite3_column_type(s, 6) != SQLITE_NULL;
                r.url = text(s, 6);
                if (sqlite3_column_type(s, 7) != SQLITE_NULL) {
                    const std::int64_t us = sqlite3_column_int64(s, 7);
                    if (us > 0)
                        r.lastVisit = static_cast<std::time_t>(us / 1000000);
                }
                const std::size_t index = rows_.size();
                children_[r.parent].push_back(index);
                if (guid == kMenuGuid || guid == kToolbarGuid || guid == kTagsGuid ||
                    guid == kUnfiledGuid || guid == kMobileGuid)
                    roots_[guid] = r.id;
                rows_.push_back(std::move(r));
            });
    }

    // Tags are folders under the tags root; a bookmark in one tags its place.
    // Listed by name, as the browser lists them.
    bool readTags() {
        const auto root = roots_.find(std::string(kTagsGuid));
        if (root == roots_.end())
            return true;
        std::map<std::int64_t, std::vector<std::string>> byPlace;
        const std::string rootId = std::to_string(root->second);
        const bool ok = db_.query(
            "SELECT b.fk, IFNULL(t.title, '') FROM moz_bookmarks b "
            "JOIN moz_bookmarks t ON t.id = b.parent "
            "WHERE t.parent = CAST(?1 AS INTEGER) AND b.type = CAST(?2 AS INTEGER)",
            {rootId, std::to_string(kTypeBookmark)},
            [&](sqlite3_stmt* s) { byPlace[sqlite3_column_int64(s, 0)].push_back(text(s, 1)); });
        for (auto& [place, tags] : byPlace) {
            std::sort(tags.begin(), tags.end());
            std::string csv;
            for (const auto& t : tags)
                csv += (csv.empty() ? "" : ",") + t;
            tags_[place] = std::move(csv);
        }
        return ok;
    }

    bool readKeywords() {
        if (!hasTable("moz_keywords"))
            return true;
        return db_.query("SELECT place_id, IFNULL(keyword, '') FROM moz_keywords ORDER BY id", {},
                         [&](sqlite3_stmt* s) {
                             keywords_.try_emplace(sqlite3_column_int64(s, 0), text(s, 1));
                         });
    }

    // Descriptions, where this version of the browser still keeps them.
    bool readDescriptions() {
        if (!hasTable("moz_items_annos") || !hasTable("moz_anno_attributes"))
            return true;
        return db_.query(
            "SELECT a.item_id, IFNULL(a.content, '') FROM moz_items_annos a "
            "JOIN moz_anno_attributes n ON n.id = a.anno_attribute_id WHERE n.name = ?1",
            {"bookmarkProperties/description"},
            [&](sqlite3_stmt* s) { descriptions_[sqlite3_column_int64(s, 0)] = text(s, 1); });
    }

    bool hasTable(std::string_view name) {
        bool found = false;
        db_.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", {Param{name}},
                  [&](sqlite3_stmt*) { found = true; });
        return found;
    }

    // The entries of folder id, below the entry at parent, depth first with
    // a stack of its own; a folder met twice (a damaged parent link) is not
    // entered again.
    void addChildren(ProfileBookmarks& out, std::int64_t folderId, std::size_t parent) {
        std::vector<std::pair<std::int64_t, std::size_t>> pending{{folderId, parent}};
        while (!pending.empty()) {
            const auto [id, into] = pending.back();
            pending.pop_back();
            if (!entered_.insert(id).second)
                continue;
            const auto kids = children_.find(id);
            if (kids == children_.end())
                continue;
            for (std::size_t i : kids->second) {
                const Row& r = rows_[i];
                ProfileEntry e;
                e.name = r.title;
                if (const auto d = descriptions_.find(r.id); d != descriptions_.end())
                    e.description = d->second;
                if (r.type == kTypeFolder) {
                    e.folder = true;
                    const std::size_t index = out.add(std::move(e));
                    out.entries[into].children.push_back(index);
                    pending.emplace_back(r.id, index);
                } else if (r.type == kTypeBookmark && r.hasUrl && !r.url.starts_with("place:")) {
                    e.address = r.url;
                    const auto t = tags_.find(r.place);
                    const auto k = keywords_.find(r.place);
                    e.keywords = keywordsOfBookmark(t != tags_.end() ? t->second : "",
                                                    k != keywords_.end() ? k->second : "");
                    e.lastVisit = r.lastVisit;
                    const std::size_t index = out.add(std::move(e));
                    out.entries[into].children.push_back(index);
                }
            }
        }
    }

    Database& db_;
    std::vector<Row> rows_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> children_;
    std::map<std::string, std::int64_t, std::less<>> roots_;
    std::unordered_map<std::int64_t, std::string> tags_;
    std::unordered_map<std::int64_t, std::string> keywords_;
    std::unordered_map<std::int64_t, std::string> descriptions_;
    std::unordered_set<std::int64_t> entered_;
};

}  // namespace

ProfileRead readFirefoxPlaces(const fs::path& profile) {
    PrivateFolder folder;
    if (folder.path().empty())
        return {std::nullopt,
                std::string("cannot make a private folder for the copy: ") + std::strerror(errno)};
    if (std::string e = copyDatabase(profile, folder.path()); !e.empty())
        return {std::nullopt, e};
    ProfileRead read;
    {
        Database db(folder.path() / kFirefoxPlacesFile);
        PlacesReader reader(db);
        read = db.ok() ? reader.read() : ProfileRead{std::nullopt, db.error()};
    }
    if (!read.error.empty())
        read.error = (profile / kFirefoxPlacesFile).string() + ": " + read.error;
    return read;
}

}  // namespace tarvelo
