/*
 * Turns the runtime's live objects into two back-to-front lists of rotated rectangles in window
 * pixels, and answers pointer queries from those same lists. Collect maps sprites through the main
 * camera's WorldView and sorts them, then walks the outermost canvases depth first, composing a
 * UiNode at each step down. PickTarget reads both lists from the end, interface before world, so
 * what is drawn last is asked first. Items hold raw pointers to objects and components, so a list
 * is good only while those exist.
 */
#include "platform/sdl/draw_list.h"

#include <algorithm>
#include <cmath>

namespace tav::sdl {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;

// Counter-clockwise holds for axes with y up: {1, 0} turned by 90 gives {0, 1}. In window pixels,
// where y points down, the same formula turns clockwise on screen.
Vec2 Rotate(Vec2 v, float degreesCcw) {
    const float c = std::cos(degreesCcw * kDegToRad), s = std::sin(degreesCcw * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// An object faces away when its accumulated yaw turns it past 90 degrees.
bool TurnedAround(const GameObject& o) {
    float yaw = 0;
    for (const GameObject* p = &o; p; p = p->parent()) yaw += p->transform.yaw;
    // The yaws add up along the parents, so two half turns (180 + 180 = 360, cosine 1) face the
    // front again.
    return std::cos(yaw * kDegToRad) < 0;
}

bool Live(const Component* c) { return c && c->isActiveAndEnabled(); }

// The press goes to the first object, from `o` up to `top`, with a live pointer target.
GameObject* TargetAtOrAbove(GameObject* o, const GameObject* top) {
    for (; o; o = o->parent()) {
        auto* pt = o->GetComponent<PointerTarget>();
        // A disabled or non-interactable target does not end the climb; a parent's target can
        // still take the press.
        if (Live(pt) && pt->interactable) return o;
        // Tested after the target check, so `top` itself can be returned. With a null `top` the
        // climb ends at the root.
        if (o == top) break;
    }
    return nullptr;
}

// Placement of an interface object relative to its canvas (reference pixels, y up).
struct UiNode {
    Vec2 position;
    float rotation = 0;  // degrees, counter-clockwise
    Vec2 scale{1, 1};
    bool turned = false;

    // The child's offset is scaled and then turned by this node before it is added: with scale 2
    // and rotation 90, {10, 0} becomes {20, 0} and then {0, 20}. Scales multiply with their signs,
    // so a mirrored parent mirrors its children.
    UiNode Child(const Transform& t) const {
        UiNode n;
        const Vec2 local{t.position.x * scale.x, t.position.y * scale.y};
        const Vec2 r = Rotate(local, rotation);
        n.position = {position.x + r.x, position.y + r.y};
        n.rotation = rotation + t.rotation;
        n.scale = {scale.x * t.scale.x, scale.y * t.scale.y};
        // The != works as an exclusive or: a turned child of a turned parent faces the front.
        n.turned = turned != (std::cos(t.yaw * kDegToRad) < 0);
        return n;
    }
};

class InterfaceCollector {
public:
    InterfaceCollector(const Viewport& vp, std::vector<DrawItem>& out) : vp_(vp), out_(out) {}

    // An object's own items go in before those of its children, so children cover their parent and
    // later siblings cover earlier ones. An inactive object ends its whole branch.
    void Walk(GameObject& o, const UiNode& node, GameObject& canvas) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            if (auto* img = dynamic_cast<const Image*>(c.get()); Live(img) && img->visible)
                Add(DrawItem::Image, o, *img, node, img->size, img->color, canvas)->fill =
                    std::clamp(img->fillAmount, 0.f, 1.f);
            else if (auto* txt = dynamic_cast<const Text*>(c.get()); Live(txt) && !txt->text.empty())
                Add(DrawItem::Text, o, *txt, node, txt->size, txt->color, canvas);
        }
        for (auto& child : o.children()) Walk(*child, node.Child(child->transform), canvas);
    }

private:
    DrawItem* Add(DrawItem::Kind kind, GameObject& o, const Component& c, const UiNode& node, Vec2 size,
                  const Color& color, GameObject& canvas) {
        const float s = vp_.pixelsPerReference();
        DrawItem item;
        item.kind = kind;
        item.object = &o;
        item.component = &c;
        item.layerRoot = &canvas;
        // Node positions count from the canvas centre with y up, reference pixels from the top
        // left with y down: {100, 200} becomes {540 + 100, 960 - 200} = {640, 760}.
        item.center = ReferenceToWindow(vp_, {kReferenceWidth / 2 + node.position.x, kReferenceHeight / 2 - node.position.y});
        item.size = {std::abs(size.x * node.scale.x) * s, std::abs(size.y * node.scale.y) * s};
        item.angle = -node.rotation;
        // A negative scale and a turned yaw cancel out. The size above takes absolute values, so
        // mirroring is carried by these flags alone.
        item.flipX = (node.scale.x < 0) != node.turned;
        item.flipY = node.scale.y < 0;
        item.color = color;
        item.unitScale = s;
        item.objectScale = {std::abs(node.scale.x), std::abs(node.scale.y)};
        out_.push_back(item);
        // Points into the vector, so it holds only until the next push_back; Walk uses it at once
        // to set the fill.
        return &out_.back();
    }

    const Viewport& vp_;
    std::vector<DrawItem>& out_;
};

// The clip area a sprite is drawn in: the nearest one on its object or above it.
const ClipArea* ClipAreaOf(const GameObject& o, int sortingOrder) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* area = p->GetComponent<ClipArea>(); Live(area))
            return sortingOrder <= area->maxSortingOrder ? area : nullptr;
    return nullptr;
}

