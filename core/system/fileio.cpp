#include "core/system/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string_view>

#include "core/system/errors.h"
#include "core/system/inflight_files.h"
#include "core/system/save_moments.h"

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
    // Opening a pipe for reading waits for a writer; without blocking it returns at once, and
    // the check below refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throwOpenError(errno, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw Error(msg::AccessDenied);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error(msg::notARegularFile(path));
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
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
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// A device or file system without room, a quota, or a file-size limit: the file does not fit.
bool isNoRoom(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// Only a regular file (or a symbolic link, which is replaced) may stand where an output goes:
// opening a pipe would wait for a reader forever, and a device or a folder is no file to replace.
bool isOtherThanFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
}

void writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw Error(isNoRoom(errno) || put == 0 ? msg::DiskFull : msg::AccessDenied);
        done += static_cast<std::size_t>(put);
    }
}

}  // namespace

namespace {

// What the target is before it is replaced.
struct Target {
    bool exists = false;      // a regular file
    struct stat status {};
};

Target inspectTarget(const std::string& path) {
    Target t;
    t.exists = ::lstat(path.c_str(), &t.status) == 0 && S_ISREG(t.status.st_mode);
    // Renaming needs only the folder's permission; a file its owner made read-only is refused
    // as opening it for writing would be.
    if (t.exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        throw Error(msg::accessDeniedTo(path));
    return t;
}

// The new file takes the old one's owner (when the user may give it) and permission bits.
void carryOver(int fd, const Target& target) {
    if (!target.exists) return;
    if (::fchown(fd, target.status.st_uid, target.status.st_gid) != 0) {
        // Only the owner of the process can own the new file: its group may still be kept.
        (void)!::fchown(fd, static_cast<uid_t>(-1), target.status.st_gid);
    }
    (void)!::fchmod(fd, target.status.st_mode & 07777);
}

// ".celforge-<process id>-<16 hex digits>.tmp": the process id tells a later write whether the
// process that named the file is gone.
std::string randomTempName(const std::string& folder) {
    std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".celforge-%ld-%016llx.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(tag));
    return folder + "/" + suffix;
}

// A temporary of a process that no longer runs: one killed between naming its file and renaming it.
bool isStaleTempName(const std::string& name) {
    constexpr std::string_view prefix = ".celforge-", suffix = ".tmp";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || name.size() != dash + 1 + 16 + suffix.size()) return false;
    const std::string pid = name.substr(prefix.size(), dash - prefix.size());
    const std::string tag = name.substr(dash + 1, 16);
    if (pid.empty() || pid.size() > 9 || pid[0] == '0' || pid.find_first_not_of("0123456789") != std::string::npos ||
        tag.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    const auto id = static_cast<pid_t>(std::stol(pid));
    return id != ::getpid() && ::kill(id, 0) != 0 && errno == ESRCH;
}

// Removes the temporaries of processes gone: once per folder in a run, at every save without one.
void removeStaleTemps(const std::string& folder, DeferredFlush* run) {
    if (run && !run->firstWriteInto(folder)) return;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir))
        if (isStaleTempName(entry->d_name)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    ::closedir(dir);
}

// The file being written: unnamed (Linux's O_TMPFILE, gone with the process however it ends)
// or, where the file system refuses that, named in the target's folder and registered so that
// the command line's signal handler removes it.
class TempFile {
public:
    explicit TempFile(const std::string& folder) {
#if defined(O_TMPFILE)
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
#endif
        for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
            name_ = randomTempName(folder);
            tracked_.emplace(name_);
            fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0) tracked_.reset();
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) name_.clear();
    }
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool opened() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Gives the file the target's name: linked straight to it when the target is new, else
    // named beside it and renamed over it. False when that failed.
    bool publish(const std::string& path, bool replacing) {
        if (name_.empty() && !linkUnnamed(path, replacing)) return false;
        if (!name_.empty() && ::rename(name_.c_str(), path.c_str()) != 0) return false;
        name_.clear();
        tracked_.reset();
        return true;
    }

    // Closes the descriptor; false when the last writes failed there.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    bool linkUnnamed(const std::string& path, bool replacing) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
        if (!replacing && ::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (!replacing && errno != EEXIST) return false;
        const std::string temp = randomTempName(folderOf(path));
        tracked_.emplace(temp);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            tracked_.reset();
            return false;
        }
        name_ = temp;
        return true;
    }

    int fd_ = -1;
    std::string name_;  // empty while the file has no name
    std::optional<TrackedPath> tracked_;
};

// A file that replaces another is flushed before its rename, so the old one survives any crash.
// A new file is flushed at once, or with the others of its run at the run's end.
void flush(int fd, bool replacing, const std::string& folder, DeferredFlush* run) {
#if defined(__linux__)
    if (!replacing && run) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && run->defer(static_cast<std::uint64_t>(st.st_dev), folder)) return;
    }
#else
    (void)replacing;
    (void)folder;
    (void)run;
#endif
    // Content the disk could not take must never be renamed over the old file. EINVAL only says
    // that the file system does not synchronise.
    if (::fsync(fd) != 0 && errno != EINVAL) throw Error(isNoRoom(errno) ? msg::DiskFull : msg::AccessDenied);
}

}  // namespace

void writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes, DeferredFlush* run) {
    writeFileAtomic(
        path,
        [bytes](const ChunkWriter& write) {
            const std::size_t half = bytes.size() / 2;
            write(bytes.first(half));
            reachSaveMoment(moment::HalfWritten);
            write(bytes.subspan(half));
        },
        run);
}

void writeFileAtomic(const std::string& path, const std::function<void(const ChunkWriter&)>& produce,
                     DeferredFlush* run) {
    if (isOtherThanFile(path)) throw Error(msg::notARegularFile(path));
    const Target target = inspectTarget(path);
    const std::string folder = folderOf(path);
    removeStaleTemps(folder, run);
    TempFile temp(folder);
    if (!temp.opened()) throw Error(msg::cannotCreate(path));
    reachSaveMoment(moment::TemporaryOpen);
    const int fd = temp.fd();
    produce([fd](std::span<const std::uint8_t> bytes) { writeAll(fd, bytes); });
    carryOver(temp.fd(), target);
    flush(temp.fd(), target.exists, folder, run);
    reachSaveMoment(moment::AboutToRename);
    if (!temp.publish(path, target.exists)) throw Error(msg::cannotCreate(path));
    if (!temp.close()) throw Error(msg::DiskFull);
}

bool DeferredFlush::defer(std::uint64_t device, const std::string& folder) {
    std::lock_guard lock(mutex_);
    if (finished_) return false;
    folders_.try_emplace(device, folder);
    return true;
}

bool DeferredFlush::firstWriteInto(const std::string& folder) {
    std::lock_guard lock(mutex_);
    return swept_.insert(folder).second;
}

DeferredFlush::~DeferredFlush() {
    try {
        finish();
    } catch (const Error&) {
        // A run that ends by an error reports that error; the flush is only tidiness then.
    }
}

void DeferredFlush::finish() {
    std::map<std::uint64_t, std::string> folders;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        finished_ = true;
        folders.swap(folders_);
    }
#if defined(__linux__)
    for (const auto& [device, folder] : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        const int done = ::syncfs(fd);
        const int err = errno;
        ::close(fd);
        if (done != 0) throw Error(isNoRoom(err) ? msg::DiskFull : msg::AccessDenied);
    }
#endif
}

}  // namespace celforge
