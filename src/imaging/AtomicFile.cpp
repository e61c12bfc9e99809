#include "imaging/AtomicFile.h"
#include "imaging/FileFailures.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel {
namespace {

// The system's text for an errno value, starting in lower case so that it reads
// as the end of our sentence: "permission denied".
std::string Reason(int errorNumber) {
    std::string reason = SystemReason(errorNumber);
    if (!reason.empty())
        reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Closes and reports whether the system accepted every byte.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_ = -1;
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that writing to `path` means: symbolic links are followed to the
// end, also to a target that does not exist yet, so the link itself stays.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (length < 0)
            FailCannotCreate(path, Reason(errno));
        if (size_t(length) == sizeof buffer)
            FailCannotCreate(path, Reason(ENAMETOOLONG));
        const std::string link(buffer, size_t(length));
        current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
    }
    FailCannotCreate(path, Reason(ELOOP));
}

// The existing target opened for writing, or an invalid descriptor when there
// is none. Opening it is how we learn whether this user may write it.
Descriptor OpenExistingTarget(const std::string& target, const std::string& path, struct stat& info) {
    if (::stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return Descriptor();
        FailCannotCreate(path, Reason(errno));
    }
    if (S_ISDIR(info.st_mode))
        FailCannotCreate(path, "it is a folder");
    if (!S_ISREG(info.st_mode))
        FailCannotCreate(path, "it is not a regular file");
    Descriptor fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        FailCannotCreate(path, Reason(errno));
    if (::fstat(fd.Get(), &info) != 0)
        FailCannotCreate(path, Reason(errno));
    if (!S_ISREG(info.st_mode))
        FailCannotCreate(path, "it is not a regular file");
    return fd;
}

// 0 when every byte went out, else the errno of the failure.
int WriteAllAt(int fd, const uint8_t* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        data += written;
        size -= size_t(written);
        offset += written;
    }
    return 0;
}

// The folder entry becomes durable only once the folder itself is flushed.
// File systems that cannot flush a folder are not an error.
void FlushFolder(const std::string& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid())
        (void)::fsync(fd.Get());
}

