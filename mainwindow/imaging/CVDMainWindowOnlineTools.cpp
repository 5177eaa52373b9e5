// Results of the online image tools, as the application instance passes them on. The
// online image tools give them their bodies.
#include "CVDMainWindow.h"

#include <QJsonObject>

void CVDMainWindow::onImageProcessResult(int, int, const QString &, const QString &) {}

void CVDMainWindow::onImageUserProcessResult(int, int, const QJsonObject &) {}
