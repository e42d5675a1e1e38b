// SPDX-License-Identifier: MIT
#include "platform/services/games/HttpFront.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include "platform/engine/Log.h"

namespace services {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// An IPv4 peer reached over an IPv6 socket counts as its IPv4 self.
std::string AddressText(const asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
    return a.to_string();
}

std::optional<std::string> NormalAddress(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    boost::system::error_code ec;
    auto a = asio::ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    return AddressText(a);
}

std::string JsonError(const char* why) {
    return std::string("{\"error\":\"") + why + "\"}";
}

// A whole refusal for a connection we will not serve, written before any request is read.
std::string CannedRefusal(int status, const char* reason, const char* why) {
    const std::string body = JsonError(why);
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: application/json\r\nRetry-After: 1\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

struct HttpFront::Impl {
    HttpFrontSettings settings;
    Handler handler;
    Screen screen;
    std::unique_ptr<asio::io_context> io;
    // Connections are accepted on a thread of their own. Asio keeps a record for every socket it
    // ever held in a pool it never frees; made there, those records come from that thread's
    // allocator arena (glibc gives each thread one), not from among the connections' memory on
    // the network thread, so the pages a crowd of closed connections used can be given back.
    std::unique_ptr<asio::io_context> acceptIo;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> acceptRetry;
    std::unique_ptr<asio::thread_pool> pool;
    std::thread thread;
    std::thread acceptThread;
    // Accepted sockets go to the network thread through this list and a wake-up on an eventfd
    // rather than one posted handler each, which the accept thread would allocate among the
    // records and the network thread free.
    std::mutex handoffLock;
    std::vector<tcp::socket> handoff, taken;
    int wakeFd = -1;
    std::unique_ptr<asio::posix::stream_descriptor> wake;
    void Hand(tcp::socket socket) {
        {
            std::lock_guard lock(handoffLock);
            handoff.push_back(std::move(socket));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
    }
    void Take() {
        wake->async_wait(asio::posix::stream_descriptor::wait_read, [this](beast::error_code ec) {
            if (ec) return;
            std::uint64_t count;
            [[maybe_unused]] auto n = ::read(wakeFd, &count, sizeof count);
            Take();         // first, so a failure below cannot stop the hand-over
            taken.clear();  // what such a failure left
            {
                std::lock_guard lock(handoffLock);
                std::swap(handoff, taken);
            }
            for (auto& s : taken) OnAccepted(std::move(s));
            taken.clear();
        });
    }
    std::uint16_t port = 0;
    std::set<std::string> trusted;

    std::mutex tlsLock;
    std::shared_ptr<asio::ssl::context> tlsContext;

    // Connections held, in all and per address. Released from wherever a connection ends.
    std::mutex countLock;
    std::size_t open = 0;
    std::unordered_map<std::string, std::size_t> perAddress;
    std::size_t lingering = 0;  // refused connections still being told why (network thread only)
    static constexpr std::size_t MAX_LINGERING = 256;

    std::atomic<std::size_t> queued{0};
    struct AtomicCounters {
        std::atomic<std::uint64_t> accepted{0}, refusedForAddress{0}, refusedForTotal{0}, refusedForQueue{0},
            closedIdle{0}, closedSlow{0}, requests{0};
    } counters;

    std::shared_ptr<asio::ssl::context> Tls() {
        std::lock_guard lock(tlsLock);
        return tlsContext;
    }

    void Release(const std::string& peer) {
        std::lock_guard lock(countLock);
        --open;
        auto it = perAddress.find(peer);
        if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    }

    // The client the limits count: the peer, or for a trusted proxy the address it last added to
    // X-Forwarded-For (the one it saw; anything before that is the client's own say-so).
    std::string ClientAddress(const std::string& peer, const http::request<http::string_body>& req) const {
        if (!trusted.count(peer)) return peer;
        auto it = req.find("X-Forwarded-For");
        if (it == req.end()) return peer;
        std::string_view list(it->value().data(), it->value().size());
        auto comma = list.rfind(',');
        auto last = NormalAddress(comma == std::string_view::npos ? list : list.substr(comma + 1));
        return last ? *last : peer;
    }

    // After a crowd of connections has gone, gives the memory they used back to the system (the
    // allocator keeps it otherwise), so an attack that ended leaves the server its usual size.
    std::unique_ptr<asio::steady_timer> trimTimer;
    std::size_t peakSinceTrim = 0;
    void Trim() {
        trimTimer->expires_after(std::chrono::seconds(5));
        trimTimer->async_wait([this](beast::error_code ec) {
            if (ec) return;
            std::size_t now;
            {
                std::lock_guard lock(countLock);
                now = open;
            }
            if (peakSinceTrim > 256 && now < peakSinceTrim / 2) {
                malloc_trim(0);
                peakSinceTrim = now;
            }
            Trim();
        });
    }

    void Accept();
    void OnAccepted(tcp::socket socket);
    void Refuse(tcp::socket socket, int status);
};

namespace {

// One client connection, plain or TLS. It lives as long as an operation of its own is pending.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(HttpFront::Impl& front, Stream stream, std::string peer, std::shared_ptr<asio::ssl::context> tls)
        : front_(front), stream_(std::move(stream)), peer_(std::move(peer)), tls_(std::move(tls)),
          idle_(stream_.get_executor()) {}
    ~Connection() { front_.Release(peer_); }

    void Begin() {
        if constexpr (IsTls()) {
            Lowest().expires_after(std::chrono::seconds(front_.settings.headSeconds));
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (ec) return self->Closed(ec);
                                        self->WaitForRequest();
                                    });
        } else {
            WaitForRequest();
        }
    }

private:
    static constexpr bool IsTls() { return !std::is_same_v<Stream, beast::tcp_stream>; }
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

    void Closed(beast::error_code ec) {
        if (ec == beast::error::timeout) ++front_.counters.closedSlow;
    }

    // Nothing under way: wait for a request's first byte, for at most the idle time.
    void WaitForRequest() {
        if (buffer_.size() > 0) return BeginRequest();  // pipelined: already here
        const auto idle = std::chrono::seconds(front_.settings.idleSeconds);
        if constexpr (IsTls()) {
            // Bytes may wait decrypted inside the TLS layer, so read a little rather than poll.
            Lowest().expires_after(idle);
            stream_.async_read_some(buffer_.prepare(1024), [self = this->shared_from_this()](beast::error_code ec,
                                                                                             std::size_t n) {
                if (ec == beast::error::timeout) ++self->front_.counters.closedIdle;
                if (ec) return;
                self->buffer_.commit(n);
                self->BeginRequest();
            });
        } else {
            // A plain idle connection holds no buffer at all: wait until it is readable. The
            // reactor only reports readiness that comes once a wait is under way, so first look
            // whether a request (or a close) came before: just after the accept, or meanwhile.
            pollfd ready{Lowest().socket().native_handle(), POLLIN, 0};
            if (::poll(&ready, 1, 0) > 0) return BeginRequest();
            // Whichever of the two ends first decides. A stalled network thread can find both
            // ready in one turn, when the timer can no longer be cancelled: it then must not close
            // a connection whose request has begun.
            waiting_ = true;
            idle_.expires_after(idle);
            idle_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
                if (ec || !self->waiting_) return;  // cancelled, or the request began
                self->waiting_ = false;
                ++self->front_.counters.closedIdle;
                beast::error_code ignored;
                self->Lowest().socket().close(ignored);
            });
            Lowest().socket().async_wait(tcp::socket::wait_read, [self = this->shared_from_this()](beast::error_code ec) {
                const bool first = self->waiting_;
                self->waiting_ = false;
                self->idle_.cancel();
                if (ec || !first) return;  // closed, or closed as idle
                self->BeginRequest();
            });
        }
    }

    void BeginRequest() {
        firstByte_ = Clock::now();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(front_.settings.maxHeadBytes));
        parser_->body_limit(front_.settings.maxBodyBytes);
        Lowest().expires_at(firstByte_ + std::chrono::seconds(front_.settings.headSeconds));
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->ReadFailed(ec);
                                    self->ReadBody();
                                });
    }

    void ReadBody() {
        if (parser_->is_done()) return Received();
        Lowest().expires_at(firstByte_ + std::chrono::seconds(front_.settings.bodySeconds));
        auto read = [self = this->shared_from_this()] {
            http::async_read(self->stream_, self->buffer_, *self->parser_,
                             [self](beast::error_code ec, std::size_t) {
                                 if (ec) return self->ReadFailed(ec);
                                 self->Received();
                             });
        };
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(stream_, *go, [read, go](beast::error_code ec, std::size_t) {
                if (!ec) read();
            });
            return;
        }
        read();
    }

    void ReadFailed(beast::error_code ec) {
        if (ec == http::error::body_limit) return Answer(413, "the body is too long");
        if (ec == http::error::header_limit) return Answer(431, "the request head is too long");
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec.category() == asio::error::get_ssl_category() || ec == asio::ssl::error::stream_truncated)
            return Closed(ec);
        Answer(400, "bad request");  // not HTTP/1.x as we read it
    }

    // A refusal of what could not be read: answered, then the connection ends.
    void Answer(int status, const char* why) {
        HttpServerResponse res;
        res.status = status;
        res.body = JsonError(why);
        Send(std::move(res), false);
    }

    void Received() {
        Lowest().expires_never();
        auto msg = parser_->release();
        parser_.reset();
        ++front_.counters.requests;
        HttpServerRequest req;
        req.method = std::string(msg.method_string());
        const std::string_view target(msg.target().data(), msg.target().size());
        req.path = std::string(target.substr(0, target.find('?')));
        req.remote_addr = front_.ClientAddress(peer_, msg);
        for (const auto& field : msg) {
            std::string name(field.name_string());
            for (auto& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            req.headers.emplace_back(std::move(name), std::string(field.value()));
        }
        const bool keepAlive = msg.keep_alive();
        req.body = std::move(msg.body());

        HttpServerResponse res;
        if (front_.screen && front_.screen(req, res)) return Send(std::move(res), keepAlive);
        if (front_.queued.load() >= front_.settings.maxQueuedRequests) {
            ++front_.counters.refusedForQueue;
            res.status = 503;
            res.body = JsonError("the service is busy; try again shortly");
            res.set_header("Retry-After", "1");
            return Send(std::move(res), keepAlive);
        }
        ++front_.queued;
        asio::post(*front_.pool, [self = this->shared_from_this(), req = std::move(req), keepAlive]() mutable {
            HttpServerResponse out;
            try {
                self->front_.handler(req, out);
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("games service: a request failed: ") + e.what());
                out = {};
                out.status = 500;
                out.body = JsonError("internal error");
            }
            --self->front_.queued;
            asio::post(self->stream_.get_executor(), [self, out = std::move(out), keepAlive]() mutable {
                self->Send(std::move(out), keepAlive);
            });
        });
    }

    void Send(HttpServerResponse res, bool keepAlive) {
        const bool slowDown = res.status == 429;
        answer_.emplace(static_cast<http::status>(res.status), 11);
        auto& a = *answer_;
        a.set(http::field::content_type, res.contentType);
        for (const auto& [name, value] : res.headers) a.insert(name, value);
        a.body() = std::move(res.body);
        a.keep_alive(keepAlive);
        a.prepare_payload();
        Lowest().expires_after(std::chrono::seconds(front_.settings.writeSeconds));
        http::async_write(stream_, a, [self = this->shared_from_this(), keepAlive, slowDown](beast::error_code ec,
                                                                                             std::size_t) {
            self->answer_.reset();
            if (ec) return self->Closed(ec);
            if (!keepAlive) return self->Finish();
            if (!slowDown) return self->WaitForRequest();
            // Told to slow down: its next request is not read for the Retry-After second, so a
            // client that asks again at once costs the network thread nothing meanwhile.
            self->idle_.expires_after(std::chrono::seconds(1));
            self->idle_.async_wait([self](beast::error_code e) {
                if (!e) self->WaitForRequest();
            });
        });
    }

    // Ends the connection after an answer that said so. What the client still sends is read and
    // dropped for a moment, so the close does not reset the connection before the answer is read.
    void Finish() {
        Lowest().expires_after(std::chrono::seconds(2));
        if constexpr (IsTls()) {
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ignored;
            Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            Drain();
        }
    }

    void Drain() {
        buffer_.clear();
        Lowest().async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](beast::error_code ec,
                                                                                         std::size_t n) {
            self->drained_ += n;
            if (ec || self->drained_ > 1024 * 1024) return;
            self->Drain();
        });
    }

    HttpFront::Impl& front_;
    Stream stream_;
    std::string peer_;
    std::shared_ptr<asio::ssl::context> tls_;  // the certificate this connection was accepted under
    asio::steady_timer idle_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> answer_;
    Clock::time_point firstByte_;
    std::size_t drained_ = 0;
    bool waiting_ = false;  // for a plain connection's first byte, under the idle deadline
};

