#pragma once
// How a navigation mesh is built: the agent it is made for and the voxel grid it is made on.

#include "engine/core/layers.h"

namespace survival {

struct NavMeshSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    /// Highest step the agent walks up.
    float agentMaxClimb = 0.4f;
    /// Steepest walkable slope, in degrees.
    float agentMaxSlope = 45.0f;
    /// Horizontal voxel size; a third of the radius keeps walls exactly one radius away.
    float cellSize = 0.5f / 3.0f;
    float cellHeight = 0.1f;
    /// Layers whose static colliders the mesh is built from.
    LayerMask walkableLayers = LayerMask::Everything();
    /// Regions smaller than this many cells across are dropped (stray ledges, table tops).
    int minRegionSize = 8;
    int mergeRegionSize = 20;
    float maxEdgeLength = 12.0f;
    float maxSimplificationError = 1.3f;
    /// Path-finding iterations all agents of a world may spend per frame together.
    int pathfindingIterationsPerFrame = 100;
};

}  // namespace survival
