// SPDX-License-Identifier: MIT
#include "server/games-attack/HttpAttack.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace attack {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

enum class Kind { SlowHead, SlowBody, Idle, Greedy };

Kind KindOf(const std::string& k) {
    return k == "slow-head" ? Kind::SlowHead : k == "slow-body" ? Kind::SlowBody : k == "idle" ? Kind::Idle : Kind::Greedy;
}

const std::string HEAD = "POST /v1/signin HTTP/1.1\r\nHost: games\r\nContent-Type: application/json\r\nX-Wait: ";
const std::string BODY_HEAD =
    "POST /v1/signin HTTP/1.1\r\nHost: games\r\nContent-Type: application/json\r\nContent-Length: 60000\r\n\r\n";
const std::string GREEDY = "GET /v1/version HTTP/1.1\r\nHost: games\r\n\r\n";

}  // namespace

struct HttpAttack::Impl {
    HttpAttackOptions options;
    Kind kind;
    asio::io_context io{1};
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> connected{0}, closedByServer{0}, refused{0}, answered{0}, failedConnects{0}, open{0};

    struct Attacker : std::enable_shared_from_this<Attacker> {
        Impl& a;
        int index;
        tcp::socket socket;
        asio::steady_timer timer;
        std::string in;
        char buffer[512];
        std::size_t sent = 0;
        bool counted = false;

        Attacker(Impl& owner, int i) : a(owner), index(i), socket(owner.io), timer(owner.io) {}

        tcp::endpoint Source() const {
            const int n = index % std::max(1, a.options.addresses) + 1;
            return {asio::ip::address_v4((127u << 24) | (static_cast<unsigned>(a.options.addressBlock & 255) << 16) |
                                         static_cast<unsigned>(n)),
                    0};
        }

        void Connect() {
            if (a.stopping) return;
            error_code ec;
            socket = tcp::socket(a.io);
            socket.open(tcp::v4(), ec);
            if (!ec) socket.bind(Source(), ec);
            if (ec) return Retry(true);
            tcp::endpoint server(asio::ip::make_address(a.options.host, ec), a.options.port);
            socket.async_connect(server, [self = shared_from_this()](error_code e) {
                if (e) return self->Retry(true);
                self->Connected();
            });
        }

        void Retry(bool failedConnect) {
            if (failedConnect) ++a.failedConnects;
            if (a.stopping || !a.options.reconnect) return;
            timer.expires_after(std::chrono::milliseconds(failedConnect ? 200 : 20));
            timer.async_wait([self = shared_from_this()](error_code e) {
                if (!e) self->Connect();
            });
        }

        void Connected() {
            ++a.connected;
            ++a.open;
            counted = true;
            sent = 0;
            in.clear();
            Read();
            switch (a.kind) {
            case Kind::SlowHead:
            case Kind::SlowBody: {
                // Spread the first bytes over one interval, so the trickles do not arrive in step.
                std::uniform_real_distribution<double> spread(0, a.options.interval);
                std::minstd_rand rng(static_cast<unsigned>(index));
                if (a.kind == Kind::SlowBody) Write(BODY_HEAD);
                Trickle(spread(rng));
                break;
            }
            case Kind::Greedy: Write(GREEDY); break;
            case Kind::Idle: break;
            }
        }

        void Write(const std::string& text) {
            auto copy = std::make_shared<std::string>(text);
            asio::async_write(socket, asio::buffer(*copy), [copy](error_code, std::size_t) {});
        }

        void Trickle(double after) {
            timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(after)));
            timer.async_wait([self = shared_from_this()](error_code e) {
                if (e || !self->socket.is_open()) return;
                const std::string& head = HEAD;
                const char byte = self->a.kind == Kind::SlowHead && self->sent < head.size() ? head[self->sent] : 'a';
                ++self->sent;
                self->Write(std::string(1, byte));
                self->Trickle(self->a.options.interval);
            });
        }

        void Read() {
            socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](error_code e, std::size_t n) {
                if (e) return self->Closed();
                self->in.append(self->buffer, n);
                self->Answers();
                self->Read();
            });
        }

        // Counts the whole answers read so far; a greedy connection asks again at once.
        void Answers() {
            for (;;) {
                auto end = in.find("\r\n\r\n");
                if (end == std::string::npos) return;
                std::size_t length = 0;
                auto cl = in.find("Content-Length: ");
                if (cl != std::string::npos && cl < end) length = std::stoul(in.substr(cl + 16));
                if (in.size() < end + 4 + length) return;
                const bool limit = in.compare(0, 12, "HTTP/1.1 429") == 0 || in.compare(0, 12, "HTTP/1.1 503") == 0;
                ++(limit ? a.refused : a.answered);
                in.erase(0, end + 4 + length);
                if (a.kind == Kind::Greedy) {
                    if (a.options.rate > 0) {
                        timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(1.0 / a.options.rate)));
                        timer.async_wait([self = shared_from_this()](error_code e) {
                            if (!e && self->socket.is_open()) self->Write(GREEDY);
                        });
                    } else {
                        Write(GREEDY);
                    }
                }
            }
        }

        void Closed() {
            error_code ignored;
            socket.close(ignored);
            timer.cancel();
            if (counted) {
                counted = false;
                --a.open;
                if (!a.stopping) ++a.closedByServer;
            }
            Retry(false);
        }
    };
    std::vector<std::shared_ptr<Attacker>> attackers;
};

HttpAttack::HttpAttack(HttpAttackOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->kind = KindOf(impl_->options.kind);
}

HttpAttack::~HttpAttack() {
    Stop();
}

bool HttpAttack::KnownKind(const std::string& kind) {
    return kind == "slow-head" || kind == "slow-body" || kind == "idle" || kind == "greedy";
}

void HttpAttack::Start() {
    auto& m = *impl_;
    if (m.thread.joinable()) return;
    m.stopping = false;
    for (int i = 0; i < m.options.connections; ++i) m.attackers.push_back(std::make_shared<Impl::Attacker>(m, i));
    asio::post(m.io, [&m] {
        for (auto& at : m.attackers) at->Connect();
    });
    m.thread = std::thread([&m] { m.io.run(); });
}

void HttpAttack::Stop() {
    auto& m = *impl_;
    if (!m.thread.joinable()) return;
    m.stopping = true;
    asio::post(m.io, [&m] {
        for (auto& at : m.attackers) {
            error_code ignored;
            at->timer.cancel();
            at->socket.close(ignored);
        }
    });
    // Let the closes run, then end the loop.
    asio::post(m.io, [&m] { m.io.stop(); });
    m.thread.join();
    m.attackers.clear();
    m.io.restart();
}

HttpAttack::Counts HttpAttack::counts() const {
    auto& m = *impl_;
    Counts c;
    c.connected = m.connected;
    c.closedByServer = m.closedByServer;
    c.refused = m.refused;
    c.answered = m.answered;
    c.failedConnects = m.failedConnects;
    c.open = m.open;
    return c;
}

std::string HttpAttack::Summary() const {
    const auto c = counts();
    return "attack " + impl_->options.kind + ": " + std::to_string(impl_->options.connections) + " connections from " +
           std::to_string(impl_->options.addresses) + " addresses; connected " + std::to_string(c.connected) +
           ", closed by the server " + std::to_string(c.closedByServer) + ", refused (429/503) " +
           std::to_string(c.refused) + ", other answers " + std::to_string(c.answered) + ", failed connects " +
           std::to_string(c.failedConnects) + ", open at the end " + std::to_string(c.open);
}

}  // namespace attack