// Starts at the parent, so a canvas does not count itself. Walk already reaches nested canvases
// through the outer one; collecting them again would draw their contents twice.
bool HasCanvasAbove(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}

}  // namespace

Viewport Viewport::LetterBox(int windowWidth, int windowHeight) {
    Viewport vp;
    // A window size of zero is raised to 1, which keeps the divisions below finite.
    const float ww = static_cast<float>(std::max(1, windowWidth));
    const float wh = static_cast<float>(std::max(1, windowHeight));
    const float aspect = kReferenceWidth / kReferenceHeight;
    // A 1080 x 1080 window has ratio 1 against 0.5625, so the area is 607.5 wide and 1080 high,
    // with bars of 236.25 on each side.
    if (ww / wh > aspect) {  // too wide: bars left and right
        vp.h = wh;
        vp.w = wh * aspect;
    } else {  // too tall: bars above and below
        vp.w = ww;
        vp.h = ww / aspect;
    }
    vp.x = (ww - vp.w) / 2;
    vp.y = (wh - vp.h) / 2;
    return vp;
}

Vec2 WindowToReference(const Viewport& vp, Vec2 w) {
    const float s = vp.pixelsPerReference();
    return {(w.x - vp.x) / s, (w.y - vp.y) / s};
}

Vec2 ReferenceToWindow(const Viewport& vp, Vec2 r) {
    const float s = vp.pixelsPerReference();
    return {vp.x + r.x * s, vp.y + r.y * s};
}

Vec2 WorldView::ToWindow(Vec2 world) const {
    // World y points up and window y down, hence the plus for x and the minus for y on the next
    // line.
    return {vp.x + vp.w / 2 + (world.x - center.x) * pixelsPerUnit,
            vp.y + vp.h / 2 - (world.y - center.y) * pixelsPerUnit};
}

Vec2 WorldView::ToWorld(Vec2 window) const {
    // Of() leaves a scale of 0 for a camera without a positive size; this avoids dividing by it.
    if (pixelsPerUnit <= 0) return center;
    return {center.x + (window.x - vp.x - vp.w / 2) / pixelsPerUnit,
            center.y - (window.y - vp.y - vp.h / 2) / pixelsPerUnit};
}

WorldView WorldView::Of(const Camera& cam, const Viewport& vp) {
    WorldView v;
    v.vp = vp;
    v.center = cam.gameObject().position().xy();
    // The orthographic size is half the visible height in world units: a viewport 1920 high with
    // size 5 gives 1920 / 10 = 192 pixels per unit.
    v.pixelsPerUnit = cam.orthographicSize > 0 ? vp.h / (2 * cam.orthographicSize) : 0;
    return v;
}

bool DrawItem::Contains(Vec2 window) const {
    // The clip box is not rotated with the item, so it is compared in window axes before the turn
    // is undone.
    if (clipped && (window.x < clipMin.x || window.y < clipMin.y || window.x > clipMax.x || window.y > clipMax.y))
        return false;
    const Vec2 d{window.x - center.x, window.y - center.y};
    const Vec2 local = Rotate(d, -angle);  // undo the clockwise turn (y down)
    // Edges count as inside. The size is the one before fill, so a half-filled image is hit over
    // its whole width.
    return std::abs(local.x) <= size.x / 2 && std::abs(local.y) <= size.y / 2;
}

