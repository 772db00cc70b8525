// Replays saved fuzz inputs through a harness without libFuzzer, so that ordinary builds run
// every corpus and crasher file as a test. Arguments are files or folders (a missing folder holds
// no inputs). A harness fails by crashing, by a sanitizer report, or by an exception escaping.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const fs::path& arg) {
    std::vector<fs::path> out;
    if (fs::is_regular_file(arg)) out.push_back(arg);
    if (fs::is_directory(arg))
        for (const auto& e : fs::directory_iterator(arg))
            if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "replay %s (%zu bytes)\n", file.c_str(), bytes.size());
    // A copy of exactly the input's size, so a read one past the end is caught by the sanitizers.
    auto* exact = new std::uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)];
    std::copy(bytes.begin(), bytes.end(), exact);
    LLVMFuzzerTestOneInput(exact, bytes.size());
    delete[] exact;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i)
        for (const auto& file : inputsOf(argv[i])) {
            replay(file);
            ++count;
        }
    std::fprintf(stderr, "replayed %zu inputs\n", count);
    return 0;
}
