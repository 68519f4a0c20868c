#pragma once
// Certificates made by a test, for a TLS server on 127.0.0.1: a CA of the test,
// and server certificates signed by it (good, for another host, expired) or by a
// CA nobody trusts. Files are PEM, in the folder given.

#include <string>

namespace tav::tls_test {

struct TestCertificates {
    std::string caFile;          // the test's CA, for the client to trust
    std::string keyFile;         // the key of every server certificate below
    std::string serverFile;      // 127.0.0.1 and localhost, valid now
    std::string otherHostFile;   // valid now, but for another host only
    std::string expiredFile;     // 127.0.0.1, ended yesterday
    std::string strangerFile;    // 127.0.0.1, signed by a CA the client does not know
};

// Writes the files into `folder` (which must exist); false when OpenSSL fails.
bool MakeTestCertificates(const std::string& folder, TestCertificates& out);

}  // namespace tav::tls_test
