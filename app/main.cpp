// SPDX-License-Identifier: MIT
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "platform/engine/Application.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = CommandLine::Parse(args, &error);
    if (!options) {
        std::cerr << "plonkwich: " << error << "\n" << CommandLine::Usage();
        return 2;
    }
    if (options->version) {
        std::cout << "plonkwich " << engine::Application::version() << "\n";
        return 0;
    }
    if (options->help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    return App(*options).Run();
}
