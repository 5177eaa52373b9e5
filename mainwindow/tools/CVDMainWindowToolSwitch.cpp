// Tools family: what the tool commands share after a switch (cursor, the sign-or-bezier
// flag, deform handles), the adjust-pen list and the load-completion callbacks.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"

#include <QDebug>

namespace {

// Keeps the window in step with the active tool and with finished loads. After a switch, the
// cursor and the sign-or-bezier flag are renewed before listeners are told, and deform modes are
// turned into a pattern of enabled object handles. The adjust-pen list is filled from a fixed
// table with translated texts. Load callbacks run the window's own after-load work and then a
// single armed callback, which has to be set before the load completes and is used up by the first
// completion.
constexpr int kRotationHandle = 2;
constexpr int kFirstSizeHandle = 20;
constexpr int kLastSizeHandle = 27;

// The size handles 20 to 27 each deform mode keeps on.
QList<int> enabledHandles(const QString &mode)
{
    if (mode == QLatin1String("deform"))
        return {20, 21, 23, 26};
    if (mode == QLatin1String("free_stretch"))
        return {20, 21, 22, 23, 24, 25, 26, 27};
    if (mode == QLatin1String("horizontal_stretch"))
        return {22, 27};
    if (mode == QLatin1String("vertical_stretch"))
        return {24, 25};
    // An unknown mode keeps no size handle at all, so checkAndSetDeformHandles asks isDeformMode
    // before it uses this list.
    return {};
}

bool isDeformMode(const QString &mode)
{
    // Must name the same modes as enabledHandles: a mode added only here would get all eight size
    // handles disabled, one added only there would be ignored.
    return mode == QLatin1String("deform") || mode == QLatin1String("free_stretch")
        || mode == QLatin1String("horizontal_stretch") || mode == QLatin1String("vertical_stretch");
}

struct AdjustPenRow {
    const char *activeIcon;
    const char *icon;
    const char *toolTextId;
    const char *toolText;
    const char *family;
    const char *key;
    const char *tipTextId;
    const char *tipText;
};

// Row order is the order in the list, and buildAdjustPenModel checks the first row. The family
// ends up under "type" and the key under "erase_type"; the last two rows belong to "erase" instead
// of "graffito".
const AdjustPenRow AdjustPens[] = {
    {"active_graffiti_shiatsu.svg", "graffiti_shiatsu.svg", "IDS_SELECT_ACUPRESSSUREPEN", "acupressure pen", "graffito",
     "finger", "IDS_SELECT_ACUPRESSSURE", "acupressure"},
    {"active_graffiti_brighten.svg", "graffiti_brighten.svg", "IDS_SELECT_BRIGHTENPEN", "bright pen", "graffito",
     "bright", "IDS_SELECT_BRIGHTEN", "bright"},
    {"active_graffiti_darken.svg", "graffiti_darken.svg", "IDS_SELECT_DARKENPEN", "darken pen", "graffito", "dark",
     "IDS_SELECT_DARKEN", "darken"},
    {"blur_2x.svg", "blur_2x.svg", "IDS_MODEL_EFFECT_BLUR_PEN", "blur pen", "graffito", "blur_filter",
     "IDS_MODEL_EFFECT_BLUR", "blur"},
    {"sharpen_2x.svg", "sharpen_2x.svg", "IDS_MODEL_EFFECT_SHARPEN_PEN", "sharpen brush", "graffito", "sharp_filter",
     "IDS_MODEL_EFFECT_SHARPEN", "sharp"},
    {"active_graffiti_clone.svg", "graffiti_clone.svg", "IDS_SELECT_CLONEPEN", "clone pen", "graffito", "clone",
     "IDS_SELECT_CLONE", "clone"},
    {"active_graffiti_select.svg", "graffiti_select.svg", "IDS_SELECT_SELECTPEN", "selection pen", "graffito", "select",
     "IDS_SELECT_SELECT", "select"},
    {"active_graffiti_eraser.svg", "graffiti_eraser.svg", "IDS_SELECT_ERASERPEN", "erase pen", "graffito", "erase",
     "IDS_OBJECT_PHOTO_ERASER", "erase"},
    {"active_graffiti_restore.svg", "graffiti_restore.svg", "IDS_OBJECT_PHOTO_RECOVERY_PEN", "recovery pen", "erase",
     "restore", "IDS_OBJECT_PHOTO_RECOVERY", "recovery"},
    {"active_graffiti_clean.svg", "graffiti_clean.svg", "IDS_SELECT_CLEAN_PEN", "clean pen", "erase", "clean",
     "IDS_SELECT_CLEAN", "clean"},
};

} // namespace

