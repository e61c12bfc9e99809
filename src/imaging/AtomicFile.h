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

// One file of a set that WriteFilesAtomically puts in place together; the
// bytes stay the caller's.
struct FileToWrite {
    std::string Path;
    const void* Data = nullptr;
    size_t Size = 0;
};

// Puts several files in place as one, for outputs that only make sense
// together (a map and the tileset it names): afterwards every file holds its
// new bytes or every one is as it was, a new one absent again.
// - Each file is handled as WriteFileAtomically handles one (links followed,
//   non-regular targets refused, identity kept), but every new file is
//   written completely and flushed beside its target before the first one
//   takes its name. A failure up to then changes nothing and leaves no file.
// - Then each takes its name in turn by exchanging names with the old file,
//   which stays under the temporary name until all are in place. When one
//   fails, those already placed get their old files back, last first, and
//   the new ones are removed.
// - A file that must be written into the existing file (see above) is written
//   after all others are in place; should that fail, the others are put back,
//   but the file itself may be left part written, as with one file.
// - On a file system that cannot exchange two names, a file takes its name by
//   a plain rename and cannot be put back after a later failure.
// Costs one write of every file and two flushes each. Throws FileError as
// WriteFileAtomically does, naming the file that failed.
void WriteFilesAtomically(const std::vector<FileToWrite>& files);

inline void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteFileAtomically(path, bytes.data(), bytes.size());
}

inline void WriteFileAtomically(const std::string& path, const std::string& text) {
    WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace quarvel