// A connection refused before any request: told why, its request read and dropped, then closed.
class Refusal : public std::enable_shared_from_this<Refusal> {
public:
    Refusal(HttpFront::Impl& front, tcp::socket socket, std::string text)
        : front_(front), stream_(std::move(socket)), text_(std::move(text)) {
        ++front_.lingering;
    }
    ~Refusal() { --front_.lingering; }

    void Begin() {
        stream_.expires_after(std::chrono::seconds(1));
        asio::async_write(stream_, asio::buffer(text_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return;
            beast::error_code ignored;
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            self->Drain();
        });
    }

private:
    void Drain() {
        stream_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (!ec) self->Drain();
        });
    }

    HttpFront::Impl& front_;
    beast::tcp_stream stream_;
    std::string text_;
    char scratch_[1024];
};

}  // namespace

void HttpFront::Impl::Accept() {
    acceptor->async_accept(*io, [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
        if (ec) {
            // Out of descriptors, most likely: wait a moment instead of spinning on the error.
            acceptRetry->expires_after(std::chrono::milliseconds(50));
            acceptRetry->async_wait([this](beast::error_code e) {
                if (!e) Accept();
            });
            return;
        }
        Hand(std::move(socket));
        Accept();
    });
}

void HttpFront::Impl::Refuse(tcp::socket socket, int status) {
    // Over HTTPS nothing can be said before a handshake, which is the work we are refusing.
    if (settings.tls() || lingering >= MAX_LINGERING) return;
    const std::string text = status == 429 ? CannedRefusal(429, "Too Many Requests", "too many connections from your address")
                                           : CannedRefusal(503, "Service Unavailable", "the service is full; try again shortly");
    std::make_shared<Refusal>(*this, std::move(socket), text)->Begin();
}

