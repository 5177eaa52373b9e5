// Imaging family: the focus blur command and the guide record its image draws from.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "ImagingCommon.h"

#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "FocusBlurRecord.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGraphicsScene>
#include <QtDebug>

// Runs the dialog's focus blur on the selected image and keeps the figures its guide is drawn
// from. doFocusBlur measures the picture on confirm only, sends the parameters as one block and
// repaints the scene when the object accepts it. A preview also stores a guide record in the
// object's data pointer, which getFocusBlurGuide later turns back into a map. Without a visible
// selected image, the command does nothing and the query returns an empty map.
void CVDMainWindow::doFocusBlur(const QVariantMap& parameters)
{
    qDebug() << "CVDMainWindow::doFocusBlur()";
    IVdPage* page = GetCurrentPage();
    CVDRootObject* object = Imaging::visibleSelectedImage(page);
    if (!object)
        return;
    QString action = parameters.value(QStringLiteral("doFlag")).toString();
    bool tooBig = false;
    if (action == Imaging::confirmAction()) {
        const QSize pixels = object->getImageSize();
        // 64-bit: a 32-bit product of a huge picture turns negative and would pass.
        tooBig = qint64(pixels.width()) * pixels.height() > FocusBlurRecord::MaxPixels;
        if (tooBig)
            action = QStringLiteral("cancel");
    }
    if (object->SetSpecialProperty(Imaging::EffectProperty, FocusBlurRecord::block(parameters, action), true)) {
        if (QGraphicsScene* scene = page->getScene())
            scene->update();
    }
    // The flag is needed because action already reads "cancel" here, just as if the user had
    // cancelled.
    if (tooBig)
        showInformationBox(CVDTranslator::GetInstance()->getString(
            QStringLiteral("IDS_BIGIMAGE_ISNOT_SUPPORTED"), QStringLiteral("Focus blur: Big image is not supported.")));
    // A preview leaves here, so eventTransparent is set only by the other actions, a refused
    // confirm included.
    if (action == QLatin1String("preview")) {
        object->getDataPtr() = FocusBlurRecord::guide(parameters, object->getSize());
        return;
    }
    if (d->m_framework)
        d->m_framework->setValue(QStringLiteral("eventTransparent"), QStringLiteral("enable"));
}

QVariantMap CVDMainWindow::getFocusBlurGuide()
{
    CVDRootObject* object = Imaging::visibleSelectedImage(GetCurrentPage());
    return object ? FocusBlurRecord::values(object->getDataPtr()) : QVariantMap();
}
