#pragma once

#include "platform/core/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "table/CameraPositionType.h"

namespace sixdice {

class Entity;

namespace render {
class Camera;
}

// How the rig is authored with the set; read when the rig is created.
struct CameraRigSettings {
    render::Camera* camera = nullptr;  // the main camera; the scene's main camera when null
    Entity* mainMenuTransform = nullptr;
    Entity* gameBoardTransform = nullptr;
    float animDuration = 1.2f;
    AnimationCurve velocityCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
};

// The one orthographic camera: sized for the screen's shape once, at creation, and slid along x
// between the main menu and the table, announcing the start and end of every move.
class CameraRigController : public Component {
public:
    explicit CameraRigController(const CameraRigSettings& settings);

    Entity* MainMenuTransform;
    Entity* GameBoardTransform;
    float animDuration;
    AnimationCurve velocityCurve;
    Signal<> m_WillMove;
    Signal<> m_DidMoveToMainMenu;
    Signal<> m_DidMoveToGameBoard;

    static CameraRigController* main;

    bool IsMoving() const { return isMoving; }
    void MoveToMainMenu() { MoveTo(CameraPositionType::MainMenu); }
    // A second move during a move runs on top of the first; callers do not do that.
    void MoveTo(CameraPositionType cameraPositionType);
    Vec3 GetCameraPosition(CameraPositionType cameraPositionType) const;
    float CalcOrthographicSize() const;
    // The size for a screen of that many pixels; narrower screens see more of the table's length.
    static float CalcOrthographicSize(Vec2 screenPixels);
    void InvokeDidMove(CameraPositionType cameraPositionType);

    render::Camera* MainCamera() const { return camera_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    FrameTask _MoveTo(CameraPositionType cameraPositionType);

    bool isMoving = false;
    render::Camera* camera_;
};

}  // namespace sixdice
