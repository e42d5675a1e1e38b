// SPDX-License-Identifier: MIT
#include "server/games-attack/GamesProbe.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <random>

namespace attack {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string RandomHex(std::mt19937_64& rng, int digits) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i) s += hex[rng() & 15];
    return s;
}

// The value of "key":"..." in a flat JSON answer.
std::string JsonText(const std::string& doc, const std::string& key) {
    const std::string look = "\"" + key + "\":\"";
    auto p = doc.find(look);
    if (p == std::string::npos) return {};
    p += look.size();
    return doc.substr(p, doc.find('"', p) - p);
}

}  // namespace

GamesProbe::GamesProbe(std::string host, std::uint16_t port, std::string source)
    : host_(std::move(host)), port_(port), source_(std::move(source)) {}

std::optional<double> GamesProbe::Round(std::string* error, double limitSeconds) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const auto start = std::chrono::steady_clock::now();
    try {
        asio::io_context io;
        beast::tcp_stream stream(io);
        const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(limitSeconds));
        // Every step runs asynchronously under the round's deadline, so nothing can hang.
        auto wait = [&](beast::error_code& ec) {
            io.restart();
            io.run();
            if (ec) throw beast::system_error(ec);
        };
        stream.socket().open(tcp::v4());
        stream.socket().bind(tcp::endpoint(asio::ip::make_address(source_), 0));
        stream.socket().set_option(tcp::no_delay(true));
        beast::error_code ec;
        stream.expires_at(deadline);
        stream.async_connect(tcp::endpoint(asio::ip::make_address(host_), port_), [&](beast::error_code e) { ec = e; });
        wait(ec);
        beast::flat_buffer buffer;
        auto call = [&](http::verb verb, const std::string& target, const std::string& body,
                        const std::string& token) -> std::string {
            http::request<http::string_body> req(verb, target, 11);
            req.set(http::field::host, host_);
            if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
            if (verb == http::verb::post) {
                req.set(http::field::content_type, "application/json");
                req.body() = body;
            }
            req.keep_alive(true);
            req.prepare_payload();
            stream.expires_at(deadline);
            http::async_write(stream, req, [&](beast::error_code e, std::size_t) { ec = e; });
            wait(ec);
            http::response<http::string_body> res;
            stream.expires_at(deadline);
            http::async_read(stream, buffer, res, [&](beast::error_code e, std::size_t) { ec = e; });
            wait(ec);
            if (res.result_int() != 200)
                throw std::runtime_error(target + " answered " + std::to_string(res.result_int()) + " " + res.body());
            return res.body();
        };
        const std::string player = RandomHex(rng, 32);
        const std::string secret = RandomHex(rng, 64);
        const std::string name = "Probe" + std::to_string(++rounds_ % 1000);
        const std::string signin = call(http::verb::post, "/v1/signin",
                                        "{\"player\":\"" + player + "\",\"secret\":\"" + secret + "\",\"name\":\"" +
                                            name + "\"}",
                                        "");
        const std::string token = JsonText(signin, "token");
        if (token.empty()) throw std::runtime_error("the sign-in answer has no token");
        call(http::verb::post, "/v1/players/" + player + "/scores",
             "{\"leaderboard\":\"most_ingredients\",\"score\":" + std::to_string(rng() % 1000) + "}", token);
        call(http::verb::get, "/v1/leaderboards/most_ingredients", "", token);
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace attack
