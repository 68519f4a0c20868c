// The navigation mesh (Recast), path queries (Detour) and the crowd of agents
// (DetourCrowd) behind platform/navigation.h. The game's floor is the world's x, y
// plane; Recast's is x, z with y up, so a world point (x, y) is Recast's (x, 0, y).

#include "platform/navigation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include "platform/presentation.h"
#include "platform/runtime.h"
#include "platform/services.h"

namespace tav {

namespace {

constexpr float kCellHeight = 0.05f;
constexpr float kFloorLow = -0.5f, kFloorHigh = 0.5f;  // the flat floor's slab in Recast's y
// Limits both the polygons of a path and its corners; the buffers in FindPath are sized by it.
constexpr int kMaxPathPolys = 512;
// The number of slots in a crowd. NavSurface keeps its agent list at the same size, so that crowd
// indexes fit it.
constexpr int kMaxAgents = 32;
// Closer than this to where it should stop, an agent has arrived (it would
// otherwise creep by rounding errors and keep a walking velocity).
constexpr float kArrived = 0.02f;
// An agent that has not moved 0.05 units in this long is stuck, and its walk ends.
constexpr double kStuckSeconds = 2.0;  // the crowd itself stops steering 0.01 short

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Dist(Vec2 a, Vec2 b) { return Length({b.x - a.x, b.y - a.y}); }

void ToRecast(Vec2 p, float out[3]) {
    out[0] = p.x;
    out[1] = 0;
    out[2] = p.y;
}
Vec2 FromRecast(const float* p) { return {p[0], p[2]}; }

// The shoelace sum, positive for counter-clockwise order: the square (0,0), (1,0), (1,1), (0,1)
// gives 1, and the same points reversed give -1.
double SignedArea(const FloorPolygon& poly) {
    double a = 0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        a += double(poly[j].x) * poly[i].y - double(poly[i].x) * poly[j].y;
    return a / 2;
}

// Expects a, b, c counter-clockwise. A point on an edge counts as inside, so a corner that only
// touches an ear still blocks it.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    auto cross = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Ear clipping of a simple polygon turned counter-clockwise; triangles as indexes.
std::vector<int> Triangulate(FloorPolygon poly) {
    std::vector<int> idx(poly.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = int(i);
    // Turns the order of the indexes and not the points, so the result still refers to the
    // caller's numbering, which Build relies on when it adds its offset.
    if (SignedArea(poly) < 0) std::reverse(idx.begin(), idx.end());
    std::vector<int> tris;
    // A backstop only: each pass clips one corner or leaves the loop, so n points need n - 3
    // passes.
    size_t guard = idx.size() * idx.size() + 8;
    while (idx.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            // The corner and its two neighbours, wrapping round at both ends; adding the size
            // first keeps the unsigned index from going below zero.
            const int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            const Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            const float turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (turn <= 0) continue;  // a reflex corner is no ear
            bool empty = true;
            for (int k : idx)
                if (k != ia && k != ib && k != ic && InTriangle(poly[k], a, b, c)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            tris.insert(tris.end(), {ia, ib, ic});
            // The neighbours have changed with this corner gone, so the search starts again from
            // the front.
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: what is left is dropped
    }
    // The last three corners are a triangle by themselves. A polygon clipped to the end gives n -
    // 2 triangles, so a square gives two.
    if (idx.size() == 3) tris.insert(tris.end(), {idx[0], idx[1], idx[2]});
    return tris;
}

struct RecastContext : rcContext {
    // False turns off Recast's logging and timers.
    RecastContext() : rcContext(false) {}
};

}  // namespace

// ---- NavMesh -----------------------------------------------------------------------------------

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    float bmin[3] = {}, bmax[3] = {};
    int polys = 0;
    float agentRadius = 0;
    ~Impl() {
        // The query refers to the mesh, so it goes first. Either may still be null when Build
        // fails half-way.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    // The polygon nearest to p within r, and the point on it.
    dtPolyRef Nearest(Vec2 p, float r, float out[3]) const {
        // Half-sizes of the search box. The vertical one is 2, more than the whole floor slab, so
        // height does not rule a polygon out.
        float c[3], ext[3] = {r, kFloorHigh - kFloorLow + 1, r};
        ToRecast(p, c);
        dtPolyRef ref = 0;
        // Zero stands both for a failed query and for nothing in range; `out` must not be used
        // then.
        if (dtStatusFailed(query->findNearestPoly(c, ext, &filter, &ref, out))) return 0;
        return ref;
    }
    // The longer side of the mesh's bounds. As a search radius it reaches the whole mesh from any
    // point inside them.
    float Span() const { return std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]); }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

// Checks the floors, cuts them into triangles, and lets Recast turn those into cells, regions,
// contours and convex polygons, which Detour packs into a searchable mesh. Problems of all the
// floors are gathered before it gives up; later steps stop at the first failure.
Result<std::shared_ptr<NavMesh>> NavMesh::Build(const std::vector<FloorPolygon>& floors,
                                                const NavMeshSettings& settings) {
    Problems problems;
    std::vector<float> verts;
    std::vector<int> tris;
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (size_t f = 0; f < floors.size(); ++f) {
        const FloorPolygon& poly = floors[f];
        const std::string field = fmt::format("floor {}", f);
        if (poly.size() < 3) {
            problems.Add("", 0, field, fmt::format("has {} points; a floor needs at least 3", poly.size()));
            continue;
        }
        if (std::any_of(poly.begin(), poly.end(), [](Vec2 p) { return !std::isfinite(p.x) || !std::isfinite(p.y); })) {
            problems.Add("", 0, field, "has a point that is not a finite number");
            continue;
        }
        // Catches points on one line, and outlines whose loops cancel out, like an even figure of
        // eight.
        if (std::abs(SignedArea(poly)) < 1e-6) {
            problems.Add("", 0, field, "has no area");
            continue;
        }
        // Triangulate counts from 0 within its floor, while all floors share one vertex list:
        // after a floor of 4 points, the next one's indexes start at 4.
        const int base = int(verts.size() / 3);
        for (Vec2 p : poly) {
            verts.insert(verts.end(), {p.x, 0.0f, p.y});
            lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
            hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
        }
        for (int i : Triangulate(poly)) tris.push_back(base + i);
    }
    if (!problems.empty()) return problems;
    if (tris.empty()) return Problem{"", 0, "floors", "no walkable floor given"};
    // Written as negated comparisons so that a NaN is refused too.
    if (!(settings.cellSize > 0) || !(settings.agentRadius >= 0))
        return Problem{"", 0, "settings", "the cell size must be above 0 and the agent radius not below 0"};

    RecastContext ctx;
    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = 45;
    cfg.walkableHeight = 4;
    cfg.walkableClimb = 1;
    // Rounded up, so the border cut off is not thinner than the agent: radius 0.25 with cells of
    // 0.1 gives 3 cells, not 2.
    cfg.walkableRadius = int(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(settings.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = 1.1f;
    // Both areas are counted in cells: islands under 4 are dropped, and regions under 400 are
    // joined to a neighbour where possible.
    cfg.minRegionArea = 4;
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    // Two empty cells on each side, so the floor's own edge lies inside the grid.
    const float margin = 2 * cfg.cs;
    cfg.bmin[0] = lo[0] - margin, cfg.bmin[1] = kFloorLow, cfg.bmin[2] = lo[1] - margin;
    cfg.bmax[0] = hi[0] + margin, cfg.bmax[1] = kFloorHigh, cfg.bmax[2] = hi[1] + margin;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Multiplied as doubles, since the product of two ints could overflow. The limit allows a grid
    // of 8000 x 8000 cells.
    if (double(cfg.width) * cfg.height > 64e6)
        return Problem{"", 0, "floors", fmt::format("{} x {} cells: the floor is too large for a cell size of {}",
                                                    cfg.width, cfg.height, cfg.cs)};

    auto fail = [](const char* step) { return Problem{"", 0, "floors", fmt::format("the mesh failed at {}", step)}; };
    // Each Recast object is paired with its own free function, so the early returns below release
    // what was built so far.
    std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> hf(rcAllocHeightfield(), rcFreeHeightField);
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("the height field");
    const int ntris = int(tris.size() / 3);
    // The floor is flat, so each triangle is simply declared walkable; with no slope test, the
    // direction its corners turn does not matter.
    std::vector<unsigned char> areas(size_t(ntris), RC_WALKABLE_AREA);
    if (!rcRasterizeTriangles(&ctx, verts.data(), int(verts.size() / 3), tris.data(), areas.data(), ntris, *hf,
                              cfg.walkableClimb))
        return fail("rasterising");
    std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(),
                                                                              rcFreeCompactHeightfield);
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return fail("the compact height field");
    // Pulls the edges in by the agent's radius. From here on the mesh tells where an agent's
    // centre may be, not where there is floor.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
    // The regions are grown from the distance field, so it has to be built first.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("the regions");
    std::unique_ptr<rcContourSet, void (*)(rcContourSet*)> cset(rcAllocContourSet(), rcFreeContourSet);
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("the contours");
    std::unique_ptr<rcPolyMesh, void (*)(rcPolyMesh*)> pmesh(rcAllocPolyMesh(), rcFreePolyMesh);
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("the polygons");
    if (pmesh->npolys == 0)
        return Problem{"", 0, "floors", "nothing is walkable: every floor is narrower than an agent"};
    // The query's filter accepts only polygons with this flag; without it no search would find
    // anything.
    for (int i = 0; i < pmesh->npolys; ++i)
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = 1;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    // The floor is flat: Detour triangulates the polygons themselves (no detail mesh).
    params.walkableHeight = float(cfg.walkableHeight) * cfg.ch;
    params.walkableRadius = settings.agentRadius;
    // Detour takes world units, so the cell counts are turned back: 1 cell of 0.05 is a climb of
    // 0.05.
    params.walkableClimb = float(cfg.walkableClimb) * cfg.ch;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("the navigation data");

    auto impl = std::make_unique<Impl>();
    impl->mesh = dtAllocNavMesh();
    // With this flag the mesh takes over the data block and frees it together with itself.
    if (!impl->mesh || dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        // No mesh was allocated to take the data over, so it is freed here.
        if (!impl->mesh) dtFree(data);
        return fail("the navigation mesh");
    }
    impl->query = dtAllocNavMeshQuery();
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, 4096))) return fail("the query");
    impl->filter.setIncludeFlags(1);
    impl->filter.setExcludeFlags(0);
    rcVcopy(impl->bmin, pmesh->bmin);
    rcVcopy(impl->bmax, pmesh->bmax);
    impl->polys = pmesh->npolys;
    impl->agentRadius = settings.agentRadius;
    return std::shared_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

// The radius is half the side of a square, not a circle: a point found towards a corner can be up
// to about 1.41 times as far away.
std::optional<Vec2> NavMesh::NearestPoint(Vec2 p, float searchRadius) const {
    float out[3];
    if (!impl_->Nearest(p, searchRadius, out)) return std::nullopt;
    return FromRecast(out);
}

bool NavMesh::OnMesh(Vec2 p, float tolerance) const {
    // Searches slightly wider than asked, so a point right at the tolerance is not lost to
    // rounding; the distance test then decides.
    const auto at = NearestPoint(p, tolerance + 0.01f);
    return at && Dist(*at, p) <= tolerance;
}

// Has three outcomes. `found` is false when the start is not near the mesh; `found` without
// `reachesGoal` gives a way to the closest reachable point; with both, the path ends at the goal.
NavMesh::Path NavMesh::FindPath(Vec2 from, Vec2 to) const {
    Path path;
    path.end = from;
    const Impl& m = *impl_;
    float start[3], goal[3];
    // Some reach is needed because the mesh ends an agent's radius short of the floor's edge, so
    // someone at the edge stands off it. The goal is searched for much further away.
    const dtPolyRef startRef = m.Nearest(from, m.agentRadius + 0.5f, start);
    if (!startRef) return path;
    path.found = true;
    path.end = FromRecast(start);
    const dtPolyRef goalRef = m.Nearest(to, m.Span(), goal);
    if (!goalRef) return path;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    // When the goal cannot be reached, Detour still succeeds, with a path to the polygon it found
    // closest to it.
    const dtStatus st = m.query->findPath(startRef, goalRef, start, goal, &m.filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return path;
    float end[3];
    rcVcopy(end, goal);
    if (polys[npolys - 1] != goalRef) {
        // Out of reach: the nearest point of the last polygon that can be reached.
        m.query->closestPointOnPoly(polys[npolys - 1], goal, end, nullptr);
    }
    float straight[kMaxPathPolys * 3];
    int ncorners = 0;
    m.query->findStraightPath(start, end, polys, npolys, straight, nullptr, nullptr, &ncorners, kMaxPathPolys);
    Vec2 last = FromRecast(start);
    for (int i = 0; i < ncorners; ++i) {
        const Vec2 c = FromRecast(straight + 3 * i);
        // The first corner is the start itself; leaving it out keeps only points still to walk to.
        if (i == 0 && Dist(c, last) < 1e-5f) continue;
        path.length += Dist(last, c);
        path.corners.push_back(c);
        last = c;
    }
    path.end = FromRecast(end);
    // Compared with the point asked for, not the one moved onto the mesh, so a goal well off the
    // mesh counts as not reached. With a radius of 0.3 the tolerance is 0.053.
    path.reachesGoal = Dist(path.end, to) <= 0.05f + m.agentRadius * 0.01f;
    return path;
}

int NavMesh::polygonCount() const { return impl_->polys; }
Vec2 NavMesh::boundsMin() const { return {impl_->bmin[0], impl_->bmin[2]}; }
Vec2 NavMesh::boundsMax() const { return {impl_->bmax[0], impl_->bmax[2]}; }

// ---- NavSurface and its crowd -------------------------------------------------------------------

struct NavSurface::Crowd {
    dtCrowd* crowd = nullptr;
    std::vector<Ref<NavAgent>> agents;  // by crowd index
    ~Crowd() { dtFreeCrowd(crowd); }
};

NavSurface::NavSurface() = default;
NavSurface::~NavSurface() = default;

// A failed build leaves the present mesh and crowd in place.
Problems NavSurface::Build(const std::vector<FloorPolygon>& floors, const NavMeshSettings& settings) {
    auto mesh = NavMesh::Build(floors, settings);
    if (!mesh) return mesh.problems();
    SetMesh(*mesh);
    return {};
}

// Agents lose their index with the old crowd; those still walking join the new one at their next
// Update and plan again.
void NavSurface::SetMesh(std::shared_ptr<NavMesh> mesh) {
    if (crowd_)
        for (auto& a : crowd_->agents)
            if (a) a->crowdIndex = -1;
    // Freed while the mesh it refers to still exists, since the next line may release the last
    // hold on that mesh.
    crowd_.reset();
    mesh_ = std::move(mesh);
    if (!mesh_) return;
    crowd_ = std::make_unique<Crowd>();
    crowd_->crowd = dtAllocCrowd();
    crowd_->crowd->init(kMaxAgents, std::max(0.5f, mesh_->impl().agentRadius * 2), mesh_->impl().mesh);
    crowd_->agents.resize(kMaxAgents);
}

void NavSurface::OnDestroy() {
    SetMesh(nullptr);
}

// Called from the Update of each agent in the crowd. It re-seats agents moved from outside, passes
// on their speeds, advances the crowd, then copies positions back and decides which walks are
// over.
void NavSurface::StepCrowd() {
    if (!crowd_) return;
    const uint64_t frame = runtime().time().frameCount;
    // The first agent to update in a frame moves the whole crowd; without this test time would
    // pass once per agent.
    if (frame == steppedFrame_) return;
    steppedFrame_ = frame;
    dtCrowd& crowd = *crowd_->crowd;
    const NavMesh::Impl& m = mesh_->impl();
    // An agent whose object was put somewhere else since the last step starts there.
    for (int i = 0; i < kMaxAgents; ++i) {
        NavAgent* a = crowd_->agents[size_t(i)].get();
        if (!a) continue;
        const Vec2 here = a->gameObject().position().xy();
        // placedAt is where the crowd last left the object, so a difference means that other code
        // has moved it.
        if (Dist(here, a->placedAt) > 1e-4f) {
            const dtCrowdAgent* ag = crowd.getAgent(i);
            // Copied, because removing the agent gives up the slot it is read from.
            dtCrowdAgentParams params = ag->params;
            crowd.removeAgent(i);
            float nearest[3];
            if (!m.Nearest(here, m.Span(), nearest)) ToRecast(here, nearest);
            const int idx = crowd.addAgent(nearest, &params);
            // Cleared before the new slot is filled: the crowd may hand out the same index again,
            // and the reverse order would erase the agent.
            crowd_->agents[size_t(i)] = nullptr;
            a->crowdIndex = idx;
            if (idx >= 0) crowd_->agents[size_t(idx)] = a;
            a->placedAt = here;
            // The old route began elsewhere, so a walk under way is planned anew; one already over
            // is not started again.
            if (idx >= 0 && a->hasDestination() && !a->walkOver) a->SetDestination(a->destination());
        }
    }
    for (int i = 0; i < kMaxAgents; ++i)
        if (NavAgent* a = crowd_->agents[size_t(i)].get()) {
            dtCrowdAgentParams params = crowd.getAgent(i)->params;
            // Taken over on each step, so a change of speed works in the middle of a walk. The
            // acceleration reaches full speed in a thirtieth of a second.
            params.maxSpeed = std::max(0.0f, a->speed);
            params.maxAcceleration = params.maxSpeed * 30;
            crowd.updateAgentParameters(i, &params);
        }
    crowd.update(runtime().time().deltaTime, nullptr);
    for (int i = 0; i < kMaxAgents; ++i) {
        NavAgent* a = crowd_->agents[size_t(i)].get();
        if (!a) continue;
        dtCrowdAgent* ag = crowd.getEditableAgent(i);
        Vec2 now = FromRecast(ag->npos);
        // One who stands is not pushed aside by another walking through: they pass
        // each other in depth.
        if ((a->isStopped || a->walkOver || !a->hasDestination()) && Dist(now, a->placedAt) > 1e-6f) {
            ag->npos[0] = a->placedAt.x;
            ag->npos[2] = a->placedAt.y;
            now = a->placedAt;
        }
        a->crowdVelocity = a->walkOver ? Vec2{} : Vec2{ag->vel[0], ag->vel[2]};
        if (Dist(now, a->placedAt) > 1e-6f) {
            a->gameObject().SetPosition(now);
            // Read back from the object, so that any rounding in storing it is not taken for a
            // move from outside on the next step.
            a->placedAt = a->gameObject().position().xy();
        }
        // The way left: along the corners the crowd steers by.
        float left = 0;
        // Adds up the legs: from (0,0) by way of (3,0) to (3,4) is 3 + 4 = 7.
        Vec2 from = now;
        for (int c = 0; c < ag->ncorners; ++c) {
            const Vec2 corner = FromRecast(ag->cornerVerts + 3 * c);
            left += Dist(from, corner);
            from = corner;
        }
        // The crowd knows only the next few corners. When the last of them is not the path's end,
        // the rest is counted as a straight line, so the sum may be too short on a winding way.
        if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
            left += Dist(from, a->pathEnd());
        // A finished walk keeps the distance EndWalk gave it.
        if (a->walkOver) continue;
        a->pathRemaining = left;
        // A walk that makes no way for a while is over where it stands.
        const double now_t = runtime().time().time;
        // Restarts the stuck clock whenever the agent is not meant to walk or has gone more than
        // 0.05 from the last mark, so a long pause does not count.
        if (!a->hasDestination() || a->isStopped || Dist(now, a->progressAt) > 0.05f) {
            a->progressAt = now;
            a->progressTime = now_t;
        } else if (now_t - a->progressTime > kStuckSeconds && left > std::max(a->stoppingDistance, 0.0f) + kArrived) {
            LogWarning("Navigation: {} makes no way at ({:.2f}, {:.2f}), {:.2f} short of ({:.2f}, {:.2f}), and stops",
                       a->gameObject().name, now.x, now.y, left, a->pathEnd().x, a->pathEnd().y);
            a->EndWalk();
            continue;
        }
        if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            LogWarning("Navigation: {} found no way to ({:.2f}, {:.2f}) and stops where it is",
                       a->gameObject().name, a->pathEnd().x, a->pathEnd().y);
            a->EndWalk();
        } else if (a->hasDestination() && !a->isStopped && left <= std::max(a->stoppingDistance, 0.0f) + kArrived) {
            // With a stopping distance of 0.5 the walk ends once 0.52 or less is left.
            a->EndWalk();
        }
    }
}

// ---- NavAgent ----------------------------------------------------------------------------------

NavSurface* NavAgent::surface() const { return static_cast<NavSurface*>(surface_.get()); }

// Gives the agent a slot in the crowd, or returns false, in which case it walks in a straight
// line. Calling it again while the slot is held changes nothing.
bool NavAgent::JoinSurface() {
    NavSurface* s = surface();
    if (!s) {
        s = runtime().FindComponent<NavSurface>();
        if (!s || !s->isActiveAndEnabled() || !s->crowd()) return false;
        surface_.Reset(s);
    }
    auto* crowd = s->crowd();
    if (!crowd) return false;
    // The slot must still name this agent; the index alone does not prove it.
    if (crowdIndex >= 0 && crowd->agents[size_t(crowdIndex)].get() == this) return true;
    const NavMesh::Impl& m = s->mesh()->impl();
    const Vec2 here = gameObject().position().xy();
    float nearest[3];
    if (!m.Nearest(here, m.Span(), nearest)) return false;
    dtCrowdAgentParams params{};
    // Not wider than the mesh was built for, as the edges were pulled in by that radius only, and
    // not below 0.01.
    params.radius = std::max(0.01f, std::min(radius, m.agentRadius));
    params.height = 0.2f;
    params.maxSpeed = std::max(0.0f, speed);
    params.maxAcceleration = params.maxSpeed * 30;
    // The house is seen from the side: characters pass each other in depth rather
    // than push each other along a narrow floor, so no agent counts as a neighbour.
    params.collisionQueryRange = 0.01f;
    params.pathOptimizationRange = params.radius * 30;
    // Agents look ahead in turns and shorten their paths; the flags for avoiding and separating
    // from others are left out.
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.obstacleAvoidanceType = 0;
    params.separationWeight = 0;
    const int idx = crowd->crowd->addAgent(nearest, &params);
    if (idx < 0) {
        LogWarning("Navigation: no room in the crowd for {}", gameObject().name);
        return false;
    }
    crowdIndex = idx;
    crowd->agents[size_t(idx)] = this;
    // The object's own position, not the nearest mesh point, so the first step does not take the
    // agent for one that was moved.
    placedAt = here;
    progressAt = here;
    progressTime = runtime().time().time;
    return true;
}

// Plans the route once to learn where it ends and how long it is, then leaves the steering to the
// crowd. It does not lift a stop: a stopped agent keeps the goal until Resume.
void NavAgent::SetDestination(Vec2 d) {
    destination_ = d;
    end_ = d;
    hasDestination_ = true;
    walkOver = false;
    // Without a crowd the goal is kept and Update walks straight towards it.
    if (!JoinSurface()) return;
    const NavMesh& mesh = *surface()->mesh();
    const NavMesh::Path path = mesh.FindPath(gameObject().position().xy(), d);
    // The reachable end takes the place of the goal, so distances run to a point the agent can get
    // to. With no path at all it stays where it is.
    end_ = path.found ? path.end : gameObject().position().xy();
    if (!path.reachesGoal)
        LogWarning("Navigation: {} cannot reach ({:.2f}, {:.2f}); it walks to the nearest reachable point "
                   "({:.2f}, {:.2f})",
                   gameObject().name, d.x, d.y, end_.x, end_.y);
    pathRemaining = path.length;
    // Starts the stuck clock afresh; otherwise time spent standing before this walk would count
    // against it.
    progressAt = gameObject().position().xy();
    progressTime = runtime().time().time;
    RequestOnSurface();
}

void NavAgent::RequestOnSurface() {
    NavSurface* s = surface();
    if (!s || !s->crowd() || crowdIndex < 0) return;
    dtCrowd& crowd = *s->crowd()->crowd;
    if (isStopped || !hasDestination_) {
        crowd.resetMoveTarget(crowdIndex);
        return;
    }
    float target[3];
    // end_ normally comes from the mesh already, so a short reach is enough to find its polygon
    // again.
    const dtPolyRef ref = s->mesh()->impl().Nearest(end_, 0.5f, target);
    if (ref) crowd.requestMoveTarget(crowdIndex, ref, target);
}

void NavAgent::ArriveOnSurface() {
    NavSurface* s = surface();
    if (!s || !s->crowd() || crowdIndex < 0) return;
    dtCrowd& crowd = *s->crowd()->crowd;
    crowd.resetMoveTarget(crowdIndex);
    if (dtCrowdAgent* ag = crowd.getEditableAgent(crowdIndex)) {
        // The velocities are cleared along with the target, so the agent does not slide on after
        // it should stand.
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
    }
    crowdVelocity = {};
    pathRemaining = std::min(pathRemaining, std::max(stoppingDistance, 0.0f));
}

// Ends the walk but keeps the destination: walkOver is what makes arrived() true, even for an
// agent that gave up short of its goal.
void NavAgent::EndWalk() {
    ArriveOnSurface();
    walkOver = true;
    pathRemaining = std::min(pathRemaining, std::max(stoppingDistance, 0.0f));
}

float NavAgent::remainingDistance() const {
    if (!hasDestination_) return 0;
    // On the crowd this is the way along the path as of the last step; otherwise it is the
    // straight line to the goal.
    if (crowdIndex >= 0 && surface()) return pathRemaining;
    return Dist(gameObject().position().xy(), destination_);
}

bool NavAgent::arrived() const {
    if (!hasDestination_) return false;
    if (walkOver && crowdIndex >= 0) return true;
    return remainingDistance() <= std::max(stoppingDistance, 0.0f) + kArrived;
}

// The destination stays, so that Resume can continue the same walk.
void NavAgent::Stop() {
    isStopped = true;
    if (crowdIndex >= 0) ArriveOnSurface();
}

void NavAgent::Resume() {
    isStopped = false;
    // Asks for the end already worked out, without planning again; a walk that is over stays over.
    if (crowdIndex >= 0 && hasDestination_ && !walkOver) RequestOnSurface();
}

void NavAgent::OnDisable() {
    NavSurface* s = surface();
    // Only the slot's present owner may free it; a stale index could otherwise remove another
    // agent.
    if (s && s->crowd() && crowdIndex >= 0 && s->crowd()->agents[size_t(crowdIndex)].get() == this) {
        s->crowd()->crowd->removeAgent(crowdIndex);
        s->crowd()->agents[size_t(crowdIndex)] = nullptr;
    }
    crowdIndex = -1;
    velocity_ = {};
    hasDestination_ = false;  // a disabled agent forgets its way
}

void NavAgent::Update() {
    // Catches an agent whose surface got a new mesh or had no place for it: it joins again and
    // plans from where it now stands.
    if (NavSurface* s = surface(); s && crowdIndex < 0 && hasDestination_ && !walkOver) SetDestination(destination_);
    if (crowdIndex >= 0) {
        if (NavSurface* s = surface(); s && s->isActiveAndEnabled()) {
            // Repeated each frame, so an agent whose flag was set without Stop halts as well.
            if (isStopped) ArriveOnSurface();
            s->StepCrowd();
            // Filled in by the step, whichever agent caused it this frame.
            velocity_ = crowdVelocity;
            if (Length(velocity_) < 1e-4f) velocity_ = {};
            return;
        }
    }
    StraightStep();
}

void NavAgent::StraightStep() {
    velocity_ = {};
    if (!hasDestination_ || isStopped || speed <= 0) return;
    const Vec2 here = gameObject().position().xy();
    const Vec2 toGo{destination_.x - here.x, destination_.y - here.y};
    const float distance = Length(toGo);
    const float stopAt = std::max(0.0f, stoppingDistance);
    if (distance <= stopAt + 1e-4f) return;
    // Cut short at the stopping distance: with speed 3, a frame of 0.1 s, 1 to go and a stop at
    // 0.8, it moves 0.2 and not 0.3.
    const float step = std::min(speed * runtime().time().deltaTime, distance - stopAt);
    // A frame in which no time passes moves nothing and leaves the velocity at zero.
    if (step <= 0) return;
    const Vec2 dir{toGo.x / distance, toGo.y / distance};
    gameObject().SetPosition(Vec2{here.x + dir.x * step, here.y + dir.y * step});
    // Reports the full speed even when the last step was cut short.
    velocity_ = {dir.x * speed, dir.y * speed};
}

}  // namespace tav
