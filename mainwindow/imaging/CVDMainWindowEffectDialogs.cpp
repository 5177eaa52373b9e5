// Imaging family: opening the effect and adjustment dialogs, after the size checks.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CVDAppSetting.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "IFramework.h"
#include "IVdPage.h"

namespace {

// Compared with >=, so a count of exactly 1e9, such as 40000 x 25000, is already refused.
constexpr double TooManyPixels = 1e9;
const QString FocusBlurId = QStringLiteral("e-d-3");

struct FullWindowEffect {
    const char* id;
    const char* page;
    double question; // 0: never asks
};

// Searched by exact id; an id without a row opens nothing. A question value is the first count
// that asks: 3240000 is 1800 x 1800, so that size asks while 1799 x 1800 (3238200) opens at once.
const FullWindowEffect FullWindowEffects[] = {
    { "e-9-2", "VdObjectFrostedGlass.qml", 0 },
    { "e-d-5", "VdObjectLinearBlur.qml", 0 },
    { "e-h-1", "VdObjectBrushSmudge.qml", 3240000 },
    { "e-h-2", "VdObjectColoredPencil.qml", 4000000 },
    { "e-i-1", "VdObjectAddNoise.qml", 0 },
    { "e-i-2", "VdObjectReduceNoise.qml", 0 },
    { "e-j-2", "VdObjectStereographicProjection.qml", 0 },
    { "e-k-1", "VdObjectTricolorPoster.qml", 2560000 },
    { "e-l-1", "VdObjectHalftone.qml", 4000000 },
    { "e-l-2", "VdObjectSquareLattice.qml", 0 },
    { "e-o-1", "VdObjectRepairDocument.qml", 0 },
};

// Placed at the window's right edge: x = W - right r, y, width and height in units of r.
struct AnchoredEffect {
    const char* id;
    const char* page;
    float right, y, width, height;
};

// With r = 1 in a window 1920 wide, "e-d-4" starts at x = 1920 - 720 = 1200 and ends at 1560. With
// r = 1.5 it starts at 840, at y = 132, and measures 540 x 405.
const AnchoredEffect AnchoredEffects[] = {
    { "e-d-4", "VdObjectRadialBlur.qml", 720, 88, 360, 270 },
    { "e-j-1", "VdObjectCircleTransform.qml", 760, 88, 400, 350 },
    { "e-d-3", "VdObjectSettingEffectFocusBlur.qml", 795, 96, 420, 540 },
};

QString text(const char* id, const char* fallback)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QString::fromUtf8(fallback));
}

} // namespace

// The first selected object when there is one and it is visible, with the pixel count an
// effect would process: the selection's when there is one, else the object's size.
static CVDRootObject* effectTarget(CVDMainWindow* window, QVariantMap& selectionInfo, double* pixels)
{
    IVdPage* page = window->GetCurrentPage();
    // Without a page the list is empty, and the isEmpty() test below keeps first() from being
    // called on it.
    const QList<CVDRootObject*> selected = page ? page->getSelectedObjects() : QList<CVDRootObject*>();
    CVDRootObject* object = selected.isEmpty() ? nullptr : selected.first();
    if (!object || !object->isVisible())
        return nullptr;
    // The map is the window's own, passed by reference, so the added zero stays there after the
    // call.
    if (!selectionInfo.contains(QStringLiteral("pixels")))
        selectionInfo.insert(QStringLiteral("pixels"), 0);
    // Zero means no selection. A selection of 5000 pixels on a 2000 x 1000 object gives 5000;
    // without one the result is 2000000. The output is written only when an object is returned.
    const double selection = selectionInfo.value(QStringLiteral("pixels")).toDouble();
    const QSizeF size = object->getSize();
    *pixels = selection != 0 ? selection : size.width() * size.height();
    return object;
}

