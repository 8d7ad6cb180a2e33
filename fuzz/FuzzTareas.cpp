// Tareas.mwl: any bytes load without fault, and the tree they give is saved
// and loaded again unchanged and without problems.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "tree/TaskStore.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TaskTree tree;
    const TareasLoad load = decodeTareas(bytes, tree, "Root");
    FUZZ_CHECK(!tree.empty());
    FUZZ_CHECK(tree.size() == load.records || tree.size() == load.records + 1);
    const auto saved = encodeTareas(tree);
    if (!saved)
        return 0;  // a text grew past 65 535 bytes when it was decoded
    TaskTree again;
    const TareasLoad reload = decodeTareas(*saved, again, "Root");
    FUZZ_CHECK(again.size() == tree.size());
    // Each reading drops a byte-order mark at the start of a text (the rule
    // for every text read from a file): a text that still starts with one
    // after the first reading is shorter after the second.
    bool mark = false;
    tree.forEachInCollectionOrder([&](NodeId id) {
        const TaskNode& n = tree.node(id);
        for (const std::string* t : {&n.key, &n.text, &n.tag})
            mark = mark || t->starts_with("\xEF\xBB\xBF");
    });
    const auto resaved = encodeTareas(again);
    FUZZ_CHECK(resaved);
    if (!mark) {
        FUZZ_CHECK(reload.problems.empty());
        FUZZ_CHECK(*resaved == *saved);
    }
    return 0;
}
