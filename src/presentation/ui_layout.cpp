/*
 * Turns a screen's JSON description into game objects below a given root, and lets scene code
 * reach those objects by path. BuildScreen reads the asset and logs problems, BuildScreenFromJson
 * parses the text, and a Builder walks the node list, going from Node back into Nodes for
 * children. A value of the wrong type does not stop the walk: the typed readers record a problem
 * under the node's path and hand back their fallback. The resulting Screen holds just a Ref to the
 * root, so each lookup starts from there again.
 */
#include "presentation/ui_layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/ui_kit.h"

using tav::Button;
using tav::Color;
using tav::GameObject;
using tav::Image;
using tav::LogError;
using tav::LogWarning;
using tav::ReadTextAsset;
using tav::Text;
using tav::TextAlign;
using tav::Vec2;

namespace ui {

namespace {

using nlohmann::json;

class Builder {
public:
    explicit Builder(tav::Problems& problems) : problems_(problems) {}

    void Nodes(GameObject& parent, const json& list, const std::string& path) {
        if (!list.is_array()) {
            Problem(path, "\"children\" (or \"nodes\") must be a list");
            return;
        }
        // Drawing order: smaller "order" first; the file's order among equals.
        std::vector<const json*> nodes;
        // Pointers are sorted instead of the nodes, which spares copying whole JSON subtrees. They
        // stay valid because the const list outlives this call.
        for (const json& n : list) nodes.push_back(&n);
        // Stability is what keeps the file's order among equals: siblings with orders 2, none, 2
        // are built as none (0), the first 2, the second 2.
        std::stable_sort(nodes.begin(), nodes.end(), [this](const json* a, const json* b) {
            return Order(*a) < Order(*b);
        });
        for (const json* n : nodes) Node(parent, *n, path);
    }

private:
    // An empty path means the top-level list, which has no node name to report, so "screen" takes
    // its place.
    void Problem(const std::string& path, const std::string& what) {
        problems_.Add("", 0, path.empty() ? std::string("screen") : path, what);
    }

    // A missing or non-numeric "order" counts as 0 and is not reported, since the sort calls this
    // repeatedly and would repeat the report. A fraction is cut off, so 1.9 sorts as 1. Entries
    // that are not objects also get 0 here and are reported by Node.
    static int Order(const json& n) {
        if (n.is_object() && n.contains("order") && n["order"].is_number()) return n["order"].get<int>();
        return 0;
    }

    // An absent key gives the fallback silently; a wrong type gives it with a problem. The
    // contains test has to come first in these readers, because operator[] on a const json must
    // not be given a missing key.
    std::string String(const json& n, const char* key, const std::string& path, std::string fallback = {}) {
        if (!n.contains(key)) return fallback;
        if (!n[key].is_string()) {
            Problem(path, std::string("\"") + key + "\" must be text");
            return fallback;
        }
        return n[key].get<std::string>();
    }

    float Number(const json& n, const char* key, const std::string& path, float fallback) {
        if (!n.contains(key)) return fallback;
        if (!n[key].is_number()) {
            Problem(path, std::string("\"") + key + "\" must be a number");
            return fallback;
        }
        return n[key].get<float>();
    }

    bool Bool(const json& n, const char* key, const std::string& path, bool fallback) {
        if (!n.contains(key)) return fallback;
        if (!n[key].is_boolean()) {
            Problem(path, std::string("\"") + key + "\" must be true or false");
            return fallback;
        }
        return n[key].get<bool>();
    }

    // One number serves for both axes, so "scale": 2 gives {2, 2} and [2, 3] gives {2, 3}. A list
    // of any other length, or with a non-number in it, is reported.
    Vec2 Pair(const json& n, const char* key, const std::string& path, Vec2 fallback) {
        if (!n.contains(key)) return fallback;
        const json& v = n[key];
        if (v.is_number()) return {v.get<float>(), v.get<float>()};
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
            return {v[0].get<float>(), v[1].get<float>()};
        Problem(path, std::string("\"") + key + "\" must be [x, y]");
        return fallback;
    }

