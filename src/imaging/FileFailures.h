#pragma once

#include "imaging/FileError.h"

#include <cstdint>
#include <string>

// The wording of every failure to read or write a file, in one place, so that
// every reader and writer names the file and the cause the same way. Each
// throws FileError with the matching cause; `name` is the file as given,
// `reason` a clause without the final full stop.
namespace quarvel {

// "Cannot open "NAME": unknown file name extension ".EXT"."
[[noreturn]] void FailUnknownExtension(const std::string& name, const std::string& extension);
// "Cannot open "NAME": REASON."
[[noreturn]] void FailCannotOpen(const std::string& name, const std::string& reason);
// ""NAME" is not a valid KIND (REASON)." (KIND: "bitmap", "PNG picture")
[[noreturn]] void FailNotValid(const std::string& name, const std::string& reason, const char* kind = "bitmap");
// "Read error in "NAME": REASON."
[[noreturn]] void FailRead(const std::string& name, const std::string& reason);
// ""NAME" is longer than KIND can be (at most LIMIT bytes)." (a read error)
[[noreturn]] void FailTooLong(const std::string& name, const std::string& kind, uint64_t limit);
// ""NAME" cannot be created: REASON."
[[noreturn]] void FailCannotCreate(const std::string& name, const std::string& reason);
// "Write error on "NAME": REASON." (a final full stop in `reason` is not doubled)
[[noreturn]] void FailWrite(const std::string& name, const std::string& reason);

// The system's text for an errno value, e.g. "No such file or directory".
std::string SystemReason(int errorNumber);

}  // namespace quarvel
