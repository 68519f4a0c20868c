// Piece behaviour: moving, clearing (with its glow and the goals it counts),
// losing layers, hint animations, and the pointer input handed to the board.

#include <algorithm>
#include <string>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"

// ---- Movement ------------------------------------------------------------------

void MyGamePiece::Move(int newX, int newY, float time) {
    if (IsDestroyed() || gameObject().markedForDestroy()) return;
    // The piece takes its destination cell at once: the grid is updated in the
    // same step, and the drawing follows.
    x = newX;
    y = newY;
    // A new movement replaces the running one (a piece swapped while it still
    // falls): two at once would leave the drawing wherever the longer one ends.
    StopSequence(moving_);
    moving_ = StartSequence(MoveRoutine(newX, newY, time));
}

void MyGamePiece::MoveToDestroy(int newX, int newY, float time) {
    if (IsDestroyed() || gameObject().markedForDestroy()) return;
    StopSequence(moving_);
    moving_ = StartSequence(MoveRoutine(newX, newY, time));
}

tav::Sequence MyGamePiece::MoveRoutine(int newX, int newY, float time) {
    MyGrid* board = grid.get();
    if (!board) co_return;
    const tav::Vec3 start = gameObject().position();
    const tav::Vec2 target = board->GetWorldPosition(newX, newY);
    const tav::Vec3 end{target.x, target.y, 0};
    gameObject().SetPosition(start);
    co_await tav::NextFrame();
    float t = 0;
    for (;;) {
        t += runtime().time().deltaTime;
        if (t > time) break;
        const float k = time > 0 ? std::clamp(t / time, 0.0f, 1.0f) : 1.0f;
        gameObject().SetPosition(tav::Vec3{start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k,
                                           start.z + (end.z - start.z) * k});
        co_await tav::NextFrame();
    }
    gameObject().SetPosition(end);
}

// ---- Clearing --------------------------------------------------------------------

void MyGamePiece::Clear(bool /*isNessesory*/) {
    MyGrid* board = grid.get();
    if (!board) {
        tav::LogWarning("MyGamePiece::Clear: the piece at {},{} belongs to no board", x, y);
        return;
    }
    // Only a piece that still holds its cell is cleared. A piece already cleared
    // has left the grid (its cell holds the placeholder or what fell in since):
    // clearing it again would count its goal twice and bury the cell's content.
    if (MyGrid::Pieces.At(x, y) != this) return;
    StartSequence(ClearPiece(x, y));
}

namespace {

template <class T>
const T& RandomEntry(tav::RandomGenerator& random, const std::vector<T>& list) {
    return list[static_cast<size_t>(random.Range(0, static_cast<int>(list.size())))];
}

}  // namespace

tav::Sequence MyGamePiece::ClearPiece(int cellX, int cellY) {
    tav::Ref<MyGrid> board = grid;
    if (!board) co_return;
    if (stepAudio) board->Audio().PlayOneShot(stepAudio);

    // The cell is free for refill at once while the piece plays out.
    board->SpawnNewPiece(cellX, cellY, PieceType::Empty);

    if (auto* animator = GetComponent<tav::Animator>()) {
        const LevelManager* lm = levelManager ? levelManager.get() : board->LM.get();
        if (tav::GameObject* glowObject = gameObject().Find("Back Light 1")) {
            const tav::Color defaultColor = lm ? lm->defaultBackLightColor : tav::Color{};
            const bool forceColor = lm && lm->forceUsingDefaultBackLightColor;
            tav::Color glow = backLightColor;
            if (forceColor || usingDefaultBackLightColor)
                glow = defaultColor;
            else if (type == PieceType::Normal)
                glow = (color >= 0 && static_cast<size_t>(color) < backLightColors.size())
                           ? backLightColors[static_cast<size_t>(color)]
                           : defaultColor;

            static const std::vector<tav::Sprite> none;
            const std::vector<tav::Sprite>& defaults = lm ? lm->defaultBackLightSprites : none;
            const bool forceSprites = lm && lm->forceUsingDefaultBackLightSprites;
            tav::Sprite sprite;
            if (!defaults.empty() && (forceSprites || usingDefaultBackLightSprites))
                sprite = RandomEntry(runtime().random(), defaults);
            else if (!backLightSprites.empty())
                sprite = RandomEntry(runtime().random(), backLightSprites);
            else if (!defaults.empty())
                sprite = RandomEntry(runtime().random(), defaults);

            if (sprite)
                if (auto* renderer = glowObject->GetComponent<tav::SpriteRenderer>()) {
                    renderer->sprite = sprite;
                    renderer->color = glow;
                    renderer->visible = true;
                }
        }
        animator->SetEnabled(true);
        if (ClearAnimation) {
            if (!animator->HasState(ClearAnimation.name)) animator->AddState(ClearAnimation);
            animator->Play(ClearAnimation.name);
            if (ClearAnimation.length > 0) co_await tav::Wait(ClearAnimation.length);
        }
        if (!board) co_return;
    }

    // Goals (the session skips them while the board is reshuffled).
    if (!board->isClearedByDeadLock)
        if (LevelManager* lm = levelManager ? levelManager.get() : board->LM.get()) lm->CountClearedPiece(*this);

    if (MyGamePiece* now = MyGrid::Pieces.At(cellX, cellY)) board->paperPlaneTargets.erase(tav::Ref<MyGamePiece>(now));
    runtime().Destroy(gameObject());
}

