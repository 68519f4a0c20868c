/*
 * Animates a win's credit into the balances. Fly first writes the old balances, then starts one
 * FlyOne sequence per picture, giving it a start delay and the number to show when it lands. The
 * sequences share no position data; they meet in flying_, raised when one begins and lowered on
 * each way out, so flying() stays true while a picture is waiting or under way.
 */
#include "level/reward_flight.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"
#include "presentation/persian_digits.h"

namespace {

// Position of `o` relative to the common parent `root` (interface objects nest).
tav::Vec3 PositionUnder(const tav::GameObject& o, const tav::GameObject* root) {
    // Sums the parents' offsets without scale or rotation. The walk ends at the top when `root` is
    // not an ancestor.
    tav::Vec3 p = o.transform.position;
    for (const tav::GameObject* up = o.parent(); up && up != root; up = up->parent()) {
        p.x += up->transform.position.x;
        p.y += up->transform.position.y;
    }
    return p;
}

}  // namespace

void RewardFlight::ShowBalances(int coins, int stars) {
    if (coinsBalance) coinsBalance->SetText(PersianNumber(coins));
    if (starsBalance) starsBalance->SetText(PersianNumber(stars));
}

void RewardFlight::Fly(int coinsBefore, int coinsAfter, int starsBefore, int starsAfter) {
    ShowBalances(coinsBefore, starsBefore);
    const int coinGain = std::max(0, coinsAfter - coinsBefore);
    const int coins = coinGain > 0 ? std::min(kMostCoins, coinGain) : 0;
    // A gain of 50 on 100 flies 8 coins: the first lands showing 106, the second 113, the last
    // 150.
    for (int i = 0; i < coins; ++i) {
        // Each coin that lands adds its share; the last one shows the whole sum.
        const int shown = coinsBefore + static_cast<int>(std::lround(static_cast<double>(coinGain) * (i + 1) / coins));
        StartSequence(FlyOne(coinSprite, coinsFrom, coinsBalance, i * kBetweenStarts, shown));
    }
    const int starGain = std::max(0, starsAfter - starsBefore);
    // A gain of 5 still flies 3 stars, and the third jumps to starsAfter.
    for (int i = 0; i < std::min(starGain, 3); ++i)
        StartSequence(FlyOne(starSprite, starsFrom, starsBalance, (i + 1) * 2 * kBetweenStarts,
                             i + 1 == std::min(starGain, 3) ? starsAfter : starsBefore + i + 1));
}

tav::Sequence RewardFlight::FlyOne(std::string sprite, tav::Ref<tav::GameObject> from, tav::Ref<tav::Text> to,
                                   double delay, int shownAfter) {
    ++flying_;
    if (delay > 0) co_await tav::Wait(delay);
    // Tested after the wait, since the window may have gone meanwhile.
    if (!from || !to) {
        --flying_;
        co_return;
    }
    // The picture flies over the window, in the parent of the balance's chip.
    tav::GameObject* layer = to->gameObject().parent();
    tav::GameObject* root = layer ? layer->parent() : nullptr;
    if (!layer || !root) {
        --flying_;
        co_return;
    }
    // Both points are measured from `root` because the picture becomes its child.
    const tav::Vec3 a = PositionUnder(*from, root), b = PositionUnder(*layer, root);
    tav::GameObject& picture = root->CreateChild("Flying " + sprite);
    auto& image = picture.AddComponent<tav::Image>();
    image.sprite = tav::Sprite{sprite};
    image.size = {90, 90};
    const tav::Ref<tav::GameObject> flyer(picture);
    const double start = runtime().time().time;
    for (;;) {
        const double t = std::min(1.0, (runtime().time().time - start) / kFlightTime);
        const float e = static_cast<float>(t * t * (3 - 2 * t));  // eased in and out
        // A little arc upward on the way.
        const float lift = static_cast<float>(std::sin(t * 3.14159265) * 120);
        // The picture may vanish in flight; the loop runs on so that the balance is still updated.
        if (flyer)
            flyer->transform.position = {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e + lift, 0};
        if (t >= 1) break;
        co_await tav::NextFrame();
    }
    if (flyer) runtime().Destroy(*flyer);
    if (to) to->SetText(PersianNumber(shownAfter));
    --flying_;
}
