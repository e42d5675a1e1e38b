// SPDX-License-Identifier: MIT
// The version check against a real HTTP server on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "LocalHttpServer.h"
#include "VideoTestScene.h"
#include "game/services/VersionManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/services/CurlHttpClient.h"
#include "platform/services/ScriptedDesktop.h"

using servicestest::LocalHttpServer;

namespace {

// The shape the published feed answers in: the number quoted after "inputValue", then a comma.
std::string Feed(const std::string& published) {
    return R"({"feed":{"entry":[{"gs$cell":{"row":"1","col":"1","inputValue":")" + published +
           R"(","numericValue":")" + published + R"("}}]}})";
}

class VersionManagerTest : public servicestest::VideoTestScene {
protected:
    // A main scene's version check against `endpoint`, run until its request is over.
    VersionManager* Check(const std::string& endpoint, const std::string& appVersion) {
        auto* button = engine::SceneObject::Create("NewVersionButton");
        auto* object = engine::SceneObject::Create("VersionManager");
        auto* version = object->AddComponent<VersionManager>();
        version->_newVersionAvailableButton = button;
        version->Awake();  // hides the button, as at creation in the scene
        version->VersionEndpoint = endpoint;
        version->ApplicationVersion = appVersion;
        version->StoreLink = "https://play.google.com/store/apps/details?id=games.plonkwich";
        version->Links = desktop;
        version->Http = http;
        engine.Tick(FRAME);  // first frame: the request goes out
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (http->InFlight() > 0 && std::chrono::steady_clock::now() < until) {
            engine.Tick(FRAME);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine.Tick(FRAME);  // the sequence resumes on the answer
        return version;
    }
    bool Shown(VersionManager* v) { return v->_newVersionAvailableButton->activeSelf(); }

    std::shared_ptr<services::CurlHttpClient> http = std::make_shared<services::CurlHttpClient>();
    std::shared_ptr<services::ScriptedDesktop> desktop = std::make_shared<services::ScriptedDesktop>();
};

TEST_F(VersionManagerTest, TheButtonShowsOnlyForANewerPublishedWholeNumberFromSixtyOn) {
    struct Case {
        std::string published;
        std::string app;
        bool shown;
    } cases[] = {
        {"61", "60", true},    {"61", "61", false}, {"61", "62", false},
        {"59", "1", false},    {"59", "58", false},  // below 60: ignored whatever the build
        {"60", "59", true},    {"61.5", "60", false}, {"61", "1.2", false},
        {"abc", "1", false},   {"", "1", false},
    };
    LocalHttpServer server;
    std::string published;
    server.http.Get("/feed", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(Feed(published), "application/json");
    });
    server.Start();
    for (const auto& c : cases) {
        published = c.published;
        LogCapture log;
        VersionManager* v = Check(server.Url("/feed?alt=json"), c.app);
        EXPECT_EQ(Shown(v), c.shown) << "published " << c.published << ", this build " << c.app;
        EXPECT_TRUE(log.errors.empty()) << c.published;
    }
}

TEST_F(VersionManagerTest, NoAnswerLeavesTheButtonHiddenAndSaysNothing) {
    // A port nobody listens on: bound, read and let go.
    int port = 0;
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        ::close(fd);
    }
    LocalHttpServer errors;
    errors.http.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("no feed today", "text/plain");
    });
    errors.Start();
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(port) + "/feed", errors.Url("/feed")}) {
        LogCapture log;
        VersionManager* v = Check(url, "1");
        EXPECT_FALSE(Shown(v)) << url;
        EXPECT_TRUE(log.errors.empty()) << url;
    }
}

// The status is not looked at: an error page that still carries a version counts.
TEST_F(VersionManagerTest, AnAnswerIsReadWhateverItsStatus) {
    LocalHttpServer server;
    server.http.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content(Feed("70"), "application/json");
    });
    server.Start();
    EXPECT_TRUE(Shown(Check(server.Url("/feed"), "60")));
}

TEST_F(VersionManagerTest, PressingTheButtonOpensTheStoreAndHidesItEvenWhenOpeningFails) {
    LocalHttpServer server;
    server.http.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Feed("99"), "application/json");
    });
    server.Start();
    for (bool opens : {true, false}) {
        desktop->works = opens;
        desktop->opened.clear();
        VersionManager* v = Check(server.Url("/feed"), "60");
        ASSERT_TRUE(Shown(v));
        v->ClickNewVersionButton();
        EXPECT_FALSE(Shown(v));
        ASSERT_EQ(desktop->opened.size(), 1u);
        EXPECT_EQ(desktop->opened[0], "https://play.google.com/store/apps/details?id=games.plonkwich");
    }
}

// The check compares whole numbers: a dotted build version would never see an update.
TEST(VersionManagerParse, ThisBuildsVersionIsAWholeNumberTheCheckCanRead) {
    auto version = VersionManager::ParseWholeNumber(engine::Application::version());
    ASSERT_TRUE(version) << engine::Application::version();
    EXPECT_GE(*version, VersionManager::LOWEST_PUBLISHED_VERSION);
}

TEST(VersionManagerParse, TheNumberIsWhatFollowsTheFirstInputValueUpToTheComma) {
    struct Case {
        std::string answer;
        std::optional<std::int32_t> newest;
    } cases[] = {
        {R"({"inputValue":"61","x":"70"})", 61},
        {R"("inputValue": "12"  , "inputValue":"99",)", 12},
        {R"({"inputValue":"61.5",})", std::nullopt},   // a point survives and spoils the number
        {R"({"inputvalue":"61",})", std::nullopt},    // the key is matched exactly
        {R"({"inputValue":"61"})", std::nullopt},     // no comma after it
        {R"({"inputValue":"",})", std::nullopt},
        {R"({"inputValue":"99999999999",})", std::nullopt},  // past 32 bits
        {R"({"a":1,"inputValue":"v7x3",})", 73},      // letters go, digits stay
    };
    for (const auto& c : cases) EXPECT_EQ(VersionManager::NewestVersionIn(c.answer), c.newest) << c.answer;
}

}  // namespace