void WriteInPlace(Descriptor& fd, const std::string& path, const uint8_t* data, size_t size) {
    if (size > 0 && ::fallocate(fd.Get(), 0, 0, off_t(size)) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        FailWrite(path, Reason(errno) + "; the file was left as it was");
    if (int error = WriteAllAt(fd.Get(), data, size, 0))
        FailWrite(path, Reason(error) + "; the file may now be incomplete");
    if (::ftruncate(fd.Get(), off_t(size)) != 0 || ::fsync(fd.Get()) != 0)
        FailWrite(path, Reason(errno));
    if (int error = fd.Close())
        FailWrite(path, Reason(error));
}

// A file in the target's folder that takes the target's name only on Commit;
// until then it is removed again when it goes out of scope. Unnamed
// (O_TMPFILE) where the file system allows, so that even a killed process
// leaves nothing behind.
class TemporaryFile {
public:
    // Invalid when the folder refuses new files; Error() says why.
    TemporaryFile(const std::string& target, bool unnamed) : target_(target), folder_(FolderOf(target)) {
#ifdef O_TMPFILE
        if (unnamed) {
            fd_ = Descriptor(::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (fd_.Valid())
                return;
            error_ = errno;
            if (error_ == EACCES || error_ == EPERM || error_ == EROFS || error_ == ENOENT || error_ == ENOTDIR)
                return;  // a named file would be refused just the same
        }
#else
        (void)unnamed;
#endif
        CreateNamed();
    }

    ~TemporaryFile() {
        fd_.Reset();
        if (!name_.empty())
            ::unlink(name_.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Valid() const { return fd_.Valid(); }
    int Error() const { return error_; }
    int Fd() const { return fd_.Get(); }
    bool Unnamed() const { return name_.empty(); }

    // Gives the file the name of the target, replacing it; 0 or an errno.
    int Commit() {
        if (Unnamed()) {
            // An unnamed file can only be linked to a free name: it gets a
            // named one for the moment of the rename.
            const std::string procPath = "/proc/self/fd/" + std::to_string(fd_.Get());
            for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
                const std::string candidate = NextName();
                if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    name_ = candidate;
                else if (errno != EEXIST)
                    return errno;
            }
            if (name_.empty())
                return EEXIST;
        }
        if (int error = fd_.Close())
            return error;
        if (::rename(name_.c_str(), target_.c_str()) != 0)
            return errno;
        name_.clear();
        return 0;
    }

    // Closes the file, reporting whether the system accepted every byte; it
    // keeps its name. 0 or an errno.
    int Close() { return fd_.Close(); }

    // Swaps names with the existing target: the target is the new file and
    // the old one lives on under the temporary name (and is removed with this
    // object unless exchanged back). Only for a named, closed file. 0 or an errno.
    int Exchange() {
        return ::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
    }

    // Renames a named, closed file onto the target. 0 or an errno.
    int Rename() {
        if (::rename(name_.c_str(), target_.c_str()) != 0)
            return errno;
        name_.clear();
        return 0;
    }

private:
    std::string NextName() {
        static unsigned counter = 0;
        return folder_ + "/." + NameOf(target_) + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(++counter);
    }

    void CreateNamed() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = NextName();
            fd_ = Descriptor(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (fd_.Valid()) {
                name_ = candidate;
                return;
            }
            error_ = errno;
            if (error_ != EEXIST)
                return;
        }
    }

    std::string target_;
    std::string folder_;
    std::string name_;  // empty while the file is unnamed or once it has been renamed
    Descriptor fd_;
    int error_ = 0;
};

// Gives the temporary file the replaced file's owner, group and permission
// bits; false when this process may not give them.
bool TakeIdentity(const TemporaryFile& temporary, const struct stat& existing) {
    struct stat created {};
    if (::fstat(temporary.Fd(), &created) != 0)
        return false;
    if ((created.st_uid != existing.st_uid || created.st_gid != existing.st_gid) &&
        ::fchown(temporary.Fd(), existing.st_uid, existing.st_gid) != 0)
        return false;
    // After the owner: changing owners clears the set-user-ID bits.
    return ::fchmod(temporary.Fd(), existing.st_mode & 07777) == 0;
}

enum class ReplaceOutcome { Done, FolderRefused, IdentityWouldChange, UnnamedUnavailable };

ReplaceOutcome ReplaceThroughTemporary(const std::string& target, const std::string& path, const uint8_t* data,
                                        size_t size, const struct stat* existing, bool unnamed) {
    TemporaryFile temporary(target, unnamed);
    if (!temporary.Valid()) {
        const int error = temporary.Error();
        if (existing && (error == EACCES || error == EPERM || error == EROFS))
            return ReplaceOutcome::FolderRefused;
        FailCannotCreate(path, Reason(error));
    }
    if (existing && !TakeIdentity(temporary, *existing))
        return ReplaceOutcome::IdentityWouldChange;
    if (int error = WriteAllAt(temporary.Fd(), data, size, 0))
        FailWrite(path, Reason(error));
    if (::fsync(temporary.Fd()) != 0)
        FailWrite(path, Reason(errno));
    if (int error = temporary.Commit()) {
        // Without /proc an unnamed file cannot be linked in: try again named.
        if (temporary.Unnamed())
            return ReplaceOutcome::UnnamedUnavailable;
        FailCannotCreate(path, Reason(error));
    }
    FlushFolder(FolderOf(target));
    return ReplaceOutcome::Done;
}

// One file of a set on its way into place.
struct GroupFile {
    const FileToWrite* File = nullptr;
    std::string Target;
    Descriptor Existing;  // the old file, open for writing, when there is one
    struct stat Info {};
    std::unique_ptr<TemporaryFile> Temporary;  // null: to be written in place
    enum { Staged, Exchanged, Renamed } Placed = Staged;
};

// Writes the new bytes of `entry` completely beside its target, or leaves it
// to be written in place where a new file could not keep the old identity.
void StageGroupFile(GroupFile& entry) {
    const FileToWrite& file = *entry.File;
    const auto* bytes = static_cast<const uint8_t*>(file.Data);
    entry.Target = FollowLinks(file.Path);
    entry.Existing = OpenExistingTarget(entry.Target, file.Path, entry.Info);
    const bool exists = entry.Existing.Valid();
    if (exists && entry.Info.st_nlink != 1)
        return;
    // Named from the start: all must stay until every one is written.
    auto temporary = std::make_unique<TemporaryFile>(entry.Target, false);
    if (!temporary->Valid()) {
        const int error = temporary->Error();
        if (exists && (error == EACCES || error == EPERM || error == EROFS))
            return;
        FailCannotCreate(file.Path, Reason(error));
    }
    if (exists && !TakeIdentity(*temporary, entry.Info))
        return;
    if (int error = WriteAllAt(temporary->Fd(), bytes, file.Size, 0))
        FailWrite(file.Path, Reason(error));
    if (::fsync(temporary->Fd()) != 0)
        FailWrite(file.Path, Reason(errno));
    if (int error = temporary->Close())
        FailWrite(file.Path, Reason(error));
    entry.Temporary = std::move(temporary);
}

int PlaceGroupFile(GroupFile& entry) {
    if (entry.Existing.Valid()) {
        const int error = entry.Temporary->Exchange();
        if (error == 0) {
            entry.Placed = GroupFile::Exchanged;
            return 0;
        }
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
            return error;
    }
    if (int error = entry.Temporary->Rename())
        return error;
    entry.Placed = GroupFile::Renamed;
    return 0;
}

// Gives back the old state of every file placed so far, last placed first.
void PutBack(std::vector<GroupFile>& entries) {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->Placed == GroupFile::Exchanged)
            (void)entry->Temporary->Exchange();  // the new file returns to the temporary name and goes with it
        else if (entry->Placed == GroupFile::Renamed && !entry->Existing.Valid())
            (void)::unlink(entry->Target.c_str());
        entry->Placed = GroupFile::Staged;
    }
}

}  // namespace

