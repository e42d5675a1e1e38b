// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace storage {

// Whole-file reads and crash-safe whole-file writes for the small files the game keeps (profile,
// settings). Failures are logged and reported by the return value, never thrown.
class AtomicFile {
public:
    // Replaces the file at `path` with `bytes` so that a crash or power loss at any moment leaves
    // either the old file or the new one, never a mix: the bytes go to a fresh temporary file in the
    // same directory, are flushed to disk, the temporary is renamed over `path`, and the directory
    // is flushed so the rename itself survives. The temporary never shadows `path`: readers only
    // ever open `path`. Returns false (and leaves `path` as it was) when any step before the rename
    // fails. The parent directory must exist.
    static bool Write(const std::filesystem::path& path, std::string_view bytes);

    enum class ReadStatus {
        Ok,
        Missing,   // no file at the path
        TooLarge,  // bigger than the caller's limit; nothing read
        Failed,    // exists but cannot be read (a directory, no permission, I/O error)
    };
    struct ReadResult {
        ReadStatus status = ReadStatus::Failed;
        std::string bytes;  // the whole file when status is Ok
        std::string error;  // why, when status is not Ok
    };
    // Reads the whole file, refusing files over `maxBytes` (a damaged or hostile file must not make
    // the game allocate without bound). Logs nothing: the caller knows what the file means.
    static ReadResult Read(const std::filesystem::path& path, std::size_t maxBytes);

    // Moves a damaged file out of the way, next to it, as "<name>.<label>-<UTC time>" (with a
    // counter if that exists), so a fresh file can take its place and the old bytes stay there for
    // whoever wants them. Returns the new path, or an empty path (logged) if the move failed.
    static std::filesystem::path KeepAside(const std::filesystem::path& path, std::string_view label);
};

}  // namespace storage
