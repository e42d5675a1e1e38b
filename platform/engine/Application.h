// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace engine {

// Facts about the running program that game code may ask for.
struct Application {
    static inline int targetFrameRate = 60;
    static inline bool headless = false;
    static inline bool internetReachable = true;
    static std::string identifier();
    static std::string version();
    static std::string platform() { return "Linux"; }
};

}  // namespace engine
