// SPDX-License-Identifier: MIT
// Linked into every test program: a part that must be in the scene and is not fails the test
// that reached for it (the game only logs it).
#include <gtest/gtest.h>

#include "platform/engine/Required.h"

namespace {

const bool gInstalled = [] {
    engine::Required::SetObserver([](std::string_view part, std::string_view where) {
        ADD_FAILURE() << part << " is missing from the scene (wanted at " << where << ")";
    });
    return true;
}();

}  // namespace
