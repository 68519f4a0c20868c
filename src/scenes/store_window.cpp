// The store window of the main page: balances, three panels of pack cards.

#include "platform/presentation.h"
#include "platform/runtime.h"
#include "presentation/persian_digits.h"
#include "presentation/ui_kit.h"
#include "scenes/main_page_windows.h"

using tav::Animator;
using tav::AudioSource;
using tav::Button;
using tav::Color;
using tav::GameObject;
using tav::Image;
using tav::Ref;
using tav::Sprite;
using tav::Text;
using tav::Vec2;
using tav::Vec3;

namespace {

constexpr Color kWhite{};  // the words' colour on the window's pictures
// The order counts: BuildStoreWindow pairs these names by index with its lists of packs. OpenStore
// compares its argument with the same names.
constexpr const char* kPanels[] = {"General", "Coins Complete", "Paper Money Complete"};

// One card, 400 x 560 in its picture's units, drawn at `scale`.
void Card(GameObject& panel, const StorePack& pack, int index, Vec2 at, float scale, Ref<class Store> store) {
    // `index` is the pack's place in the store's product list, which BuyProduct receives, not the
    // card's place in its panel.
    GameObject& card = ui::AddPicture(panel, "Pack " + pack.product.id, "ui/pack_card", at, {400, 560});
    // The children are laid out in picture units and shrink with the card: at 0.68 a card takes up
    // 272 x about 381.
    card.transform.scale = {scale, scale};
    // Positions in the card's picture (origin top-left, 400 x 560) to the card's centre.
    auto at_ = [](float x, float y) { return Vec3{x - 200, 280 - y, 0}; };
    GameObject& title = card.CreateChild("Title");
    // For example, (200, 64) becomes (0, 216): half the card's size is taken off and y is turned
    // to point upwards.
    title.transform.position = at_(200, 64);
    ui::AddText(title, pack.title, 44, {320, 70}, kWhite);
    GameObject& picture = ui::AddPicture(card, "Picture", pack.picture.name, {}, {200, 200});
    picture.transform.position = at_(200, 230);
    GameObject& amounts = card.CreateChild("Amounts");
    amounts.transform.position = at_(200, 405);
    ui::AddText(amounts, PackAmountsText(pack.product), 30, {340, 90}, Color::FromHex("#5a3210"));  // two lines fit the plate
    GameObject& price = card.CreateChild("Price");
    price.transform.position = at_(200, 503);
    ui::AddText(price, pack.price, 40, {300, 60}, kWhite);
    // The whole card chooses the pack.
    card.AddComponent<Button>().AddListener([store, index] {
        if (store) store->BuyProduct(index);
    });
}

// `which` lists positions in `packs`, so one pack can have a card in several panels. Cards fill a
// row before starting the next one below it.
void Cards(GameObject& panel, const std::vector<StorePack>& packs, const std::vector<int>& which, Ref<class Store> store) {
    // Three to a row, the first at the right (the page reads right to left).
    constexpr float kScale = 0.68f, kColumn = 290, kRow = 440, kTop = 170;
    for (size_t k = 0; k < which.size(); ++k) {
        const int column = static_cast<int>(k % 3), row = static_cast<int>(k / 3);
        // A full row has 3 cards and the last may have fewer: with 5 packs, row 1 gets 5 - 3 = 2.
        const size_t inRow = std::min<size_t>(3, which.size() - static_cast<size_t>(row) * 3);
        // Centres the row whatever its length and steps leftwards: three cards stand at 290, 0 and
        // -290, two at 145 and -145.
        const float x = (static_cast<float>(inRow - 1) / 2 - column) * kColumn;
        // which[k] is passed twice over, once to find the pack's data and once as the index to
        // buy, so both mean the same pack. Rows start at y 170 and go down by 440, which puts the
        // second at -270.
        Card(panel, packs[static_cast<size_t>(which[k])], which[k], {x, kTop - row * kRow}, kScale, store);
    }
}

}  // namespace

