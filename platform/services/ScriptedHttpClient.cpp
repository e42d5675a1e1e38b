// SPDX-License-Identifier: MIT
#include "platform/services/ScriptedHttpClient.h"

#include <vector>

namespace services {

HttpClient::RequestId ScriptedHttpClient::Send(HttpRequest request, Callback callback) {
    RequestId id = nextId_++;
    sent_.push_back({id, std::move(request)});
    open_[id] = Open{std::move(callback), false, {}};
    return id;
}

void ScriptedHttpClient::Cancel(RequestId id) {
    open_.erase(id);
}

bool ScriptedHttpClient::Answer(RequestId id, HttpResponse response) {
    auto it = open_.find(id);
    if (it == open_.end() || it->second.answered) return false;
    it->second.answered = true;
    it->second.response = std::move(response);
    return true;
}

bool ScriptedHttpClient::AnswerNext(HttpResponse response) {
    for (auto& [id, open] : open_)
        if (!open.answered) return Answer(id, std::move(response));
    return false;
}

void ScriptedHttpClient::Poll() {
    std::vector<std::pair<Callback, HttpResponse>> done;
    for (auto it = open_.begin(); it != open_.end();) {
        if (it->second.answered) {
            done.emplace_back(std::move(it->second.callback), std::move(it->second.response));
            it = open_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [callback, response] : done)
        if (callback) callback(response);
}

}  // namespace services