DrawList DrawList::Collect(const Runtime& rt, const Viewport& vp) {
    DrawList list;
    list.vp = vp;

    // Without a live camera of positive size the world list stays empty and hasCamera false, while
    // the interface is still collected.
    if (Camera* cam = Camera::Main(rt); Live(cam) && cam->orthographicSize > 0) {
        list.hasCamera = true;
        list.background = cam->background;
        list.view = WorldView::Of(*cam, vp);
        for (SpriteRenderer* sr : rt.FindComponents<SpriteRenderer>(false)) {
            if (!Live(sr) || !sr->visible) continue;  // a sprite-less one is not drawn, but can be pressed
            GameObject& o = sr->gameObject();
            const Vec2 scale = o.worldScale();
            DrawItem item;
            item.kind = DrawItem::Sprite;
            item.object = &o;
            item.component = sr;
            item.center = list.view.ToWindow(o.position().xy());
            item.size = {std::abs(sr->size.x * scale.x) * list.view.pixelsPerUnit,
                         std::abs(sr->size.y * scale.y) * list.view.pixelsPerUnit};
            item.angle = -o.worldRotation();
            item.flipX = (scale.x < 0) != TurnedAround(o);
            item.flipY = scale.y < 0;
            item.color = sr->color;
            item.depth = o.position().z;
            if (const ClipArea* area = ClipAreaOf(o, sr->sortingOrder)) {
                const Vec2 at = area->gameObject().position().xy();
                const Vec2 a = list.view.ToWindow({at.x + area->min.x, at.y + area->min.y});
                const Vec2 b = list.view.ToWindow({at.x + area->max.x, at.y + area->max.y});
                item.clipped = true;
                // ToWindow flips y, so the area's lower corner lands at the larger window y.
                // Sorting the corners again keeps clipMin at or below clipMax, which Contains
                // relies on.
                item.clipMin = {std::min(a.x, b.x), std::min(a.y, b.y)};
                item.clipMax = {std::max(a.x, b.x), std::max(a.y, b.y)};
            }
            list.world.push_back(item);
        }
        // The casts hold because this list receives only sprite items. A stable sort keeps sprites
        // with equal order and depth in the order they were found.
        std::stable_sort(list.world.begin(), list.world.end(), [](const DrawItem& a, const DrawItem& b) {
            auto* sa = static_cast<const SpriteRenderer*>(a.component);
            auto* sb = static_cast<const SpriteRenderer*>(b.component);
            if (sa->sortingOrder != sb->sortingOrder) return sa->sortingOrder < sb->sortingOrder;
            return a.depth > b.depth;  // farther first
        });
    }

    std::vector<Canvas*> canvases;
    for (Canvas* c : rt.FindComponents<Canvas>(false))
        if (Live(c) && !HasCanvasAbove(c->gameObject())) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    InterfaceCollector ui(vp, list.interface);
    // Each canvas starts from an identity node, so its own transform is not applied and its
    // contents are centred on the reference layout.
    for (Canvas* c : canvases) ui.Walk(c->gameObject(), UiNode{}, c->gameObject());
    return list;
}

bool DrawList::InTargetArea(const GameObject& target, Vec2 window) const {
    const auto* pt = target.GetComponent<PointerTarget>();
    // The area can only narrow a hit: with no target, no positive area or no camera, the sprite's
    // rectangle alone decides.
    if (!pt || pt->area.x <= 0 || pt->area.y <= 0 || !hasCamera) return true;
    const Vec2 at = view.ToWorld(window);
    const Vec3 centre = target.position();
    return std::abs(at.x - centre.x) <= pt->area.x / 2 && std::abs(at.y - centre.y) <= pt->area.y / 2;
}

GameObject* DrawList::PickTarget(Vec2 window) const {
    for (auto it = interface.rbegin(); it != interface.rend(); ++it) {
        if (!it->Contains(window)) continue;
        if (GameObject* t = TargetAtOrAbove(it->object, it->layerRoot)) return t;
        // A visible picture with nothing to press shields what lies behind it.
        if (it->kind == DrawItem::Image && it->color.a > 0.01f) return nullptr;
    }
    // Sprites do not shield: one without a target, or whose target's area misses the pixel, passes
    // the press to the sprite behind it.
    for (auto it = world.rbegin(); it != world.rend(); ++it)
        if (it->Contains(window))
            if (GameObject* t = TargetAtOrAbove(it->object, nullptr); t && InTargetArea(*t, window)) return t;
    return nullptr;
}

}  // namespace tav::sdl
