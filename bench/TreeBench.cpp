// The task tree at 100 000 entries: loading and saving Tareas.mwl, searching,
// ordering a folder of 10 000 children, and the memory the tree takes.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ArbolGrande.h"
#include "tree/Busqueda.h"
#include "tree/TaskStore.h"

using namespace tarvelo;
using namespace tarvelo::bench;
namespace fs = std::filesystem;

namespace {

const TaskTree& bigTree() {
    static const TaskTree t = makeTree(100000);
    return t;
}

fs::path& benchDirSlot() {
    static fs::path dir;
    return dir;
}

// A folder of our own for the files, removed at the end of main.
const fs::path& benchDir() {
    fs::path& dir = benchDirSlot();
    if (dir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "tarvelo-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
    }
    return dir;
}

void BM_LoadTareas(benchmark::State& state) {
    const fs::path file = benchDir() / "Tareas.mwl";
    {
        TaskTree t = makeTree(100000);
        TaskStore(file).guardarTareas(t);
    }
    for (auto _ : state) {
        auto t = std::make_unique<TaskTree>();
        TaskStore store(file);
        const TareasLoad r = store.cargarTareas(*t, "Raíz");
        benchmark::DoNotOptimize(r.records);
        state.PauseTiming();
        if (t->size() != 100000)
            state.SkipWithError("wrong size");
        t.reset();  // freeing the tree is no part of the load
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_LoadTareas)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The whole save, fsync of the file and its folder included.
void BM_SaveTareas(benchmark::State& state) {
    TaskTree t = makeTree(100000);
    TaskStore store(benchDir() / "Saved.mwl");
    for (auto _ : state) {
        const SaveResult r = store.guardarTareas(t);
        if (!r.ok)
            state.SkipWithError(r.error.c_str());
    }
}
BENCHMARK(BM_SaveTareas)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The bytes alone, without the disk.
void BM_EncodeTareas(benchmark::State& state) {
    const TaskTree& t = bigTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeTareas(t));
}
BENCHMARK(BM_EncodeTareas)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The disk's share of the save: the encoded bytes written to a new file,
// without (state.range(0) == 0) and with the fsync of the file.
void BM_WriteTareasFile(benchmark::State& state) {
    const auto bytes = encodeTareas(bigTree());
    const fs::path file = benchDir() / "Written.mwl";
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        for (std::size_t done = 0; ok && done < bytes->size();) {
            const ssize_t n = ::write(fd, bytes->data() + done, bytes->size() - done);
            ok = n > 0;
            done += ok ? static_cast<std::size_t>(n) : 0;
        }
        if (ok && state.range(0))
            ok = ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!ok)
            state.SkipWithError("cannot write the file");
    }
}
BENCHMARK(BM_WriteTareasFile)
    ->ArgName("fsync")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// Files of n page records under the root, as another program might have
// written them: clean (every key its own, every parent there), every record
// repeating the key P2, or every record naming a parent that no record has.
enum class Damage { None, RepeatedKey, MissingParent };

std::string text16(std::string_view s) {
    std::string out;
    out += static_cast<char>(s.size() & 0xFF);
    out += static_cast<char>(s.size() >> 8);
    return out + std::string(s);
}

std::string pageRecord(std::string_view parent, std::string_view key, std::string_view name) {
    static const std::string head("\x08\x00", 2), relation("\x03\x00\x04\x00\x00\x00", 6);
    static const std::string images("\x11\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00", 11);
    return head + text16(parent) + relation + text16(key) + text16(name) + images +
           text16("|||||0");
}

