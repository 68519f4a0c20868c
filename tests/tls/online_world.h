#pragma once
// A headless game whose HTTPS client talks to a server of the test on 127.0.0.1,
// trusting the test's CA; frames are stepped until something happens.

#include <chrono>
#include <functional>
#include <string>

#include "platform/headless/headless.h"
#include "test_certs.h"

namespace tav::tls_test {

// Made once per test program, in a folder of its own.
const TestCertificates& SharedCertificates();
// A folder of this test process (removed at exit).
const std::string& ProcessFolder();

struct OnlineWorld {
    HeadlessRuntime rt;
    explicit OnlineWorld(const std::string& server, long totalTimeoutMs = 8000, long connectTimeoutMs = 4000);
    // Steps frames until the condition holds; between frames without posted work
    // it waits for some (no sleeping). False after `realSeconds` without it.
    bool RunUntil(const std::function<bool()>& cond, double realSeconds = 20);
    // Frames stepped by RunUntil so far.
    long frames = 0;
    // Steps without waiting for posts (the loop at full rate).
    bool SpinUntil(const std::function<bool()>& cond, double realSeconds = 20);
};

}  // namespace tav::tls_test
