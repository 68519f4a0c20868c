#pragma once
// Reading and writing the files that come from outside the game: level tables,
// result logs, export files, content. A reader never waits on a pipe nor reads
// a device for ever; a writer never replaces anything but a regular file.

#include <cstddef>
#include <string>

#include "platform/problems.h"

namespace tav {

// The most a table, a log or a content file may hold.
constexpr size_t kMaxInputBytes = size_t{64} << 20;

// The whole of a regular file. A directory, device, FIFO or socket is refused
// (without waiting on a FIFO), and so is a file above `maxBytes`; each problem
// names the path.
Result<std::string> ReadInputFile(const std::string& path, size_t maxBytes = kMaxInputBytes);
// The same, except that a path where nothing is reads as empty text.
Result<std::string> ReadInputFileIfAny(const std::string& path, size_t maxBytes = kMaxInputBytes);

// The file that writing `path` replaces or creates: `path` itself, or the file a
// symbolic link at `path` leads to. Problems when that is not a regular file, is
// not writable, or its folder cannot take a new file. Lets a tool check its
// output before it starts long work.
Result<std::string> OutputTarget(const std::string& path);

// Writes `text` into `path` (see OutputTarget) through a temporary file of its
// own beside it, renamed into place, so that an interrupted write never leaves
// half a file and two writers never share a temporary name. The replaced file's
// mode is kept; a new file gets the usual mode for the user's umask. Missing
// folders are created.
Problems WriteOutputFile(const std::string& path, const std::string& text);

// An exclusive lock on the folder that holds `path`, for a read-modify-write of
// a file in it that several processes share (the result log). Released when it
// goes out of scope.
class FolderLock {
public:
    explicit FolderLock(int fd) : fd_(fd) {}
    FolderLock(FolderLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    FolderLock& operator=(FolderLock&&) = delete;
    ~FolderLock();

private:
    int fd_;
};
Result<FolderLock> LockFolderOf(const std::string& path);

}  // namespace tav
