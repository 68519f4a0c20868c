// Reads data/pieces.json and builds the board's templates from it.

#include "board/piece_catalog.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/services.h"

namespace {

using nlohmann::json;

// In all of these readers a missing key and a value of the wrong type give the same default, and
// neither is reported. "color": "2" therefore reads as if the entry had no colour.
std::string StringOr(const json& j, const char* key, const std::string& def = {}) {
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : def;
}
bool BoolOr(const json& j, const char* key, bool def) {
    auto it = j.find(key);
    return (it != j.end() && it->is_boolean()) ? it->get<bool>() : def;
}
// Only JSON integers count here: 2 is read, while 2.0 is a floating-point value and yields the
// default.
int IntOr(const json& j, const char* key, int def) {
    auto it = j.find(key);
    return (it != j.end() && it->is_number_integer()) ? it->get<int>() : def;
}
// Takes integers and fractions alike, so a clip length may be written 1 or 1.0.
float FloatOr(const json& j, const char* key, float def) {
    auto it = j.find(key);
    return (it != j.end() && it->is_number()) ? it->get<float>() : def;
}
// Entries that are not strings are skipped and the later ones move up: ["a", 3, "b"] gives "b"
// index 1, not 2. That matters for lists read by position, such as normalSprites and
// backLightColors.
std::vector<std::string> Strings(const json& j, const char* key) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const json& e : *it)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

// The match is exact, including case. An empty result lets FromJson report the name and keep the
// kind as an ordinary piece.
std::optional<MySpecialPiece::SpecialPiecesTypes> SpecialTypeFromName(const std::string& name) {
    using S = MySpecialPiece::SpecialPiecesTypes;
    if (name == "RowCleaner") return S::RowCleaner;
    if (name == "ColumnCleaner") return S::ColumnCleaner;
    if (name == "PaperPlane") return S::PaperPlane;
    if (name == "Bomb") return S::Bomb;
    if (name == "Lighting") return S::Lighting;
    return std::nullopt;
}

// Drawing order of the board's layers.
constexpr int kBackgroundOrder = -3;
constexpr int kCarpetOrder = -2;
// With pieces at 1, the stack from back to front is background -3, carpet -2, hint background -1,
// clearing glow 0, piece 1, frame 3, inner corners 4. The two glow layers are computed from this
// value in MakePieceTemplate, so lowering it by one would put the hint background level with the
// carpet.
constexpr int kPieceOrder = PieceCatalog::kPieceSortingOrder;
constexpr int kFrameOrder = 3;
// The inner corners repaint the square where two straight bands cross.
constexpr int kInnerCornerOrder = kFrameOrder + 1;
// Cells and frame pieces are drawn a hair larger than their square, so that
// neighbours overlap and no seam of the background shows between them.
constexpr float kTileOverlap = 1.02f;

tav::Template SpriteTemplate(std::string name, std::string sprite, int order, float size = 1) {
    // The builder captures its values by copy, because it outlives this call and the strings
    // passed in.
    return tav::Template(std::move(name), [sprite = std::move(sprite), order, size](tav::GameObject& o) {
        auto& r = o.AddComponent<tav::SpriteRenderer>();
        r.sprite = tav::Sprite{sprite};
        r.sortingOrder = order;
        r.size = {size, size};
    });
}

// A frame piece: the board places it at a cell, and its picture, a square of one
// cell centred on the edge or corner it draws, sits on the child "Sprite" moved
// half a cell to that edge or corner.
tav::Template FrameTemplate(std::string name, std::string sprite, int order, tav::Vec2 offset) {
    return tav::Template(std::move(name), [sprite = std::move(sprite), order, offset](tav::GameObject& o) {
        tav::GameObject& look = o.CreateChild("Sprite");
        look.transform.position = {offset.x, offset.y, 0};
        auto& r = look.AddComponent<tav::SpriteRenderer>();
        r.sprite = tav::Sprite{sprite};
        r.sortingOrder = order;
        r.size = {kTileOverlap, kTileOverlap};
    });
}

}  // namespace

