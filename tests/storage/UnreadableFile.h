// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/storage/FailingFileCalls.h"
#include "tests/storage/Fifo.h"
#include "testsupport/TempDir.h"

// The ways a file can be there and still not be readable: a file the game may not open or whose
// disk fails, and things that are no file at all. Each makes itself at a path, then tells whether
// what it made is still there as it was.
struct UnreadableFile {
    const char* what;
    std::function<void(const std::filesystem::path&, FailingFileCalls&)> make;

    // Every kind, with `bytes` in the files that hold any.
    static std::vector<UnreadableFile> All(const std::string& bytes) {
        auto refused = [bytes](int error) {
            return [bytes, error](const std::filesystem::path& path, FailingFileCalls& calls) {
                WriteBytes(path, bytes);
                calls.FailOpen(path, error);
            };
        };
        return {
            {"permission denied", refused(EACCES)},
            {"I/O error", refused(EIO)},
            {"a directory", [](const auto& path, auto&) { std::filesystem::create_directory(path); }},
            {"a FIFO", [](const auto& path, auto&) { ASSERT_TRUE(MakeFifo(path)); }},
        };
    }
};

// Expects `path` to be what it was before: of the same type, and with the same bytes if a file.
inline void ExpectUntouched(const std::filesystem::path& path, std::filesystem::file_type type,
                            const std::string& bytes) {
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), type);
    if (type == std::filesystem::file_type::regular) {
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}
