/*
 * Simulates two rewarded-video services inside the game, with answers that come late and can fail
 * by chance. A request is decided at the moment of the call, its answer waits in a timer thread,
 * and the runtime's completion queue then carries it to the game loop. A show puts up an overlay
 * that counts down and reports its outcome once, and that report also goes through the queue. Both
 * clients share the settings, random generator and timer of one owning object. A lifetime token in
 * that object makes answers that outlive it do nothing.
 */
#include "platform/local_ad_network.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/presentation.h"
#include "platform/runtime.h"

namespace tav {

namespace {

using Clock = std::chrono::steady_clock;
// Empty on purpose: only its lifetime matters. LocalNetworks holds the shared pointer and
// callbacks hold weak ones, so a failed lock means the networks are gone.
struct Alive {};

// Posts completions to the game loop once their delay has passed, from a thread
// of its own, as a network's answers would arrive.
class Delayer {
public:
    explicit Delayer(std::shared_ptr<CompletionQueue> queue) : queue_(std::move(queue)) {
        // Started in the constructor's body, once the mutex, map and stop flag exist, because Run
        // uses them at once.
        thread_ = std::thread([this] { Run(); });
    }
    ~Delayer() {
        {
            // Set under the mutex, so that the change cannot fall between Run's test of the flag
            // and its wait, where the wake-up would be lost.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        // Run leaves its loop at the next test of the flag; completions still waiting are dropped,
        // not posted.
        thread_.join();
    }
    void After(double seconds, CompletionQueue::Completion c) {
        // Without a delay the completion skips the timer thread, but it still goes through the
        // queue rather than running here.
        if (seconds <= 0) {
            queue_->Post(std::move(c));
            return;
        }
        const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        {
            std::lock_guard lock(mutex_);
            waiting_.emplace(due, std::move(c));
        }
        // The new entry may be due before the one Run is sleeping for, so Run must wake and look
        // at the front again.
        wake_.notify_all();
    }

private:
    // Holds the mutex except while waiting or posting, and handles one completion per pass.
    void Run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (waiting_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = waiting_.begin();
            if (first->first > Clock::now()) {
                // May return early, for a new entry or for stopping, so the loop tests everything
                // afresh. With one entry due in 5 s and another added for 1 s, the second pass
                // waits for the newer one.
                wake_.wait_until(lock, first->first);
                continue;
            }
            // Taken out of the map before the mutex is released, as another thread may change the
            // map from then on. Posting without the mutex keeps callers of After from waiting on
            // the queue.
            CompletionQueue::Completion c = std::move(first->second);
            waiting_.erase(first);
            lock.unlock();
            queue_->Post(std::move(c));
            lock.lock();
        }
    }

    std::shared_ptr<CompletionQueue> queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Ordered by due time, so the front is the next to post. Entries with the same due time are
    // all kept, in the order they were added.
    std::multimap<Clock::time_point, CompletionQueue::Completion> waiting_;
    bool stop_ = false;
    std::thread thread_;
};

// Replaces each ASCII digit with its two-byte Persian form and leaves other characters, such as a
// minus sign, as they are.
std::string PersianNumber(int n) {
    std::string ascii = std::to_string(n), out;
    for (char c : ascii) {
        if (c < '0' || c > '9') {
            out += c;
            continue;
        }
        // U+06F0 EXTENDED ARABIC-INDIC DIGIT ZERO onwards, in UTF-8.
        out += '\xDB';
        // The ten digits differ in the second byte only, from B0 to B9: '7' becomes DB B7.
        out += static_cast<char>('\xB0' + (c - '0'));
    }
    return out;
}

// The video on screen: a card that breathes and turns a disc while its count-down
// runs, a bar that fills, and a close button. `finished(rewarded)` runs once: at
// the end of the video with true, at an early close or when the overlay is
// destroyed before either with false.
class AdVideoOverlay : public Component {
public:
    float length = 5;
    std::function<void(bool rewarded)> finished;

