/*
 * Turns a BMP failure into one finished sentence and throws it as a BmpError with the matching
 * cause, so control does not return to the caller. A reason is passed as a bare phrase, because
 * the closing full stop is added here.
 */
#include "imaging/BmpFailures.h"
#include "imaging/FileError.h"

#include <cstring>

namespace quarvel::bmp {

void FailUnknownExtension(const std::string& name, const std::string& extension) {
    const std::string which = extension.empty() ? "(the name has none)" : Quoted("." + extension);
    throw BmpError(BmpErrorCause::UnknownExtension,
                   "Cannot open " + Quoted(name) + ": unknown file name extension " + which + ".");
}

void FailCannotOpen(const std::string& name, const std::string& reason) {
    throw BmpError(BmpErrorCause::CannotOpen, "Cannot open " + Quoted(name) + ": " + reason + ".");
}

void FailNotValid(const std::string& name, const std::string& reason) {
    throw BmpError(BmpErrorCause::NotValidBitmap, Quoted(name) + " is not a valid bitmap (" + reason + ").");
}

void FailRead(const std::string& name, const std::string& reason) {
    throw BmpError(BmpErrorCause::ReadError, "Read error in " + Quoted(name) + ": " + reason + ".");
}

void FailWrite(const std::string& name, const std::string& reason) {
    throw BmpError(BmpErrorCause::WriteError, "Write error on " + Quoted(name) + ": " + reason + ".");
}

// The text is copied into a string at once, since a later strerror call may overwrite it.
std::string SystemReason(int errorNumber) { return std::strerror(errorNumber); }

}  // namespace quarvel::bmp
