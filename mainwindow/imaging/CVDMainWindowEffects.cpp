// Imaging family: how an image command block reaches the selected image (directly, in the
// progress bracket, or through the preview throttle and the worker), the effect-code
// table and the one-parameter effects.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "EngineCodes.h"
#include "ImagingCommon.h"

#include "CEffectPreviewThrottle.h"
#include "CImageCommandBlock.h"
#include "CImageWorker.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "EffectCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QTimer>

namespace {

constexpr int EditingProperty = 101;
constexpr int ProgressEnd = 2;
using Imaging::Confirm;
const QString Cancel = QStringLiteral("cancel");
const QString Preview = QStringLiteral("preview");
const QString FrostedGlassPage = QStringLiteral("VdObjectFrostedGlass.qml");

} // namespace

void CVDMainWindow::setImageProperty(const QByteArray& block, const QString& action)
{
    if (!d->m_framework)
        return;
    if (CVDRootObject* object = Imaging::firstSelected(GetCurrentPage()))
        sendImageCommand(object, Imaging::EffectProperty, block, true, action == Confirm);
}

bool CVDMainWindow::sendImageCommand(CVDRootObject* object, int code, const QByteArray& block, bool flag, bool bracket)
{
    if (!object)
        return false;
    if (!bracket || !d->m_framework)
        return object->SetSpecialProperty(code, block, flag);
    // The progress callback reads the flag: it must rise before the start and fall after the end.
    d->m_asyncImageProcessing = true;
    d->m_framework->notifyProgress(0, 0, ProgressStart);
    const bool result = object->SetSpecialProperty(code, block, flag);
    d->m_framework->notifyProgress(0, 0, ProgressEnd);
    d->m_asyncImageProcessing = false;
    return result;
}

void CVDMainWindow::closeEffectDialog(const QString& action, const QString& closeQmlName)
{
    if (action != Confirm && action != Cancel)
        return;
    // The frosted glass dialog closes itself.
    if (!closeQmlName.isEmpty() && closeQmlName != FrostedGlassPage)
        closeDialog(closeQmlName, QVariantMap());
    QCoreApplication::processEvents();
}

void CVDMainWindow::registerImageEffectTypes() { EffectCodes::registerAll(d->m_effectTypes); }

int CVDMainWindow::getEffectType(const QString& effectId) const
{
    const auto found = d->m_effectTypes.find(effectId);
    return found == d->m_effectTypes.end() ? -1 : found->second;
}

void CVDMainWindow::doImageEffect(
    const QString& strEffectId, int iPara, const QString& action, const QString& closeQmlName)
{
    const int code = getEffectType(strEffectId);
    // An id missing from the table would otherwise be read as code 0 and grey the picture.
    if (code < 0 || !d->m_framework)
        return;
    closeEffectDialog(action, closeQmlName);
    CImageCommandBlock block(code, strEffectId, action);
    block << qint32(iPara);
    setImagePropertyForEffect(block.bytes(), action, false);
}

void CVDMainWindow::setImagePropertyForEffect(const QByteArray& block, const QString& action, bool lazy)
{
    CEffectPreviewThrottle& throttle = CEffectPreviewThrottle::instance();
    if (!lazy) {
        const bool wait = action == Confirm;
        if (wait)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        setImageProperty(block, action);
        if (wait)
            QApplication::restoreOverrideCursor();
        return;
    }
    if (action.toLower() != Preview) {
        if (d->m_imageWorker)
            d->m_imageWorker->waitFinished();
        setImageProperty(block, action);
        throttle.reset();
        return;
    }
    if (!d->m_framework)
        return;
    throttle.offer(block, CEffectPreviewThrottle::now());
    QTimer::singleShot(throttle.intervalMs(), this, &CVDMainWindow::timerImagePropertyForEffectLazy);
}

void CVDMainWindow::timerImagePropertyForEffectLazy()
{
    CEffectPreviewThrottle& throttle = CEffectPreviewThrottle::instance();
    if (throttle.tick(CEffectPreviewThrottle::now()) == CEffectPreviewThrottle::Tick::Wait) {
        QTimer::singleShot(throttle.intervalMs(), this, &CVDMainWindow::timerImagePropertyForEffectLazy);
        return;
    }
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object)
        return;
    QByteArray block;
    if (throttle.takeForApply(&block) && d->m_imageWorker)
        d->m_imageWorker->process(object, block);
}

void CVDMainWindow::doActivateImageEditing(bool bActive)
{
    CVDRootObject* object = getSelectedObject();
    if (!object)
        return;
    CVDRootObject* painted = d->m_graphicsView ? d->m_graphicsView->getPainterObject() : nullptr;
    if (object->GetType() != ObjectType::Image)
        return;
    if (bActive) {
        QByteArray empty;
        QDataStream stream(&empty, QIODevice::ReadOnly);
        object->SetSpecialProperty(EditingProperty, stream, false);
        return;
    }
    if (!painted) {
        if (IVdPage* page = GetCurrentPage())
            page->setEditingObject(nullptr, true);
    }
}

void CVDMainWindow::setMousePress(bool buttonState)
{
    d->m_mousePressFlag = buttonState;
    if (buttonState)
        emit notifyClickCanvas();
}

QColor CVDMainWindow::colorFromCMYK(double c, double m, double y, double k) const
{
    return QColor::fromCmykF(qBound(0.0, c, 1.0), qBound(0.0, m, 1.0), qBound(0.0, y, 1.0), qBound(0.0, k, 1.0), 1.0);
}

