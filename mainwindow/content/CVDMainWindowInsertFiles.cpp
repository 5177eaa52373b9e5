// Content family: objects from files (sounds, stickers) and the special kinds (speech
// bubbles, fire, candles), the drop position, and selecting what an add-file insertion made.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "FileDialogs.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformPaths.h"

#include <QDataStream>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QRandomGenerator>

#include <memory>

namespace {

// Creates sounds, stickers, bubbles and flames and gives them to the current page, and keeps the
// small state that goes with inserting: drop position, dropped file name and add-file flag. A new
// object is owned by a unique_ptr until the page's addObject returns true; only then is it
// released, made visible where the method does so, and for sounds passed on to the selection step.
// The flag and the mask settings live in the run cache, so they carry over from one call to the
// next until they are changed.
constexpr int BubbleKindProperty = 5001;
constexpr int BubbleSpread = 20;
constexpr int BubbleStep = 15;
// With a step of 15 and a spread of 20, the random shift runs from -150 to 15 * 19 - 150 = 135
// pixels around the centre.
constexpr int BubbleOffset = 150;
const QString AddPhotoSheet = QStringLiteral("./pad/VdMeAddPhotoImageBtoomSheetPC.qml");

} // namespace

void CVDMainWindow::showInsertReadError(const QString &path)
{
    // The path is filled into its own piece before joining, so markers in the translated text are
    // left as they are.
    showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE"),
                      translated("IDS_MSGBOX_ERRORREAD") + translated(" %1", " %1").arg(path),
                      QStringLiteral("warning"), true);
}

// The file path is turned into a local one first, and the directory setting is given it before
// loading, so this happens even for a file that then fails to load.
void CVDMainWindow::doInsertSoundFile(const QString &strFilePath, const QString &strBaseName)
{
    if (strFilePath.isEmpty() || !d->m_framework)
        return;
    const QString path = PlatformPaths::toLocalPath(strFilePath);
    setAppSaveDir(path);
    std::unique_ptr<CVDRootObject> object(d->m_framework->createObject(ObjectType::Sound, -1, false, nullptr));
    if (!object)
        return;
    if (!object->loadFromFile(path)) {
        showInsertReadError(path);
        return;
    }
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    if (object->getOtherParams(QStringLiteral("object_name")).toString().isEmpty() && !strBaseName.isEmpty())
        object->setOtherParams(QStringLiteral("object_name"), strBaseName);
    // The plain pointer is kept because the unique_ptr is empty after release(), while visibility
    // and selection still need the object.
    CVDRootObject *added = object.get();
    if (!page->addObject(added, page->getPageRect().center(), true, true))
        return;
    object.release();
    added->setVisible(true, false);
    selectInsertedObject(added, true);
}

void CVDMainWindow::doInsertSoundFile()
{
    const QString path = FileDialogs::getOpenFileName(this, translated("IDS_FILE_OPEN", "Open"), getAppSaveDir(),
                                                      QStringLiteral("Audio (*.mp3 *.wav)"));
    // A cancelled dialog returns an empty path, and nothing is inserted.
    if (!path.isEmpty())
        doInsertSoundFile(path, QFileInfo(path).baseName());
}

void CVDMainWindow::doInsertSticker()
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!platform)
        return;
    // Runs once a picture has been chosen and therefore fetches page and framework afresh. A
    // missing framework yields a null object and so ends in the same read error as a bad file.
    platform->GetAlbumImage(0, [this](const QString &path) {
        IVdPage *page = GetCurrentPage();
        std::unique_ptr<CVDRootObject> object(
            d->m_framework ? d->m_framework->createObjectFromFile(ObjectType::Image, path, -1, true, nullptr) : nullptr);
        if (!object) {
            showInsertReadError(path);
            return;
        }
        if (!page || !page->addObject(object.get(), getObjInsertPos(), true, true))
            return;
        CVDRootObject *added = object.release();
        added->setVisible(true, false);
        emit objectSelectionChanged(QStringLiteral("sticker"));
    });
}

