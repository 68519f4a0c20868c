#pragma once
// A level scene for the session's tests: the real "Match3" scene with a board
// given as a picture, made piece by piece, so that the session's rules can be
// tested apart from board construction and gravity.
//
// Letters: Y R P B G the five colours; S stone; U bubble; c column cleaner;
// r row cleaner; b bomb; x gift box, X gift box in four wrappings; # a cell cut
// out of the shape.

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
#include "scenes/main_page_scene.h"
#include "scenes/match3_scene.h"

namespace level_test {

inline PieceType KindOf(char c) {
    switch (c) {
        case 'S': return PieceType::Stone;
        case 'U': return PieceType::Bubble;
        case 'c': return PieceType::Clear_Column;
        case 'r': return PieceType::Clear_Row;
        case 'b': return PieceType::Bomb;
        case 'x': return PieceType::GiftBox;
        case 'X': return PieceType::GiftBox4;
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

// The description of a level as a line of the level table, its board given as a
// picture: colour letters are predefined pieces, S and U obstacles, '#' a cut-out
// cell and '*' a piece left to the first fill.
struct TableLevel {
    int level = 12;
    int moves = 20;
    bool twoGoals = false;
    int goal1Type = 1, goal1Number = 10;
    int goal2Type = 0, goal2Number = 0;
    int difficulty = 0;
    std::vector<int> colours = {0, 1, 2, 3, 4};
    std::vector<std::string> rows;

    std::string Line() const {
        std::vector<std::string> deleted, obstacles, normals;
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x) {
                const char c = rows[y][x];
                const std::string at = std::to_string(x) + "," + std::to_string(y);
                if (c == '#')
                    deleted.push_back(at);
                else if (ColourOf(c) >= 0)
                    normals.push_back(at + "," + std::to_string(ColourOf(c)));
                else if (c != '*')
                    obstacles.push_back(at + "," + std::string(PieceTypeName(KindOf(c))));
            }
        auto join = [](const std::vector<std::string>& v) {
            std::string out;
            for (const auto& e : v) out += "," + e;
            return out;
        };
        std::string line = std::to_string(level) + "," + std::to_string(moves) + "," + (twoGoals ? "True" : "False") +
                           "," + std::to_string(goal1Type) + "," + std::to_string(goal1Number) + "," +
                           std::to_string(goal2Type) + "," + std::to_string(goal2Number) + "," +
                           std::to_string(rows.empty() ? 0 : rows[0].size()) + "," + std::to_string(rows.size()) +
                           "," + std::to_string(deleted.size()) + "," + std::to_string(obstacles.size()) +
                           join(deleted) + join(obstacles) + "," + std::to_string(normals.size()) + join(normals) +
                           "," + std::to_string(difficulty) + "," + std::to_string(colours.size());
        for (int c : colours) line += "," + std::to_string(c);
        return line + ",0";
    }
};

// A 4 x 4 level one swap from its win: red's goal of three lies one swap from a line
// (swapping (3, 1) and (2, 1) makes R R R across row 1), and refills bring no red.
inline TableLevel OneSwapFromTheWin(int moves = 10) {
    TableLevel t;
    t.moves = moves;
    t.goal1Type = 1;  // red
    t.goal1Number = 3;
    t.colours = {0, 3, 4};
    t.rows = {
        "YBYB",
        "RRBR",
        "BYBY",
        "YBYB",
    };
    return t;
}

struct LevelScene {
    tav::HeadlessRuntime rt;
    LevelManager* lm = nullptr;
    MyGrid* grid = nullptr;
    Settings* settings = nullptr;
    tav::Animator* canvas = nullptr;

    // Loads the scene; `configure` sets the session's values before it wakes up,
    // `seedStore` writes the store before the scene is built.
    explicit LevelScene(const std::function<void(LevelManager&)>& configure = {},
                        const std::function<void(tav::PlayerStore&)>& seedStore = {}, uint64_t seed = 7) {
        rt.random().Seed(seed);
        if (seedStore) seedStore(rt.store());
        rt.RegisterScene("MainPage", [](tav::Runtime& r) { BuildMainPageScene(r); });
        rt.RegisterScene("Match3", [configure](tav::Runtime& r) {
            BuildMatch3Scene(r, [&](tav::GameObject& level) {
                // No level table: the test gives the level's values itself.
                level.GetComponent<MyGrid>()->textFile.clear();
                if (configure) configure(*level.GetComponent<LevelManager>());
            });
        });
        rt.LoadSceneNow("Match3");
        Bind();
    }

    // Loads the scene with the level table holding `table`'s line; the store says
    // it is the player's next level.
    LevelScene(const TableLevel& table, const std::function<void(LevelManager&)>& configure = {},
               const std::function<void(tav::PlayerStore&)>& seedStore = {}, uint64_t seed = 7) {
        rt.random().Seed(seed);
        tav::OverrideTextAsset("levels.csv", table.Line() + "\n");
        overridden_ = true;
        rt.store().SetInt("FinalLevel", table.level);
        if (seedStore) seedStore(rt.store());
        rt.RegisterScene("MainPage", [](tav::Runtime& r) { BuildMainPageScene(r); });
        rt.RegisterScene("Match3", [configure](tav::Runtime& r) {
            BuildMatch3Scene(r, [&](tav::GameObject& level) {
                if (configure) configure(*level.GetComponent<LevelManager>());
            });
        });
        rt.LoadSceneNow("Match3");
        Bind();
    }

    ~LevelScene() {
        if (overridden_) tav::ClearTextAssetOverrides();
    }
    LevelScene(const LevelScene&) = delete;
    LevelScene& operator=(const LevelScene&) = delete;

    void Bind() {
        tav::GameObject* level = rt.Find("Level");
        lm = level ? level->GetComponent<LevelManager>() : nullptr;
        grid = level ? level->GetComponent<MyGrid>() : nullptr;
        settings = rt.FindComponent<Settings>();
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

private:
    bool overridden_ = false;
};

}  // namespace level_test