// Coins and paper money get a line each when above zero, and boosters share one line after them. A
// pack of 500 coins with 2 and 3 boosters of two kinds gives the coin line and then a line
// counting 5. The text is empty when no amount is above zero.
std::string PackAmountsText(const Store::Products& pack) {
    struct Line {
        int amount;
        const char* name;
    };
    // The two currencies must stay in the first two places: the loop tells them from boosters by
    // index alone.
    const Line lines[] = {{pack.coin, "سکه"},
                          {pack.paperMoney, "اسکناس"},
                          {pack.preGameBooster1, "موشک و بمب"},
                          {pack.preGameBooster2, "رنگین‌کمان"},
                          {pack.preGameBooster3, "هواپیماهای کاغذی"},
                          {pack.inGameBooster1, "چکش"},
                          {pack.inGameBooster2, "جارو"},
                          {pack.inGameBooster3, "کتل‌بل"},
                          {pack.inGameBooster4, "پنکه"},
                          {pack.inGameBooster5, "دستکش"}};
    std::string text, boosters;
    int boosterKinds = 0, boosterCount = 0;
    for (size_t i = 0; i < std::size(lines); ++i) {
        if (lines[i].amount <= 0) continue;
        const std::string line = PersianNumber(lines[i].amount) + " " + lines[i].name;
        if (i < 2) {
            text += (text.empty() ? "" : "<br>") + line;
        } else {
            ++boosterKinds;
            boosterCount += lines[i].amount;
            // Each kind overwrites the one before, which is fine because this text is used only
            // when exactly one kind was found.
            boosters = line;
        }
    }
    // Several kinds of booster do not fit on a card: then they are counted together.
    if (boosterKinds == 1) text += (text.empty() ? "" : "<br>") + ("+ " + boosters);
    if (boosterKinds > 1) text += (text.empty() ? "" : "<br>") + ("+ " + PersianNumber(boosterCount) + " کمک");
    return text;
}

// Builds the whole store hidden, with one panel per name in kPanels. The balance labels start
// empty and are handed to the Store component, which also receives the buy and close clicks.
class Store& BuildStoreWindow(GameObject& canvas, const SpinStoreContent& content) {
    GameObject& window = canvas.CreateChild("Store");
    auto& dim = window.AddComponent<Image>();
    dim.sprite = Sprite{"ui/black_page"};
    dim.size = {1080, 1920};
    dim.color = Color{1, 1, 1, 0.85f};
    ui::AddPicture(window, "Frame", "ui/store_window", {0, -20}, {1000, 1560});
    ui::AddText(window.CreateChild("Title"), "فروشگاه", 64, {560, 100}, kWhite).gameObject().transform.position = {0, 680, 0};

    GameObject& coins = window.CreateChild("Coins");
    coins.transform.position = {-190, 530, 0};
    ui::AddPicture(coins, "Icon", "ui/coin", {130, 0}, {90, 90});
    Text& coinsText = ui::AddText(coins.CreateChild("Number"), "", 46, {240, 70}, kWhite);
    GameObject& paper = window.CreateChild("Paper Money");
    paper.transform.position = {230, 530, 0};
    ui::AddPicture(paper, "Icon", "ui/paper_money", {130, 0}, {90, 90});
    Text& paperText = ui::AddText(paper.CreateChild("Number"), "", 46, {240, 70}, kWhite);

    auto& store = window.AddComponent<class Store>();
    // These lists hold positions in content.packs. Every pack goes into `all` and into one of the
    // other two; a panel value other than "coins" counts as paper money.
    std::vector<int> all, coinPacks, paperPacks;
    for (size_t i = 0; i < content.packs.size(); ++i) {
        // Products are added in the order of content.packs, so a single index names the same pack
        // on its card and in BuyProduct.
        store.products.push_back(content.packs[i].product);
        all.push_back(static_cast<int>(i));
        (content.packs[i].panel == "coins" ? coinPacks : paperPacks).push_back(static_cast<int>(i));
    }
    Ref<class Store> ref(store);
    const std::vector<int>* which[] = {&all, &coinPacks, &paperPacks};
    for (int p = 0; p < 3; ++p) {
        GameObject& panel = window.CreateChild(kPanels[p]);
        panel.AddComponent<Animator>();
        Cards(panel, content.packs, *which[p], ref);
        // Only the general panel starts active; OpenStore chooses again at each opening.
        panel.SetActive(p == 0);
    }
    window.AddComponent<Animator>();

    GameObject& close = ui::AddPicture(window, "Close", "ui/close_button", {440, 720}, {120, 120});
    close.AddComponent<Button>().AddListener([ref] {
        if (ref) ref->Exit();
    });
    store.coinsOnStoreUI = coinsText;
    store.paperMoneyOnStoreUI = paperText;
    store.sfxManager = window.CreateChild("Sound effects").AddComponent<AudioSource>();
    store.PanelOut = {"panel out"};
    window.SetActive(false);
    return store;
}

// Shows the panel whose name equals `panel`; a name that is not in kPanels leaves all three
// hidden. The page's interface is hidden and the two store buttons stop responding, if those
// references are set, and this function does not restore them. The window is activated last, with
// its panel already chosen.
void OpenStore(class Store& store, const std::string& panel) {
    GameObject& window = store.gameObject();
    for (const char* name : kPanels)
        if (GameObject* o = window.Find(name)) o->SetActive(panel == name);
    if (store.Generals) store.Generals->SetActive(false);
    if (store.levelsStore) store.levelsStore->interactable = false;
    if (store.environmentStore) store.environmentStore->interactable = false;
    window.SetActive(true);
}
