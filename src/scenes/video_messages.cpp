/*
 * Gives a scene a message window taken from the main page's layout, and lets a message's button
 * ask for a video again. BuildMessageWindow cuts the window's node out of that layout, builds it
 * alone on the canvas and wires its managers and buttons. RetryVideoFromMessage hooks Button 0 of
 * a window: a click starts a coroutine that waits until the window is inactive and then calls
 * Retry, so something else has to close the window.
 */
#include "scenes/video_messages.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "ads/adv_manager.h"
#include "platform/sequence.h"
#include "platform/services.h"
#include "presentation/ui_layout.h"
#include "presentation/window_manager.h"
#include "progress/message_manager.h"

using tav::AudioClip;
using tav::GameObject;
using tav::LogError;
using tav::LogWarning;
using tav::ReadTextAsset;
using tav::Ref;
using tav::Sequence;
using tav::Text;
using tav::WaitUntil;

namespace {

constexpr const char* kPageLayout = "data/ui/main_page.json";
constexpr const char* kWindowName = "Message Window";

// Asks again once the window has closed (at once when it is already gone).
Sequence RetryOnceClosed(AdvManager& adv, Ref<GameObject> window, std::shared_ptr<bool> pending) {
    // The handles are by-value parameters, so the coroutine's frame keeps its own copies across
    // the wait.
    co_await WaitUntil([window] { return !window || !window->activeSelf(); });
    *pending = false;
    // The flag is cleared before this call, so a click made after it can start a new wait.
    adv.Retry();
}

// The node named `name` in a layout's node lists, searched depth first.
const nlohmann::json* FindNode(const nlohmann::json& nodes, const std::string& name) {
    if (!nodes.is_array()) return nullptr;
    for (const nlohmann::json& n : nodes) {
        if (!n.is_object()) continue;
        // A node is tested before its children and the first match wins. The pointer leads into
        // the parsed layout, which must outlive it.
        if (n.value("name", "") == name) return &n;
        if (n.contains("children"))
            if (const nlohmann::json* found = FindNode(n["children"], name)) return found;
    }
    return nullptr;
}

}  // namespace

void RetryVideoFromMessage(const ui::Screen& screen, const std::string& windowPath, AdvManager& adv) {
    Ref<AdvManager> ref(adv);
    Ref<GameObject> window(screen.Find(windowPath));
    // Shared by the handler and the coroutine: while a wait is running further clicks are ignored,
    // so several taps lead to one Retry.
    auto pending = std::make_shared<bool>(false);
    screen.OnClick(windowPath + "/Panel/Button 0", [ref, window, pending] {
        if (!ref || *pending) return;
        *pending = true;
        ref->StartSequence(RetryOnceClosed(*ref, window, pending));
    });
}

MessageManager* BuildMessageWindow(GameObject& canvas) {
    const std::optional<std::string> text = ReadTextAsset(kPageLayout);
    // Exceptions are off here: malformed text gives a discarded value, which is not an object. A
    // missing file and a broken one thus both end in the error below.
    const nlohmann::json layout = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    const nlohmann::json* node =
        layout.is_object() && layout.contains("nodes") ? FindNode(layout["nodes"], kWindowName) : nullptr;
    if (!node) {
        LogError("{} has no \"{}\"; the scene shows no messages.", kPageLayout, kWindowName);
        return nullptr;
    }
    // Wrapping the node in a "nodes" list of one makes it a complete layout for the screen
    // builder.
    const auto built =
        ui::BuildScreenFromJson(canvas, nlohmann::json{{"nodes", nlohmann::json::array({*node})}}.dump());
    for (const tav::Problem& p : built.problems()) LogWarning("{} ({}): {}", kPageLayout, kWindowName, p.Describe());
    const ui::Screen& screen = *built;
    GameObject* window = screen.Find(kWindowName);
    if (!window) return nullptr;

    auto& windows = window->AddComponent<WindowManager>();
    windows.panelIn = AudioClip{"panel-in button", 0.1f};
    windows.panelOut = AudioClip{"panel-out button", 0.1f};
    auto& messages = window->AddComponent<MessageManager>();
    messages.windowManager = windows;
    messages.title = screen.Get<Text>(std::string(kWindowName) + "/Panel/Title");
    messages.text = screen.Get<Text>(std::string(kWindowName) + "/Panel/Text");
    Ref<MessageManager> ref(messages);
    for (int i = 0; i < MessageManager::kButtonCount; ++i) {
        const std::string path = std::string(kWindowName) + "/Panel/Button " + std::to_string(i);
        messages.buttons.emplace_back(screen.Find(path));
        screen.OnClick(path, [ref] {
            if (ref) ref->CloseWindow();
        });
    }
    return &messages;
}
