#pragma once

#include "imaging/QuarvelError.h"

#include <string>

namespace quarvel {

// Why reading or writing a file failed. NotValidBitmap is any picture file
// whose contents its format's decoder refuses (BMP or PNG alike).
enum class FileErrorCause { UnknownExtension, CannotOpen, NotValidBitmap, ReadError, CannotCreate, WriteError };

// A failed read or write of a file. The message names the file and the cause
// in words a user can act on; Cause() lets a caller tell the kinds apart.
class FileError : public QuarvelError {
public:
    FileError(FileErrorCause cause, const std::string& message) : QuarvelError(message), cause_(cause) {}
    FileErrorCause Cause() const { return cause_; }

private:
    FileErrorCause cause_;
};

// How every failure message names a file: in double quotes, as given.
inline std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace quarvel
