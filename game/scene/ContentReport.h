// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// How the content loaders speak about bad entries: an error line, and the same text collected for
// the caller (tests, tools) when it asks.
struct ContentReport {
    static void Report(std::vector<std::string>* errors, const std::string& message);
    // A number as people write it: "0.2", not "0.200000".
    static std::string Num(double v);
};