// Two faults end the reading early: text that is not a JSON object, and a missing "kinds" list.
// Other reported faults cost only the entry, family member or special type concerned. The catalog
// is returned in each case, together with the problems gathered so far.
tav::Result<PieceCatalog> PieceCatalog::FromJson(const std::string& text) {
    PieceCatalog catalog;
    tav::Problems problems;
    auto error = [&problems](std::string field, std::string what) {
        problems.Add("pieces.json", 0, std::move(field), std::move(what));
    };
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing, which is why is_discarded is tested before anything is looked up.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        error("", "not a JSON object");
        return {std::move(catalog), std::move(problems)};
    }
    const std::vector<std::string> normal = Strings(doc, "normalSprites");
    // Bounded by both sizes: a short list leaves the remaining names empty, and surplus names are
    // ignored.
    for (size_t i = 0; i < catalog.normalSprites.size() && i < normal.size(); ++i) catalog.normalSprites[i] = normal[i];
    catalog.backLightColors = Strings(doc, "backLightColors");
    catalog.backLight = StringOr(doc, "backLight");
    if (auto clips = doc.find("clips"); clips != doc.end() && clips->is_object()) {
        // The current value is passed as the default, so a length left out of the file keeps the
        // one set in the class.
        catalog.clearClipLength = FloatOr(*clips, "clear", catalog.clearClipLength);
        catalog.helpClipLength = FloatOr(*clips, "help", catalog.helpClipLength);
        catalog.vibrationClipLength = FloatOr(*clips, "vibration", catalog.vibrationClipLength);
    }
    // Keys are stored as they come, without a check against the names ConfigureBoard asks for. A
    // misspelt key is simply not found there, and that template gets an empty sprite name.
    if (auto board = doc.find("board"); board != doc.end() && board->is_object())
        for (auto it = board->begin(); it != board->end(); ++it)
            if (it.value().is_string() && it.key() != "_comment") catalog.boardSprites[it.key()] = it.value();

    auto kinds = doc.find("kinds");
    if (kinds == doc.end() || !kinds->is_array()) {
        error("", "no \"kinds\" list");
        return {std::move(catalog), std::move(problems)};
    }
    for (size_t i = 0; i < kinds->size(); ++i) {
        const json& k = (*kinds)[i];
        const std::string name = k.is_object() ? StringOr(k, "kind") : std::string();
        const auto kind = PieceTypeFromName(name);
        if (!kind) {
            // The index counts from zero, so kinds[2] is the third entry. The bad entry is skipped
            // and the rest are still read.
            error("kinds[" + std::to_string(i) + "]", "names no piece kind (\"" + name + "\")");
            continue;
        }
        PieceKindSettings s;
        s.kind = *kind;
        s.color = IntOr(k, "color", -1);
        s.sprite = StringOr(k, "sprite");
        s.steps = Strings(k, "steps");
        s.clearByMatch = BoolOr(k, "clearByMatch", false);
        s.clearByResetBoard = BoolOr(k, "clearByResetBoard", false);
        s.moveByFillBoard = BoolOr(k, "moveByFillBoard", false);
        for (const std::string& member : Strings(k, "family")) {
            if (auto f = PieceTypeFromName(member))
                s.family.push_back(*f);
            else
                error(name + ".family", "unknown family member \"" + member + "\"");
        }
        // No "special" means an ordinary piece and is no problem. An unknown name is reported and
        // leaves s.special false, so the kind still gets a template, but with a plain MyGamePiece.
        if (const std::string special = StringOr(k, "special"); !special.empty()) {
            if (auto st = SpecialTypeFromName(special)) {
                s.special = true;
                s.specialType = *st;
            } else {
                error(name + ".special", "unknown special type \"" + special + "\"");
            }
        }
        s.destroyAudio = StringOr(k, "destroyAudio");
        s.stepAudio = StringOr(k, "stepAudio");
        s.animated = BoolOr(k, "animated", true);
        // emplace leaves an existing key alone. A repeated kind adds no problem of its own, though
        // faults found while reading its fields have already been recorded.
        catalog.kinds_.emplace(s.kind, std::move(s));  // the first entry of a kind wins
    }
    return {std::move(catalog), std::move(problems)};
}

// The file is read on the first call and the result is kept for the rest of the run. If the asset
// is missing, that result is an empty catalog: Find gives null for every kind, and later calls do
// not try again.
const PieceCatalog& PieceCatalog::Shipped() {
    static const PieceCatalog shipped = [] {
        auto text = tav::ReadTextAsset("data/pieces.json");
        if (!text) {
            tav::LogError("PieceCatalog: the asset data/pieces.json is missing");
            return PieceCatalog{};
        }
        tav::Result<PieceCatalog> c = FromJson(*text);
        // Logged before the catalog is moved out, since the problems are not kept after this
        // function.
        c.problems().Log();
        return std::move(*c);
    }();
    return shipped;
}

// The catalog keeps ownership: the pointer leads into its map and must not be used after the
// catalog is gone. Callers have to handle null for a kind that was not read.
const PieceKindSettings* PieceCatalog::Find(PieceType kind) const {
    auto it = kinds_.find(kind);
    return it == kinds_.end() ? nullptr : &it->second;
}

