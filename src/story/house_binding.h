#pragma once
// The story on the renovation's house: the house's floors, points and rooms for the
// characters and the camera, its renovation objects for the cutscenes, and what
// the content check needs to know of it.

#include <memory>
#include <vector>

#include <functional>

#include "platform/navigation.h"
#include "presentation/skeletal_figure.h"
#include "renovation/house.h"
#include "story/cutscene_manager_new.h"
#include "story/story_builder.h"
#include "story/story_content.h"

// Every walkable floor of the house: its rooms' floors and its areas.
std::vector<tav::FloorPolygon> HouseFloors(const HouseContent& house);
// The cutscenes' seam on the house's ObjectManager components.
std::shared_ptr<RenovationObjects> HouseRenovationObjects();
// The house's names, states, points and floor for CheckStoryContent.
HouseFacts FactsOf(const HouseContent& house);
// The characters' figures of jointed parts (data/story_figures.json), read once.
const FigureLibrary& StoryFigures();
// Builds character `who`'s figure on its "Figure" child, its sprites from `sortingOrder` up.
std::function<void(tav::GameObject&, int)> StoryFigureBuilder(int sortingOrder = 0);
// Fills the bindings' house part: world, floors, points, rooms, objects, the objects seam,
// and the furniture the characters are drawn among (of the house built from
// `sortingOrder`), whose band of drawing orders becomes the characters' base order.
void BindHouse(StoryBindings& bind, const House& built, const HouseContent& content, int sortingOrder = -60);
