/*
 * Runs the ranking window and fills the top gamers' table. Enabling the window starts one sequence
 * that uploads the player's summary, asks for the ranking, copies the parsed rows into the column
 * vectors (Keep) and builds a row object for each (ShowRows). Disabling it destroys those objects
 * but leaves the columns and the random names in place. The length of IDs, set from outside, caps
 * the rows and is not changed here. The top gamers' table is a separate request that writes into
 * texts that already exist.
 */
#include "online/leader_board.h"

#include "online/online_answers.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/web.h"
#include "presentation/persian_digits.h"

using tav::GameObject;
using tav::Image;
using tav::LogWarning;
using tav::NextFrame;
using tav::PlayerStore;
using tav::ProgramVersion;
using tav::ReadTextAsset;
using tav::Sequence;
using tav::Text;
using tav::WaitForResult;
using tav::WebGet;
using tav::WebResult;

namespace {

constexpr const char* kYou = "شما";

void Show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// Null when the child or its Text is missing; callers test for it, so a row template may leave
// parts out.
Text* TextOf(GameObject& row, const char* child) {
    GameObject* o = row.Find(child);
    return o ? o->GetComponent<Text>() : nullptr;
}

// The first n characters of UTF-8 text.
std::string FirstCharacters(const std::string& s, size_t n) {
    // Each turn takes a lead byte and the 10xxxxxx bytes after it, so the cut falls between
    // characters: two characters of a six-byte, three-letter Persian word give four bytes.
    size_t i = 0, count = 0;
    while (i < s.size() && count < n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return s.substr(0, i);
}

// Text from the server is shown as it is written: a "<" there would open a
// rich-text tag of the label (a colour, a size), so it becomes a look-alike.
std::string Plain(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "\xEF\xBC\x9C";  // U+FF1C FULLWIDTH LESS-THAN SIGN
        else
            out += c;
    }
    return out;
}

}  // namespace

void LeaderBoard::OnEnable() {
    StartSequence(UploadThenRanking());
    LoadNamesFromFile();
}

// Child 0 is the template's place and stays, so the rows start at index 1. Without this the next
// opening would add its rows on top of the old ones.
void LeaderBoard::OnDisable() {
    GameObject* content = gameObject().Find(kContentPath);
    if (!content) return;
    const auto& rows = content->children();
    for (size_t i = 1; i < rows.size(); ++i) runtime().Destroy(*rows[i]);
    shownRows_ = 0;
}

// Activating the window is enough to load the ranking, because OnEnable starts it.
void LeaderBoard::CheckInternetAndShowLeaderboard() {
    if (!IsConnectedToInternet()) return;
    if (windowManager)
        windowManager(gameObject());
    else
        gameObject().SetActive(true);
}

bool LeaderBoard::IsConnectedToInternet() {
    if (runtime().web().Reachable()) return true;
    if (message) message("No Internet For Leaderboard");
    return false;
}

Sequence LeaderBoard::UploadThenRanking() {
    rankingDone_ = false;
    PlayerStore& store = runtime().store();
    // The upload's own failure does not matter: the ranking follows either way.
    co_await WaitForResult(WebGet(runtime(), PlayerUploadPath(store, ProgramVersion())));
    WebResult answer = co_await WaitForResult(WebGet(runtime(), RankingPath(store)));
    // Means that the answer has come, not that it was good: it is set before the failure checks
    // and before any row exists.
    rankingDone_ = true;
    if (!answer.ok) {
        LogWarning("No internet or there are problems in the web page codes that prevent it from being implemented.");
        co_return;
    }
    Lines = SplitFields(answer.text);
    const auto ranking = ParseRanking(answer.text, IDs.size());
    if (!ranking) {
        LogWarning("The ranking's last field is not a whole number; no rows are shown.");
        co_return;
    }
    Keep(*ranking);
    if (!gameObject().activeInHierarchy()) co_await NextFrame();
    ShowRows();
}

// Overwrites each slot up to the capacity, blanking those past the last row, so nothing of an
// earlier ranking survives.
void LeaderBoard::Keep(const Ranking& r) {
    startRank_ = r.startRank;
    rows_ = r.rows.size();
    for (size_t i = 0; i < IDs.size(); ++i) {
        const bool has = i < rows_;
        IDs[i] = has ? r.rows[i].id : "";
        if (i < Names.size()) Names[i] = has ? r.rows[i].name : "";
        if (i < Levels.size()) Levels[i] = has ? r.rows[i].level : "";
        if (i < Coins.size()) Coins[i] = has ? r.rows[i].coins : "";
    }
    // ShowRows indexes all the columns with one counter, so the shortest sets the limit: 12 rows
    // with a Levels of length 10 show 10.
    rows_ = std::min({rows_, Names.size(), Levels.size(), Coins.size()});
}

