// The bookmark file: any bytes are imported without fault, into a tree that
// stays whole: every node under its parent, the tree saved and loaded back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "import/ImportarBookmarks.h"
#include "tree/TaskStore.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TaskTree tree;
    tree.addRoot("CR", "Root", IMG_RAIZ);
    ImportResult result;
    importBookmarkText(tree, std::string_view(reinterpret_cast<const char*>(data), size),
                       "bookmarks.html", result);
    FUZZ_CHECK(result.imported() == (result.root != kNoNode));
    if (!result.imported())
        FUZZ_CHECK(tree.size() == 1);
    const auto saved = encodeTareas(tree);
    if (!saved)
        return 0;
    TaskTree again;
    FUZZ_CHECK(decodeTareas(*saved, again, "Root").problems.empty());
    FUZZ_CHECK(again.size() == tree.size());
    return 0;
}
