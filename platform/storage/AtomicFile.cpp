// SPDX-License-Identifier: MIT
#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/engine/Log.h"

namespace storage {
namespace {

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

void LogFailure(const std::filesystem::path& path, std::string_view step, int error) {
    engine::Log::Error("cannot write " + path.string() + ": " + std::string(step) + ": " + ErrnoText(error));
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

int FsyncRetrying(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

// A name no other writer (another thread, another instance of the game) will pick.
std::filesystem::path TemporaryPath(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    return path.parent_path() / name;
}

}  // namespace

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes) {
    if (path.filename().empty()) {
        engine::Log::Error("cannot write " + path.string() + ": not a file path");
        return false;
    }
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = TemporaryPath(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        LogFailure(path, "create temporary file", errno);
        return false;
    }
    auto abandon = [&](std::string_view step, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        LogFailure(path, step, error);
        return false;
    };
    if (!WriteAll(fd, bytes)) return abandon("write", errno);
    if (FsyncRetrying(fd) != 0) return abandon("flush", errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        LogFailure(path, "close", error);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        LogFailure(path, "rename", error);
        return false;
    }
    // The new contents are in place; flushing the directory makes the rename survive a power loss.
    // If that fails the file is still correct for this run, so report success but say so.
    std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || FsyncRetrying(dirFd) != 0) {
        engine::Log::Error("wrote " + path.string() +
                           " but could not flush its directory: " + ErrnoText(errno));
    }
    if (dirFd >= 0) ::close(dirFd);
    return true;
}

AtomicFile::ReadResult AtomicFile::Read(const std::filesystem::path& path, std::size_t maxBytes) {
    ReadResult result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        result.error = ErrnoText(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file";
        ::close(fd);
        return result;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        result.status = ReadStatus::TooLarge;
        result.error = "file of " + std::to_string(info.st_size) + " bytes is over the limit of " +
                       std::to_string(maxBytes);
        ::close(fd);
        return result;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            result.error = ErrnoText(errno);
            ::close(fd);
            return result;
        }
        if (got == 0) break;
        // The file may grow while we read it; the limit still holds.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            result.status = ReadStatus::TooLarge;
            result.error = "file is over the limit of " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return result;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    result.status = ReadStatus::Ok;
    result.bytes = std::move(bytes);
    return result;
}

std::filesystem::path AtomicFile::KeepAside(const std::filesystem::path& path, std::string_view label) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string base = path.filename().string() + "." + std::string(label) + "-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path aside = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error))) continue;
        if (::rename(path.c_str(), aside.c_str()) != 0) {
            engine::Log::Error("cannot move " + path.string() + " aside: " + ErrnoText(errno));
            return {};
        }
        return aside;
    }
    engine::Log::Error("cannot move " + path.string() + " aside: too many kept copies");
    return {};
}

}  // namespace storage