// Runs the checks from cheapest to most intrusive: a visible target, the hard limit, then the
// row's own question. The target is only tested here; the dialog is not given the object.
void CVDMainWindow::showSpecialEffectDialog(const QString& strEid)
{
    double pixels = 0;
    if (!effectTarget(this, d->m_selectionInfo, &pixels))
        return;
    if (pixels >= TooManyPixels) {
        showAlertDialog(text("IDS_SETUP_MSG_TITLE", "Message"),
            text("IDS_PHOTO_PIXELS_LARGE_INFO", "The image is too pixellate to apply the effect"),
            text("IDS_BTN_CONFIRM", "Confirm"), QString());
        return;
    }
    for (const FullWindowEffect& effect : FullWindowEffects) {
        if (strEid != QLatin1String(effect.id))
            continue;
        // The first test is needed because every count is >= 0, so rows with 0 would otherwise
        // always ask.
        if (effect.question > 0 && pixels >= effect.question) {
            const int answer = showMessage(text("IDS_SETUP_MSG_TITLE", "Message"),
                text("IDS_MSG_TEXT_PIXELS_LARGE_INFO",
                    "The picture pixel is high, and the loading speed will be "
                    "significantly affected. Continue processing? "),
                QStringLiteral("YESNO"), QStringLiteral("QUESTION"));
            // Anything but Yes leaves before the dialog opens, with the shortcuts still enabled.
            if (answer != CVDMsgBox::ResultYes)
                return;
        }
        showDialog(QLatin1String(effect.page), QString(), true, 0, 0, width(), height(), true);
        setShortcutEnabled(false);
        return;
    }
}

// Opens a small dialog beside the picture instead of one over the whole window, so its place is
// computed from the window width and the ratio r.
void CVDMainWindow::showSpecialEffectWithAnchorPoint(const QString& strEid)
{
    double pixels = 0;
    CVDRootObject* object = effectTarget(this, d->m_selectionInfo, &pixels);
    if (!object)
        return;
    // The rotation is merged before the size check, so it happens even when the effect is then
    // refused. The pixel count was taken before the merge.
    if (object->getRotate() != 0)
        doMergeRotationAttribute();
    // The focus blur has its own limit when it is confirmed.
    if (strEid != FocusBlurId && pixels >= TooManyPixels) {
        showAlertDialog(text("IDS_SETUP_MSG_TITLE", "Message"),
            text("IDS_PHOTO_PIXELS_LARGE_INFO", "The image is too pixellate to apply the effect"),
            text("IDS_BTN_CONFIRM", "Confirm"), QString());
        return;
    }
    for (const AnchoredEffect& effect : AnchoredEffects) {
        if (strEid != QLatin1String(effect.id))
            continue;
        const float r = CVDAppSetting::GetInstance()->getObjectWidthRatio();
        const float w = float(width());
        if (d->m_framework)
            d->m_framework->setValue(QStringLiteral("eventTransparent"), QStringLiteral("disable"));
        showDialog(QLatin1String(effect.page), QString(), false, int(w - effect.right * r), int(effect.y * r),
            int(effect.width * r), int(effect.height * r), true);
        setShortcutEnabled(false);
        return;
    }
}

// Makes no check of selection or size; a name that is not a key of the map does nothing.
void CVDMainWindow::openObjectPhotoFunc(const QString& funcName)
{
    static const QMap<QString, QPair<QString, QString>> Pages {
        { QStringLiteral("curve"), { QStringLiteral("VdObjectPhotoCurve.qml"), QStringLiteral("optype=bright") } },
        { QStringLiteral("hue"), { QStringLiteral("VdObjectPhotoHueSaturation.qml"), QString() } },
        { QStringLiteral("color balance"), { QStringLiteral("VdObjectPhotoColorBalance.qml"), QString() } },
    };
    const auto page = Pages.constFind(funcName);
    if (page != Pages.constEnd())
        showDialog(page->first, page->second, true, 0, 0, width(), height(), true);
}

void CVDMainWindow::doPreviewBlur(const QString& strEid)
{
    CVDRootObject* object = getSelectedObject();
    if (!object) {
        showMessage(text("IDS_MSGBOX_INFO_TITLE", "info"), text("IDS_BUTTON_IMAGEEDIT_WARNING", ""),
            QStringLiteral("OK"), QStringLiteral("WARNING"));
        return;
    }
    // The page gets the size of the image, not the object's size on the canvas. An 800 x 600 image
    // with id "e-d-5" gives "eid=e-d-5&imgWidth=800&imgHeight=600".
    const QSize size = object->getImageSize();
    const QString pageData
        = QStringLiteral("eid=%1&imgWidth=%2&imgHeight=%3").arg(strEid).arg(size.width()).arg(size.height());
    showDialog(QStringLiteral("VdObjectBlurPreview.qml"), pageData, true, 0, 0, width(), height(), true);
    setShortcutEnabled(false);
}
