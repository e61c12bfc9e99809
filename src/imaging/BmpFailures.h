#pragma once

#include "imaging/BmpReader.h"

#include <string>

// The wording of every BMP error, so that reader and writer name the file and
// the cause the same way.
namespace quarvel::bmp {

[[noreturn]] void FailUnknownExtension(const std::string& name, const std::string& extension);
[[noreturn]] void FailCannotOpen(const std::string& name, const std::string& reason);
[[noreturn]] void FailNotValid(const std::string& name, const std::string& reason);
[[noreturn]] void FailRead(const std::string& name, const std::string& reason);
[[noreturn]] void FailWrite(const std::string& name, const std::string& reason);

// The system's text for an errno value, e.g. "No such file or directory".
std::string SystemReason(int errorNumber);

}  // namespace quarvel::bmp
