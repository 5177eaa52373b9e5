// The start-up peer: a bare Qt Quick widget window showing a ten-line scene, with the same
// first-frame report as the application.
#include "FirstFrameProbe.h"

#include <QApplication>
#include <QQuickWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstFrameProbe::installIfAsked();
    QQuickWidget view;
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/startup_peer.qml")));
    view.resize(1280, 800);
    view.show();
    return app.exec();
}
