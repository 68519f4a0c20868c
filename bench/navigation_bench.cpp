// Navigation over a house floor: path queries per second and the crowd's step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/navigation.h"
#include "platform/presentation.h"

using namespace tav;

namespace {

// A house of 4 x 3 rooms of 5 x 4 units, each joined to its neighbours by a door
// of one unit: every room is a floor, every door a floor of its own.
std::vector<FloorPolygon> HouseOfRooms() {
    std::vector<FloorPolygon> floors;
    auto rect = [&](float x0, float y0, float x1, float y1) {
        floors.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    };
    for (int rx = 0; rx < 4; ++rx)
        for (int ry = 0; ry < 3; ++ry) {
            const float x = rx * 5.5f, y = ry * 4.5f;
            rect(x, y, x + 5, y + 4);
            if (rx < 3) rect(x + 4.9f, y + 1.5f, x + 5.6f, y + 2.5f);   // door to the right
            if (ry < 2) rect(x + 2, y + 3.9f, x + 3, y + 4.6f);          // door above
        }
    return floors;
}

void BM_NavigationPathQueries(benchmark::State& state) {
    auto mesh = NavMesh::Build(HouseOfRooms());
    if (!mesh) {
        state.SkipWithError(mesh.Describe().c_str());
        return;
    }
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> x(0, 21.5f), y(0, 13);
    std::vector<std::pair<Vec2, Vec2>> queries(1024);
    for (auto& q : queries) q = {{x(gen), y(gen)}, {x(gen), y(gen)}};
    size_t i = 0, done = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto& q = queries[i++ % queries.size()];
        auto path = (*mesh)->FindPath(q.first, q.second);
        benchmark::DoNotOptimize(path);
        ++done;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["queries_per_second"] = double(done) / seconds;
    state.counters["polygons"] = (*mesh)->polygonCount();
}
BENCHMARK(BM_NavigationPathQueries)->Unit(benchmark::kMicrosecond);

// One frame of four agents walking across the house.
void BM_NavigationCrowdFrame(benchmark::State& state) {
    HeadlessRuntime rt;
    auto& floor = rt.CreateObject("House").AddComponent<NavSurface>();
    floor.Build(HouseOfRooms());
    std::vector<NavAgent*> agents;
    const Vec2 corners[] = {{1, 1}, {20.5f, 1}, {1, 12.5f}, {20.5f, 12.5f}};
    for (int k = 0; k < 4; ++k) {
        auto& o = rt.CreateObject("Walker");
        o.SetPosition(corners[k]);
        agents.push_back(&o.AddComponent<NavAgent>());
    }
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 240 == 0)
            for (int k = 0; k < 4; ++k) agents[size_t(k)]->SetDestination(corners[(k + frame / 240 + 1) % 4]);
        rt.Step();
    }
}
BENCHMARK(BM_NavigationCrowdFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
