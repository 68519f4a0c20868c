// Removing a match: a pattern that earns a special piece flies into one cell and
// leaves the special there; any other match ripples away piece by piece. The
// chain of match sounds climbs while matches follow each other quickly.

#include <algorithm>

#include "board/my_grid.h"
#include "platform/runtime.h"
#include "platform/services.h"

MyGrid::PieceType MyGrid::SetPieceType(PatternType patternType) {
    switch (patternType) {
        case PatternType::TwoByTwoMatrix: return PieceType::PaperPlane;
        case PatternType::FourInARow: return PieceType::Clear_Column;
        case PatternType::FourInAColumn: return PieceType::Clear_Row;
        case PatternType::RightSideUpL:
        case PatternType::MirroredRightSideUpL:
        case PatternType::UpsideDownL:
        case PatternType::MirroredUpsideDownL:
        case PatternType::StandardT:
        case PatternType::UpsideDownT:
        case PatternType::MirroredT:
        case PatternType::RotatedT:
        case PatternType::MinFivePieces: return PieceType::Bomb;
        case PatternType::FiveInARow:
        case PatternType::FiveInAColumn:
        case PatternType::MinFiveConsecutivePieces: return PieceType::Lighting;
        default: return PieceType::Count;  // no special
    }
}

Cell MyGrid::SetSpecialPiecePosition(const PieceList& match) {
    if (match.empty()) return {-1, -1};
    // The draw is made in every case, so a swap and a cascade use the generator alike.
    const auto drawn = static_cast<size_t>(runtime().random().Range(0, static_cast<int>(match.size())));
    for (const auto& member : match)
        if (member && (member == pressedPiece || member == enteredPiece)) return {member->x, member->y};
    if (const MyGamePiece* chosen = match[drawn].get()) return {chosen->x, chosen->y};
    for (const auto& member : match)
        if (member) return {member->x, member->y};
    return {-1, -1};
}

MyGamePiece* MyGrid::ProducingSpecialPiece(const PieceList& match, PieceType specialPieceType) {
    const auto [x, y] = SetSpecialPiecePosition(match);
    for (const auto& member : match)
        if (member) member->MoveToDestroy(x, y, FillTime);
    ClearListAtOnce(match);
    if (IsPieceDeleted(x, y) || !Pieces.At(x, y)) return nullptr;

    // By now the cell holds the placeholder that the clearing left there.
    runtime().Destroy(Pieces.At(x, y)->gameObject());
    Pieces[x][y].Reset();
    MyGamePiece* special = SpawnNewPiece(x, y, specialPieceType);
    if (SpecialPieceCreateAudio) Audio().PlayOneShot(SpecialPieceCreateAudio);
    return special;
}

namespace {

void AddOnce(PieceList& list, MyGamePiece* piece) {
    if (!piece) return;
    if (std::none_of(list.begin(), list.end(), [&](const auto& p) { return p == piece; })) list.emplace_back(piece);
}

}  // namespace

void MyGrid::ClearListAtOnce(const PieceList& match) {
    for (const auto& member : match) {
        MyGamePiece* piece = member.get();
        if (!piece) continue;
        const int cx = piece->x, cy = piece->y;
        piece->Clear(true);
        AddOnce(completeList, Pieces.At(cx, cy));
        ClearAroundPieces();
    }
}

tav::Sequence MyGrid::ClearInOrder(PieceList match) {
    for (const auto& member : match) {
        if (!member) continue;
        const int cx = member->x, cy = member->y;
        MyGamePiece* piece = Pieces.At(cx, cy);
        // A member that an effect cleared meanwhile has left its cell; whatever
        // fell in since is not part of this match.
        if (!piece || piece != member.get()) continue;
        piece->Clear(true);
        co_await tav::Wait(0.07);
        // The neighbours of the cell are hit: what stands in it now carries its position
        // (the cleared piece itself may be gone by now).
        AddOnce(completeList, Pieces.At(cx, cy));
        ClearAroundPieces();
    }
}

tav::Sequence MyGrid::PlayAudio() {
    isAudioPlaying = true;
    tav::GameObject* holder = MatchAudios.get();
    const int count = holder ? static_cast<int>(holder->children().size()) : 0;
    if (count == 0) {
        isAudioPlaying = false;
        co_return;
    }
    const double now = runtime().time().time;
    if (CurrentAudioNumber < count - 1 && now - LastAudioTime < 1.0)
        ++CurrentAudioNumber;
    else
        CurrentAudioNumber = 0;
    LastAudioTime = now;
    tav::GameObject& player = *holder->children()[static_cast<size_t>(CurrentAudioNumber)];
    player.SetActive(true);
    float length = 0;
    if (auto* source = player.GetComponent<tav::AudioSource>()) {
        source->Play();
        length = source->clip.length;
    }
    co_await tav::Wait(length / 2);
    isAudioPlaying = false;
}