void WriteFilesAtomically(const std::vector<FileToWrite>& files) {
    std::vector<GroupFile> entries(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        entries[i].File = &files[i];
        StageGroupFile(entries[i]);
    }
    // From here on the targets change; every failure puts them back.
    for (GroupFile& entry : entries) {
        if (!entry.Temporary)
            continue;
        if (int error = PlaceGroupFile(entry)) {
            PutBack(entries);
            FailCannotCreate(entry.File->Path, Reason(error));
        }
    }
    for (GroupFile& entry : entries) {
        if (entry.Temporary)
            continue;
        try {
            WriteInPlace(entry.Existing, entry.File->Path, static_cast<const uint8_t*>(entry.File->Data),
                         entry.File->Size);
        } catch (...) {
            PutBack(entries);
            throw;
        }
    }
    for (const GroupFile& entry : entries)
        FlushFolder(FolderOf(entry.Target));
}

void WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    const std::string target = FollowLinks(path);
    struct stat info {};
    Descriptor existing = OpenExistingTarget(target, path, info);
    const struct stat* existingInfo = existing.Valid() ? &info : nullptr;

    ReplaceOutcome outcome = ReplaceOutcome::IdentityWouldChange;
    if (!existing.Valid() || info.st_nlink == 1) {
        outcome = ReplaceThroughTemporary(target, path, bytes, size, existingInfo, true);
        if (outcome == ReplaceOutcome::UnnamedUnavailable)
            outcome = ReplaceThroughTemporary(target, path, bytes, size, existingInfo, false);
    }
    if (outcome == ReplaceOutcome::Done)
        return;
    if (!existing.Valid())
        FailCannotCreate(path, Reason(EACCES));
    WriteInPlace(existing, path, bytes, size);
}

}  // namespace quarvel