// Sets the default bubble kind before creating the object, so the default is already in place at
// creation. The new object is not selected here.
void CVDMainWindow::insertBubble()
{
    if (!d->m_framework)
        return;
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << qint32(ObjectSubType::SpeechBubble);
    QDataStream value(bytes);
    d->m_framework->setDefaultSpecialProperty(ObjectType::ChemistryObject, BubbleKindProperty, value, false);
    std::unique_ptr<CVDRootObject> object(
        d->m_framework->createObject(ObjectType::ChemistryObject, ObjectSubType::SpeechBubble, true, nullptr));
    IVdPage *page = GetCurrentPage();
    if (!object || !page)
        return;
    QPointF position;
    if (d->m_graphicsView) {
        // The uneven margins, 20 at the left and top against 40 at the right and bottom, move the
        // centre 10 pixels up and left of the true middle.
        const QPointF c = QRectF(d->m_graphicsView->rect().adjusted(20, 20, -40, -40)).center();
        const int r = QRandomGenerator::global()->bounded(BubbleSpread);
        const QSizeF size = object->getSize();
        // Half the object's size is subtracted, so the shifted point is the bubble's centre and
        // the computed one its top left corner.
        position = d->m_graphicsView->mapToScene(QPoint(int(c.x() + BubbleStep * r - BubbleOffset - size.width() / 2),
                                                     int(c.y() + BubbleStep * r - BubbleOffset - size.height() / 2)));
    }
    if (page->addObject(object.get(), position, true, true))
        object.release();
}

void CVDMainWindow::insertFire(bool isCandle)
{
    if (d->m_framework) {
        std::unique_ptr<CVDRootObject> object(
            d->m_framework->createObject(isCandle ? ObjectType::Candle : ObjectType::Fire, -1, true, nullptr));
        IVdPage *page = GetCurrentPage();
        // The conditions run from left to right, so addObject is reached only with both object and
        // page present; when it refuses, the unique_ptr deletes the object at the end of the
        // block.
        if (object && page && page->addObject(object.get(), getObjInsertPos(), true, true))
            object.release()->setVisible(true, false);
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    }
}

// The id is the object's address as text, valid only while the object lives, so the handler has to
// use it before the object can be deleted.
void CVDMainWindow::replaceObjectImage(const QString &strFileName)
{
    if (CVDRootObject *object = getSelectedObject()) {
        const QString objId = QString::number(reinterpret_cast<quintptr>(object));
        QString file = strFileName;
        // value() reads the flag without creating the entry; an absent flag counts as false and
        // the file is used as given.
        if (d->m_runCache.value(QStringLiteral("bMask")).toBool()) {
            const QFileInfo info(strFileName);
            file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
            d->m_runCache.insert(QStringLiteral("MaskFile"), QString());
            d->m_runCache.insert(QStringLiteral("bMask"), false);
        }
        OnDownloadResult(file, objId, QStringLiteral("replaceImg"), QString());
    }
    closeDialog(AddPhotoSheet, QVariantMap());
}

// Without a view there is no mapping to the scene: the call returns false and the earlier position
// stays stored.
bool CVDMainWindow::setImgInsertPos(int x, int y)
{
    if (!d->m_graphicsView)
        return false;
    d->m_imgInsertPos = d->m_graphicsView->mapToScene(QPoint(x, y));
    return true;
}

void CVDMainWindow::clearImgInsertPos() { d->m_imgInsertPos = QPointF(0, 0); }

void CVDMainWindow::setDropImageName(const QString &DropImageName)
{
    // Only forward slashes split the path, and a text ending in one leaves an empty name.
    d->m_dropImageName = DropImageName.mid(DropImageName.lastIndexOf(QLatin1Char('/')) + 1);
}

void CVDMainWindow::setAddFile(bool on)
{
    d->m_runCache.insert(QStringLiteral("bAddFile"), on);
}

// In add-file mode the object is selected through the page and also on its graphics item, if it
// has one. An empty selection leaves the layer list's current entry as it was.
void CVDMainWindow::selectInsertedObject(CVDRootObject *object, bool)
{
    IVdPage *page = GetCurrentPage();
    if (!object || !page)
        return;
    if (d->m_runCache.value(QStringLiteral("bAddFile")).toBool()) {
        page->selectObject(object);
        if (QGraphicsItem *item = object->GetGraphicsItemPtr())
            item->setSelected(true);
    }
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    if (!selected.isEmpty())
        setObjLayerListCurrent(selected.last());
}

void CVDMainWindow::setObjFromType(const QString &, const QString &)
{
    // The window holds no element object that an origin record could go to.
}
