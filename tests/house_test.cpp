// The house as content: what the story and the tasks name exists, every task's
// changes are states its objects have, the stars the tasks cost follow the stars
// the levels pay, and the built house takes its stored states.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/headless/headless.h"
#include "platform/services.h"
#include "renovation/house.h"
#include "renovation/task_manager.h"

using namespace tav;

namespace {

// The stars a win of each level pays: its difficulty's baseStars (level table field
// after the predefined pieces; match3.json's difficulty levels).
std::vector<int> StarsPerLevel() {
    const auto match3 = nlohmann::json::parse(*ReadTextAsset("data/match3.json"));
    std::vector<int> base;
    for (const auto& d : match3["difficultyLevels"]) base.push_back(d["baseStars"].get<int>());
    std::vector<int> stars;
    std::istringstream table(*ReadTextAsset("levels.csv"));
    for (std::string line; std::getline(table, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
        if (f.size() < 12 || f[0].empty() || !std::isdigit(static_cast<unsigned char>(f[0][0]))) continue;
        const size_t q = 11 + 2 * std::stoul(f[9]) + 3 * std::stoul(f[10]);
        const size_t at = q + 3 * std::stoul(f[q]) + 1;
        const int difficulty = at < f.size() ? std::stoi(f[at]) : 0;
        stars.push_back(base.at(static_cast<size_t>(difficulty)));
    }
    return stars;
}

}  // namespace

TEST(HouseContent, ShippedHouseHasItsRoomsPlacesAndTheStorysObjects) {
    Result<HouseContent> house = HouseContent::FromJson(*ReadTextAsset("data/house.json"));
    ASSERT_TRUE(house.problems().empty()) << house.problems().Describe();
    std::set<std::string> rooms;
    for (const auto& r : house->rooms) {
        rooms.insert(r.name);
        EXPECT_GE(r.floor.size(), 3u) << r.name;
    }
    for (const char* room : {"Garden", "Kitchen", "Living Room", "Bedroom", "Bathroom"}) EXPECT_TRUE(rooms.count(room)) << room;
    EXPECT_GE(house->places.size(), 6u);
    int locked = 0, gated = 0;
    for (const auto& p : house->places) {
        EXPECT_EQ(p.versions.size(), 3u) << p.name;
        for (const auto& v : p.versions) {
            locked += v.locked;
            gated += v.level > 0;
        }
    }
    EXPECT_GT(locked, 0);
    EXPECT_GT(gated, 0);
    // The scene objects the story's set-up scripts switch.
    for (const char* name : {"BreakedTableue", "ClearingCloth", "Pan", "SeparateTableAndChairs", "Egg1", "Egg3", "Spoon2",
                             "KitchenTableAndChair", "EggOnPan", "Dish1", "Sweeding", "BackOfChair_1", "Sajjade_4",
                             "fish1", "fish3", "AzanSound2", "Dishes", "Jelly", "Purchases", "Breaked_Tire", "Shoe",
                             "CarJack", "Foot", "Rug", "CarJack1", "CarJack2", "Tableau1", "WashingMachine"})
        EXPECT_NE(house->FindObject(name), nullptr) << name;
    EXPECT_GE(house->FindObject("EggOnPan")->states.size(), 3u);
    // The restore only sees objects that are on: a renovation object is authored on
    // and its state 0 decides whether it shows before its task.
    for (const auto& o : house->objects) {
        if (o.renovation) {
            EXPECT_TRUE(o.active) << o.name;
        }
    }
    EXPECT_GE(house->FindObject("fish1")->states.size(), 2u);
}

TEST(HouseContent, BadEntriesAreReportedAndLeftOut) {
    struct Case {
        const char* objects;
        const char* problem;
    };
    const Case cases[] = {
        {R"([{"name": "A", "room": "Attic", "at": [0, 0]}])", "which is no room"},
        {R"([{"name": "A", "room": "Hall", "at": [0]}])", "not [x, y]"},
        {R"([{"name": "A", "room": "Hall", "at": [0, 0], "states": [{"kind": "Explode"}]}])", "which is no kind"},
        {R"([{"name": "A", "room": "Hall", "at": [0, 0], "states": [{"kind": "Show", "replace": "B"}]}])", "which is no object"},
        {R"([{"name": "A", "room": "Hall", "at": [0, 0]}, {"name": "A", "room": "Hall", "at": [1, 0]}])", "repeats"},
        {R"([{"name": "A", "room": "Hall", "at": [0, 0], "figure": "Dragon"}])", "which is no figure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        const std::string text = std::string(R"({"rooms": [{"name": "Hall", "center": [0, 0], "size": [4, 4],
            "floor": [[0, 0], [1, 0], [1, 1]]}], "objects": )") + c.objects + "}";
        Result<HouseContent> house = HouseContent::FromJson(text);
        ASSERT_FALSE(house.problems().empty());
        EXPECT_NE(house.problems().Describe().find(c.problem), std::string::npos) << house.problems().Describe();
        EXPECT_EQ(house->rooms.size(), 1u);  // what is good is kept
    }
}

TEST(TaskContent, EveryTaskChangesStatesItsObjectsHaveAndNamesAPlaceThatExists) {
    const HouseContent& house = HouseContent::Shipped();
    Result<TaskContent> tasks = TaskContent::FromJson(*ReadTextAsset("data/tasks.json"));
    ASSERT_TRUE(tasks.problems().empty()) << tasks.problems().Describe();
    ASSERT_GE(tasks->tasks.size(), 24u);
    EXPECT_EQ(tasks->lastTaskNumber, static_cast<int>(tasks->tasks.size()));
    std::set<std::string> places;
    for (const auto& p : house.places) places.insert(p.name);
    for (size_t k = 0; k < tasks->tasks.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(tasks->tasks[k].title.empty());
        EXPECT_GT(tasks->tasks[k].star, 0);
        EXPECT_FALSE(tasks->changes[k].empty());
        for (const auto& change : tasks->changes[k]) {
            const HouseContent::Object* o = house.FindObject(change.object);
            ASSERT_NE(o, nullptr) << change.object;
            EXPECT_LT(change.state, static_cast<int>(o->states.size())) << change.object;
        }
        if (!tasks->places[k].empty()) {
            EXPECT_TRUE(places.count(tasks->places[k])) << tasks->places[k];
        }
    }
}

TEST(TaskContent, PricesFollowTheStarsTheLevelsPay) {
    // A player who wins every level can buy each task once the levels since the
    // previous one are won; the prices rise as the levels pay more and the gaps grow.
    const std::vector<int> stars = StarsPerLevel();
    ASSERT_EQ(stars.size(), 140u);
    const TaskContent& tasks = TaskContent::Shipped();
    int balance = 0;
    size_t level = 0;
    std::vector<size_t> levelsPerTask;
    for (const TaskProperty& task : tasks.tasks) {
        const size_t from = level;
        while (balance < task.star && level < stars.size()) balance += stars[level++];
        ASSERT_GE(balance, task.star) << task.title << ": the level table pays too few stars";
        balance -= task.star;
        levelsPerTask.push_back(level - from);
    }
    const double average = static_cast<double>(level) / static_cast<double>(tasks.tasks.size());
    std::printf("stars of the 140 levels: %d; %zu tasks cost %d stars; levels per task: %.2f on average, "
                "first %zu, last %zu; the last task is bought after level %zu\n",
                std::accumulate(stars.begin(), stars.end(), 0), tasks.tasks.size(),
                std::accumulate(tasks.tasks.begin(), tasks.tasks.end(), 0,
                                [](int s, const TaskProperty& t) { return s + t.star; }),
                average, levelsPerTask.front(), levelsPerTask.back(), level);
    EXPECT_GE(average, 3.0);
    EXPECT_LE(average, 8.0);
    // Task 0 is due when the first two levels are won.
    EXPECT_EQ(levelsPerTask.front(), 2u);
    EXPECT_LE(levelsPerTask.front(), levelsPerTask.back());
}

TEST(House, BuiltHouseTakesItsStoredStates) {
    HeadlessRuntime rt;
    rt.store().SetInt("GardenLeaves-StateNumber", 1);    // swept away
    rt.store().SetInt("DryFountain-StateNumber", 1);     // replaced by the fountain
    rt.store().SetInt("Fountain-StateNumber", 2);        // which plays its loop
    rt.store().SetInt("SofaModern-StateNumber", 1);      // the chosen sofa
    rt.store().SetInt("OldSofa-StateNumber", 1);
    House house = BuildHouse(rt, nullptr);
    ASSERT_TRUE(house.root);
    EXPECT_FALSE(house.Object("GardenLeaves")->activeSelf());
    EXPECT_FALSE(house.Object("DryFountain")->activeSelf());
    EXPECT_TRUE(house.Object("Fountain")->activeSelf());
    EXPECT_EQ(house.Renovation("Fountain")->skeletonAnim->current(0), "Loop");
    EXPECT_TRUE(house.Object("SofaModern")->activeSelf());
    EXPECT_FALSE(house.Object("SofaClassic")->activeSelf());
    EXPECT_FALSE(house.Object("OldSofa")->activeSelf());
    // Untouched objects as the house is authored: old furniture on, new furniture off.
    EXPECT_TRUE(house.Object("OldBed")->activeSelf());
    EXPECT_FALSE(house.Object("BedPersian")->activeSelf());
    EXPECT_FALSE(house.Object("FlowerBeds")->activeSelf());
    EXPECT_TRUE(house.Object("KitchenTableAndChair")->activeSelf());
    EXPECT_FALSE(house.Object("Egg1")->activeSelf());
    ASSERT_NE(house.Place("Sofa"), nullptr);
    EXPECT_EQ(house.Place("Sofa")->groupOfObjects.size(), 3u);
    EXPECT_NE(house.root->Find("NavigationPoints/Garden Gate"), nullptr);
}