    void Build() {
        GameObject& root = gameObject();
        root.AddComponent<Canvas>().sortingOrder = 30000;
        GameObject& dim = root.CreateChild("Dim");
        auto& dimImage = dim.AddComponent<Image>();
        // Much larger than the 1080 x 1920 layout, so the edges stay covered in windows of other
        // shapes.
        dimImage.size = {4000, 4000};
        dimImage.color = Color{0, 0, 0, 0.82f};
        dim.AddComponent<PointerTarget>();  // the game behind does not hear taps

        GameObject& card = root.CreateChild("Card");
        card_ = &card;
        auto& cardImage = card.AddComponent<Image>();
        cardImage.size = {860, 1180};
        cardImage.color = Color{0.16f, 0.2f, 0.32f, 1};

        GameObject& disc = card.CreateChild("Disc");
        disc.transform.position = {0, 170, 0};
        disc_ = &disc;
        auto& discImage = disc.AddComponent<Image>();
        discImage.sprite = Sprite{"ui/spin_icon"};
        discImage.size = {420, 420};

        GameObject& title = card.CreateChild("Title");
        title.transform.position = {0, 470, 0};
        auto& titleText = title.AddComponent<Text>();
        titleText.text = "ویدیوی جایزه‌دار";  // a rewarded video
        titleText.fontSize = 58;
        titleText.size = {760, 110};
        titleText.bold = true;

        GameObject& count = card.CreateChild("Count Down");
        count.transform.position = {0, -160, 0};
        count_ = &count.AddComponent<Text>();
        count_->fontSize = 96;
        count_->size = {600, 150};
        count_->bold = true;

        GameObject& barBack = card.CreateChild("Bar");
        barBack.transform.position = {0, -300, 0};
        auto& back = barBack.AddComponent<Image>();
        back.size = {700, 36};
        back.color = Color{0.05f, 0.06f, 0.1f, 1};
        GameObject& barFill = barBack.CreateChild("Fill");
        bar_ = &barFill.AddComponent<Image>();
        bar_->size = {700, 36};
        bar_->color = Color{0.98f, 0.76f, 0.2f, 1};
        bar_->fillAmount = 0;

        GameObject& hint = card.CreateChild("Hint");
        hint.transform.position = {0, -400, 0};
        auto& hintText = hint.AddComponent<Text>();
        hintText.text = "برای جایزه تا پایان ببینید";  // watch to the end for the reward
        hintText.fontSize = 40;
        hintText.size = {760, 80};

        GameObject& close = card.CreateChild("Close");
        close.transform.position = {350, 510, 0};
        auto& closeButton = close.AddComponent<Button>();
        auto& closeImage = close.AddComponent<Image>();
        closeImage.sprite = Sprite{"ui/close_button"};
        closeImage.size = {120, 120};
        // The listener holds a checked reference instead of a bare pointer, so a click after the
        // overlay is gone does nothing.
        Ref<AdVideoOverlay> self(this);
        closeButton.AddListener([self] {
            if (self) self->Close();
        });
        // Fills in the count and the bar now, so the card does not appear without its number
        // before the first Update.
        Show();
    }

    void Update() override {
        if (done_) return;
        // Unscaled time keeps the video running while the game's own time is slowed or paused.
        elapsed_ += runtime().time().unscaledDeltaTime;
        if (elapsed_ >= length) {
            // Must come before Destroy: OnDestroy reports false, and only the first report counts.
            Report(true);
            runtime().Destroy(gameObject());
            return;
        }
        Show();
    }

    // Covers an overlay removed from outside, as when PlayVideo replaces it; after an earlier
    // report this does nothing.
    void OnDestroy() override { Report(false); }

    void Close() {
        Report(elapsed_ >= length);
        runtime().Destroy(gameObject());
    }

private:
    void Show() {
        const float left = std::max(0.f, length - elapsed_);
        // Rounded up, so zero appears only when the time is over: 1.2 s into a 5 s video, 3.8 s
        // are left and the card shows 4.
        count_->text = PersianNumber(static_cast<int>(std::ceil(left)));
        // A video without length shows a full bar instead of dividing by zero.
        bar_->fillAmount = length > 0 ? std::clamp(elapsed_ / length, 0.f, 1.f) : 1.f;
        // The scale swings between 0.97 and 1.03, about once every 1.6 seconds.
        const float breath = 1 + 0.03f * std::sin(elapsed_ * 4);
        card_->transform.scale = {breath, breath};
        disc_->transform.rotation = -elapsed_ * 120;
    }

    void Report(bool rewarded) {
        if (done_) return;
        // Set before the callback, so that a close or destruction it causes cannot report a second
        // time.
        done_ = true;
        if (finished) finished(rewarded);
    }

