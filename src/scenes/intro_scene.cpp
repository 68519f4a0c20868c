// The start-up scene "Intro": a splash for the frame it takes to record the launch.

#include "platform/presentation.h"
#include "platform/runtime.h"
#include "presentation/intro.h"
#include "presentation/ui_layout.h"
#include "scenes/main_page_scene.h"

using tav::AudioClip;
using tav::AudioSource;
using tav::Camera;
using tav::Canvas;
using tav::GameObject;
using tav::Runtime;

void BuildIntroScene(Runtime& rt) {
    rt.CreateObject("Main Camera").AddComponent<Camera>();
    GameObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    ui::BuildScreen(canvas, "intro");
    GameObject& intro = rt.CreateObject("Intro");
    intro.AddComponent<AudioSource>().clip = AudioClip{"intro-chime", 0.6f};
    intro.AddComponent<Intro>();
}