void HttpFront::Impl::OnAccepted(tcp::socket socket) {
    beast::error_code ec;
    auto remote = socket.remote_endpoint(ec);
    if (ec) return;
    socket.set_option(tcp::no_delay(true), ec);
    const std::string peer = AddressText(remote.address());
    ++counters.accepted;
    {
        std::lock_guard lock(countLock);
        if (open >= settings.maxConnections) {
            ++counters.refusedForTotal;
            return Refuse(std::move(socket), 503);
        }
        auto& mine = perAddress[peer];
        if (!trusted.count(peer) && mine >= settings.maxConnectionsPerAddress) {
            ++counters.refusedForAddress;
            return Refuse(std::move(socket), 429);
        }
        ++mine;
        ++open;
        peakSinceTrim = std::max(peakSinceTrim, open);
    }
    if (settings.tls()) {
        auto tls = Tls();
        auto c = std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(
            *this, beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls), peer, tls);
        c->Begin();
    } else {
        std::make_shared<Connection<beast::tcp_stream>>(*this, beast::tcp_stream(std::move(socket)), peer, nullptr)
            ->Begin();
    }
}

HttpFront::HttpFront() : impl_(std::make_unique<Impl>()) {}

HttpFront::~HttpFront() {
    Stop();
}

bool HttpFront::Start(const HttpFrontSettings& settings, Handler handler, Screen screen, std::string* error) {
    Stop();
    auto& m = *impl_;
    m.settings = settings;
    m.handler = std::move(handler);
    m.screen = std::move(screen);
    m.trusted.clear();
    for (const auto& p : settings.trustedProxies) {
        auto a = NormalAddress(p);
        if (!a) {
            if (error) *error = "not an address: \"" + p + "\"";
            return false;
        }
        m.trusted.insert(*a);
    }
    if (settings.tls()) {
        if (settings.tlsCertificate.empty() || settings.tlsKey.empty()) {
            if (error) *error = "HTTPS needs both a certificate and a key";
            return false;
        }
        {
            std::lock_guard lock(m.tlsLock);
            m.tlsContext.reset();
        }
        if (!ReloadCertificate(error)) return false;
    }
    m.io = std::make_unique<asio::io_context>(1);
    m.acceptIo = std::make_unique<asio::io_context>(1);
    try {
        auto address = asio::ip::make_address(settings.bindAddress);
        m.acceptor = std::make_unique<tcp::acceptor>(*m.acceptIo);
        tcp::endpoint at(address, settings.port);
        m.acceptor->open(at.protocol());
        m.acceptor->set_option(asio::socket_base::reuse_address(true));
        m.acceptor->bind(at);
        m.acceptor->listen(asio::socket_base::max_listen_connections);
        m.port = m.acceptor->local_endpoint().port();
    } catch (const std::exception& e) {
        if (error)
            *error = "cannot listen on " + settings.bindAddress + ":" + std::to_string(settings.port) + " (TCP): " +
                     e.what();
        m.acceptor.reset();
        m.acceptIo.reset();
        m.io.reset();
        return false;
    }
    m.acceptRetry = std::make_unique<asio::steady_timer>(*m.acceptIo);
    m.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m.wakeFd < 0) {
        if (error) *error = std::string("cannot make an eventfd: ") + std::strerror(errno);
        m.acceptRetry.reset();
        m.acceptor.reset();
        m.acceptIo.reset();
        m.io.reset();
        return false;
    }
    m.wake = std::make_unique<asio::posix::stream_descriptor>(*m.io, m.wakeFd);  // closes it
    m.Take();
    m.trimTimer = std::make_unique<asio::steady_timer>(*m.io);
    m.peakSinceTrim = 0;
    m.Trim();
    m.pool = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(std::max(1, settings.handlerThreads)));
    m.Accept();
    auto run = [](asio::io_context& io, const char* name) {
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("games service: ") + name + " thread: " + e.what());
            }
        }
    };
    m.thread = std::thread([&m, run] { run(*m.io, "network"); });
    m.acceptThread = std::thread([&m, run] { run(*m.acceptIo, "accept"); });
    return true;
}

