/*
 * Fetches texts from one https server without blocking the game loop. MakeCurlClient checks the
 * settings and builds a CurlClient, whose Get queues a request under the mutex and wakes the
 * worker. The worker alone starts, drives and finishes transfers, then posts each result to the
 * completion queue instead of calling done itself. The mutex guards incoming_ and stopping_;
 * transfers_ belongs to the worker, and while it runs other threads may touch multi_ only through
 * curl_multi_wakeup.
 */
#include "platform/curl/curl_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include "platform/services.h"

namespace tav {

namespace {

// curl's global setup must run once, before the other curl calls, however many clients are made.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Address {
    std::string base;  // scheme, host, port and folder, ending in "/"
    std::string host;
};

// Only https:// addresses without a query or fragment; the path ends in "/".
std::optional<Address> ParseServer(const std::string& text) {
    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<Address> out;
    char *scheme = nullptr, *host = nullptr, *query = nullptr, *fragment = nullptr;
    // The tests run left to right and stop at the first failure, so a part is looked at only after
    // curl has set it. Pointers not reached stay null, which curl_free accepts.
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && std::string(scheme) == "https" &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_QUERY, &query, 0) == CURLUE_NO_QUERY &&
        curl_url_get(url, CURLUPART_FRAGMENT, &fragment, 0) == CURLUE_NO_FRAGMENT) {
        Address a;
        a.base = text;
        // Get appends its path directly: a folder "/api" becomes "/api/", so the path "list" gives
        // "/api/list".
        if (a.base.back() != '/') a.base += '/';
        a.host = host;
        out = std::move(a);
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(query);
    curl_free(fragment);
    curl_url_cleanup(url);
    return out;
}

// Gives the first bundle that can be read, trying the path built into curl before the fixed one,
// or an empty text when neither can.
std::string SystemCaBundle() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    for (const char* path : {info && info->cainfo ? info->cainfo : "", "/etc/ssl/certs/ca-certificates.crt"}) {
        if (!*path) continue;
        if (auto text = ReadTextFile(path)) return *text;
    }
    return {};
}

class CurlClient final : public WebClient {
public:
    CurlClient(Address address, std::string caBundle, const WebSettings& settings,
               std::shared_ptr<CompletionQueue> completions)
        : address_(std::move(address)),
          caBundle_(std::move(caBundle)),
          settings_(settings),
          completions_(std::move(completions)),
          multi_(curl_multi_init()) {
        // worker_ is the last member and starts in the body, so the thread finds the other members
        // built.
        worker_ = std::thread([this] { Work(); });
    }

    // The order matters: the flag is set under the lock, the wakeup ends a poll in progress, and
    // join must return before multi_ is cleaned up, because the worker still removes its handles
    // from it.
    ~CurlClient() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        worker_.join();
        curl_multi_cleanup(multi_);
    }

    // The path is appended as it stands, without escaping. A request with an empty done is
    // dropped, as nobody would get its answer.
    void Get(const std::string& path, std::function<void(WebResult)> done) override {
        if (!done) return;
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back({address_.base + path, std::move(done)});
        }
        curl_multi_wakeup(multi_);
    }

    bool Reachable() const override { return NetworkReachable(address_.host); }