// -1 also comes back for a known kind whose entry gives no colour, so it does not prove that the
// kind is missing; Find tells the two apart.
int PieceCatalog::ColorOf(PieceType kind) const {
    const PieceKindSettings* s = Find(kind);
    return s ? s->color : -1;
}

tav::Template PieceCatalog::MakePieceTemplate(const PieceKindSettings& settings) const {
    struct Looks {
        std::array<std::string, PieceColor::Count> normalSprites;
        std::vector<std::string> backLightColors;
        std::string backLight;
        float clearClipLength, helpClipLength, vibrationClipLength;
    };
    // The template runs later and may outlive the catalog, so it holds copies of what it needs.
    // Copies of one template share this block, and later changes to the catalog's public fields do
    // not reach templates already made.
    auto looks = std::make_shared<const Looks>(Looks{normalSprites, backLightColors, backLight, clearClipLength,
                                                     helpClipLength, vibrationClipLength});
    return tav::Template(std::string(PieceTypeName(settings.kind)), [s = settings, looks](tav::GameObject& o) {
        const Looks& c = *looks;
        auto& look = o.CreateChild("Sprite").AddComponent<tav::SpriteRenderer>();
        look.sortingOrder = kPieceOrder;
        // Layers take precedence over the plain sprite. With steps a, b, c a new piece shows c,
        // and DecreaseStep then moves down the indices towards a.
        if (!s.steps.empty())
            look.sprite = tav::Sprite{s.steps.back()};
        else if (!s.sprite.empty())
            look.sprite = tav::Sprite{s.sprite};
        // ClearPiece puts an Empty piece into the cell it frees, so this kind needs a full object
        // that is just not drawn.
        look.visible = s.kind != PieceType::Empty;

        // s.special alone decides the component's real type. The casts to MySpecialPiece below
        // rely on the same flag and must stay behind it.
        MyGamePiece& p = s.special ? o.AddComponent<MySpecialPiece>() : o.AddComponent<MyGamePiece>();
        if (s.special) {
            auto& sp = static_cast<MySpecialPiece&>(p);
            sp.SpecialType = s.specialType;
            if (!s.destroyAudio.empty()) sp.DestroyAudio = tav::AudioClip{s.destroyAudio};
            sp.VibrationAnimation = tav::AnimationClip{"Vibration", c.vibrationClipLength, false};
        }
        p.type = s.kind;
        // A Normal piece starts without a colour, whatever its entry says; the other kinds take
        // theirs from the entry.
        p.color = s.kind == PieceType::Normal ? PieceColor::None : s.color;
        for (size_t i = 0; i < p.NormalSprites.size(); ++i) p.NormalSprites[i] = tav::Sprite{c.normalSprites[i]};
        for (const std::string& step : s.steps) p.steps.push_back(tav::Sprite{step});
        if (!s.stepAudio.empty()) p.stepAudio = tav::AudioClip{s.stepAudio};
        p.clearByMatch = s.clearByMatch;
        p.clearByResetBoard = s.clearByResetBoard;
        p.moveByFillBoard = s.moveByFillBoard;
        p.myFamily = s.family;
        // Order matters: ClearPiece uses a Normal piece's colour as the index into this list, and
        // falls back to the level's default colour when the index is out of range.
        for (const std::string& hex : c.backLightColors) p.backLightColors.push_back(tav::Color::FromHex(hex));
        if (!c.backLight.empty()) p.backLightSprites.push_back(tav::Sprite{c.backLight});
        // A piece answers in its own cell, whatever its hint animation does to the
        // pictures of its neighbours.
        o.AddComponent<tav::PointerTarget>().area = {1, 1};

        // Without an Animator, ClearPiece skips the glow and the wait, and goes straight on to
        // counting the goal and destroying the piece.
        if (!s.animated) return;
        // ClearPiece finds this child by its exact name, gives it a sprite and tint, and only then
        // makes it visible. Under another name the glow would not appear.
        auto& glow = o.CreateChild("Back Light 1").AddComponent<tav::SpriteRenderer>();
        glow.sortingOrder = kPieceOrder - 1;
        glow.visible = false;
        // Behind a hinted piece: clear until a hint tints it (faintly: its animation
        // brings it up). The glow's picture, drawn white to take the tint.
        auto& help = o.CreateChild("Background For Help").AddComponent<tav::SpriteRenderer>();
        help.sprite = tav::Sprite{c.backLight};
        help.color = tav::Color{1, 1, 1, 0};
        help.sortingOrder = kPieceOrder - 2;
        // ClearPiece waits for this length before it counts the goal and destroys the object, so a
        // longer clip also delays the goal.
        p.ClearAnimation = tav::AnimationClip{"Clear", c.clearClipLength, false};
        // HelpCycles checks StopAfterEnd once per clip length. With length 1.0, a stop requested
        // 2.3 seconds in takes effect at about 3.0, at the end of a cycle.
        p.HelpAnimation = tav::AnimationClip{"Help", c.helpClipLength, true};
        p.HelpAnimationRight = tav::AnimationClip{"HelpRight", c.helpClipLength, true};
        p.HelpAnimationLeft = tav::AnimationClip{"HelpLeft", c.helpClipLength, true};
        p.HelpAnimationTop = tav::AnimationClip{"HelpTop", c.helpClipLength, true};
        p.HelpAnimationBottom = tav::AnimationClip{"HelpBottom", c.helpClipLength, true};
        auto& animator = o.AddComponent<tav::Animator>();
        animator.AddState(tav::AnimationClip{"Idle", 0, true});
        // States are looked up by clip name, so the names must differ from each other.
        for (const tav::AnimationClip* clip : {&p.ClearAnimation, &p.HelpAnimation, &p.HelpAnimationRight,
                                               &p.HelpAnimationLeft, &p.HelpAnimationTop, &p.HelpAnimationBottom})
            animator.AddState(*clip);
        if (s.special) animator.AddState(static_cast<MySpecialPiece&>(p).VibrationAnimation);
        animator.defaultState = "Idle";
    });
}

