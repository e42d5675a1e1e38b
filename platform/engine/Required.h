// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

// Says so when a part that must be in the scene is not: the caller still skips the call, as it
// would without the part, but the absence is an error (logged once a place) rather than silence,
// and tests, which install an observer, fail on it.
//     if (auto* game = engine::Require<GameManager>()) game->ChangeState(...);
// Where a part's absence is normal (headless, versus closed, a scene that does not build it),
// callers test `T::Instance` themselves and say why beside it.
// Where a part was wanted. Made from the compiler's builtins, which gcc and clang both have, as
// the clang of the fuzz build has no std::source_location.
struct CallSite {
    const char* file = __builtin_FILE();
    unsigned line = __builtin_LINE();
};

class Required {
public:
    // Called at every absence, with the part's name and the place that wanted it. Returns the
    // observer it replaces.
    using Observer = std::function<void(std::string_view part, std::string_view where)>;
    static Observer SetObserver(Observer observer);

    // Reports that `type` was wanted at `where` and is not there.
    static void Missing(const std::type_info& type, const CallSite& where);
    // The part's readable name ("GameManager").
    static std::string NameOf(const std::type_info& type);
};

template <class T>
T* Require(CallSite where = {}) {
    T* instance = T::Instance;
    if (!instance) Required::Missing(typeid(T), where);
    return instance;
}

}  // namespace engine
