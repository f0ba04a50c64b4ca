/*
 * Names the camera's two stops, which CameraRigController turns into positions.
 */
#pragma once

namespace sixdice {

enum class CameraPositionType { MainMenu = 0, GameBoard = 1 };

}  // namespace sixdice
