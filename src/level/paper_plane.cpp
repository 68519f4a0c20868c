// The paper plane: choosing its target, the launch, the flight on its curve,
// the hit, and the flock of planes that colour clearing makes.

#include "level/paper_plane.h"

#include <algorithm>
#include <cmath>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "level/board_effects.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"

namespace {


bool IsPartnerEffect(PieceType t) {
    return t == PieceType::Clear_Column || t == PieceType::Clear_Row || t == PieceType::Bomb;
}

// Another plane may still aim at the piece: none does yet, or an obstacle has more
// layers than planes aimed at it.
bool IsAvailable(const MyGrid& grid, MyGamePiece& piece) {
    auto it = grid.paperPlaneTargets.find(tav::Ref<MyGamePiece>(&piece));
    return it == grid.paperPlaneTargets.end() || static_cast<int>(piece.steps.size()) > it->second;
}

// Where a plane lands, and the piece it aims at there (none: it hits nothing).
struct PlaneTarget {
    Cell cell;
    MyGamePiece* piece = nullptr;
};

PlaneTarget ChooseTarget(MyGrid& grid, int x, int y) {
    grid.suitablePieces.clear();
    const LevelManager* lm = grid.LM.get();
    // A goal is open while it is not complete and still asks for something.
    const bool goal1Open = lm && !lm->IsGoal1Complete && lm->Goal1Number > 0;
    const bool goal2Open = lm && lm->TwoGoals && !lm->IsGoal2Complete && lm->Goal2Number > 0;

    // Pieces the open goals ask for.
    for (int i = 0; i < grid.xDim; ++i)
        for (int j = 0; j < grid.yDim; ++j) {
            MyGamePiece* p = effects::PieceAt(grid, i, j);
            if (!p || p->type == PieceType::Empty) continue;
            // Of a goal's type by its colour value or by one of its family's colours.
            const bool wanted = (goal1Open && LevelManager::ServesGoal(*p, lm->Goal1Type)) ||
                                (goal2Open && LevelManager::ServesGoal(*p, lm->Goal2Type));
            if (wanted && IsAvailable(grid, *p)) grid.suitablePieces.emplace_back(p);
        }
    // Cells still to carpet.
    const bool carpetOpen = (goal1Open && lm->Goal1Type == LevelManager::kCarpetGoal) ||
                            (goal2Open && lm->Goal2Type == LevelManager::kCarpetGoal);
    if (grid.suitablePieces.empty() && carpetOpen)
        for (int i = 0; i < grid.xDim; ++i)
            for (int j = 0; j < grid.yDim; ++j) {
                MyGamePiece* p = effects::PieceAt(grid, i, j);
                if (p && !grid.IsCarpeted(i, j) && IsAvailable(grid, *p)) grid.suitablePieces.emplace_back(p);
            }

    if (!grid.suitablePieces.empty()) {
        const int n = static_cast<int>(grid.suitablePieces.size());
        MyGamePiece* p = grid.suitablePieces[static_cast<size_t>(grid.runtime().random().Range(0, n))].get();
        return {{p->x, p->y}, p};
    }

    // A random cell outside the plane's own row and column.
    PlaneTarget drawn;
    for (int tries = 0; tries < grid.xDim * grid.yDim; ++tries) {
        drawn.cell.x = grid.runtime().random().Range(0, grid.xDim);
        drawn.cell.y = grid.runtime().random().Range(0, grid.yDim);
        MyGamePiece* p = effects::PieceAt(grid, drawn.cell.x, drawn.cell.y);
        if (drawn.cell.x != x && drawn.cell.y != y && p && IsAvailable(grid, *p)) {
            drawn.piece = p;
            return drawn;
        }
    }
    // No draw was accepted: the last one stands, even on a cell without a piece
    // (the plane then lands there and hits nothing).
    drawn.piece = effects::PieceAt(grid, drawn.cell.x, drawn.cell.y);
    return drawn;
}

void Register(MyGrid& grid, MyGamePiece* piece) {
    if (!piece) return;
    auto [it, added] = grid.paperPlaneTargets.try_emplace(tav::Ref<MyGamePiece>(piece), 1);
    if (!added && static_cast<int>(piece->steps.size()) > it->second) ++it->second;
}

PlaneTarget SelectAndRegister(MyGrid& grid, int x, int y) {
    // Registrations of pieces that have left the board mean nothing any more.
    std::erase_if(grid.paperPlaneTargets, [](const auto& entry) { return !entry.first; });
    PlaneTarget target = ChooseTarget(grid, x, y);
    Register(grid, target.piece);
    return target;
}

// One plane leaving the cell of `piece`. `carrying`: the form that carries a
// partner's effect; otherwise `takeOffWait` replaces the template's take-off wait
// on a fast jump.
tav::Sequence Launch(MyGrid& grid, tav::Ref<MyGamePiece> piece, bool addToComplete, bool fastJump, bool carrying,
                     PieceType partnerType, float takeOffWait) {
    if (!piece) co_return;
    grid.boardIsBusy = true;
    // Where the plane starts: its cell now, or after the wait if it is still there
    // (it may have fallen meanwhile).
    int ox = piece->x, oy = piece->y;
    if (!fastJump) co_await tav::Wait(0.5);
    if (carrying) grid.enableHelp = false;

    // A piece taken off the board while the plane waited (a whole-board clear)
    // still sends its plane, from the cell it stood in.
    if (MyGamePiece* plane = piece.get()) {
        ox = plane->x;
        oy = plane->y;
        plane->Clear(true);
    }

    // The origin counts as a matched cell for the obstacles around it. The plane
    // piece itself is gone by the end of the frame, so the cell is kept through
    // the placeholder that now stands in it.
    tav::Ref<MyGamePiece> standIn(effects::PieceAt(grid, ox, oy));
    if (!standIn) standIn = piece;
    for (tav::Ref<MyGamePiece>& entry : grid.completeList)
        if (entry.SameAs(piece)) entry = standIn;
    if (addToComplete &&
        std::none_of(grid.completeList.begin(), grid.completeList.end(),
                     [&](const tav::Ref<MyGamePiece>& e) { return e.SameAs(standIn); }))
        grid.completeList.push_back(standIn);

    grid.StartSequence(grid.FillWithDelay(0.2f));

    const PlaneTarget target = SelectAndRegister(grid, ox, oy);
    grid.target = target.piece;

    const tav::Vec2 from = grid.GetWorldPosition(ox, oy);
    static const tav::Template fallback = PaperPlane::DefaultTemplate();
    const tav::Template& shape = grid.paperplanePragmatic ? grid.paperplanePragmatic : fallback;
    tav::GameObject* object =
        grid.runtime().Instantiate(shape, tav::Vec3{from.x, from.y, 0}, -45.0f, &grid.gameObject());
    grid.paperplanePM = object;
    if (auto* part = object->GetComponent<MyGamePiece>()) part->SubmitProperties(ox, oy, grid, PieceType::PaperPlane);
    auto* flight = object->GetComponent<PaperPlane>();
    if (!flight) flight = &object->AddComponent<PaperPlane>();
    flight->SetEnabled(false);
    flight->SubmitProperties(ox, oy, target.cell.x, target.cell.y, grid);

    flight->start = from;
    // The plane comes down on the middle of its target's cell, where the target is drawn.
    flight->end = grid.GetWorldPosition(target.cell.x, target.cell.y);
    flight->endOnGridX = target.cell.x;
    flight->endOnGridY = target.cell.y;
    if (carrying)
        flight->partnerType = partnerType;
    else if (fastJump)
        flight->waitTillTakeOff = takeOffWait;
    flight->SetEnabled(true);
}

}  // namespace

