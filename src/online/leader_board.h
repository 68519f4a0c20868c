#pragma once
// The leaderboard window: uploads the player's summary, downloads the ranking
// around the player and shows it as rows of rank, name, level and coins, the
// player's own row marked; the top gamers' table.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/scene.h"

struct Ranking;

class LeaderBoard : public tav::Component {
public:
    // Row made per ranked player; children "Name", "Levels", "Coins", "Rate"
    // (texts), "Rate Background" and "Star" (an image); an Image on the row itself.
    tav::Template GamerPanel;
    tav::Sprite currentGamer;  // background of the player's own row
    tav::Sprite otherGamers;   // not used by the logic
    std::array<tav::Sprite, 3> TopGamersStars;
    tav::Ref<tav::GameObject> NoInternetConnection;
    // Parsed ranking columns; their length is the row capacity.
    std::vector<std::string> IDs, Names, Levels, Coins;
    // A random name per row index that had none; kept while the window lives.
    std::vector<std::string> RandomNames;
    std::vector<tav::Ref<tav::Text>> names, levels, coins;  // the top gamers' table
    bool useRandomNameForUnknownUsers = true;
    std::string iranianNames = "names.txt";  // text asset, one name a line
    tav::Color currentGamerFontColor = tav::Color::FromHex("#FFE14D");
    std::vector<std::string> Lines;
    std::vector<std::string> iranianNamesArray;
    float rowSpacing = 130;  // reference pixels between rows

    // The message window and the window manager of the page (the "No Internet
    // For Leaderboard" message; opening this window).
    std::function<void(const std::string& type)> message;
    std::function<void(tav::GameObject& window)> windowManager;

    // Path of the rows' parent below this window; its first child stays.
    static constexpr const char* kContentPath = "Background/Memberships/Viewport/Content";

    void OnEnable() override;
    void OnDisable() override;

    void CheckInternetAndShowLeaderboard();
    bool IsConnectedToInternet();
    void GetTopGamersFromWeb();
    void LoadNamesFromFile();
    std::string GenerateRandomNameIfEmpty();
    std::string ReverseString();

    // Rows shown by the last ranking (tests).
    size_t shownRows() const { return shownRows_; }
    bool rankingDone() const { return rankingDone_; }

private:
    tav::Sequence UploadThenRanking();
    tav::Sequence TopGamers();
    void Keep(const Ranking& r);
    void ShowRows();
    std::string RowName(size_t i);

    int startRank_ = 0;
    size_t rows_ = 0, shownRows_ = 0;
    bool rankingDone_ = false;
};
