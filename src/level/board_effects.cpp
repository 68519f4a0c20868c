// Helpers shared by the board's special effects.

#include "level/board_effects.h"

#include "platform/runtime.h"
#include "platform/sequence.h"

namespace effects {

namespace {

// How long an explosion object stays before the board removes it.
constexpr double kExplosionLifetime = 2.0;

tav::Sequence RemoveAfter(tav::Ref<tav::GameObject> object, double seconds) {
    co_await tav::Wait(seconds);
    if (tav::GameObject* o = object.get()) o->runtime().Destroy(o);
}

}  // namespace

MyGamePiece* PieceAt(const MyGrid& grid, int x, int y) {
    if (!grid.IsLive(x, y)) return nullptr;
    return MyGrid::Pieces.At(x, y);
}

void PlayOnBoard(MyGrid& grid, const tav::AudioClip& clip) {
    if (clip) grid.Audio().PlayOneShot(clip);
}

SpecialLook LookOfSpecial(MyGrid& grid, PieceType kind) {
    SpecialLook look;
    auto prefab = grid.PiecePrefabDict.find(kind);
    if (prefab == grid.PiecePrefabDict.end() || !prefab->second) return look;
    // Build the kind's template once under an inactive holder, read what it
    // carries and let it go: nothing of it wakes up or is drawn.
    tav::Runtime& rt = grid.runtime();
    tav::GameObject& holder = rt.CreateObject("Special Look", &grid.gameObject());
    holder.SetActive(false);
    if (tav::GameObject* probe = rt.Instantiate(prefab->second, {}, 0, &holder))
        if (auto* special = probe->GetComponent<MySpecialPiece>()) {
            look.DestroyAudio = special->DestroyAudio;
            look.Explosion = special->Explosion;
        }
    rt.Destroy(holder);
    return look;
}

void SpawnExplosion(MyGrid& grid, const tav::Template& effect, int x, int y) {
    if (!effect) return;
    const tav::Vec2 at = grid.GetWorldPositionForParticels(x, y);
    tav::GameObject* object = grid.runtime().Instantiate(effect, tav::Vec3{at.x, at.y, 0}, 0, &grid.gameObject());
    if (object) grid.StartSequence(RemoveAfter(object, kExplosionLifetime));
}

MyGamePiece* ReplaceWithNewPiece(MyGrid& grid, int x, int y, PieceType type, const MyGamePiece* cleared) {
    if (!grid.IsLive(x, y)) return nullptr;
    tav::Ref<MyGamePiece>& cell = MyGrid::Pieces[x][y];
    if (MyGamePiece* placeholder = cell.get(); placeholder && placeholder != cleared)
        grid.runtime().Destroy(placeholder->gameObject());
    cell.Reset();
    return grid.SpawnNewPiece(x, y, type);
}

}  // namespace effects
