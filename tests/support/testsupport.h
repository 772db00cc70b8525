#pragma once
// Small helpers shared by the test programs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace celforge::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// ../shared/realdata relative to the project root (tests run there).
std::filesystem::path realdata();
bool haveRealdata();

// Every regular file under the folder whose extension, in capitals, is one of those given
// (".MAT"), sorted.
std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& folder,
                                              const std::vector<std::string>& upperExtensions);

// A copy of the file's first length bytes, as dir/name; gives its path.
std::string cutCopy(const TempDir& dir, const std::filesystem::path& file, std::size_t length, const std::string& name);

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The message of the Error that the action raises; empty when it raises none.
std::string errorOf(const std::function<void()>& action);

// The files this process holds open, so a test can tell that a reader closed what it opened.
int openFileCount();

}  // namespace celforge::test
