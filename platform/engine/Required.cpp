// SPDX-License-Identifier: MIT
#include "platform/engine/Required.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "platform/engine/Log.h"

namespace engine {

namespace {

// Made at first use: an observer may be set from another file's static initialisation.
struct State {
    std::mutex mutex;
    Required::Observer observer;
    std::set<std::pair<std::string, std::string>> logged;
};
State& Shared() {
    static State state;
    return state;
}

// The place from the tree's top folder on ("game/round/GameManager.cpp:12").
std::string Place(const CallSite& where) {
    std::string_view file = where.file;
    for (std::string_view top : {"/game/", "/app/", "/platform/", "/tests/", "/bench/", "/tools/", "/server/"}) {
        auto at = file.rfind(top);
        if (at != std::string_view::npos) {
            file.remove_prefix(at + 1);
            break;
        }
    }
    return std::string(file) + ":" + std::to_string(where.line);
}

}  // namespace

Required::Observer Required::SetObserver(Observer observer) {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    std::swap(state.observer, observer);
    return observer;
}

std::string Required::NameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void Required::Missing(const std::type_info& type, const CallSite& where) {
    const std::string part = NameOf(type);
    const std::string place = Place(where);
    Observer observer;
    bool first = false;
    {
        State& state = Shared();
        std::lock_guard lock(state.mutex);
        observer = state.observer;
        first = state.logged.emplace(part, place).second;
    }
    if (first) Log::Error(part + " is missing from the scene (wanted at " + place + ")");
    if (observer) observer(part, place);
}

}  // namespace engine
