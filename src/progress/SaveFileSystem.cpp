/*
 * Carries out the save store's file operations with direct POSIX calls and turns each failure into
 * an FsResult naming the action, the path and the system's reason. Open descriptors belong to a
 * small owner that closes them on every way out. To replace a file so that it survives a power
 * cut, a caller uses WriteFile on a second path, then Rename over the real one, then SyncFolder,
 * in that order.
 */
#include "progress/SaveFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace game {

namespace {

// Call it straight after the failed call, while errno still holds the reason. The text is built
// before the caller's Fd closes, so that close cannot change it.
FsResult Errno(const std::string& what, const std::string& path) {
    return FsResult::Fail(what + " " + path + ": " + std::strerror(errno));
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor does not close a number the system may already have
    // given to another file.
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

}  // namespace

bool PosixSaveFileSystem::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixSaveFileSystem::Occupied(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so a broken link counts here, while stat in Exists follows
    // it and fails.
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::uint64_t> PosixSaveFileSystem::FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

FsResult PosixSaveFileSystem::ReadFile(const std::string& path, std::string& bytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Errno("cannot open", path);
    // A failed open leaves the caller's bytes alone; a read error further on leaves the part read
    // so far.
    bytes.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Errno("cannot read", path);
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    return FsResult::Ok();
}

FsResult PosixSaveFileSystem::WriteFile(const std::string& path, std::string_view bytes) {
    // O_TRUNC drops the old content at once, so a later failure leaves a short file at this path.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return Errno("cannot create", path);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Errno("cannot write", path);
        }
        // One call may take only part: if 60 of 100 bytes go out, the next call offers the last
        // 40.
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return Errno("cannot flush", path);
    // Closed by hand because the destructor could not report an error; release keeps it from
    // closing twice.
    if (::close(fd.release()) != 0) return Errno("cannot close", path);
    return FsResult::Ok();
}

FsResult PosixSaveFileSystem::Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return Errno("cannot rename " + from + " to", to);
    return FsResult::Ok();
}

FsResult PosixSaveFileSystem::SyncFolder(const std::string& folder) {
    Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return Errno("cannot open folder", folder);
    if (::fsync(fd.get()) != 0) return Errno("cannot flush folder", folder);
    return FsResult::Ok();
}

FsResult PosixSaveFileSystem::Remove(const std::string& path) {
    // A file that is already gone counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Errno("cannot remove", path);
    return FsResult::Ok();
}

FsResult PosixSaveFileSystem::CreateFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Judged by ec, since create_directories also returns false when the folder already exists.
    if (ec) return FsResult::Fail("cannot create folder " + folder + ": " + ec.message());
    return FsResult::Ok();
}

std::shared_ptr<SaveFileSystem> PosixSaveFileSystem::Shared() {
    static std::shared_ptr<SaveFileSystem> fs = std::make_shared<PosixSaveFileSystem>();
    return fs;
}

}  // namespace game