    float elapsed_ = 0;
    bool done_ = false;
    GameObject* card_ = nullptr;
    GameObject* disc_ = nullptr;
    Text* count_ = nullptr;
    Image* bar_ = nullptr;
};

class LocalNetworks;

// Tracks each filled request by a response id of its own, so one zone can have several videos
// ready. The methods that use LocalNetworks are defined after that class, where its members are
// known.
class LocalTapsell : public TapsellClient {
public:
    explicit LocalTapsell(LocalNetworks& n) : net_(n) {}
    void Initialize(const std::string& appKey, TextCallback success, TextCallback failure) override;
    void SetConsent(bool granted) override { consent_ = granted; }
    void RequestRewardedVideo(const std::string& zoneId, TextCallback response, TextCallback error) override;
    void ShowRewardedVideo(const std::string& responseId, ShowCallbacks callbacks) override;

private:
    LocalNetworks& net_;
    bool initialised_ = false;
    bool consent_ = false;
    int nextResponse_ = 1;
    std::map<std::string, std::string> filled_;  // response id -> zone id
};

// Works by placement instead of by response: a placement is idle, loading or loaded, and holds at
// most one video. Results go to the registered listeners, which are held weakly and so may
// disappear at any time.
class LocalAdivery : public AdiveryClient {
public:
    explicit LocalAdivery(LocalNetworks& n) : net_(n) {}
    void Configure(const std::string& appKey) override { configured_ = !appKey.empty(); }
    void PrepareRewardedAd(const std::string& placementId) override;
    bool IsLoaded(const std::string& placementId) const override { return loaded_.count(placementId) > 0; }
    void Show(const std::string& placementId) override;
    void AddListener(std::weak_ptr<AdiveryListener> listener) override {
        // Dead entries are cleared out on each registration, so the list does not grow with
        // listeners that have gone.
        std::erase_if(listeners_, [](const auto& w) { return w.expired(); });
        listeners_.push_back(std::move(listener));
    }

private:
    template <class F>
    void Tell(F f) {
        // Locking keeps the listener alive for the length of its call; expired ones are skipped.
        for (auto& w : listeners_)
            if (auto l = w.lock()) f(*l);
    }

    LocalNetworks& net_;
    bool configured_ = false;
    // A placement is in one of these sets at most: it leaves loading_ before it enters loaded_.
    std::set<std::string> loaded_, loading_;
    std::vector<std::weak_ptr<AdiveryListener>> listeners_;
};

class LocalNetworks : public AdNetworks {
public:
    LocalNetworks(Runtime& rt, const LocalAdSettings& s)
        : rt(rt), settings(s), delayer(rt.completions()), tapsell_(*this), adivery_(*this) {
        // A seed other than 0 repeats the same outcomes for the same settings and sequence of
        // calls.
        random.seed(s.seed ? s.seed : std::random_device{}());
        life = std::make_shared<Alive>();
    }
    bool Connected() const override { return settings.connected; }
    TapsellClient& tapsell() override { return tapsell_; }
    AdiveryClient& adivery() override { return adivery_; }

    // Draws from 0 up to but not including 1, so a rate of 0 never comes true and a rate of 1
    // always does.
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }
    // After the fill delay, on the game loop, while these networks live.
    void Later(std::function<void()> f) {
        // The token is tested when the completion runs, not when it is queued, since the networks
        // may go away in between.
        std::weak_ptr<Alive> alive = life;
        delayer.After(settings.fillDelay, [alive, f = std::move(f)] {
            if (alive.lock()) f();
        });
    }
    // The same guard as Later without the delay; the callback still runs from the queue and not
    // inside the caller.
    void Now(std::function<void()> f) {
        std::weak_ptr<Alive> alive = life;
        rt.Post([alive, f = std::move(f)] {
            if (alive.lock()) f();
        });
    }
    // Puts a video on screen; `finished(rewarded)` runs on the game loop after it closes.
    void PlayVideo(std::function<void(bool)> finished) {
        // One video at a time: an older one still running ends here and reports no reward.
        if (GameObject* old = rt.Find(kAdVideoOverlay)) rt.Destroy(old);
        GameObject& root = rt.CreateObject(kAdVideoOverlay);
        auto& overlay = root.AddComponent<AdVideoOverlay>();
        overlay.length = static_cast<float>(settings.videoSeconds);
        std::weak_ptr<Alive> alive = life;
        overlay.finished = [this, alive, finished = std::move(finished)](bool rewarded) {
            // The overlay belongs to the runtime and may outlive these networks, so the token is
            // tested before `this` is used.
            if (!alive.lock()) return;
            Now([finished, rewarded] { finished(rewarded); });
        };
        // Comes after length is set, because Build draws the first count from it.
        overlay.Build();
    }

