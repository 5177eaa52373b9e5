/*
 * Swaps the application's cursor for a straw picture and back, keeping a flag so that each set is
 * matched by one restore, at the latest in the destructor.
 */
#include "CVDAnimatedController.h"

#include "CVDAppSetting.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QUrl>

namespace {
constexpr int StrawSide = 32;
}

CVDAnimatedController::CVDAnimatedController(QObject *parent) : QObject(parent)
{
}

CVDAnimatedController::~CVDAnimatedController()
{
    // A dialog closed while picking leaves no straw behind.
    setStrawCursor(false);
}

void CVDAnimatedController::setStrawCursor(bool bSet)
{
    // Qt stacks override cursors: a second set without this check would need a second restore.
    if (bSet == m_straw)
        return;
    m_straw = bSet;
    if (!bSet) {
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QString folder = QUrl(CVDAppSetting::GetInstance()->getCommonSkinPath()).toLocalFile();
    QPixmap straw(folder + QStringLiteral("cursor/export_gif_straw.svg"));
    if (!straw.isNull())
        straw = straw.scaled(StrawSide, StrawSide);
    // The hot spot is the picture's lower-left corner.
    QGuiApplication::setOverrideCursor(QCursor(straw, 0, StrawSide));
}
