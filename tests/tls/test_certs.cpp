/*
 * Builds a small certificate family in memory with OpenSSL and writes it out as PEM. Two
 * self-signed CAs come first, then four server certificates on one shared key, each differing from
 * the good one in the host, the dates or the signer. Only the first CA is written to a file; the
 * second exists just long enough to sign. Any failed step makes the whole result false.
 */
#include "test_certs.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace tav::tls_test {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Key NewKey() { return Key(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context supplies the certificates that computed values need: "hash" is taken from the
    // subject's public key, "keyid" from the issuer's key identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not adding it worked.
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `key`, signed by `issuerKey` (itself when issuer is null).
Cert Make(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long fromSeconds,
          long toSeconds, const char* altNames, long serial) {
    Cert cert(X509_new(), &X509_free);
    X509* c = cert.get();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Both offsets are seconds from now, so a negative one lies in the past.
    X509_gmtime_adj(X509_getm_notBefore(c), fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(c), toSeconds);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    // A self-signed certificate takes its own subject as issuer, so the subject name must be
    // filled in before this.
    X509* signer = issuer ? issuer : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    bool ok = true;
    if (!issuer) {
        ok = ok && AddExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && AddExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // Server certificates signed by this CA copy this identifier for their "keyid", so the CA
        // must carry it.
        ok = ok && AddExtension(c, signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && AddExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && AddExtension(c, signer, NID_ext_key_usage, "serverAuth");
        ok = ok && AddExtension(c, signer, NID_subject_alt_name, altNames);
        ok = ok && AddExtension(c, signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers all the fields and extensions set above; a
    // change after it would make the signature invalid.
    if (!ok || X509_sign(c, issuerKey, EVP_sha256()) == 0) return Cert(nullptr, &X509_free);
    return cert;
}

bool WriteCert(const std::string& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = PEM_write_X509(f, cert) == 1;
    // fclose stands first so that the file is closed even after a failed write, and so that an
    // error while flushing counts too.
    return std::fclose(f) == 0 && ok;
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    // No cipher and no passphrase: the key is stored unencrypted, so a server can load it without
    // asking for one.
    const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool MakeTestCertificates(const std::string& folder, TestCertificates& out) {
    constexpr long kDay = 24 * 3600;
    Key caKey = NewKey(), strangerKey = NewKey(), key = NewKey();
    if (!caKey || !strangerKey || !key) return false;
    Cert ca = Make(caKey.get(), "Tavorin Test CA", nullptr, caKey.get(), -kDay, kDay, nullptr, 1);
    Cert stranger = Make(strangerKey.get(), "Stranger CA", nullptr, strangerKey.get(), -kDay, kDay, nullptr, 1);
    if (!ca || !stranger) return false;
    const char* here = "IP:127.0.0.1,DNS:localhost";
    Cert server = Make(key.get(), "127.0.0.1", ca.get(), caKey.get(), -kDay, kDay, here, 2);
    Cert other = Make(key.get(), "elsewhere.invalid", ca.get(), caKey.get(), -kDay, kDay, "DNS:elsewhere.invalid", 3);
    // Valid from three days ago until one day ago, -259200 to -86400 seconds, so only the dates
    // are wrong: host and signer match the good certificate.
    Cert expired = Make(key.get(), "127.0.0.1", ca.get(), caKey.get(), -3 * kDay, -kDay, here, 4);
    Cert strange = Make(key.get(), "127.0.0.1", stranger.get(), strangerKey.get(), -kDay, kDay, here, 5);
    if (!server || !other || !expired || !strange) return false;
    // The paths are set before any file is written, so after a failed write they may name files
    // that do not exist. A failure earlier than this leaves `out` untouched.
    out.caFile = folder + "/ca.pem";
    out.keyFile = folder + "/server.key";
    out.serverFile = folder + "/server.pem";
    out.otherHostFile = folder + "/other-host.pem";
    out.expiredFile = folder + "/expired.pem";
    out.strangerFile = folder + "/stranger.pem";
    return WriteCert(out.caFile, ca.get()) && WriteKey(out.keyFile, key.get()) &&
           WriteCert(out.serverFile, server.get()) && WriteCert(out.otherHostFile, other.get()) &&
           WriteCert(out.expiredFile, expired.get()) && WriteCert(out.strangerFile, strange.get());
}

}  // namespace tav::tls_test