// Prefers the server's name, then the random name this row index already has, then a new random
// one, which is stored so that the row keeps it. With random names off, the start of the id stands
// in. An empty result from the name list counts as not yet given and is drawn again next time.
std::string LeaderBoard::RowName(size_t i) {
    if (!Names[i].empty()) return Plain(Names[i]);
    if (RandomNames.size() <= i) RandomNames.resize(i + 1);
    if (!RandomNames[i].empty()) return RandomNames[i];
    if (useRandomNameForUnknownUsers) {
        RandomNames[i] = GenerateRandomNameIfEmpty();
        return RandomNames[i];
    }
    return FirstCharacters(IDs[i], 14);
}

void LeaderBoard::ShowRows() {
    GameObject* content = gameObject().Find(kContentPath);
    if (!content || !GamerPanel) return;
    if (!content->children().empty()) content->children()[0]->SetActive(false);  // the template's place
    const std::string me = runtime().store().GetString("ID");
    // Holds the rank before the first row and is raised before use: a start of 6 labels the first
    // row 7.
    int rank = startRank_;
    shownRows_ = 0;
    for (size_t i = 0; i < rows_; ++i) {
        GameObject* row = runtime().Instantiate(GamerPanel, {}, 0, content);
        // Rows run downward from the parent's origin: at a spacing of 112 the third sits at -224.
        row->SetLocalPosition({0, -rowSpacing * static_cast<float>(i), 0});
        row->SetActive(true);
        Text* name = TextOf(*row, "Name");
        Text* level = TextOf(*row, "Levels");
        Text* coin = TextOf(*row, "Coins");
        Text* rate = TextOf(*row, "Rate");
        if (name) name->SetText(RowName(i));
        // An empty field leaves the text that the template gave the label.
        if (level && !Levels[i].empty()) level->SetText(ToPersianDigits(Plain(Levels[i])));
        if (coin && !Coins[i].empty()) coin->SetText(ToPersianDigits(Plain(Coins[i])));
        rank += 1;
        if (rate) rate->SetText(ToPersianDigits(std::to_string(rank)));
        // The test for an empty id keeps a player with no stored id from matching rows that lack
        // one.
        if (!IDs[i].empty() && IDs[i] == me) {
            if (auto* background = row->GetComponent<Image>()) background->sprite = currentGamer;
            if (name && Names[i].empty()) name->SetText(kYou);
            for (Text* t : {name, level, coin, rate})
                if (t) t->color = currentGamerFontColor;
        }
        // The bounds also guard the index into the three star sprites, where rank 1 takes sprite
        // 0.
        if (rank >= 1 && rank <= 3) {
            Show(row->Find("Rate Background"), false);
            if (GameObject* star = row->Find("Star")) {
                star->SetActive(true);
                if (auto* img = star->GetComponent<Image>()) img->sprite = TopGamersStars[rank - 1];
            }
        }
        ++shownRows_;
    }
}

void LeaderBoard::GetTopGamersFromWeb() { StartSequence(TopGamers()); }

// Entries beyond the table, or whose text is gone, are skipped; table lines without an entry keep
// their old text.
Sequence LeaderBoard::TopGamers() {
    WebResult answer = co_await WaitForResult(WebGet(runtime(), kTopGamersPath));
    if (!answer.ok) {
        LogWarning("No internet or error: {}", answer.error);
        Show(NoInternetConnection.get(), true);
        co_return;
    }
    const auto gamers = ParseTopGamers(answer.text);
    for (size_t i = 0; i < gamers.size(); ++i) {
        if (i < names.size() && names[i]) names[i]->SetText(Plain(gamers[i].name));
        if (i < levels.size() && levels[i]) levels[i]->SetText(ToPersianDigits(Plain(gamers[i].level)));
        if (i < coins.size() && coins[i]) coins[i]->SetText(ToPersianDigits(Plain(gamers[i].coins)));
    }
}

void LeaderBoard::LoadNamesFromFile() {
    const auto text = ReadTextAsset(iranianNames);
    if (!text) {
        LogWarning("فایل اسامی ایرانیان پیدا نشد.");
        return;
    }
    size_t start = 0;
    // After the last line `start` becomes size + 1, which ends the loop. An empty file gives one
    // blank line, which is dropped.
    while (start <= text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        // Files with Windows line ends leave a carriage return on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line is no name: it would give a row an empty random name.
        if (!line.empty()) iranianNamesArray.push_back(std::move(line));
        start = end + 1;
    }
}

std::string LeaderBoard::GenerateRandomNameIfEmpty() {
    if (iranianNamesArray.empty()) {
        LogWarning("لیست اسامی ایرانیان خالی است.");
        return "";
    }
    return iranianNamesArray[static_cast<size_t>(
        runtime().random().Range(0, static_cast<int>(iranianNamesArray.size())))];
}

// Splits the stored player name into UTF-8 code points and joins them backwards. Reversing bytes
// would break letters longer than one byte; a combining mark, being its own code point, ends up
// before its letter.
std::string LeaderBoard::ReverseString() {
    const std::string name = runtime().store().GetString("PlayerName");
    std::vector<std::string> characters;
    for (size_t i = 0; i < name.size();) {
        size_t j = i + 1;
        while (j < name.size() && (static_cast<unsigned char>(name[j]) & 0xC0) == 0x80) ++j;
        characters.push_back(name.substr(i, j - i));
        i = j;
    }
    std::string out;
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) out += *it;
    return out;
}
