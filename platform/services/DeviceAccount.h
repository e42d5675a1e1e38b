// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace services {

// The device's account with the games service: a public player id and a secret of 256 bits from
// the system's random source, kept in the data directory in a file only its user may read. The
// service stores only a hash of the secret.
struct DeviceAccount {
    static constexpr const char* FILE_NAME = "games-account.json";

    std::string player;  // 32 hex digits
    std::string secret;  // 64 hex digits

    // Reads the account in `dir`, or makes and saves a new one when there is none. A damaged file
    // is kept aside (logged) and replaced. A file others could read is made private again.
    // Nothing (with `error`) when no account can be kept.
    static std::optional<DeviceAccount> LoadOrCreate(const std::filesystem::path& dir,
                                                     std::string* error = nullptr);
};

}  // namespace services
