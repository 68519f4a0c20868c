#pragma once
// Navigation over a walkable floor: a navigation mesh built from floor polygons
// (world x, y) and a crowd of agents that walk it. The path finding is Recast and
// Detour's; nothing of theirs shows through this header.
//
//   NavSurface& floor = house.AddComponent<NavSurface>();
//   floor.Build({{{0, 0}, {10, 0}, {10, 6}, {0, 6}}});
//   agent.SetDestination({8, 5});   // a NavAgent on a character then walks the mesh
//
// A destination off the floor, or on a part of it that the agent cannot reach, is
// replaced by the nearest point it can reach, with a log line: a walk always ends.

#include <memory>
#include <optional>
#include <vector>

#include "platform/problems.h"
#include "platform/scene.h"

namespace tav {

using FloorPolygon = std::vector<Vec2>;  // a simple polygon, either winding

struct NavMeshSettings {
    float cellSize = 0.05f;     // world units per cell of the voxel grid
    float agentRadius = 0.15f;  // how far walls keep the agents' centres
    float maxEdgeLength = 4;    // world units
};

// The navigation mesh of one floor: built once, queried as often as wanted.
class NavMesh {
public:
    // Problems when a polygon has fewer than three points, a non-finite point or no
    // area, or when nothing walkable is left.
    static Result<std::shared_ptr<NavMesh>> Build(const std::vector<FloorPolygon>& floors,
                                                  const NavMeshSettings& settings = {});
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The point of the mesh nearest to `p` within `searchRadius` (world units).
    std::optional<Vec2> NearestPoint(Vec2 p, float searchRadius) const;
    // True when `p` is on the mesh (within `tolerance`).
    bool OnMesh(Vec2 p, float tolerance = 0.05f) const;

    struct Path {
        std::vector<Vec2> corners;  // from the start (excluded) to the end (included)
        Vec2 end;                   // where the path ends
        bool reachesGoal = false;   // false: `end` is the nearest reachable point
        bool found = false;         // false: the start is off the mesh
        float length = 0;
    };
    Path FindPath(Vec2 from, Vec2 to) const;

    int polygonCount() const;
    Vec2 boundsMin() const;
    Vec2 boundsMax() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    explicit NavMesh(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class NavAgent;

// The walkable floor of a scene: its mesh and the crowd of the agents on it. Every
// NavAgent of the runtime walks the first enabled surface it finds.
class NavSurface : public Component {
public:
    NavSurface();
    ~NavSurface() override;

    // Builds the mesh; the problems of the floors when it cannot.
    Problems Build(const std::vector<FloorPolygon>& floors, const NavMeshSettings& settings = {});
    void SetMesh(std::shared_ptr<NavMesh> mesh);
    const NavMesh* mesh() const { return mesh_.get(); }

    // Advances the crowd by this frame's time, once per frame whoever asks first.
    void StepCrowd();

    struct Crowd;
    Crowd* crowd() const { return crowd_.get(); }

    void OnDestroy() override;

private:
    std::shared_ptr<NavMesh> mesh_;
    std::unique_ptr<Crowd> crowd_;
    uint64_t steppedFrame_ = ~0ull;
};

}  // namespace tav