// ---- The board's side -----------------------------------------------------------------

tav::Sequence MyGrid::PaperPlane(tav::Ref<MyGamePiece> piece, bool AddToComplete, bool fastJump,
                                 PieceType partnerType) {
    return Launch(*this, std::move(piece), AddToComplete, fastJump, true, partnerType, 0);
}

tav::Sequence MyGrid::PaperPlane(tav::Ref<MySpecialPiece> piece, bool AddToComplete, bool fastJump,
                                 float waitTillTakeOff) {
    return Launch(*this, tav::Ref<MyGamePiece>(piece), AddToComplete, fastJump, false, PieceType::Normal,
                  waitTillTakeOff);
}

MyGamePiece* MyGrid::SelectTargetForPaperPlane(int x, int y) { return SelectAndRegister(*this, x, y).piece; }

void MyGrid::ClearPaperplaneTarget(int x, int y, tav::Ref<MyGamePiece> originalTarget, bool originIsCarpeted,
                                   PieceType partnerPiece) {
    MyGamePiece* hit = effects::PieceAt(*this, x, y);
    // The plane aimed at a piece that was cleared, or moved away by gravity, before
    // it came: it hits what stands there now and lets go of the old target.
    const bool targetFellAway = !originalTarget || originalTarget.get() != hit;
    auto breakPiece = [&](MyGamePiece& p) {
        effects::PlayOnBoard(*this, p.stepAudio);
        p.Clear(true);
    };

    if (!IsPartnerEffect(partnerPiece)) {
        if (hit) {
            if (auto* special = dynamic_cast<MySpecialPiece*>(hit); special && IsSpecialType(hit->type)) {
                special->DoOperation(false);
                if (originIsCarpeted) DoCarpeting(hit);
            } else if (!effects::HasLayersLeft(*hit)) {
                breakPiece(*hit);
                if (originIsCarpeted) DoCarpeting(hit);
            } else {
                hit->DecreaseStep();
            }
        }
    } else if (hit) {
        if (auto* special = dynamic_cast<MySpecialPiece*>(hit); special && IsSpecialType(hit->type))
            special->DoOperation(false);
        MyGamePiece* now = effects::PieceAt(*this, x, y);
        if (now && !effects::HasLayersLeft(*now)) {
            // The cell takes the partner special, which fires at once.
            breakPiece(*now);
            if (auto* partner =
                    dynamic_cast<MySpecialPiece*>(effects::ReplaceWithNewPiece(*this, x, y, partnerPiece, now)))
                partner->DoOperation(originIsCarpeted);
        } else if (now) {
            // An obstacle with layers left: the partner's effect starts in its cell
            // and takes the layer itself.
            const effects::SpecialLook look = effects::LookOfSpecial(*this, partnerPiece);
            effects::SpawnExplosion(*this, look.Explosion, x, y);
            effects::PlayOnBoard(*this, look.DestroyAudio);
            if (partnerPiece == PieceType::Clear_Column)
                StartSequence(ClearColumn(x, y, originIsCarpeted));
            else if (partnerPiece == PieceType::Clear_Row)
                StartSequence(ClearRow(x, y, originIsCarpeted));
            else
                StartSequence(Bomb(x, y, originIsCarpeted));
        }
    }

    if (targetFellAway) {
        auto it = paperPlaneTargets.find(originalTarget);
        if (it != paperPlaneTargets.end() && --it->second <= 0) paperPlaneTargets.erase(it);
    }
    Fill();
}

