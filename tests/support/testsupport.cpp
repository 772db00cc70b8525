/*
 * Builds test fixtures on disk and probes the running process. A TempDir owns a freshly created
 * folder for its whole lifetime and deletes it on destruction. The byte helpers work in binary
 * mode, so copies made from real data, whole or cut short, keep every byte.
 */
#include "testsupport.h"

#include <algorithm>
#include <iterator>
#include <fstream>
#include <random>
#include <stdexcept>

#include "core/system/errors.h"

namespace celforge::test {

TempDir::TempDir() {
    std::random_device rd;
    // create_directory returns false when the name already exists, so a collision just draws
    // another random name; after 100 collisions the constructor throws.
    for (int i = 0; i < 100; ++i) {
        auto candidate = std::filesystem::temp_directory_path() / ("celforge-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind silently.
    std::filesystem::remove_all(path_, ec);
}

// Relative, so it resolves against the current working directory the tests are started in.
std::filesystem::path realdata() { return std::filesystem::path("..") / "shared" / "realdata"; }
bool haveRealdata() { return std::filesystem::is_directory(realdata()); }

std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& folder,
                                              const std::vector<std::string>& upperExtensions) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::string ext = e.path().extension().string();
        // Only the extension is uppercased, so "a.mat" yields ".MAT" and matches ".MAT", while the
        // returned paths keep their own case.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
        if (e.is_regular_file() && std::find(upperExtensions.begin(), upperExtensions.end(), ext) != upperExtensions.end())
            files.push_back(e.path());
    }
    // Directory iteration order is unspecified, so sorting gives every run the same file order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string cutCopy(const TempDir& dir, const std::filesystem::path& file, std::size_t length, const std::string& name) {
    auto bytes = readBytes(file);
    // A length past the end copies the whole file unchanged.
    bytes.resize(std::min(length, bytes.size()));
    const std::string path = dir.file(name);
    writeBytes(path, bytes);
    return path;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector instead of an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace celforge::test

namespace celforge::test {

int openFileCount() {
    // Counts the entries of Linux's /proc/self/fd, one per open descriptor of this process.
    const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<int>(std::distance(std::filesystem::begin(fds), std::filesystem::end(fds)));
}

}  // namespace celforge::test