    Color Tint(const json& n, const char* key, const std::string& path, Color fallback) {
        // String returns "" for an absent key and, after reporting it, for a wrong type. Both end
        // in the fallback below without a second report, and hex[0] is never read from an empty
        // string.
        const std::string hex = String(n, key, path);
        if (hex.empty()) return fallback;
        // The length counts the '#': 7 for six digits, 9 with alpha. The digit search starts at
        // index 1 to skip the '#', so "#12G456" stops at index 3 and is refused.
        const bool ok = hex[0] == '#' && (hex.size() == 7 || hex.size() == 9) &&
                        hex.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) {
            Problem(path, std::string("\"") + key + "\" must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            return fallback;
        }
        return Color::FromHex(hex);
    }

    Text& Words(GameObject& o, const json& n, const std::string& path, Vec2 box) {
        Text& text = AddText(o, String(n, "text", path), Number(n, "font", path, 48), box,
                             Tint(n, "textColor", path, kTextOnRibbon), Bool(n, "bold", path, true));
        // "center" and unknown words both leave the alignment that AddText gave; only the unknown
        // ones are reported.
        const std::string align = String(n, "align", path, "center");
        if (align == "right") text.align = TextAlign::Right;
        else if (align == "left") text.align = TextAlign::Left;
        else if (align != "center") Problem(path, "\"align\" must be \"right\", \"center\" or \"left\"");
        return text;
    }

    // The words of a button, chip or count-down, in a child of their own.
    Text& Label(GameObject& o, const json& n, const std::string& path, Vec2 size, const char* childName = "Label") {
        // The default child name, "Label", is the one Screen::SetText looks for when the node
        // itself has no Text, so the two must change together.
        const Vec2 at = Pair(n, "textAt", path, {0, 0});
        const Vec2 box = Pair(n, "textSize", path, {size.x * 0.8f, size.y * 0.8f});
        return Words(Child(o, childName, at), n, path, box);
    }

    // Builds one node in a fixed order: common fields, the object and its components, scale,
    // children, and last the active state. Everything after the name is reported under the node's
    // own path.
    void Node(GameObject& parent, const json& n, const std::string& parentPath) {
        if (!n.is_object()) {
            Problem(parentPath, "a node must be an object");
            return;
        }
        // The node has no path of its own until its name is known, so name problems go to the
        // parent's path. A name of the wrong type is reported twice, by String and as missing.
        std::string name = String(n, "name", parentPath);
        if (name.empty()) {
            Problem(parentPath, "a node without a \"name\"");
            name = "Unnamed";
        }
        // The top-level list passes an empty path, which keeps a leading slash out: "Top Bar",
        // then "Top Bar/Coins".
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        const std::string kind = String(n, "kind", path, "group");
        const Vec2 at = Pair(n, "at", path, {});
        const Vec2 size = Pair(n, "size", path, {100, 100});
        const std::string image = String(n, "image", path);
        const Color tint = Tint(n, "color", path, Color{});

        GameObject* self = nullptr;
        GameObject* inner = nullptr;  // where the children go
        if (kind == "window") {
            // AddWindow is given neither position nor tint, so both are set on the finished
            // window, the tint on the panel's picture.
            UiWindow& w = AddWindow(parent, name, image, size, Number(n, "dim", path, 0.6f));
            self = &w.gameObject();
            self->transform.position = {at.x, at.y, 0};
            inner = w.panel.get();
            if (inner) inner->GetComponent<Image>()->color = tint;
        } else {
            // Built switched off, so that its components wake up with their values set.
            self = &Child(parent, name, at, false);
            inner = self;
            if (kind == "group") {
                if (!image.empty()) AddImage(*self, image, size, tint);
            } else if (kind == "image") {
                AddImage(*self, image, size, tint);
            } else if (kind == "text") {
                Words(*self, n, path, size);
            } else if (kind == "button") {
                // "overArt" wins over "color": with alpha 0 the picture is there but not seen.
                AddImage(*self, image, size, Bool(n, "overArt", path, false) ? Color{1, 1, 1, 0} : tint);
                ButtonOn(*self);
                // A button without "text" gets no "Label" child, whereas chips, countdowns and
                // inputs get their text child even then, because their components refer to it.
                if (n.contains("text")) Label(*self, n, path, size);
            } else if (kind == "chip") {
                AddImage(*self, image, size, tint);
                auto& chip = self->AddComponent<BalanceChip>();
                chip.label = Label(*self, n, path, size);
                chip.storeKey = String(n, "key", path);
            } else if (kind == "badge") {
                // A badge is square: size.x is used for both sides and size.y is ignored. At the
                // default 100 the font is 60 and the count's box 95 by 90. The text goes straight
                // to AddText, so "bold" and "align" are not read for this kind.
                AddImage(*self, image.empty() ? "ui/badge" : image, {size.x, size.x}, tint);
                auto& badge = self->AddComponent<CountBadge>();
                badge.hideAtZero = Bool(n, "hideAtZero", path, false);
                badge.label = AddText(Child(*self, "Count", {0, 2}), String(n, "text", path, "+"),
                                      Number(n, "font", path, size.x * 0.6f), {size.x * 0.95f, size.x * 0.9f},
                                      Tint(n, "textColor", path, kTextOnRibbon));
            } else if (kind == "countdown") {
                if (!image.empty()) AddImage(*self, image, size, tint);
                auto& countdown = self->AddComponent<CountDownLabel>();
                countdown.label = Label(*self, n, path, size);
                countdown.doneText = String(n, "doneText", path);
            } else if (kind == "input") {
                AddImage(*self, image, size, tint);
                Text& words = Label(*self, n, path, size, "Text");
                auto& input = self->AddComponent<TextInput>();
                input.label = words;
                // The limit is raised to at least 1 before the cast, since converting a negative
                // float to size_t is undefined. So 0 and -5 give 1, and 12.7 gives 12.
                input.maxLength = static_cast<size_t>(std::max(1.f, Number(n, "maxLength", path, 30)));
                input.placeholder = String(n, "placeholder", path);
            } else {
                // The object made above stays as a bare node and still gets its scale, children
                // and active state.
                Problem(path, "unknown kind \"" + kind + "\"");
            }
        }
        const Vec2 scale = Pair(n, "scale", path, {1, 1});
        self->transform.scale = scale;
        if (n.contains("children")) Nodes(*inner, n["children"], path);
        // Other nodes are switched on only here, once their components are filled in and their
        // children exist. A window stays as AddWindow left it unless "active" is true.
        if (kind != "window") self->SetActive(Bool(n, "active", path, true));
        else if (Bool(n, "active", path, false)) self->SetActive(true);
    }

