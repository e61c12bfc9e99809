/*
 * Replaces a file's contents by way of a temporary file in the same directory.
 * WriteTextFileAtomically creates the TempFile, writes it, closes it and renames it, in that
 * order, and a step that fails throws through Fail. The target is untouched until the rename, and
 * the destructor removes a temporary file that did not get that far.
 */
#include "cli/AtomicTextFile.h"

#include "imaging/QuarvelError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarvel::cli {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
    throw QuarvelError(path + ": " + what + " (" + std::strerror(error) + ")");
}

// Owns the temporary file until it has been renamed into place.
class TempFile {
public:
    explicit TempFile(const std::string& target) : name_(target + ".XXXXXX") {
        // mkstemp writes the name it chose over the X's, so it needs a writable, null-terminated
        // copy.
        std::vector<char> pattern(name_.begin(), name_.end());
        pattern.push_back('\0');
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0)
            Fail(target, "cannot be created", errno);
        name_ = pattern.data();
        GiveUsualPermissions();
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(name_.c_str());
    }

    // mkstemp makes the file private; a CSV should get what any new file gets.
    void GiveUsualPermissions() {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022
        // the mode becomes 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }

    bool WriteAll(const std::string& text) {
        size_t done = 0;
        while (done < text.size()) {
            // One call may take only part of the text; the next goes on from `done`.
            const ssize_t written = ::write(fd_, text.data() + done, text.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += size_t(written);
        }
        return true;
    }

    bool Close() {
        const int result = ::close(fd_);
        // Cleared even after a failure, so the destructor does not close the descriptor twice.
        fd_ = -1;
        return result == 0;
    }

    bool RenameTo(const std::string& target) {
        renamed_ = ::rename(name_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool renamed_ = false;
};

}  // namespace

void WriteTextFileAtomically(const std::string& path, const std::string& text) {
    TempFile temp(path);
    if (!temp.WriteAll(text) || !temp.Close())
        Fail(path, "write error", errno);
    if (!temp.RenameTo(path))
        Fail(path, "cannot be created", errno);
}

}  // namespace quarvel::cli
