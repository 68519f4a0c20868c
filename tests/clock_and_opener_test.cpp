// The settable clock's moments (`--now`) and the web-address opener.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/open_url.h"
#include "platform/services.h"

using namespace tav;

// Seconds count from the start of 1970 with no time zone applied. A date alone means midnight, and
// missing seconds mean zero. Since -1 is a proper moment, one second before 1970, failure has to
// come through the result object and not through a special number.
TEST(LocalMoment, ReadsTheDateAndTimeForms) {
    struct Case {
        const char* text;
        int64_t seconds;
    };
    const Case cases[] = {
        {"1970-01-01", 0},
        {"1970-01-02T00:00", 86'400},
        {"2026-12-24T10:30:15", 1'798'108'215},
        {"2026-12-24 10:30", 1'798'108'200},
        {"2024-02-29T23:59:59", 1'709'251'199},
        {"1969-12-31T23:59:59", -1},
    };
    for (const Case& c : cases) {
        const auto moment = ParseLocalMoment(c.text);
        EXPECT_TRUE(moment) << c.text << ": " << moment.Describe();
        if (moment) {
            EXPECT_EQ(*moment, c.seconds) << c.text;
        }
        // The round trip starts from the seconds and not from the input text, because the short
        // forms are not what the formatter writes: it gives the full form with a T and seconds.
        const auto again = ParseLocalMoment(FormatLocalMoment(c.seconds));
        EXPECT_TRUE(again && *again == c.seconds) << FormatLocalMoment(c.seconds);
    }
    EXPECT_EQ(FormatLocalMoment(1'798'108'215), "2026-12-24T10:30:15");
}

// Each text must fail for its own reason, found as a part of the error message. 2026 has no 29
// February, though 2024 in the test above does; hour 24 is refused, and so is a zone, as the
// moment is meant to be local.
TEST(LocalMoment, RefusesWhatIsNotALocalMoment) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"", "not YYYY-MM-DD"},
        {"24.12.2026", "not YYYY-MM-DD"},
        {"2026-02-29", "no such day"},
        {"2026-13-01", "no such day"},
        {"2026-12-24T24:00", "no such time"},
        {"2026-12-24T10", "not HH:MM"},
        {"2026-12-24T10:30Z", "zone"},
        {"2026-12-24T10:30:00+03:30", "zone"},
        {"2026-12-24T10:30:00 tomorrow", "follows"},
    };
    for (const Case& c : cases) {
        const auto moment = ParseLocalMoment(c.text);
        EXPECT_FALSE(moment) << c.text;
        const std::string error = moment.Describe();
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
    }
}

TEST(LocalMoment, TheStartedClockRunsOnFromTheMoment) {
    StartLocalClockAt(1'798'108'215);
    const int64_t now = LocalNow();
    EXPECT_GE(now, 1'798'108'215);
    // The clock goes on running after the start, so the reading may be a little later; five
    // seconds leave room for a slow machine.
    EXPECT_LE(now, 1'798'108'215 + 5);
    AdvanceLocalNow(3600);
    EXPECT_GE(LocalNow(), now + 3600);
    // The clock is shared by the whole process, so it has to be put back for the tests that
    // follow.
    UseRealClock();
}

namespace {
// Owns a scratch directory named after the process, and on destruction removes it and sets the
// opener back to xdg-open. Keep it alive for the whole test: the scripts and outputs lie inside
// it.
class OpenerDir {
public:
    OpenerDir() {
        path_ = std::filesystem::temp_directory_path() / ("tavorin-opener-" + std::to_string(getpid()));
        std::filesystem::create_directories(path_);
    }
    ~OpenerDir() {
        SetUrlOpenerProgram("xdg-open");
        std::filesystem::remove_all(path_);
    }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The opener runs as a process of its own and may finish after OpenExternalUrl has returned, so
// the file is polled for up to 500 times 10 ms, about five seconds. A closing newline marks it as
// complete; on timeout the empty result fails the caller's comparison.
std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}
}  // namespace

// The address reaches the opener as one argument, shell characters and all.
TEST(OpenUrl, TheAddressIsOneArgumentAndNoShellRuns) {
    OpenerDir dir;
    const std::string script = dir.file("opener.sh");
    const std::string out = dir.file("args.txt");
    {
        // The inner block closes the script before it is run, since the system can refuse to
        // execute a file still open for writing.
        std::ofstream s(script);
        // The script writes the argument count and then each argument, each followed by a bar, so
        // a single argument u gives "1|u|". It writes to a temporary name and renames it, so the
        // reader never meets a half-written file.
        s << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out << ".tmp'\necho >> '" << out << ".tmp'\nmv '" << out
          << ".tmp' '" << out << "'\n";
    }
    chmod(script.c_str(), 0755);
    SetUrlOpenerProgram(script);
    // Were a shell to read this address, it would split it at the semicolon and touch would create
    // the file "owned". Its absence is checked only after the script's output has arrived.
    const std::string url = "https://example.org/a?b=1;touch${IFS}" + dir.file("owned") + "&c=$(id)";
    EXPECT_TRUE(OpenExternalUrl(url));
    EXPECT_EQ(WaitForFile(out), "1|" + url + "|\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("owned")));
}

TEST(OpenUrl, AMissingOpenerIsLoggedNotFatal) {
    OpenerDir dir;
    SetUrlOpenerProgram(dir.file("no-such-opener"));
    LogCapture log;
    EXPECT_FALSE(OpenExternalUrl("https://example.org/"));
    EXPECT_TRUE(log.Contains("could not be started"));
}

// With an opener that does not exist, no browser starts and the two outcomes can be told apart: a
// refused scheme logs the "only http and https" line, while an accepted address gets as far as
// "could not be started".
TEST(OpenUrl, OnlyWebAddressesAreOpened) {
    OpenerDir dir;
    SetUrlOpenerProgram(dir.file("no-such-opener"));
    LogCapture log;
    for (const char* url : {"file:///etc/passwd", "--help", "javascript:alert(1)", "https://exa mple.org/"})
        EXPECT_FALSE(OpenExternalUrl(url)) << url;
    EXPECT_EQ(log.Count("only http and https"), 4u);
    // A scheme the caller names is taken; others still are not.
    EXPECT_FALSE(OpenExternalUrl("myket://comment?id=ir.tavorin", {"myket"}));
    EXPECT_TRUE(log.Contains("could not be started"));
    EXPECT_FALSE(OpenExternalUrl("bazaar://details", {"myket"}));
    EXPECT_EQ(log.Count("only http and https"), 5u);
}
