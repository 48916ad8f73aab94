#include "host/recording/ffmpeg_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/files/visible_text.h"
#include "host/recording/formats.h"

extern char** environ;

namespace pc::recording {

namespace {

// Above the descriptors ffmpeg is given, so that moving them into place never overwrites one
// still to be moved.
constexpr int kFirstSpareFd = 100;

}  // namespace

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

FfmpegProcess::FfmpegProcess(const std::string& ffmpeg, const std::vector<std::string>& args,
                             const std::vector<int>& files) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        throw std::runtime_error(std::string("cannot start ffmpeg: ") + std::strerror(errno));
    }
    std::vector<int> spares;
    for (int fd : files) spares.push_back(::fcntl(fd, F_DUPFD_CLOEXEC, kFirstSpareFd));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, messages_.fd(), STDERR_FILENO);
    for (size_t i = 0; i < spares.size(); ++i) {
        posix_spawn_file_actions_adddup2(&actions, spares[i], 3 + static_cast<int>(i));
    }
    std::vector<std::string> argv = {ffmpeg};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    bool sparesOk = std::find(spares.begin(), spares.end(), -1) == spares.end();
    int rc = sparesOk
                 ? ::posix_spawn(&pid_, ffmpeg.c_str(), &actions, nullptr, pointers.data(), environ)
                 : errno;
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : spares) {
        if (fd >= 0) ::close(fd);
    }
    ::close(sockets[1]);
    if (rc != 0) {
        ::close(sockets[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + ffmpeg + ": " + std::strerror(rc));
    }
    input_ = sockets[0];
}

FfmpegProcess::~FfmpegProcess() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

void FfmpegProcess::send(const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(input_, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string said = visibleText(messages_.lastLine());
            throw std::runtime_error("ffmpeg stopped taking frames (" +
                                     (said.empty() ? std::string(std::strerror(errno)) : said) +
                                     ")");
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

std::string FfmpegProcess::finish() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    if (pid_ <= 0) return "ffmpeg is not running";
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    std::string what = WIFEXITED(status)
                           ? "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status))
                           : "ffmpeg was killed (signal " + std::to_string(WTERMSIG(status));
    const std::string said = visibleText(messages_.lastLine());
    return what + (said.empty() ? ")" : ": " + said + ")");
}

}  // namespace pc::recording