std::vector<MyGrid::PiecePrefab> PieceCatalog::MakePiecePrefabs() const {
    std::vector<MyGrid::PiecePrefab> prefabs;
    for (const auto& [kind, settings] : kinds_) prefabs.push_back({kind, MakePieceTemplate(settings)});
    return prefabs;
}

void PieceCatalog::ConfigureBoard(MyGrid& grid) const {
    grid.PiecePrefabs = MakePiecePrefabs();
    auto sprite = [this](const char* key) {
        auto it = boardSprites.find(key);
        return it == boardSprites.end() ? std::string() : it->second;
    };
    // At size 1.02 a tile reaches 0.51 from its centre, so neighbours one unit apart overlap by
    // 0.02.
    grid.BackgroundPiece = SpriteTemplate("Background", sprite("background"), kBackgroundOrder, kTileOverlap);
    grid.CarpetPiece = SpriteTemplate("Carpet", sprite("carpet"), kCarpetOrder, kTileOverlap);
    // Where each picture sits from the cell it is placed at (world units, y up).
    constexpr tav::Vec2 kLeftEdge{-0.5f, 0}, kTopEdge{0, 0.5f}, kTopLeftCorner{-0.5f, 0.5f};
    struct Frame {
        tav::Template MyGrid::*field;
        const char* key;
        tav::Vec2 offset;
        int order;
    };
    // Right and bottom pieces use the left and top offsets too, so they belong to the cell beyond
    // the edge. A right border after column 4 is placed at column 5, where the offset brings it to
    // 4.5.
    const Frame frames[] = {
        {&MyGrid::borderLeft, "borderLeft", kLeftEdge, kFrameOrder},
        {&MyGrid::borderRight, "borderRight", kLeftEdge, kFrameOrder},
        {&MyGrid::borderTop, "borderTop", kTopEdge, kFrameOrder},
        {&MyGrid::borderBottom, "borderBottom", kTopEdge, kFrameOrder},
        {&MyGrid::borderTopLeft, "borderTopLeft", kTopLeftCorner, kFrameOrder},
        {&MyGrid::borderTopRight, "borderTopRight", kTopLeftCorner, kFrameOrder},
        {&MyGrid::borderBottomLeft, "borderBottomLeft", kTopLeftCorner, kFrameOrder},
        {&MyGrid::borderBottomRight, "borderBottomRight", kTopLeftCorner, kFrameOrder},
        {&MyGrid::borderTopLeftOut, "borderTopLeftOut", kTopLeftCorner, kInnerCornerOrder},
        {&MyGrid::borderTopRightOut, "borderTopRightOut", kTopLeftCorner, kInnerCornerOrder},
        {&MyGrid::borderBottomLeftOut, "borderBottomLeftOut", kTopLeftCorner, kInnerCornerOrder},
        {&MyGrid::borderBottomRightOut, "borderBottomRightOut", kTopLeftCorner, kInnerCornerOrder},
    };
    // The key serves both as the template's name and as the lookup in boardSprites, so renaming
    // one means changing data/pieces.json as well.
    for (const Frame& f : frames) grid.*(f.field) = FrameTemplate(f.key, sprite(f.key), f.order, f.offset);
}