tav::Sequence MyGrid::ActivatePaperPlaneFlock() {
    while (!paperPlaneFlock.empty()) {
        GamePlayEnable = false;
        tav::Ref<MySpecialPiece> plane = paperPlaneFlock.front();
        paperPlaneFlock.erase(paperPlaneFlock.begin());
        if (!plane || plane->selected) continue;
        plane->selected = true;
        plane->fastOperation = true;
        co_await tav::Wait(0.3);
        if (plane) plane->DoOperation(false);
    }
}

// ---- The flying plane -----------------------------------------------------------------

void PaperPlane::SubmitProperties(int _x1, int _y1, int _x2, int _y2, MyGrid& _grid) {
    grid = &_grid;
    startX = _x1;
    startY = _y1;
    endX = _x2;
    endY = _y2;
    piece = effects::PieceAt(_grid, _x2, _y2);
    routeGiven_ = true;
}

void PaperPlane::OnEnable() {
    if (!routeGiven_) return;
    const float range = controlPointOffsetRange;
    auto jitter = [range, &random = runtime().random()] { return random.Range(-range, range); };
    const float r1 = jitter(), r2 = jitter(), r3 = jitter(), r4 = jitter();
    tav::Vec2& p0 = controlPoints[0];
    tav::Vec2& p1 = controlPoints[1];
    tav::Vec2& p2 = controlPoints[2];
    tav::Vec2& p3 = controlPoints[3];
    p0 = start;
    p1 = {start.x + 6 + r1, start.y + 6 + r2};
    p3 = end;
    if (end.x > start.x && end.y < start.y)
        p2 = {end.x - 6 + r3, end.y + 6 + r4};
    else if (end.x > start.x && end.y > start.y)
        p2 = {end.x - 6 + r3, end.y - 6 + r4};
    else if (end.x < start.x && end.y > start.y)
        p2 = {end.x + 6 + r3, end.y - 6 + r4};
    else if (end.x < start.x && end.y < start.y)
        p2 = {end.x + r3, end.y - 6 + r4};
    else
        // A flight along its own row or column: P2 beside the target, on the side
        // away from the start, as the other directions have it; a fixed point of
        // the template would swing the plane far off the board.
        p2 = {end.x + (end.x > start.x ? -6.0f : 6.0f) + r3, end.y + (end.y < start.y ? 6.0f : -6.0f) + r4};
    const bool aligned = end.x == start.x || end.y == start.y;
    if (!aligned && p2.x <= p1.x) p2.x += 12;

    tParam = 0;
    const auto& children = gameObject().children();
    if (!children.empty())
        if (auto* animator = children.front()->GetComponent<tav::Animator>()) animator->Play("PaperPlaneTakeOff");
    StartSequence(TakeOff());
}

