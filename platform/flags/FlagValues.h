// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace flags {

// The values that follow a flag on the command line, handed to the flag's reader one by one.
class FlagValues {
public:
    FlagValues(const std::vector<std::string>& args, std::size_t& next) : args_(args), next_(next) {}
    // The next value, or null when the command line ends; a value is taken as it stands, even
    // one that starts with "--".
    const std::string* Next();
    // Fails the flag with a reason of its own, said instead of the table's.
    bool Refuse(std::string why);

    const std::string* last() const { return last_; }
    const std::string& refusal() const { return refusal_; }
    bool ranOut() const { return ranOut_; }

private:
    const std::vector<std::string>& args_;
    std::size_t& next_;
    const std::string* last_ = nullptr;
    std::string refusal_;
    bool ranOut_ = false;
};

}  // namespace flags
