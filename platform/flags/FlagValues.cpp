// SPDX-License-Identifier: MIT
#include "platform/flags/FlagValues.h"

#include <utility>

namespace flags {

const std::string* FlagValues::Next() {
    if (next_ + 1 >= args_.size()) {
        ranOut_ = true;
        return nullptr;
    }
    last_ = &args_[++next_];
    return last_;
}

bool FlagValues::Refuse(std::string why) {
    refusal_ = std::move(why);
    return false;
}

}  // namespace flags
