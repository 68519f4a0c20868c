/*
 * Compares the server's newest version code with this build's and shows the button and window of
 * an update, and turns a chosen star into lit images and a comment link. Check starts on each
 * OnEnable; an answer that fails, is empty or does not parse leaves button and window as they
 * were.
 */
#include "online/update_game.h"

#include "online/online_answers.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/web.h"

using tav::LogError;
using tav::LogWarning;
using tav::Sequence;
using tav::WaitForResult;
using tav::WebGet;
using tav::WebResult;

void UpdateGame::OnEnable() { StartSequence(Check()); }

Sequence UpdateGame::Check() {
    checked_ = false;
    WebResult answer = co_await WaitForResult(WebGet(runtime(), kVersionCodePath));
    checked_ = true;
    if (!answer.ok) {
        LogWarning("HTTPS failed: {}", answer.error);
        co_return;
    }
    if (answer.text.empty()) {
        LogError("Received empty version data.");
        co_return;
    }
    const auto newest = ParseVersionCode(answer.text);
    if (!newest) {
        LogError("Received version data that is not a number.");
        co_return;
    }
    // With versionCode 1, an answer of 1 hides the button and an answer of 2 goes on to show it.
    if (!(*newest > versionCode)) {
        if (updateGameButton) updateGameButton->SetActive(false);
        co_return;
    }
    if (updateGameButton) updateGameButton->SetActive(true);
    if (updateGame) {
        if (windowManager)
            windowManager(*updateGame);
        else
            updateGame->SetActive(true);
    }
}

void UpdateGame::DownloadNewVersion() {
    if (openUrl) openUrl(StorePage());
}

// Stars count from 0: 3 lights images 0 to 3, and a number outside 0 to 4 keeps the last choice.
void Commenting::SwitchStar(int starNumber) {
    if (starNumber < 0 || starNumber > 4) return;
    lastStarNumber = starNumber;
    for (int i = 0; i < 5; ++i)
        if (starsImage[i]) starsImage[i]->sprite = i <= starNumber ? starFull : StarFree;
}

// Also stops at the initial -1, before a star is chosen.
void Commenting::SubmitStar() {
    if (lastStarNumber <= 2) return;
    if (openUrl) openUrl(CommentLink());
    runtime().store().SetInt("PlayerPostedCommenting", 1);
}