std::string damagedFile(std::size_t n, Damage damage) {
    std::string bytes = std::string("\x01\x00\x01\x00", 4) + text16("CR") + text16("Root") +
                        std::string("\x02\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12) +
                        text16("");
    for (std::size_t i = 0; i < n; ++i) {
        // Keys of one length, so that the three files have the same size.
        char key[16];
        std::snprintf(key, sizeof key, "P%06zX", i + 2);
        const std::string name = "Page " + std::to_string(i);
        bytes += pageRecord(damage == Damage::MissingParent ? "CX" : "CR",
                            damage == Damage::RepeatedKey ? "P000002" : key, name);
    }
    return bytes;
}

// Loads of damaged files beside the clean load of a file of the same size:
// each must stay within a small factor of the clean one.
void BM_LoadDamaged(benchmark::State& state, Damage damage) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const fs::path file = benchDir() / "Damaged.mwl";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const std::string bytes = damagedFile(n, damage);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::size_t problems = 0;
    for (auto _ : state) {
        auto t = std::make_unique<TaskTree>();
        TaskStore store(file);
        const TareasLoad r = store.cargarTareas(*t, "Root");
        problems = r.problems.size();
        state.PauseTiming();
        if (t->size() != n + 1)
            state.SkipWithError("wrong size");
        t.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK_CAPTURE(BM_LoadDamaged, clean, Damage::None)
    ->Arg(20000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_LoadDamaged, repeated_key, Damage::RepeatedKey)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_LoadDamaged, missing_parent, Damage::MissingParent)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

void BM_Search(benchmark::State& state, const char* text) {
    const TaskTree& t = bigTree();
    std::size_t found = 0;
    for (auto _ : state) {
        const auto ids = buscarNodos(t, text);
        found = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_Search, ascii_rare, "site4711.")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Search, ascii_common, "BLOG")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Search, accented, "MÚSICA")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Search, with_k_or_i, "wiki")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Search, nothing, "no such text anywhere")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

void BM_OrderFolder(benchmark::State& state) {
    std::mt19937 rng(7);
    for (auto _ : state) {
        state.PauseTiming();
        TaskTree t;
        t.reserve(10001);
        const NodeId root = t.addRoot("CR", "R", IMG_RAIZ);
        for (int i = 0; i < 10000; ++i)
            t.addChild(root, hexKey(i % 10 == 0 ? 'C' : 'P', i + 2), words(rng, 3),
                       i % 10 == 0 ? IMG_CARPETA : IMG_PAGINA);
        state.ResumeTiming();
        t.ordenarHijos(root);
        benchmark::DoNotOptimize(t.node(root).children.data());
    }
}
BENCHMARK(BM_OrderFolder)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// In a fresh process (see main): the resident size before and after loading
// a tree of 100 000 entries, and the process's peak, in KiB.
int loadAndReportMemory(const char* file) {
    const long before = residentKiB();
    TaskTree t;
    TaskStore(file).cargarTareas(t, "Raíz");
    const long after = residentKiB();
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("%ld %ld %ld %zu\n", before, after, ru.ru_maxrss, t.size());
    return 0;
}

// The memory a loaded tree of 100 000 entries takes, measured in a process of
// its own so that the heap of the other benchmarks does not hide it: what the
// tree holds after the load, and the peak during it.
void BM_TreeMemory(benchmark::State& state) {
    const fs::path file = benchDir() / "Memory.mwl";
    {
        TaskTree t = makeTree(100000);
        TaskStore(file).guardarTareas(t);
    }
    const std::string cmd =
        fs::read_symlink("/proc/self/exe").string() + " --load-and-report-memory " + file.string();
    long before = 0, after = 0, peak = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p || std::fscanf(p, "%ld %ld %ld %zu", &before, &after, &peak, &size) != 4)
            state.SkipWithError("the measuring process failed");
        if (p)
            ::pclose(p);
    }
    if (size != 100000)
        state.SkipWithError("wrong size");
    state.counters["tree_MiB"] = static_cast<double>(after - before) / 1024.0;
    state.counters["load_peak_MiB"] = static_cast<double>(peak - before) / 1024.0;
}
BENCHMARK(BM_TreeMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--load-and-report-memory")
        return loadAndReportMemory(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!benchDirSlot().empty()) {
        std::error_code ec;
        fs::remove_all(benchDirSlot(), ec);
    }
    return 0;
}
