#include "core/system/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "core/system/errors.h"

namespace celforge {

namespace {

[[noreturn]] void throwOpenError(int err, const std::string& path) {
    (void)path;
    if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG) throw Error(msg::FileNotFound);
    throw Error(msg::AccessDenied);
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

InputFile::InputFile(const std::string& path) { open(path); }
InputFile::~InputFile() { close(); }
InputFile::InputFile(InputFile&& other) noexcept : fd_(other.fd_), size_(other.size_), pos_(other.pos_) {
    other.fd_ = -1;
}
InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        size_ = other.size_;
        pos_ = other.pos_;
        other.fd_ = -1;
    }
    return *this;
}

void InputFile::open(const std::string& path) {
    close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throwOpenError(errno, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw Error(msg::AccessDenied);
    }
    fd_ = fd;
    size_ = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    pos_ = 0;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    pos_ = 0;
}

void InputFile::seek(std::uint64_t pos) { pos_ = pos; }

void InputFile::read(void* dst, std::size_t n) {
    if (fd_ < 0) throw Error(msg::ReadBeyondEnd);
    if (pos_ > size_ || n > size_ - pos_) throw Error(msg::ReadBeyondEnd);
    auto* out = static_cast<char*>(dst);
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(pos_ + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw Error(msg::ReadBeyondEnd);
        done += static_cast<std::size_t>(got);
    }
    pos_ += n;
}

std::vector<std::uint8_t> InputFile::read(std::size_t n) {
    if (pos_ > size_ || n > size_ - pos_) throw Error(msg::ReadBeyondEnd);
    std::vector<std::uint8_t> out(n);
    read(out.data(), n);
    return out;
}

std::int32_t InputFile::readI32() {
    std::uint8_t b[4];
    read(b, 4);
    return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    InputFile f(path);
    return f.read(static_cast<std::size_t>(f.size()));
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// A device or file system without room, a quota, or a file-size limit: the file does not fit.
bool isNoRoom(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// Devices and pipes (/dev/null, /dev/full, a named pipe) cannot be replaced by renaming:
// they are written in place, which is what a user naming one wants.
bool isSpecialFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode));
}

void writeInPlace(const std::string& path, std::span<const std::uint8_t> bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw Error(msg::cannotCreate(path));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            int err = errno;
            ::close(fd);
            throw Error(isNoRoom(err) || put == 0 ? msg::DiskFull : msg::AccessDenied);
        }
        done += static_cast<std::size_t>(put);
    }
    ::close(fd);
}

}  // namespace

void writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (isSpecialFile(path)) return writeInPlace(path, bytes);
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const std::string folder = folderOf(path);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".celforge-%016llx.tmp", static_cast<unsigned long long>(rng()));
        temp = folder + "/" + suffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw Error(msg::cannotCreate(path));

    auto fail = [&](const std::string& text) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw Error(text);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) fail(isNoRoom(errno) || put == 0 ? msg::DiskFull : msg::AccessDenied);
        done += static_cast<std::size_t>(put);
    }
    // Content the disk could not take must never be renamed over the old file. EINVAL only says
    // that the file system does not synchronise.
    if (::fsync(fd) != 0 && errno != EINVAL) fail(isNoRoom(errno) ? msg::DiskFull : msg::AccessDenied);
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        throw Error(msg::DiskFull);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        (void)err;
        throw Error(msg::cannotCreate(path));
    }
}

}  // namespace celforge
