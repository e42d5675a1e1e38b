// SPDX-License-Identifier: MIT
#include "game/scene/ContentReport.h"

#include <cstdio>

#include "platform/engine/Log.h"

void ContentReport::Report(std::vector<std::string>* errors, const std::string& message) {
    engine::Log::Error(message);
    if (errors) errors->push_back(message);
}

std::string ContentReport::Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