private:
    struct Request {
        std::string url;
        std::function<void(WebResult)> done;
    };
    struct Transfer {
        CURL* easy = nullptr;
        std::string body;
        bool tooBig = false;
        size_t limit = 0;
        char error[CURL_ERROR_SIZE] = {};
        std::function<void(WebResult)> done;
    };

    // Called by curl for each piece of the body. With a limit of 1000 and 900 bytes held, a piece
    // of 100 is kept and one of 101 ends the transfer; tooBig lets Finish name the reason.
    static size_t Receive(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t.body.size() + n > t.limit) {
            t.tooBig = true;
            return 0;  // ends the transfer with a write error
        }
        t.body.append(data, n);
        return n;
    }

    void Start(Request r) {
        auto& t = transfers_.emplace_back();
        t.done = std::move(r.done);
        t.limit = settings_.maxAnswerBytes;
        t.easy = curl_easy_init();
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
        // A redirect is not followed, so its 3xx status reaches Finish and becomes an error.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caBundle_.empty()) {
            // NOCOPY leaves the bytes in caBundle_, which must stay unchanged while transfers run;
            // curl copies the small blob struct itself, so that may be local. Without a bundle
            // curl keeps its default authorities.
            curl_blob blob{caBundle_.data(), caBundle_.size(), CURL_BLOB_NOCOPY};
            curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
        }
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, (std::string("Tavorin/") + ProgramVersion()).c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlClient::Receive);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_multi_add_handle(multi_, e);
    }

    void Finish(CURL* easy, CURLcode code) {
        Transfer* t = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        WebResult r;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (code != CURLE_OK) {
            // curl's own text names the host at most, never the path or query.
            r.error = t->tooBig ? "the answer is larger than " + std::to_string(t->limit) + " bytes"
                      : *t->error ? std::string(t->error)
                                  : std::string(curl_easy_strerror(code));
            // Only the size limit keeps the received status; after other curl errors it is 0, even
            // if headers had arrived.
            r.status = t->tooBig ? r.status : 0;
        } else if (r.status < 200 || r.status > 299) {
            r.error = "the server answered with status " + std::to_string(r.status);
        } else {
            r.ok = true;
        }
        // The body goes along on failure too, so a receiver must look at ok before using the text.
        r.text = std::move(t->body);
        completions_->Post([done = std::move(t->done), r = std::move(r)]() mutable { done(std::move(r)); });
        // The handle leaves multi_ before its cleanup, and the Transfer goes last because the
        // handle points into it.
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        transfers_.remove_if([t](const Transfer& x) { return &x == t; });
    }

    void Work() {
        for (;;) {
            std::deque<Request> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                // Takes the whole queue in one step, so Get does not wait for the lock while curl
                // works.
                fresh.swap(incoming_);
            }
            for (auto& r : fresh) Start(std::move(r));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi_, &left))
                if (m->msg == CURLMSG_DONE) Finish(m->easy_handle, m->data.result);
            // Sleeps until there is traffic or a wakeup, a second at most. curl remembers a wakeup
            // sent before the poll begins, so a request queued just after the swap is not left
            // waiting.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Ending: transfers still out are dropped; nobody waits for them any more.
        for (auto& t : transfers_) {
            curl_multi_remove_handle(multi_, t.easy);
            curl_easy_cleanup(t.easy);
        }
        transfers_.clear();
    }

    const Address address_;
    std::string caBundle_;
    const WebSettings settings_;
    std::shared_ptr<CompletionQueue> completions_;
    CURLM* multi_;
    std::mutex mutex_;
    std::deque<Request> incoming_;
    bool stopping_ = false;
    std::list<Transfer> transfers_;  // stable addresses: curl keeps pointers to them
    std::thread worker_;
};

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace

bool NetworkReachable(const std::string& host) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const bool loopback = IsLoopbackHost(host);
    bool found = false;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before the
        // family is read.
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP)) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const bool isLoop = (i->ifa_flags & IFF_LOOPBACK) != 0;
        found = loopback ? isLoop : (!isLoop && (i->ifa_flags & IFF_RUNNING));
    }
    freeifaddrs(list);
    return found;
}

std::unique_ptr<WebClient> MakeCurlClient(const WebSettings& settings, std::shared_ptr<CompletionQueue> completions) {
    if (settings.server.empty()) return MakeNoServerClient(std::move(completions));
    GlobalInit();
    auto address = ParseServer(settings.server);
    if (!address) {
        LogWarning("The game server address is not an https:// address without a query; playing without the network");
        return MakeNoServerClient(std::move(completions));
    }
    std::string bundle;
    if (!settings.extraCaFile.empty()) {
        auto extra = ReadTextFile(settings.extraCaFile);
        if (!extra) {
            LogWarning("The extra certificate authority file {} cannot be read; playing without the network",
                       settings.extraCaFile);
            return MakeNoServerClient(std::move(completions));
        }
        // The system's authorities stay trusted; the file's are added to them.
        bundle = SystemCaBundle() + "\n" + *extra;
    }
    return std::make_unique<CurlClient>(std::move(*address), std::move(bundle), settings, std::move(completions));
}

}  // namespace tav
