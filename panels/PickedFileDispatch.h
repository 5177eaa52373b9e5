#pragma once

#include <QString>

class IPanelHost;

// Sends a file the user picked for a purpose to the window operation its scene names:
// loaded or opened, used as a fill, texture or style source, or handed to a page.
namespace PickedFileDispatch {

// Fill kinds of the fill scenes.
constexpr int LocalPictureFill = 3;
constexpr int OtherPictureFill = 4;

void dispatch(IPanelHost *window, const QString &sceneType, const QString &fillType, const QString &filePath);

} // namespace PickedFileDispatch
