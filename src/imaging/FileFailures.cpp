/*
 * Builds the message for each kind of failure and throws it as a FileError, so control does not
 * come back from a Fail function and callers need no return after one. Being too long shares the
 * ReadError cause with ordinary read failures; only the wording tells them apart.
 */
#include "imaging/FileFailures.h"

#include <cstring>

namespace quarvel {

void FailUnknownExtension(const std::string& name, const std::string& extension) {
    // The extension arrives without its dot, as FileNameExtension gives it: "gif" is shown as
    // ".gif" in quotes, an empty one as the unquoted words.
    const std::string which = extension.empty() ? "(the name has none)" : Quoted("." + extension);
    throw FileError(FileErrorCause::UnknownExtension,
                    "Cannot open " + Quoted(name) + ": unknown file name extension " + which + ".");
}

void FailCannotOpen(const std::string& name, const std::string& reason) {
    throw FileError(FileErrorCause::CannotOpen, "Cannot open " + Quoted(name) + ": " + reason + ".");
}

void FailNotValid(const std::string& name, const std::string& reason, const char* kind) {
    throw FileError(FileErrorCause::NotValidBitmap,
                    Quoted(name) + " is not a valid " + kind + " (" + reason + ").");
}

void FailRead(const std::string& name, const std::string& reason) {
    throw FileError(FileErrorCause::ReadError, "Read error in " + Quoted(name) + ": " + reason + ".");
}

void FailTooLong(const std::string& name, const std::string& kind, uint64_t limit) {
    throw FileError(FileErrorCause::ReadError,
                    Quoted(name) + " is longer than " + kind + " can be (at most " + std::to_string(limit) + " bytes).");
}

void FailCannotCreate(const std::string& name, const std::string& reason) {
    throw FileError(FileErrorCause::CannotCreate, Quoted(name) + " cannot be created: " + reason + ".");
}

void FailWrite(const std::string& name, const std::string& reason) {
    // EncodePngForFile passes a whole error message here, already ending in a full stop. The empty
    // test comes first because back() on an empty string is undefined.
    const bool stopped = !reason.empty() && reason.back() == '.';
    throw FileError(FileErrorCause::WriteError,
                    "Write error on " + Quoted(name) + ": " + reason + (stopped ? "" : "."));
}

// Returning a std::string copies the text, which a later strerror call may overwrite.
std::string SystemReason(int errorNumber) { return std::strerror(errorNumber); }

}  // namespace quarvel
