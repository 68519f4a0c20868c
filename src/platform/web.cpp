/*
 * Answers web requests when there is no server to ask, and turns a client's callback into a
 * Pending. The client here sends nothing: Get builds a failed result and posts the callback to the
 * completion queue, whose ownership it shares. WebGet works with whichever client the runtime
 * holds and resolves its Pending from that callback. FormEscape uses none of this.
 */
#include "platform/web.h"

#include "platform/runtime.h"

namespace tav {

namespace {

class NoServerClient final : public WebClient {
public:
    explicit NoServerClient(std::shared_ptr<CompletionQueue> q) : completions_(std::move(q)) {}
    void Get(const std::string&, std::function<void(WebResult)> done) override {
        if (!done) return;
        WebResult r;
        r.error = "no game server is set (--server or TAVORIN_SERVER)";
        completions_->Post([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
    }
    bool Reachable() const override { return false; }

private:
    std::shared_ptr<CompletionQueue> completions_;
};

}  // namespace

std::unique_ptr<WebClient> MakeNoServerClient(std::shared_ptr<CompletionQueue> completions) {
    return std::make_unique<NoServerClient>(std::move(completions));
}

Pending<WebResult> WebGet(Runtime& rt, const std::string& path) {
    Pending<WebResult> result;
    rt.web().Get(path, [result](WebResult r) { result.Resolve(std::move(r)); });
    return result;
}

std::string FormEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Bytes must be unsigned here: a negative char would make c >> 4 a negative index. The two
    // bytes C3 A9 become "%C3%A9".
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain)
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace tav
