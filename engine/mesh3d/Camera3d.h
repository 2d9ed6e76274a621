#pragma once
// A perspective camera for the mesh layer. It looks down its transform's -z; screens are in pixels
// with the origin at the top left and y down.
#include "engine/mesh3d/Transform3d.h"

namespace td {

class PerspectiveCamera3d {
public:
    float fieldOfView = 40;  // vertical, degrees
    float nearPlane = 0.1f;
    float farPlane = 100;
    Transform3d transform{Vec3{0, 0, 10}};

    // Puts the camera at eye, turned towards target (an unparented camera; a parented one is
    // placed in its parent's space).
    void LookAt(Vec3 eye, Vec3 target, Vec3 up = {0, 1, 0});

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // Distance in front of the camera along its forward axis; negative behind it.
    float ViewDepth(Vec3 world) const;
    // Pixels for a point in front of the camera (check ViewDepth for points that may be behind it).
    Vec2 WorldToScreen(Vec3 world, Vec2 screenSize) const;
    // From the camera through the screen point; the direction is unit length.
    Ray3d ScreenPointToRay(Vec2 screen, Vec2 screenSize) const;
    Vec3 Forward() const { return transform.Forward(); }
};

}  // namespace td
