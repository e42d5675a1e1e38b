// SPDX-License-Identifier: MIT
// The game's games-service client over HTTPS to a real plonkwich-server: behind nginx with the
// shipped configuration, and with the server's own TLS (and a certificate renewed by SIGHUP). The
// certificates come from a certificate authority made for the test; all on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "../net/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "platform/services/CurlHttpClient.h"
#include "platform/services/GamesServiceHost.h"

#ifdef PLONKWICH_SERVER_PROGRAM

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string Which(const std::string& program) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/sbin"}) {
        fs::path p = fs::path(dir) / program;
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A port free on loopback right now (the kernel's pick; nginx cannot be told to choose one).
std::uint16_t FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

bool Accepts(std::uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

class GamesHttpsProcessTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string openssl = Which("openssl");

    void SetUp() override {
        if (openssl.empty()) GTEST_SKIP() << "openssl is not installed (tools/install-deps.sh installs it)";
    }
    void TearDown() override { unsetenv(services::CurlHttpClient::CA_FILE_VARIABLE); }

    // A certificate authority `ca`.pem (key `ca`.key), and a certificate for localhost and
    // 127.0.0.1 signed by it, written to `cert` and `key`.
    void Issue(const std::string& ca, const fs::path& cert, const fs::path& key) {
        const fs::path d = dir.path();
        const std::string caPem = (d / (ca + ".pem")).string(), caKey = (d / (ca + ".key")).string();
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        if (!fs::exists(caPem)) {
            ASSERT_TRUE(Shell(openssl + " req -x509" + ec + "-days 2 -subj '/CN=Plonkwich test " + ca + "' -keyout '" +
                              caKey + "' -out '" + caPem + "'"));
        }
        std::ofstream(d / "san.cnf") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
        ASSERT_TRUE(Shell(openssl + " req" + ec + "-subj /CN=localhost -keyout '" + key.string() + "' -out '" +
                        (d / "server.csr").string() + "'"));
        ASSERT_TRUE(Shell(openssl + " x509 -req -days 2 -in '" + (d / "server.csr").string() + "' -CA '" + caPem +
                        "' -CAkey '" + caKey + "' -CAcreateserial -extfile '" + (d / "san.cnf").string() +
                        "' -out '" + cert.string() + "'"));
    }
    std::string CaFile(const std::string& ca) const { return (dir.path() / (ca + ".pem")).string(); }

    // plonkwich-server with its games service on a free port; that port.
    std::unique_ptr<nettest::ChildProcess> StartServer(std::vector<std::string> extra, std::uint16_t* port) {
        std::vector<std::string> args = {PLONKWICH_SERVER_PROGRAM, "--port", "0", "--games-port", "0",
                                         "--quiet", "--status-interval", "0", "--games-db",
                                         (dir.path() / "games.sqlite").string(),
                                         // The client here reports bare scores: HTTPS is what is tested.
                                         "--games-unverified-scores"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto child = std::make_unique<nettest::ChildProcess>(args);
        EXPECT_TRUE(child->started());
        auto line = child->WaitForErrorLine([](const std::string& l) { return l.find("games service on") != std::string::npos; },
                                            20'000);
        EXPECT_TRUE(line) << child->err;
        std::smatch m;
        if (line && std::regex_search(*line, m, std::regex(R"(:(\d+) \(TCP)"))) *port = static_cast<std::uint16_t>(std::stoi(m[1]));
        return child;
    }

    // As the game does it: configured with a games URL, a new device signs in, reports a score and
    // reads the board. False (with `error`) at the first step that fails.
    bool PlayAt(const std::string& url, const std::string& device, std::string* error) {
        services::GamesServiceHost host;
        if (!host.Configure(std::nullopt, error, url)) return false;
        host.Start(dir.path() / device, [device] { return "Chef " + device; });
        auto& s = host.service();
        auto wait = [&](const bool& done) {
            const auto until = Clock::now() + std::chrono::seconds(20);
            while (!done && Clock::now() < until) {
                host.Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done;
        };
        bool answered = false, ok = false;
        s.Authenticate([&](bool success, const std::string& why) {
            answered = true;
            ok = success;
            *error = "sign-in: " + why;
        });
        if (!wait(answered) || !ok) return false;
        answered = ok = false;
        s.ReportScore(77, "highest_burger", [&](bool success) {
            answered = true;
            ok = success;
        });
        *error = "score report failed";
        if (!wait(answered) || !ok) return false;
        answered = ok = false;
        services::GamesService::LeaderboardPage page;
        s.LoadLeaderboard("highest_burger", [&](bool success, const services::GamesService::LeaderboardPage& p) {
            answered = true;
            ok = success;
            page = p;
        });
        *error = "board read failed";
        if (!wait(answered) || !ok) return false;
        if (!page.you || page.you->score != 77) {
            *error = "the board does not show the score";
            return false;
        }
        return true;
    }
};

TEST_F(GamesHttpsProcessTest, TheGamePlaysThroughNginxWithTheShippedConfiguration) {
    const std::string nginx = Which("nginx");
    if (nginx.empty()) GTEST_SKIP() << "nginx is not installed (tools/install-deps.sh installs it)";
    const fs::path cert = dir.path() / "server.pem", key = dir.path() / "server.key";
    Issue("ca", cert, key);
    std::uint16_t games = 0;
    auto server = StartServer({"--games-trusted-proxy", "127.0.0.1"}, &games);
    ASSERT_NE(games, 0);

    // The shipped site, pointed at this test's ports and files; the rest is what a system's
    // nginx.conf provides, kept inside the test's directory.
    std::string site = ReadText(fs::path(PLONKWICH_SOURCE_DIR) / "packaging/nginx/plonkwich-games.conf");
    ASSERT_FALSE(site.empty());
    const std::uint16_t front = FreePort();
    auto replace = [&](const std::string& from, const std::string& to) {
        auto p = site.find(from);
        ASSERT_NE(p, std::string::npos) << from;
        site.replace(p, from.size(), to);
    };
    replace("server 127.0.0.1:39741;", "server 127.0.0.1:" + std::to_string(games) + ";");
    replace("listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(front) + " ssl;");
    replace("listen [::]:443 ssl;", "");
    replace("/etc/ssl/certs/games.example.org.pem", cert.string());
    replace("/etc/ssl/private/games.example.org.key", key.string());
    std::ofstream(dir.path() / "site.conf") << site;
    const fs::path d = dir.path();
    const passwd* me = getpwuid(getuid());
    std::ofstream(d / "nginx.conf") << "daemon off;\nmaster_process off;\n"
                                    << "user " << (me ? me->pw_name : "root") << ";\n"
                                    << "pid " << (d / "nginx.pid").string() << ";\n"
                                    << "error_log " << (d / "nginx-error.log").string() << " warn;\n"
                                    << "events { worker_connections 64; }\n"
                                    << "http {\n  access_log off;\n"
                                    << "  client_body_temp_path " << d.string() << "/body;\n"
                                    << "  proxy_temp_path " << d.string() << "/proxy;\n"
                                    << "  fastcgi_temp_path " << d.string() << "/fastcgi;\n"
                                    << "  uwsgi_temp_path " << d.string() << "/uwsgi;\n"
                                    << "  scgi_temp_path " << d.string() << "/scgi;\n"
                                    << "  include " << (d / "site.conf").string() << ";\n}\n";
    nettest::ChildProcess proxy({nginx, "-p", d.string(), "-c", (d / "nginx.conf").string(), "-e",
                                 (d / "nginx-error.log").string()});
    ASSERT_TRUE(proxy.started());
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!Accepts(front) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Accepts(front)) << ReadText(d / "nginx-error.log") << proxy.err;

    const std::string url = "https://localhost:" + std::to_string(front);
    std::string error;
    // Not trusting the test's authority, the client will not talk to it.
    EXPECT_FALSE(PlayAt(url, "untrusting", &error));
    setenv(services::CurlHttpClient::CA_FILE_VARIABLE, CaFile("ca").c_str(), 1);
    EXPECT_TRUE(PlayAt(url, "player", &error)) << error << "\n" << ReadText(d / "nginx-error.log");

    proxy.Signal(SIGQUIT);
    EXPECT_TRUE(proxy.WaitExit(10'000));
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitExit(10'000), 0);
}

TEST_F(GamesHttpsProcessTest, TheServersOwnTlsServesTheGameAndARenewedCertificateAfterSighup) {
    const fs::path cert = dir.path() / "server.pem", key = dir.path() / "server.key";
    Issue("ca", cert, key);
    std::uint16_t games = 0;
    auto server = StartServer({"--tls-cert", cert.string(), "--tls-key", key.string()}, &games);
    ASSERT_NE(games, 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(games);
    std::string error;
    setenv(services::CurlHttpClient::CA_FILE_VARIABLE, CaFile("ca").c_str(), 1);
    EXPECT_TRUE(PlayAt(url, "first", &error)) << error << server->err;
    // Plain HTTP to the HTTPS port gets nowhere.
    EXPECT_FALSE(PlayAt("http://127.0.0.1:" + std::to_string(games), "plain", &error));

    // Renewed by another authority, re-read on SIGHUP: the new one is served without a restart.
    Issue("renewed-ca", cert, key);
    server->Signal(SIGHUP);
    ASSERT_TRUE(server->WaitForErrorLine([](const std::string& l) { return l.find("certificate re-read") != std::string::npos; },
                                         10'000))
        << server->err;
    EXPECT_FALSE(PlayAt(url, "old-trust", &error));
    setenv(services::CurlHttpClient::CA_FILE_VARIABLE, CaFile("renewed-ca").c_str(), 1);
    EXPECT_TRUE(PlayAt(url, "renewed", &error)) << error << server->err;

    // A broken renewal keeps the certificate that works.
    std::ofstream(cert) << "not a certificate\n";
    server->Signal(SIGHUP);
    ASSERT_TRUE(server->WaitForErrorLine([](const std::string& l) { return l.find("still serving the old") != std::string::npos; },
                                         10'000));
    EXPECT_TRUE(PlayAt(url, "after-a-bad-renewal", &error)) << error;
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitExit(10'000), 0);
}

}  // namespace

#endif