tav::Sequence PaperPlane::TakeOff() {
    co_await tav::Wait(waitTillTakeOff);
    flightAllowed = true;
}

void PaperPlane::Update() {
    if (flightAllowed) StartSequence(GoByTheRoute());
    if (MyGrid* board = grid.get()) {
        board->enableHelp = false;
        board->boardIsBusy = true;
    }
}

tav::Sequence PaperPlane::GoByTheRoute() {
    flightAllowed = false;
    const auto& [p0, p1, p2, p3] = controlPoints;
    tav::Vec2 last = gameObject().position().xy();
    while (tParam < 1) {
        tParam += runtime().time().deltaTime * speedModifier;
        const float t = std::min(tParam, 1.0f), u = 1 - t;
        const float a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
        catPosition = {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
        gameObject().SetPosition(tav::Vec3{catPosition.x, catPosition.y, 0});
        // The plane's nose (its up axis) follows the direction of travel.
        const float dx = catPosition.x - last.x, dy = catPosition.y - last.y;
        if (std::sqrt(dx * dx + dy * dy) >= 0.00001f) {
            const float parent = gameObject().parent() ? gameObject().parent()->worldRotation() : 0.0f;
            transform().rotation = std::atan2(-dx, dy) * 180.0f / 3.14159265f - parent;
        }
        last = catPosition;
        co_await tav::NextFrame();
    }
    Arrive();
}

void PaperPlane::Arrive() {
    tParam = 0;
    if (MyGrid* board = grid.get()) {
        const bool originIsCarpeted = board->IsCarpeted(startX, startY);
        if (MyGamePiece* there = effects::PieceAt(*board, endOnGridX, endOnGridY);
            there && there->type == PieceType::Normal)
            effects::PlayOnBoard(*board, targetDestroySound);
        board->ClearPaperplaneTarget(endOnGridX, endOnGridY, piece, originIsCarpeted, partnerType);
    }
    runtime().Destroy(gameObject());
}

tav::Template PaperPlane::DefaultTemplate() {
    return tav::Template("Paper Plane", [](tav::GameObject& o) {
        auto& look = o.CreateChild("Sprite");
        auto& sprite = look.AddComponent<tav::SpriteRenderer>();
        sprite.sprite = tav::Sprite{"specials/paper_plane"};
        sprite.sortingOrder = 5;
        auto& animator = look.AddComponent<tav::Animator>();
        animator.AddState(tav::AnimationClip{"PaperPlaneTakeOff", 0.5f, false});
        o.AddComponent<MyGamePiece>();
        o.AddComponent<PaperPlane>().SetEnabled(false);
    });
}