// toolCode only picks the cursor. The flag is worked out from the framework's current tool, so the
// framework must have switched before this is called.
void CVDMainWindow::doAfterToolChanged(int toolCode)
{
    if (d->m_graphicsView && toolCode == ToolCode::Hand)
        d->m_graphicsView->setCursor(Qt::OpenHandCursor);
    else
        setCustomCursor(QStringLiteral("select"), 0);
    CVDRootObject *object = getSelectedObject();
    d->m_isSignOrBezierpen = false;
    const int current = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    qDebug().noquote().nospace() << "-------- Tool Changed, pObjTem : " << static_cast<void *>(object) << ", toolType : " << current;
    // Tool and object must agree: a bezier object needs the BezierPen tool, and a math object of
    // another subtype needs Sign. A bezier object under the Sign tool leaves the flag false.
    if ((current == ToolCode::Sign || current == ToolCode::BezierPen) && object && object->GetType() == ObjectType::MathObject) {
        if (object->GetSubType() == ObjectType::BezierPen)
            d->m_isSignOrBezierpen = current == ToolCode::BezierPen;
        else
            d->m_isSignOrBezierpen = current == ToolCode::Sign;
    }
    // Comes last so that directly connected slots already read the new flag.
    emit toolOrObjectChanged();
}

void CVDMainWindow::checkAndSetDeformHandles(CVDRootObject *object, const QString &mode)
{
    if (!object)
        return;
    // Done for every mode, even an unknown one, and not undone here; setStretchMode calls
    // restoreObjectHandles when stretching ends.
    object->setHandlesDisable(kRotationHandle, true);
    if (isDeformMode(mode)) {
        const QList<int> enabled = enabledHandles(mode);
        // Each size handle is set either way, so none stays on from the previous mode. With
        // "horizontal_stretch", 22 and 27 are enabled and the other six disabled.
        for (int handle = kFirstSizeHandle; handle <= kLastSizeHandle; ++handle)
            object->setHandlesDisable(handle, !enabled.contains(handle));
    }
    object->updataHandlePosition();
}

void CVDMainWindow::doColorSucker(const QString &opkey)
{
    if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
        pad->doColorSucker(opkey);
}

void CVDMainWindow::buildAdjustPenModel()
{
    if (!d->m_adjustPenListModel)
        return;
    // The model stores finished strings, so texts in another language appear only after the list
    // is built again.
    CVDTranslator *translator = CVDTranslator::GetInstance();
    QVariantList rows;
    bool first = true;
    for (const AdjustPenRow &pen : AdjustPens) {
        rows.append(QVariantMap{
            {QStringLiteral("btnChecked"), first},
            {QStringLiteral("activeicon"), QLatin1String(pen.activeIcon)},
            {QStringLiteral("icon"), QLatin1String(pen.icon)},
            {QStringLiteral("tooltext"), translator->getString(QLatin1String(pen.toolTextId), QLatin1String(pen.toolText))},
            {QStringLiteral("type"), QLatin1String(pen.family)},
            {QStringLiteral("erase_type"), QLatin1String(pen.key)},
            {QStringLiteral("tiptext"), translator->getString(QLatin1String(pen.tipTextId), QLatin1String(pen.tipText))},
        });
        first = false;
    }
    // Without the clear, a second call would add the same pens twice.
    d->m_adjustPenListModel->clear();
    d->m_adjustPenListModel->append(rows);
}

std::function<void(bool)> CVDMainWindow::makeDocumentLoadCallback(const QString &path, bool a, bool b, int c)
{
    // The path is captured by value because the caller's string may be gone when the load ends.
    // The window is captured as a bare pointer and must outlive the callback.
    return [this, path, a, b, c](bool ok) {
        handle_for_afterLoadImage(ok, path, a, b, c);
        // Runs after the window's own handling, and for a failed load too, with ok false.
        fireAfterOpenCallback(ok);
    };
}

std::function<void(bool)> CVDMainWindow::makePictureLoadCallback(const QString &path, bool a)
{
    return [this, path, a](bool ok) {
        handle_for_afterLoadImage(ok, path, a, true, 0);
        fireAfterOpenCallback(ok);
    };
}

void CVDMainWindow::armAfterOpenCallback(std::function<void(bool)> callback)
{
    // There is one slot: arming again replaces a callback that has not fired, and an empty
    // function disarms it.
    d->m_afterOpenCallback = std::move(callback);
    d->m_afterOpenPending = bool(d->m_afterOpenCallback);
}

void CVDMainWindow::fireAfterOpenCallback(bool ok)
{
    if (!d->m_afterOpenPending)
        return;
    // Taken out and disarmed first: the callback may open a document and arm a new one.
    std::function<void(bool)> callback = std::move(d->m_afterOpenCallback);
    // A moved-from std::function has an unspecified content, so it is emptied explicitly.
    d->m_afterOpenCallback = nullptr;
    d->m_afterOpenPending = false;
    if (callback)
        callback(ok);
}

