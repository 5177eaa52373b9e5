#ifndef AIGCE2E_H
#define AIGCE2E_H

// Steps shared by the checks of the AI program: the page they work on and the AI tool bar.

#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CAITaskScheduler.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QColor>
#include <QImage>
#include <QtTest>

namespace AigcE2E {

inline CAITaskScheduler *scheduler()
{
    return CVDAppInstance::GetInstance()->getPadController()->aiTaskScheduler();
}

inline IVdPage *currentPage()
{
    IDocument *document = E2E::window()->framework()->getCurrentDocument();
    return document ? document->getCurrentPage() : nullptr;
}

// A new canvas holding one blue picture for the AI pages to work on.
inline void newCanvasWithPicture()
{
    QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
    QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
    QTRY_VERIFY(currentPage());
    QImage picture(QSize(300, 200), QImage::Format_ARGB32);
    picture.fill(QColor(40, 120, 200));
    CVDRootObject *object = E2E::window()->framework()->createObjectFromImage(3, picture, 0, true, currentPage());
    QVERIFY(object && currentPage()->addObject(object, QPointF(100, 100), false, false));
}

// The AI tool bar opened from its button, as a person would.
inline void openBar()
{
    QVERIFY(E2E::waitForItem(QStringLiteral("aigcConductButton")));
    QVERIFY(E2E::real::click(QStringLiteral("aigcConductButton")));
    QVERIFY(E2E::waitForItem(QStringLiteral("aigcBottomToolBar")));
}

// The settings dialog, a mode chosen and confirmed, as a person would.
inline void chooseMode(const QString &modeButton)
{
    QVERIFY(E2E::real::click(QStringLiteral("aigcSettings")));
    QVERIFY(E2E::waitForItem(QStringLiteral("aigcSettingDialog")));
    QVERIFY(E2E::real::click(modeButton));
    QVERIFY(E2E::real::click(QStringLiteral("aigcSettingOk")));
    QTRY_VERIFY(!E2E::item(QStringLiteral("aigcSettingDialog")));
}

} // namespace AigcE2E

#endif // AIGCE2E_H
