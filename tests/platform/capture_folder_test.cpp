#include "host/files/capture_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pc {
namespace {

TEST(CaptureFolder, BelowTheHomeDirectory) {
    struct Case {
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/home/ann", "/home/ann/Pictures/artpack"},
        {"/home/ann/", "/home/ann/Pictures/artpack"},
        {"/home/ann//", "/home/ann/Pictures/artpack"},
        {"/", "/Pictures/artpack"},
        {"", "."},
    };
    for (const Case& c : cases) EXPECT_EQ(captureFolderIn(c.home), c.folder) << c.home;
}

TEST(CaptureFolder, HomeShortenedToTilde) {
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ann/Pictures/artpack", "/home/ann", "~/Pictures/artpack"},
        {"/home/ann/Pictures/artpack", "/home/ann/", "~/Pictures/artpack"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/anne/Pictures/artpack", "/home/ann", "/home/anne/Pictures/artpack"},
        {"/srv/Pictures/artpack", "/home/ann", "/srv/Pictures/artpack"},
        {"/Pictures/artpack", "/", "/Pictures/artpack"},
        {"./x", "", "./x"},
    };
    for (const Case& c : cases) EXPECT_EQ(withTilde(c.path, c.home), c.shown) << c.path;
}

// Sets HOME for one test and puts it back afterwards.
class HomeVariable {
  public:
    explicit HomeVariable(const char* value) {
        if (const char* old = std::getenv("HOME")) saved_ = old;
        if (value) {
            ::setenv("HOME", value, 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    ~HomeVariable() {
        if (saved_) {
            ::setenv("HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    HomeVariable(const HomeVariable&) = delete;
    HomeVariable& operator=(const HomeVariable&) = delete;

  private:
    std::optional<std::string> saved_;
};

TEST(CaptureFolder, FollowsHomeAndFallsBackToTheAccount) {
    {
        HomeVariable home("/tmp/someone");
        EXPECT_EQ(captureFolder(), "/tmp/someone/Pictures/artpack");
    }
    const passwd* account = ::getpwuid(::getuid());
    const std::string accountHome = account && account->pw_dir ? account->pw_dir : "";
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        HomeVariable home(unset);
        EXPECT_EQ(homeDirectory(), accountHome);
        EXPECT_EQ(captureFolder(), captureFolderIn(accountHome));
    }
}

}  // namespace
}  // namespace pc
