// SPDX-License-Identifier: MIT
// `cmake --install` into a temporary prefix gives a program that runs from there: it finds the
// content it was installed with, beside its own folder, not the source tree it was built from.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/net/ChildProcess.h"
#include "testsupport/TempDir.h"

namespace {

namespace fs = std::filesystem;

class InstallTest : public ::testing::Test {
protected:
    InstallTest() { ::unsetenv("PLONKWICH_CONTENT_DIR"); }

    // Runs a program to its end (bounded) and returns its exit status.
    int Run(const std::vector<std::string>& argv, std::string* out = nullptr, std::string* err = nullptr) {
        nettest::ChildProcess child(argv);
        EXPECT_TRUE(child.started()) << argv[0];
        auto status = child.WaitExit(60'000);
        if (out) *out = child.out;
        if (err) *err = child.err;
        return status.value_or(-1);
    }

    TempDir tempDir{"plonkwich-install"};
    fs::path prefix = tempDir.path();
};

TEST_F(InstallTest, TheInstalledTreeRunsFromItsPrefix) {
    std::string out, err;
    ASSERT_EQ(Run({PLONKWICH_CMAKE_COMMAND, "--install", PLONKWICH_BUILD_DIR, "--prefix", prefix.string()}, &out,
                  &err),
              0)
        << err;

    const std::string id = PLONKWICH_DESKTOP_ID;
    for (const fs::path& file : {
             fs::path("bin/plonkwich"),
             fs::path("bin/plonkwich-server"),
             fs::path("share/applications") / (id + ".desktop"),
             fs::path("share/metainfo") / (id + ".metainfo.xml"),
             fs::path("share/icons/hicolor/128x128/apps") / (id + ".png"),
             fs::path("share/icons/hicolor/48x48/apps") / (id + ".png"),
             fs::path("share/plonkwich/content/sounds/sounds.json"),
             fs::path("share/plonkwich/content/courses.json"),
             fs::path("share/mime/packages/plonkwich-replay.xml"),
         })
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

    // The desktop entry starts the program by name, opens replay files, and shows the icon the
    // tree carries.
    std::ifstream entry(prefix / "share/applications" / (id + ".desktop"));
    std::string text((std::istreambuf_iterator<char>(entry)), {});
    EXPECT_NE(text.find("\nExec=plonkwich %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nMimeType=application/x-plonkwich-replay;"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=" + id + "\n"), std::string::npos) << text;

    const std::string program = (prefix / "bin/plonkwich").string();
    ASSERT_EQ(Run({program, "--version"}, &out), 0);
    EXPECT_EQ(out, std::string("plonkwich ") + PLONKWICH_VERSION + "\n");

    ASSERT_EQ(Run({program, "--headless", "--frames", "30", "--data-dir", (prefix / "data").string()}, &out, &err), 0)
        << err;
    const std::string content = "content from " + (prefix / "share/plonkwich/content").string() + "\n";
    EXPECT_NE(err.find(content), std::string::npos) << err;
    EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file(prefix / "data/s.plonkwich"));

    ASSERT_EQ(Run({(prefix / "bin/plonkwich-server").string(), "--help"}, &out, &err), 0) << err;
}

}  // namespace