    // Belongs to the caller and must outlive the Builder.
    tav::Problems& problems_;
};

}  // namespace

// Null when the screen has no root, as with a default-made Screen, or when nothing lies at the
// path.
GameObject* Screen::Find(std::string_view path) const {
    GameObject* root = root_.get();
    return root ? root->Find(path) : nullptr;
}

// A missing object and an object without a Button give the same warning.
bool Screen::OnClick(std::string_view path, std::function<void()> listener) const {
    GameObject* o = Find(path);
    Button* button = o ? o->GetComponent<Button>() : nullptr;
    if (!button) {
        LogWarning("The screen has no button {}", path);
        return false;
    }
    button->AddListener(std::move(listener));
    return true;
}

// The object's own Text comes before that of its "Label" child. Unlike OnClick, a failure is not
// logged, so callers must check the result.
bool Screen::SetText(std::string_view path, const std::string& text) const {
    GameObject* o = Find(path);
    if (!o) return false;
    Text* label = o->GetComponent<Text>();
    if (!label)
        if (GameObject* child = o->Find("Label")) label = child->GetComponent<Text>();
    if (!label) return false;
    label->SetText(text);
    return true;
}

tav::Result<Screen> BuildScreenFromJson(GameObject& root, std::string_view text) {
    tav::Problems problems;
    // With exceptions off, bad syntax yields a discarded value, which the next test reports as a
    // problem. Comments inside the JSON are accepted.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (doc.is_discarded() || !doc.is_object())
        problems.Add("", 0, "screen", "not a JSON object");
    else if (!doc.contains("nodes"))
        problems.Add("", 0, "screen", "no \"nodes\"");
    else
        Builder(problems).Nodes(root, doc["nodes"], "");
    return {Screen(root), std::move(problems)};
}

Screen BuildScreen(GameObject& root, const std::string& name) {
    const std::string asset = "data/ui/" + name + ".json";
    const std::optional<std::string> text = ReadTextAsset(asset);
    if (!text) {
        // The caller still gets a Screen on the root, so its later lookups miss instead of needing
        // a special case.
        LogError("The screen {} is missing; it is left empty.", asset);
        return Screen(root);
    }
    tav::Result<Screen> screen = BuildScreenFromJson(root, *text);
    for (const tav::Problem& p : screen.problems()) LogWarning("{}: {}", asset, p.Describe());
    return std::move(*screen);
}

}  // namespace ui
