#include "host/files/capture_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace pc {

namespace {

constexpr std::string_view kCaptureSubfolder = "Pictures/artpack";

}  // namespace

std::string captureFolderIn(std::string_view home) {
    if (home.empty()) return ".";
    std::string folder(home);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    return folder + std::string(kCaptureSubfolder);
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

std::string captureFolder() {
    return captureFolderIn(homeDirectory());
}

std::string withTilde(const std::string& path, std::string_view home) {
    while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
    if (home.empty() || home == "/" || path.compare(0, home.size(), home) != 0) return path;
    if (path.size() == home.size()) return "~";
    if (path[home.size()] != '/') return path;
    return "~" + path.substr(home.size());
}

}  // namespace pc
