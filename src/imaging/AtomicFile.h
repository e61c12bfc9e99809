#pragma once

#include "imaging/FileError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarvel {

// Puts `size` bytes at `path` as one whole file: the one way every writer of
// the program (pictures, grids, maps) replaces a file.
//
// - A symbolic link is followed: the file it names gets the bytes (created if
//   missing) and the link stays a link.
// - An existing file this process may not open for writing is refused, even
//   where its folder would allow replacing it, and so is anything that is not
//   a regular file. Nothing changes then.
// - Normally the bytes go to an unnamed temporary file in the target's folder
//   (a named one where the file system has no unnamed files), are flushed to
//   disk, and take the target's name in one rename: readers see the old file
//   or the whole new one, and a killed process leaves no temporary file. The
//   replaced file's permission bits, owner and group carry over.
// - Where a new file could not keep the old one's identity (it has other hard
//   links, or its owner or group cannot be given to a new file) or the folder
//   refuses new files, the bytes are written into the existing file instead,
//   after reserving the room for them, so that a full disk or quota refuses
//   the write before the first byte changes. Only an error in the middle of
//   that write can leave the file part written.
//
// Costs one write of `size` bytes and two flushes (file and folder).
// Throws FileError: CannotCreate when nothing was changed ("... cannot be
// created: permission denied."), WriteError when writing failed.
void WriteFileAtomically(const std::string& path, const void* data, size_t size);

inline void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteFileAtomically(path, bytes.data(), bytes.size());
}

inline void WriteFileAtomically(const std::string& path, const std::string& text) {
    WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace quarvel
