// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <map>

#include "platform/services/HttpClient.h"

namespace services {

// An HttpClient for tests: keeps what was sent, and answers only when the test says so, at the
// next Poll (as a real transfer would).
class ScriptedHttpClient final : public HttpClient {
public:
    struct Sent {
        RequestId id;
        HttpRequest request;
    };

    RequestId Send(HttpRequest request, Callback callback) override;
    void Cancel(RequestId id) override;
    void Poll() override;
    std::size_t InFlight() const override { return open_.size(); }

    // Every request sent so far, oldest first (answered ones too).
    const std::deque<Sent>& sent() const { return sent_; }
    // Delivers `response` to request `id` at the next Poll; false if it is not open.
    bool Answer(RequestId id, HttpResponse response);
    // Answers the oldest open request.
    bool AnswerNext(HttpResponse response);

private:
    struct Open {
        Callback callback;
        bool answered = false;
        HttpResponse response;
    };
    RequestId nextId_ = 1;
    std::deque<Sent> sent_;
    std::map<RequestId, Open> open_;
};

}  // namespace services
