#pragma once

#include "imaging/QuarvelError.h"
#include "imaging/TIndexedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel {

enum class BmpErrorCause { UnknownExtension, CannotOpen, NotValidBitmap, ReadError, CannotCreate, WriteError };

// A failed read or write of a BMP file. The message names the file and the cause.
class BmpError : public QuarvelError {
public:
    BmpError(BmpErrorCause cause, const std::string& message) : QuarvelError(message), cause_(cause) {}
    BmpErrorCause Cause() const { return cause_; }

private:
    BmpErrorCause cause_;
};

// Reads any common Windows bitmap as an 8-bit indexed picture. The extension
// decides first: "bmp" is decoded, "ico"/"emf"/"wmf" give an empty picture once
// the file opens, anything else is refused. Throws BmpError; nothing is
// returned on failure, so a caller's picture is untouched.
TIndexedImage ReadBmpFile(const std::string& path);

// The decoder underneath ReadBmpFile: the bytes of a .bmp file. An empty buffer
// gives an empty picture. `name` is used in error messages only.
TIndexedImage ReadBmpBytes(const uint8_t* data, size_t size, const std::string& name);

}  // namespace quarvel
