// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>

#include "platform/services/HttpClient.h"

namespace services {

// HttpClient over libcurl's multi interface: Poll runs one non-blocking step of every transfer.
// Only http and https are spoken, redirects are not followed, TLS peers and host names are always
// verified, and each request is bounded in time and in the size of its answer.
class CurlHttpClient final : public HttpClient {
public:
    // The file of certificate authorities HTTPS answers are verified against, when set.
    static constexpr const char* CA_FILE_VARIABLE = "PLONKWICH_CA_FILE";
    CurlHttpClient();
    ~CurlHttpClient() override;

    RequestId Send(HttpRequest request, Callback callback) override;
    void Cancel(RequestId id) override;
    void Poll() override;
    std::size_t InFlight() const override { return transfers_.size(); }

    struct Transfer;  // one request's curl state; defined in the .cpp

private:
    void Finish(Transfer& transfer, int curlCode);

    void* multi_ = nullptr;  // CURLM*, kept out of this header
    RequestId nextId_ = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace services