void HttpFront::Stop() {
    auto& m = *impl_;
    if (!m.thread.joinable()) return;
    m.acceptIo->stop();
    m.acceptThread.join();
    m.io->stop();
    m.thread.join();
    m.pool->stop();
    m.pool->join();
    m.pool.reset();
    m.acceptRetry.reset();
    m.trimTimer.reset();
    m.acceptor.reset();
    m.acceptIo.reset();
    m.wake.reset();
    m.wakeFd = -1;
    m.handoff.clear();
    m.taken.clear();
    m.io.reset();  // ends every connection still open
    m.port = 0;
}

bool HttpFront::running() const {
    return impl_->thread.joinable();
}

std::uint16_t HttpFront::port() const {
    return impl_->port;
}

bool HttpFront::tls() const {
    return impl_->settings.tls();
}

bool HttpFront::ReloadCertificate(std::string* error) {
    auto& m = *impl_;
    if (!m.settings.tls()) {
        if (error) *error = "this server has no certificate";
        return false;
    }
    try {
        auto ctx = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
        ctx->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                         asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
        ctx->use_certificate_chain_file(m.settings.tlsCertificate.string());
        ctx->use_private_key_file(m.settings.tlsKey.string(), asio::ssl::context::pem);
        std::lock_guard lock(m.tlsLock);
        m.tlsContext = std::move(ctx);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = "cannot load the certificate " + m.settings.tlsCertificate.string() + " and key " +
                     m.settings.tlsKey.string() + ": " + e.what();
        return false;
    }
}

HttpFront::Counters HttpFront::counters() const {
    auto& m = *impl_;
    Counters c;
    c.accepted = m.counters.accepted;
    c.refusedForAddress = m.counters.refusedForAddress;
    c.refusedForTotal = m.counters.refusedForTotal;
    c.refusedForQueue = m.counters.refusedForQueue;
    c.closedIdle = m.counters.closedIdle;
    c.closedSlow = m.counters.closedSlow;
    c.requests = m.counters.requests;
    std::lock_guard lock(m.countLock);
    c.open = m.open;
    return c;
}

}  // namespace services