// ---- Layers and colours -------------------------------------------------------------

void MyGamePiece::DecreaseStep() {
    if (currentStep <= 0 || steps.empty()) {
        tav::LogWarning("DecreaseStep: the piece at {},{} has no layer left to lose", x, y);
        return;
    }
    --currentStep;
    if (static_cast<size_t>(currentStep) < steps.size()) ShowSprite(steps[static_cast<size_t>(currentStep)]);
    if (stepAudio)
        if (MyGrid* board = grid.get()) board->Audio().PlayOneShot(stepAudio);
}

// ---- Hint animations --------------------------------------------------------------------

void MyGamePiece::ShowBackgroundForHelp(int Kind) {
    MyGrid* board = grid.get();
    if (!MyGrid::Pieces.At(x, y)) return;
    StopAfterEnd = false;
    const tav::AnimationClip* clip = nullptr;
    switch (Kind) {
        case 0: clip = &HelpAnimation; break;
        case 1: clip = &HelpAnimationRight; break;
        case 2: clip = &HelpAnimationLeft; break;
        case 3: clip = &HelpAnimationBottom; break;
        case 4: clip = &HelpAnimationTop; break;
        default: break;
    }
    if (auto* animator = GetComponent<tav::Animator>()) {
        animator->SetEnabled(true);
        if (clip && *clip) {
            if (!animator->HasState(clip->name)) animator->AddState(*clip);
            animator->Play(clip->name);
            StopSequence(helpCycles_);
            if (clip->length > 0) helpCycles_ = StartSequence(HelpCycles(clip->length));
        }
    }
    if (board) board->isHelpShowing = true;
}

tav::Sequence MyGamePiece::HelpCycles(float cycleLength) {
    for (;;) {
        co_await tav::Wait(cycleLength);
        StopPlayingAfterStateEnding();
        auto* animator = GetComponent<tav::Animator>();
        if (!animator || !animator->enabled()) co_return;
    }
}

void MyGamePiece::StopPlayingAfterStateEnding() {
    if (!StopAfterEnd) return;
    if (auto* animator = GetComponent<tav::Animator>()) animator->SetEnabled(false);
}

// ---- Pointer input ----------------------------------------------------------------------------

void MyGamePiece::OnPointerDown(const tav::PointerEvent&) {
    if (MyGrid* board = grid.get()) board->PressPiece(this);
}

void MyGamePiece::OnPointerEnter(const tav::PointerEvent&) {
    MyGrid* board = grid.get();
    if (!board) return;
    board->EnterPiece(this);
    if (board->pressedPiece) board->ReleasePiece(this);
}

void MyGamePiece::OnPointerUp(const tav::PointerEvent&) {
    MyGrid* board = grid.get();
    if (!board) return;
    board->ReleasePiece(this);
    board->LetGoPiece();
}
