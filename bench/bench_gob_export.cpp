// celforge-cli gob export on containers of 1,000, 8,000 and 20,000 small MAT entries: the time per
// entry must stay flat as the directory grows (the export reads the directory once, and each
// colour map once), and the files must reach the disk without a flush each (one flush of the
// file system at the end). Each iteration runs the built program, as a user would; CELFORGE_CLI
// names another build of it, so that two builds are timed on the same containers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/format/formats/bytes.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat.h"

namespace fs = std::filesystem;
using namespace celforge;

namespace {

// A 16-bit 8 x 8 single-texture MAT.
std::vector<std::uint8_t> smallMat(int seed) {
    ByteWriter out;
    MatHeader header;
    appendMatHeader(out, header);
    appendMatMaterialRecord(out, MatMaterialRecord{});
    MatTextureHeader texture;
    texture.Width = texture.Height = 8;
    appendMatTextureHeader(out, texture);
    std::vector<std::uint8_t> bytes = out.bytes();
    for (int i = 0; i < 8 * 8 * 2; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 13 + seed));
    return bytes;
}

std::vector<std::uint8_t> cmpEntry() {
    std::vector<std::uint8_t> out{'C', 'M', 'P', ' '};
    out.resize(CmpHeaderSize, 0);
    out.insert(out.end(), DefaultPalette().begin(), DefaultPalette().end());
    return out;
}

void put32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}

// count MATs whose names cycle through level prefixes, and the colour maps those levels choose.
std::string buildContainer(const fs::path& dir, int count) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
    for (const char* cmp : {"dflt.cmp", "01narsh.cmp", "09fuel.cmp"}) entries.emplace_back(std::string("misc\\cmp\\") + cmp, cmpEntry());
    const char* prefixes[] = {"01", "09", "xx", "15"};
    for (int i = 0; i < count; ++i)
        entries.emplace_back("mat\\" + std::string(prefixes[i % 4]) + "tex" + std::to_string(i) + ".mat", smallMat(i));
    const fs::path path = dir / ("c" + std::to_string(count) + ".gob");
    std::ofstream out(path, std::ios::binary);
    out.write("GOB ", 4);
    put32(out, 0x14);
    put32(out, 0x0C);
    put32(out, static_cast<std::uint32_t>(entries.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(16 + 136 * entries.size());
    for (const auto& [name, data] : entries) {
        put32(out, offset);
        put32(out, static_cast<std::uint32_t>(data.size()));
        std::string field = name;
        field.resize(128, '\0');
        out.write(field.data(), 128);
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& entry : entries) out.write(reinterpret_cast<const char*>(entry.second.data()), static_cast<std::streamsize>(entry.second.size()));
    return path.string();
}

std::string cliPath() {
    if (const char* given = std::getenv("CELFORGE_CLI")) return given;
    return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "celforge-cli").string();
}

// On a disk by default (the temporary folder), since flushing files to a disk is part of what an
// export costs; a memory-backed folder would hide it. CELFORGE_BENCH_DIR chooses another place.
fs::path workFolder() {
    if (const char* given = std::getenv("CELFORGE_BENCH_DIR")) return given;
    return fs::temp_directory_path();
}

void GobExport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = workFolder() / ("celforge-bench-gob-" + std::to_string(count));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string container = buildContainer(dir, count);
    const std::string command = "'" + cliPath() + "' gob export '" + container + "' -o '" + (dir / "out").string() + "' >/dev/null";
    double seconds = 0;
    for (auto _ : state) {
        // Each run exports into an empty folder: files that replace others are flushed one by
        // one by design, and a second run into the same folder would time that instead.
        fs::remove_all(dir / "out");
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("celforge-cli gob export failed");
            break;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    if (state.iterations() > 0)
        state.counters["us_per_entry"] = seconds * 1e6 / static_cast<double>(state.iterations()) / count;
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(GobExport)->Arg(1000)->Arg(8000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
