/*
 * Sizes an orthographic camera for the screen and slides it sideways between two markers. Awake
 * finds the camera, sets its size and puts it at the menu marker; MoveTo then starts a task that
 * moves it over several frames and raises signals before and after. Without a camera the moves
 * still raise their signals, so listeners waiting for one are not left hanging.
 */
#include "table/CameraRigController.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/render/Camera.h"
#include "table/ObjectMover.h"

namespace sixdice {

CameraRigController* CameraRigController::main = nullptr;

CameraRigController::CameraRigController(const CameraRigSettings& settings)
    : MainMenuTransform(settings.mainMenuTransform),
      GameBoardTransform(settings.gameBoardTransform),
      animDuration(settings.animDuration),
      velocityCurve(settings.velocityCurve),
      camera_(settings.camera) {}

void CameraRigController::Awake() {
    ClaimSingleton(main, this);
    if (camera_ == nullptr) {
        camera_ = render::Camera::Main(GetScene());
    }
    if (camera_ == nullptr) {
        Log::Error("CameraRigController: there is no main camera to move");
        return;
    }
    camera_->orthographicSize = CalcOrthographicSize();
    camera_->GetEntity().SetPosition(GetCameraPosition(CameraPositionType::MainMenu));
}

void CameraRigController::OnDestroy() {
    ReleaseSingleton(main, this);
}

float CameraRigController::CalcOrthographicSize(Vec2 screenPixels) {
    // A height of 0, also passed when there is no camera, falls back to 0.56 and avoids the
    // division.
    const float aspect = screenPixels.y > 0.0f ? screenPixels.x / screenPixels.y : 0.56f;
    // Runs from 0 at aspect 0.56 to 1 at 0.46 and is clamped beyond. An aspect of 0.51 gives t =
    // 0.5 and a size of 26.2.
    const float t = std::clamp((aspect - 0.56f) / (0.46f - 0.56f), 0.0f, 1.0f);
    return 23.6f + (28.8f - 23.6f) * t;
}

float CameraRigController::CalcOrthographicSize() const {
    return CalcOrthographicSize(camera_ != nullptr ? camera_->screenSize : Vec2(0.0f));
}

Vec3 CameraRigController::GetCameraPosition(CameraPositionType cameraPositionType) const {
    const Vec3 now = camera_ != nullptr ? camera_->GetEntity().Position() : Vec3(0.0f);
    const Entity* marker =
        cameraPositionType == CameraPositionType::GameBoard ? GameBoardTransform : MainMenuTransform;
    // Only x comes from the marker; y and z stay as they are. A null marker yields the current
    // position, so the move has no offset.
    return Vec3(marker != nullptr ? marker->Position().x : now.x, now.y, now.z);
}

void CameraRigController::MoveTo(CameraPositionType cameraPositionType) {
    StartTask(_MoveTo(cameraPositionType), "_MoveTo");
}

void CameraRigController::InvokeDidMove(CameraPositionType cameraPositionType) {
    if (cameraPositionType == CameraPositionType::GameBoard) {
        m_DidMoveToGameBoard.Invoke();
    } else {
        m_DidMoveToMainMenu.Invoke();
    }
}

FrameTask CameraRigController::_MoveTo(CameraPositionType cameraPositionType) {
    m_WillMove.Invoke();
    // Set after m_WillMove, so its listeners do not yet see this move in IsMoving().
    isMoving = true;
    if (camera_ != nullptr) {
        // The camera has no parent, so its world offset is its local one.
        const Vec3 offset = GetCameraPosition(cameraPositionType) - camera_->GetEntity().Position();
        ObjectMover mover(camera_->GetEntity(), animDuration, offset, velocityCurve);
        // The mover lives in the coroutine's frame, which keeps the captured reference valid
        // across the wait.
        co_await WaitWhile([&mover] { return mover.DidMove(); });
    }
    // Cleared before the signal, so a listener sees the rig at rest and can start the next move.
    isMoving = false;
    InvokeDidMove(cameraPositionType);
}

}  // namespace sixdice
