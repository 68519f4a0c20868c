#pragma once
// The story on the main page: the family, the dialogue window and the cutscenes on
// the page's house, over the garden camera, with the page's interface hidden while
// one plays. A fresh store plays cutscene 0 (whose end loads level 1); a bought task
// plays its own cutscene (task k -> cutscene k + 2), which changes the house.

#include "platform/ref.h"
#include "presentation/pan_zoom.h"
#include "presentation/ui_layout.h"
#include "renovation/cutscene_seam.h"
#include "renovation/house.h"
#include "story/story_builder.h"

struct Renovation;

// Builds the story on `house` (already built, not yet awake); the page's interface
// comes from `screen` ("Generals", its "Tasks" button) and the curtain from the
// scene's root "Curtain". Its sequencer decides on the first frame what to play.
Story BuildMainPageStory(tav::Runtime& rt, const House& house, const ui::Screen& screen, const tav::Ref<PanZoom>& camera);

// The style window that a cutscene opens for its place, opened through `windows`;
// while the choice is open a closing window leaves the garden camera alone.
void WireStoryStyleChoice(tav::Runtime& rt, const Story& story, const Renovation& renovation, const WindowOpener& windows);
