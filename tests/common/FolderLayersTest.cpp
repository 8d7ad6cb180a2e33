// The folders of src/ depend on each other in one direction only: a folder
// that includes another's header is never included back, directly or through
// others, so each can be read and changed with what lies below it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Grafo = std::map<std::string, std::set<std::string>>;

// Folder -> the other folders its sources include.
Grafo incluye(const fs::path& src) {
    static const std::regex include(R"re(^\s*#\s*include\s+"([A-Za-z_]+)/)re");
    Grafo g;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        const std::string carpeta = fs::relative(e.path(), src).begin()->string();
        g[carpeta];
        std::ifstream in(e.path());
        std::smatch m;
        for (std::string linea; std::getline(in, linea);)
            if (std::regex_search(linea, m, include) && m[1] != carpeta)
                g[carpeta].insert(m[1]);
    }
    return g;
}

// A cycle of the graph as "a -> b -> a", or empty.
std::string ciclo(const Grafo& g) {
    std::map<std::string, int> estado;  // 1 on the path, 2 done
    std::vector<std::string> camino;
    std::string hallado;
    std::function<bool(const std::string&)> visitar = [&](const std::string& n) {
        estado[n] = 1;
        camino.push_back(n);
        if (auto it = g.find(n); it != g.end()) {
            for (const std::string& m : it->second) {
                if (estado[m] == 1) {
                    for (auto c = std::find(camino.begin(), camino.end(), m); c != camino.end();
                         ++c)
                        hallado += *c + " -> ";
                    hallado += m;
                    return true;
                }
                if (estado[m] == 0 && visitar(m))
                    return true;
            }
        }
        camino.pop_back();
        estado[n] = 2;
        return false;
    };
    for (const auto& [n, _] : g)
        if (estado[n] == 0 && visitar(n))
            break;
    return hallado;
}

}  // namespace

TEST(FolderLayers, NoFolderOfTheSourceIncludesAnotherInACircle) {
    const Grafo g = incluye(fs::path(TARVELO_SOURCE_DIR) / "src");
    ASSERT_TRUE(g.count("app") && g.count("tree") && g.count("common"));
    EXPECT_EQ(ciclo(g), "");
    // The lower folders never reach the program's entry.
    for (const char* bajo :
         {"common", "settings", "lang", "tree", "browser", "import", "programs", "platform"})
        EXPECT_EQ(g.at(bajo).count("app"), 0u) << bajo << " includes app/";
}

TEST(FolderLayers, ACircleIsFound) {
    EXPECT_EQ(ciclo({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
    EXPECT_EQ(ciclo({{"a", {"b"}}, {"b", {}}, {"c", {"a", "b"}}}), "");
}
