#pragma once
// A level scene for the session's tests: the real "Match3" scene with a board
// given as a picture, made piece by piece, so that the session's rules can be
// tested apart from board construction and gravity.
//
// Letters: Y R P B G the five colours; S stone; U bubble; c column cleaner;
// r row cleaner; b bomb; # a cell cut out of the shape.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/my_game_piece.h"
#include "board/my_grid.h"
#include "board/piece_catalog.h"
#include "level/level_manager.h"
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "progress/settings.h"
#include "scenes/match3_scene.h"

namespace level_test {

inline PieceType KindOf(char c) {
    switch (c) {
        case 'S': return PieceType::Stone;
        case 'U': return PieceType::Bubble;
        case 'c': return PieceType::Clear_Column;
        case 'r': return PieceType::Clear_Row;
        case 'b': return PieceType::Bomb;
        default: return PieceType::Normal;
    }
}

inline int ColourOf(char c) {
    switch (c) {
        case 'Y': return 0;
        case 'R': return 1;
        case 'P': return 2;
        case 'B': return 3;
        case 'G': return 4;
        default: return -1;
    }
}

struct LevelScene {
    tav::HeadlessRuntime rt;
    LevelManager* lm = nullptr;
    MyGrid* grid = nullptr;
    tav::Settings* settings = nullptr;
    tav::Animator* canvas = nullptr;

    // Loads the scene; `configure` sets the session's values before it wakes up,
    // `seedStore` writes the store before the scene is built.
    explicit LevelScene(const std::function<void(LevelManager&)>& configure = {},
                        const std::function<void(tav::PlayerStore&)>& seedStore = {}, uint64_t seed = 7) {
        tav::Random().Seed(seed);
        if (seedStore) seedStore(rt.store());
        rt.RegisterScene("MainPage", [](tav::Runtime& r) { tav::BuildMainPageStandIn(r); });
        rt.RegisterScene("Match3", [configure](tav::Runtime& r) {
            tav::BuildMatch3Scene(r, [&](tav::GameObject& level) {
                // No level table: the test gives the level's values itself.
                level.GetComponent<MyGrid>()->textFile.clear();
                if (configure) configure(*level.GetComponent<LevelManager>());
            });
        });
        rt.LoadSceneNow("Match3");
        Bind();
    }

    void Bind() {
        tav::GameObject* level = rt.Find("Level");
        lm = level ? level->GetComponent<LevelManager>() : nullptr;
        grid = level ? level->GetComponent<MyGrid>() : nullptr;
        settings = rt.FindComponent<tav::Settings>();
        tav::GameObject* c = rt.Find("Canvas");
        canvas = c ? c->GetComponent<tav::Animator>() : nullptr;
    }

    // Puts the pictured pieces on the board, replacing whatever is there.
    void SetBoard(const std::vector<std::string>& rows) {
        const int h = static_cast<int>(rows.size());
        const int w = h ? static_cast<int>(rows[0].size()) : 0;
        grid->xDim = w;
        grid->yDim = h;
        grid->DeletedPieces.clear();
        MyGrid::Pieces.Resize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                if (c == '#') {
                    grid->DeletedPieces.push_back({static_cast<float>(x), static_cast<float>(y)});
                    continue;
                }
                Put(x, y, KindOf(c), ColourOf(c));
            }
    }

    MyGamePiece& Put(int x, int y, PieceType kind, int colour) {
        tav::GameObject& o = rt.Find("Level")->CreateChild("Piece");
        o.SetActive(false);
        auto& p = o.AddComponent<MyGamePiece>();
        p.x = x;
        p.y = y;
        p.type = kind;
        p.grid = grid;
        p.levelManager = lm;
        if (kind == PieceType::Empty) {
            p.color = 5;
        } else if (kind == PieceType::Normal) {
            p.color = colour;
        } else if (const PieceKindSettings* s = PieceCatalog::Shipped().Find(kind)) {
            p.color = s->color;
            p.myFamily = s->family;
            for (size_t i = 0; i < s->steps.size(); ++i) p.steps.push_back(tav::Sprite{s->steps[i]});
        }
        o.SetActive(true);
        MyGrid::Pieces[x][y] = p;
        return p;
    }

    MyGamePiece* At(int x, int y) const { return MyGrid::Pieces.At(x, y); }

    // What the piece's clearing step does for the session: the cell gets a
    // placeholder, the piece counts toward the goals, and it goes.
    void ClearAt(int x, int y) {
        MyGamePiece* piece = At(x, y);
        ASSERT_NE(piece, nullptr);
        Put(x, y, PieceType::Empty, 5);
        lm->CountClearedPiece(*piece);
        rt.Destroy(piece->gameObject());
    }

    bool Showing(const std::string& path) const {
        tav::GameObject* o = rt.Find(path);
        return o && o->activeInHierarchy();
    }
    bool CanvasPlayed(const std::string& state) const {
        return canvas && std::find(canvas->played.begin(), canvas->played.end(), state) != canvas->played.end();
    }
    int StoreInt(const std::string& key, int def = -999) { return rt.store().GetInt(key, def); }
};

}  // namespace level_test
