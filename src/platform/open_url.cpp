/*
 * Checks an address, starts the opener program on it as a child process and leaves a detached
 * thread to wait for that child. True means only that the program started, not that it opened the
 * address. The program name is one process-wide string read at each call, so a change applies from
 * the next call on.
 */
#include "platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/services.h"

extern char** environ;

namespace tav {

namespace {
std::string& OpenerProgram() {
    static std::string program = "xdg-open";
    return program;
}

bool HasScheme(const std::string& url, std::string_view scheme) {
    return url.size() > scheme.size() + 3 && url.compare(0, scheme.size(), scheme) == 0 &&
           url.compare(scheme.size(), 3, "://") == 0;
}

bool LooksLikeAddress(const std::string& url, std::initializer_list<std::string_view> extraSchemes) {
    bool known = HasScheme(url, "https") || HasScheme(url, "http");
    for (const std::string_view scheme : extraSchemes) known = known || HasScheme(url, scheme);
    if (!known) return false;
    // Without the cast, UTF-8 bytes above 0x7f would be negative where char is signed and be
    // refused as control characters.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}
}  // namespace

void SetUrlOpenerProgram(std::string program) { OpenerProgram() = std::move(program); }
const std::string& UrlOpenerProgram() { return OpenerProgram(); }

bool OpenExternalUrl(const std::string& url) { return OpenExternalUrl(url, {}); }

bool OpenExternalUrl(const std::string& url, std::initializer_list<std::string_view> extraSchemes) {
    if (!LooksLikeAddress(url, extraSchemes)) {
        LogWarning("Not opening '{}': only http and https addresses (and those the caller names) are opened.", url);
        return false;
    }
    const std::string program = OpenerProgram();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, hence strerror(err) rather than errno.
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        LogWarning("Cannot open {}: the opener '{}' could not be started ({}).", url, program, std::strerror(err));
        return false;
    }
    LogInfo("Opening {} with {}.", url, program);
    // Collect the opener's exit so that it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child exits, so EINTR retries.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace tav