    Runtime& rt;
    LocalAdSettings settings;
    std::mt19937_64 random;
    Delayer delayer;
    std::shared_ptr<Alive> life;  // gone with these networks: late answers are dropped

private:
    LocalTapsell tapsell_;
    LocalAdivery adivery_;
};

void LocalTapsell::Initialize(const std::string& appKey, TextCallback success, TextCallback failure) {
    // The outcome is fixed and stored now, and only the callback waits: a request made straight
    // after a good call is already accepted.
    const bool ok = net_.settings.connected && !net_.settings.initializeFails && LooksLikeTapsellAppKey(appKey);
    initialised_ = ok;
    const std::string why = !net_.settings.connected        ? "no network connection"
                            : !LooksLikeTapsellAppKey(appKey) ? "the application key is not 70 lowercase letters"
                                                              : "initialisation refused";
    net_.Later([ok, why, success = std::move(success), failure = std::move(failure)] {
        if (ok && success) success("Tapsell");
        if (!ok && failure) failure(why);
    });
}

// The first reason that applies is the one reported. The fill rate applies only to requests that
// did not fail: with a failure rate of 0.1 and a fill rate of 0.5, 0.9 x 0.5 = 45% get a video.
void LocalTapsell::RequestRewardedVideo(const std::string& zoneId, TextCallback response, TextCallback error) {
    std::string why;
    if (!initialised_)
        why = "not initialised";
    else if (!net_.settings.connected)
        why = "no network connection";
    else if (!LooksLikeZoneId(zoneId))
        why = "the zone id is not 24 hexadecimal digits";
    else if (net_.Chance(net_.settings.requestFailureRate))
        why = "network error";
    else if (!net_.Chance(net_.settings.fillRate))
        why = "no ad available";
    std::string id;
    if (why.empty()) {
        id = "local-" + std::to_string(nextResponse_++);
        filled_[id] = zoneId;
    }
    net_.Later([why, id, response = std::move(response), error = std::move(error)] {
        if (why.empty() && response) response(id);
        if (!why.empty() && error) error(why);
    });
}

void LocalTapsell::ShowRewardedVideo(const std::string& responseId, ShowCallbacks cb) {
    auto it = filled_.find(responseId);
    // An unknown id fails without drawing a random number. A known one that fails to play stays in
    // filled_, so the same response can be shown again.
    if (it == filled_.end() || net_.Chance(net_.settings.showFailureRate)) {
        const std::string why = it == filled_.end() ? "no video for this response" : "the video could not be played";
        net_.Now([why, error = std::move(cb.error)] {
            if (error) error(why);
        });
        return;
    }
    // Copied first, because erasing the entry invalidates the iterator.
    const std::string zone = it->second;
    filled_.erase(it);  // a response is shown once
    net_.Now([zone, opened = cb.opened] {
        if (opened) opened(zone);
    });
    // The reward is told before the closing, so a closed handler can rely on knowing whether there
    // was one.
    net_.PlayVideo([zone, cb](bool rewarded) {
        if (rewarded && cb.rewarded) cb.rewarded(zone);
        if (cb.closed) cb.closed(zone);
    });
}

void LocalAdivery::PrepareRewardedAd(const std::string& placementId) {
    if (loaded_.count(placementId) || loading_.count(placementId)) return;
    std::string why;
    if (!configured_)
        why = "not configured";
    else if (!net_.settings.connected)
        why = "no network connection";
    else if (net_.Chance(net_.settings.requestFailureRate))
        why = "network error";
    else if (!net_.Chance(net_.settings.fillRate))
        why = "no ad available";
    // Marked even when the answer will be a failure, so that repeated calls during the delay do
    // not start a second request.
    loading_.insert(placementId);
    net_.Later([this, why, placementId] {
        // Cleared before the listeners hear of a failure, so one that asks again from its callback
        // is not turned away as a duplicate.
        loading_.erase(placementId);
        if (!why.empty()) {
            Tell([&](AdiveryListener& l) { l.OnError(placementId, why); });
            return;
        }
        loaded_.insert(placementId);
        Tell([&](AdiveryListener& l) { l.OnRewardedAdLoaded(placementId); });
    });
}

void LocalAdivery::Show(const std::string& placementId) {
    // Nothing loaded means nothing happens: no video and no callback.
    if (!loaded_.count(placementId)) return;
    // Removed before playing, so IsLoaded is false until the refill arrives.
    loaded_.erase(placementId);
    if (net_.Chance(net_.settings.showFailureRate)) {
        net_.Now([this, placementId] {
            Tell([&](AdiveryListener& l) { l.OnError(placementId, "the video could not be played"); });
        });
        // A failed show uses up the video too, so a new one is requested here.
        PrepareRewardedAd(placementId);
        return;
    }
    net_.PlayVideo([this, placementId](bool rewarded) {
        Tell([&](AdiveryListener& l) { l.OnRewardedAdClosed(placementId, rewarded); });
        // Like the network's own library, the placement is filled again for the next view.
        PrepareRewardedAd(placementId);
    });
}

}  // namespace

std::unique_ptr<AdNetworks> MakeLocalAdNetworks(Runtime& rt, const LocalAdSettings& settings) {
    return std::make_unique<LocalNetworks>(rt, settings);
}

}  // namespace tav
