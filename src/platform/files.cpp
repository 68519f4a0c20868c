/*
 * Reads input files up to a size limit, replaces output files whole, and locks a folder between
 * processes. WriteOutputFile first asks OutputTarget, which follows links and tests permissions
 * without changing anything, then fills a temporary file beside the target and renames it over, so
 * a reader sees the old text or the new one and not a part. Reading and writing do not take the
 * folder lock themselves: a caller that needs both as one step holds the result of LockFolderOf
 * throughout.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace tav {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Counts in units of 2^20 bytes: 8388608 gives "8 MB", while 1500000, not a whole multiple, stays
// "1500000 bytes".
std::string Megabytes(size_t bytes) {
    if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

Problem FileProblem(const std::string& path, std::string what) { return {path, 0, "", std::move(what)}; }

// Closes its descriptor on every way out of a function; a copy would close the same number twice,
// so copying is deleted.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Follows a chain of symbolic links to the path they end at (which may not exist yet).
Result<std::string> FollowLinks(const std::string& path) {
    fs::path at = path;
    // The count ends a circle of links; a chain may have 39 links at most.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at.string();
        std::error_code ec;
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) return FileProblem(path, "its link cannot be read: " + ec.message());
        // A relative link counts from the folder that holds it: "saves/a" linking to "b" leads to
        // "saves/b".
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return FileProblem(path, "its links go round in a circle");
}

}  // namespace

Result<std::string> ReadInputFile(const std::string& path, size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return FileProblem(path, std::string("cannot be read: ") + std::strerror(errno));
    struct stat st {};
    // Asks about the open descriptor and not the path, so the checks hold for the very file that
    // is read, even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0) return FileProblem(path, std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return FileProblem(path, "is " + KindOf(st.st_mode) + ", not a file that can be read");
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        return FileProblem(path, "is larger than " + Megabytes(maxBytes) + ", the most that is read");
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    for (;;) {
        // The size from fstat is only a first guess, as the file may grow. A full buffer is
        // enlarged to look for the end: with 100 bytes and a limit of 1000 it grows to 1001, the
        // next read gives 0, and the text is cut back to 100. The one byte beyond the limit
        // reveals a file that is too large.
        if (have == text.size()) {
            if (text.size() > maxBytes)
                return FileProblem(path, "is larger than " + Megabytes(maxBytes) + ", the most that is read");
            text.resize(std::min(maxBytes + 1, std::max<size_t>(4096, text.size() * 2)));
        }
        const ssize_t n = ::read(fd.get(), text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FileProblem(path, std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    if (have > maxBytes) return FileProblem(path, "is larger than " + Megabytes(maxBytes) + ", the most that is read");
    text.resize(have);
    return text;
}

Result<std::string> ReadInputFileIfAny(const std::string& path, size_t maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        // Nothing there (or a link to nothing): empty, unless a folder on the way is missing for another reason.
        return std::string();
    }
    return ReadInputFile(path, maxBytes);
}

// Gives the file at the end of the links, so that the later rename replaces that file and not the
// link. Problems still name the path as the caller gave it.
Result<std::string> OutputTarget(const std::string& path) {
    if (path.empty()) return FileProblem(path, "no file named");
    Result<std::string> target = FollowLinks(path);
    if (!target) return target;
    const std::string& file = *target;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return FileProblem(path, "is " + KindOf(st.st_mode) + ", not a file that can be written");
        if (::access(file.c_str(), W_OK) != 0)
            return FileProblem(path, std::string("cannot be written: ") + std::strerror(errno));
    } else if (errno != ENOENT) {
        return FileProblem(path, std::string("cannot be written: ") + std::strerror(errno));
    }
    // The temporary file goes beside it: its folder must take a new file.
    fs::path folder = fs::path(file).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    while (!fs::exists(folder, ec) && folder.has_parent_path() && folder != folder.parent_path())
        folder = folder.parent_path();  // missing folders are made from the first that exists
    if (!fs::is_directory(folder, ec))
        return FileProblem(path, "cannot be written: " + folder.string() + " is not a folder");
    // Making and renaming an entry needs write and search rights on the folder, even when the file
    // itself exists and is writable.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return FileProblem(path, "cannot be written: its folder " + folder.string() + ": " + std::strerror(errno));
    return target;
}

Problems WriteOutputFile(const std::string& path, const std::string& text) {
    Result<std::string> target = OutputTarget(path);
    if (!target) return target.problems();
    const fs::path file = *target;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    struct stat old {};
    const bool replacing = ::stat(file.c_str(), &old) == 0;
    std::random_device entropy;
    std::string temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 20 && raw < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
        temporary = (file.parent_path() / ("." + file.filename().string() + suffix)).string();
        // O_EXCL refuses a name already taken, which leads to another random suffix, 20 tries in
        // all; other errors end the loop at once.
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) break;
    }
    if (raw < 0) return FileProblem(path, std::string("cannot be written: ") + std::strerror(errno));
    Descriptor fd(raw);
    auto fail = [&](const char* step) {
        // errno is read first because unlink may change it.
        const std::string why = std::strerror(errno);
        ::unlink(temporary.c_str());
        return Problems(FileProblem(path, std::string(step) + why));
    };
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot be written: ");
        done += static_cast<size_t>(n);
    }
    // The rename puts a new file in the old one's place, so the old mode is carried over first;
    // 07777 drops the file type bits. Giving a file to another owner takes root's rights, hence
    // the test of the user.
    if (replacing) {
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail("cannot keep its mode: ");
        if (::geteuid() == 0 && ::fchown(fd.get(), old.st_uid, old.st_gid) != 0) return fail("cannot keep its owner: ");
    }
    // The bytes must reach the disk before the rename, or a crash could leave the final name with
    // content missing.
    if (::fsync(fd.get()) != 0) return fail("cannot be written: ");
    // close can still report a write error; release keeps the Descriptor from closing the number a
    // second time.
    if (::close(fd.release()) != 0) return fail("cannot be written: ");
    if (::rename(temporary.c_str(), file.c_str()) != 0) return fail("cannot be replaced: ");
    return {};
}

// Closing the descriptor also gives up the flock.
FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

// Waits as long as another holder keeps the lock. flock is advisory: it holds back only those who
// ask for it too.
Result<FolderLock> LockFolderOf(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FileProblem(path, "its folder cannot be locked: " + std::string(std::strerror(errno)));
    // Owns the descriptor before the wait, so a failed flock still closes it on return.
    FolderLock lock(fd);
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return FileProblem(path, "its folder cannot be locked: " + std::string(std::strerror(errno)));
    return lock;
}

}  // namespace tav
