// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/net/server/ServerSettings.h"

namespace net {

// The command line of plonkwich-server: every limit of ServerSettings has a flag.
class ServerCommandLine {
public:
    struct Result {
        ServerSettings settings;
        bool showHelp = false;
        std::string error;  // set when the arguments cannot be used
    };

    static Result Parse(const std::vector<std::string>& args);
    static std::string Help();
};

}  // namespace net
