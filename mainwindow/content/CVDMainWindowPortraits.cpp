// Animated portraits: the panel's list, the frame commands sent to the selected portrait
// object, a frame opened as a document of its own, the picture-to-portrait conversion and
// the GIF export; the motion items' small helpers. And the puzzle page's native services
// (opening it, scaling large pictures, the save canvas, printing the saved collage and
// two folder pickers).
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "JsAnswer.h"
#include "CVDMsgBoxQueue.h"
#include "HeldObject.h"
#include "WindowNames.h"

#include "CSimpleImageProcessThread.h"

#include "CDrawPanel.h"
#include "CObjectListModel.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDSoundController.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "FileDialogs.h"
#include "FileDownloadController.h"
#include "FileUtil.h"
#include "GifAnimation.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "JsonFile.h"
#include "PlatformPaths.h"
#include "QImageEx.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTime>

namespace {

// Scoped: the window's shortcut table, which may share this source's batch, has a Copy and a Delete.
namespace PortraitCode {
// These numbers are the protocol with the portrait object, so they must not be renumbered. List,
// Frame, AddAfter, Copy, AddFromFile, Interval and PlayCount go through query and bring an answer;
// Goto, Rename, Delete and AnimationType go through set and bring none. Move is a set whose answer
// comes back in the same buffer.
enum : int {
    Goto = 5003,
    Rename = 5005,
    List = 5006,
    Frame = 5007,
    AnimationType = 5008,
    Delete = 5009,
    AddAfter = 5010,
    Copy = 5011,
    AddFromFile = 5014,
    Move = 5015,
    Interval = 5017,
    PlayCount = 5018
};
}

const QString ExportPortraitPage = QStringLiteral("VdExportPortrait.qml");
constexpr int GifColourDepth = 8;
// In the GIF format this disposal value clears a frame's area to the background before the next
// one is drawn, so transparent parts do not show the frame before.
constexpr int GifDisposeToBackground = 2;
// A serialised QImage takes at least its null marker; bounds the count of a list.
constexpr qint64 MinEntryBytes = 8;

// The address holds the position in the list, not a lasting id. Whenever positions shift, the
// stored addresses have to be made again, as deleteAnimatedPortraitFrame does.
QString thumbnailUrl(int index)
{
    return QStringLiteral("image://CodeImg/animatedportrait?portraitId=%1").arg(index);
}

// Field order and width must match what the object reads for the code. That is why callers cast to
// qint32, and why a bare bool, as in the List request, takes a single byte.
QByteArray block(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
}

// A query: the object answers into the request's buffer, read again from its start.
QByteArray query(CVDRootObject *object, int code, const QByteArray &request)
{
    // Works on a copy, because the object writes its answer over the request bytes and the
    // caller's array must stay as it is.
    QByteArray bytes = request;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    // A refusal gives an empty array. Reading from that sets the stream's status to an error,
    // which is how the readers below notice it without a separate flag.
    if (!object->GetSpecialProperty(code, stream))
        return QByteArray();
    return bytes;
}

void set(CVDRootObject *object, int code, const QByteArray &request)
{
    // A stream built on a constant array can only be read, so the object cannot answer here.
    // moveAnimatedPortrait needs an answer and therefore sets up its own buffer.
    QDataStream stream(request);
    object->SetSpecialProperty(code, stream, false);
}

int queryInt(CVDRootObject *object, int code, int fallback)
{
    const QByteArray answer = query(object, code, QByteArray());
    QDataStream stream(answer);
    qint32 value = 0;
    stream >> value;
    // The fallback is used when the answer is missing or shorter than four bytes. A real answer of
    // 0 is returned as 0.
    return stream.status() == QDataStream::Ok ? int(value) : fallback;
}

QImage queryFrame(CVDRootObject *object, int index)
{
    const QByteArray answer = query(object, PortraitCode::Frame, block([index](QDataStream &s) { s << qint32(index); }));
    QDataStream stream(answer);
    QImage image;
    stream >> image;
    // A null image stands for any failure, so callers have one thing to test.
    return stream.status() == QDataStream::Ok ? image : QImage();
}

// The list block: a count, then a name and a picture per portrait. Nothing on a bad block.
bool readPortraitList(QDataStream &stream, QList<QPair<QString, QImage>> &out)
{
    qint32 count = 0;
    stream >> count;
    // The count comes from the data, so it is held against the bytes that are left before the loop
    // trusts it. With 80 bytes left and 8 per entry, a count of 10 may pass and 11 is rejected,
    // which avoids a huge loop on a damaged block.
    const qint64 left = stream.device() ? stream.device()->bytesAvailable() : 0;
    if (stream.status() != QDataStream::Ok || count < 0 || count > left / MinEntryBytes)
        return false;
    // Entries are collected apart and handed over only at the end, so a block that breaks off in
    // the middle leaves the caller's list untouched.
    QList<QPair<QString, QImage>> entries;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        QImage image;
        stream >> name >> image;
        if (stream.status() != QDataStream::Ok)
            return false;
        entries.append({name, image});
    }
    out = entries;
    return true;
}

constexpr double ShadowBlurRadius = 8;
// One channel value, not a full colour: getShadowImage uses it for red, green and blue alike,
// which gives a dark grey of 51 in each.
constexpr QRgb ShadowGrey = 0x33;
const QString PuzzlePage = QStringLiteral("PuzzleMain.qml");
const QString CreativeKind = QStringLiteral("puzzle_creative");

QString dataPath()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false);
}

QString templateFolder()
{
    return dataPath() + QStringLiteral("puzzle_creative/template/");
}

// The local copy of a template picture: the address's last path component in the
// template folder, or "" when the address names no safe file.
QString templateCopyOf(const QString &url)
{
    const QString name = urlFileName(url);
    return name.isEmpty() ? QString() : templateFolder() + name;
}

QString text(const char *id, const char *fallback)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}

} // namespace

// Null covers both an empty selection and an object of another type, so the portrait commands
// below can simply return on null.
CVDRootObject *CVDMainWindow::selectedPortrait()
{
    CVDRootObject *object = getSelectedObject();
    return object && object->GetType() == ObjectType::AnimatedPortrait ? object : nullptr;
}

// Reads "[new index, picture,] list" and rebuilds the panel's list from it.
bool CVDMainWindow::takePortraitAnswer(const QByteArray &answer, bool withNewPortrait, QImage *image)
{
    QDataStream stream(answer);
    qint32 newIndex = -1;
    QImage picture;
    // Only the commands that add a portrait answer with an index and a picture ahead of the list.
    // Passing the wrong flag would read the list from the wrong place.
    if (withNewPortrait)
        stream >> newIndex >> picture;
    QList<QPair<QString, QImage>> entries;
    // Everything is read and checked before a member changes, so a bad or empty answer leaves the
    // panel's list and the edited index as they were.
    if (stream.status() != QDataStream::Ok || !readPortraitList(stream, entries))
        return false;
    if (withNewPortrait)
        d->m_vpEditedPortrait = newIndex;
    // A caller may pass null when it does not need the picture, as the copy, move and
    // add-from-file commands do.
    if (image)
        *image = picture;
    d->m_animatedPortraitList.clear();
    for (int i = 0; i < entries.size(); ++i)
        d->m_animatedPortraitList.append(QVariantMap{{QStringLiteral("name"), entries.at(i).first},
                                                  {QStringLiteral("thumbnailurl"), thumbnailUrl(i)},
                                                  {QStringLiteral("thumbnail"), entries.at(i).second}});
    emit animatedPortraitListChanged();
    return true;
}

void CVDMainWindow::loadSelectedPortrait(CVDRootObject *portrait)
{
    if (!portrait || portrait->GetType() != ObjectType::AnimatedPortrait)
        return;
    // Rebuilds the panel's list for the newly selected object. The List request carries false here
    // and true in exportAnimatedPortrait, which is the only difference between the two requests.
    takePortraitAnswer(query(portrait, PortraitCode::List, block([](QDataStream &s) { s << false; })), false, nullptr);
    QString json;
    portrait->GetSettingJson(json);
    const QJsonArray settings = QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("settings")).toArray();
    // Picks the animation type out of the object's settings: an entry with id "idAnimatedType" and
    // value 2 sets the type to 2. Going through QVariant accepts the value as a number or as text,
    // and the signal is sent only if the type differs.
    for (const QJsonValue &setting : settings) {
        if (setting.toObject().value(QStringLiteral("id")).toString() == QLatin1String("idAnimatedType")
            && setting.toObject().value(QStringLiteral("value")).toVariant().toInt() != d->m_vpAnimatedType) {
            d->m_vpAnimatedType = setting.toObject().value(QStringLiteral("value")).toVariant().toInt();
            emit vpAnimatedTypeChanged();
        }
    }
    // The index may stem from another portrait with more frames. Index 7 with a list of 3 goes
    // back to 0, while index 2 stays.
    if (animatedPortraitIndex() < 0 || animatedPortraitIndex() >= d->m_animatedPortraitList.size())
        setAnimatedPortraitIndex(0);
}

void CVDMainWindow::loadSelectedSound(CVDRootObject *sound)
{
    QString json;
    if (sound && d->m_soundController && sound->GetSettingJson(json))
        d->m_soundController->loadSettings(json);
}

void CVDMainWindow::startPortraitEditing(const QImage &image)
{
    // Editing mode is switched on first, so the current list index is remembered before opening
    // the document can change it.
    setIsVPEditing(true);
    openPortraitDocument(image);
}

// The object makes a new frame after the current one and answers with its index, its picture and
// the new list. takePortraitAnswer stores the index as the edited portrait, and the picture is
// then opened for editing.
void CVDMainWindow::newAnimatedPortrait()
{
    CVDRootObject *portrait = selectedPortrait();
    if (!portrait || !d->m_framework || !d->m_framework->getCurrentDocument())
        return;
    const int index = animatedPortraitIndex();
    QImage image;
    if (!takePortraitAnswer(query(portrait, PortraitCode::AddAfter, block([index](QDataStream &s) { s << qint32(index); })), true,
                            &image))
        return;
    // Remembers the current view's place in the view list and the portrait object before the new
    // document opens, since afterwards the current view and selection can be different ones.
    d->m_portraitReturnViewIndex = int(d->m_viewList.indexOf(d->m_graphicsView));
    d->m_animatedPortraitObject = portrait;
    startPortraitEditing(image);
}

void CVDMainWindow::newAnimatedPortraitFromFile()
{
    CVDRootObject *portrait = selectedPortrait();
    if (!portrait)
        return;
    const QString path = FileDialogs::getOpenFileName(
        this, translated("IDS_FILE_OPEN", "Open"), getAppSaveDir(),
        QStringLiteral("%1 (*.jpg *.svg *.jpeg *.jfif *.bmp *.png *.webp)").arg(translated("IDS_IMAGE_FILE", "Image Files")));
    const int index = animatedPortraitIndex();
    // The new picture is not wanted, hence the null: a frame from a file joins the list without
    // being opened for editing.
    takePortraitAnswer(query(portrait, PortraitCode::AddFromFile, block([index, path](QDataStream &s) { s << qint32(index) << path; })),
                       true, nullptr);
}

void CVDMainWindow::copyAnimatedPortrait(int nIndex)
{
    CVDRootObject *portrait = selectedPortrait();
    if (!portrait)
        return;
    // The request holds the frame to copy first and the current frame second; the object reads
    // them in that order.
    const int current = animatedPortraitIndex();
    takePortraitAnswer(
        query(portrait, PortraitCode::Copy, block([nIndex, current](QDataStream &s) { s << qint32(nIndex) << qint32(current); })),
        true, nullptr);
}

void CVDMainWindow::delAnimatedPortrait(int nIndex)
{
    // The question is answered later, so the portrait is kept in a holder and tested again in the
    // callback. If it is gone by then, Yes deletes nothing.
    const HeldObject asked = selectedPortrait();
    if (!asked)
        return;
    CVDMsgBoxQueue::instance()->ask({translated("IDS_MSGBOX_WARN_TITLE", ""), translated("IDS_VP_PORTRAIT_DEL", ""),
                                     CVDMsgBox::ButtonsYesNoCancel, CVDMsgBox::IconQuestion},
                                    this, [this, asked, nIndex](int answer) {
                                        if (answer == CVDMsgBox::ResultYes && asked)
                                            deleteAnimatedPortraitFrame(asked, nIndex);
                                    });
}

void CVDMainWindow::deleteAnimatedPortraitFrame(CVDRootObject *portrait, int nIndex)
{
    set(portrait, PortraitCode::Delete, block([nIndex](QDataStream &s) { s << qint32(nIndex); }));
    // The list is shortened here instead of being asked for again, since a delete sent through set
    // brings no answer. An index outside the list leaves it unchanged.
    if (nIndex >= 0 && nIndex < d->m_animatedPortraitList.size())
        d->m_animatedPortraitList.removeAt(nIndex);
    // Thumbnail addresses follow the position, so they are renumbered: after deleting entry 1 of
    // three, the former entry 2 must point to portraitId=1.
    for (int i = 0; i < d->m_animatedPortraitList.size(); ++i) {
        QVariantMap entry = d->m_animatedPortraitList.at(i).toMap();
        entry.insert(QStringLiteral("thumbnailurl"), thumbnailUrl(i));
        d->m_animatedPortraitList[i] = entry;
    }
    emit animatedPortraitListChanged();
}

void CVDMainWindow::moveAnimatedPortrait(int nFromIndex, int nToIndex)
{
    CVDRootObject *portrait = selectedPortrait();
    if (!portrait || nFromIndex == nToIndex)
        return;
    // One buffer serves both ways: the portrait reads the two positions from it and leaves the new
    // list in it. It is then read from the start like a plain List answer, without a new index.
    QByteArray bytes = block([nFromIndex, nToIndex](QDataStream &s) { s << qint32(nFromIndex) << qint32(nToIndex); });
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    if (!portrait->SetSpecialProperty(PortraitCode::Move, stream, false))
        return;
    takePortraitAnswer(bytes, false, nullptr);
}

void CVDMainWindow::editAnimatedPortrait(int nIndex)
{
    CVDRootObject *portrait = selectedPortrait();
    if (!portrait || !d->m_framework || !d->m_framework->getCurrentDocument())
        return;
    // The frame is fetched before any state changes, so a frame that cannot be read leaves the
    // return view and the edited index alone.
    const QImage image = queryFrame(portrait, nIndex);
    if (image.isNull())
        return;
    d->m_portraitReturnViewIndex = int(d->m_viewList.indexOf(d->m_graphicsView));
    d->m_vpEditedPortrait = nIndex;
    d->m_animatedPortraitObject = portrait;
    startPortraitEditing(image);
}

void CVDMainWindow::editNameAnimatedPortrait(int nIndex, const QString &strText)
{
    CVDRootObject *portrait = selectedPortrait();
    // The position is checked against the panel's list, so the object is not sent a rename for an
    // entry the panel does not have.
    if (!portrait || nIndex < 0 || nIndex >= d->m_animatedPortraitList.size())
        return;
    QVariantMap entry = d->m_animatedPortraitList.at(nIndex).toMap();
    entry.insert(QStringLiteral("name"), strText);
    d->m_animatedPortraitList[nIndex] = entry;
    set(portrait, PortraitCode::Rename, block([nIndex, strText](QDataStream &s) { s << qint32(nIndex) << strText; }));
}

void CVDMainWindow::gotoAnimatedPortrait(int nIndex)
{
    if (CVDRootObject *portrait = selectedPortrait())
        set(portrait, PortraitCode::Goto, block([nIndex](QDataStream &s) { s << qint32(nIndex); }));
}

int CVDMainWindow::previewNext(int nIndex)
{
    const int next = nIndex + 1;
    // Steps through the frames collected by exportAnimatedPortrait and wraps round: of 4 frames, 2
    // leads to 3 and 3 leads to 0. With no frames the result is 0 too.
    return next >= 0 && next < d->m_portraitExportFrames.size() ? next : 0;
}

void CVDMainWindow::openPortraitDocument(const QImage &image)
{
    if (!d->m_graphicsView || !d->m_framework || image.isNull())
        return;
    const QImageEx picture(image);
    CVDRootObject *object = d->m_framework->createObjectFromImage(ObjectType::Image, &picture, -1, true, nullptr);
    if (!object)
        return;
    handle_for_afterLoadTool();
    // Converts the image's dots per metre. The added 0.5 makes the cast round to the nearest
    // number, so 95.7 becomes 96 and not 95.
    const int dpi = int(image.dotsPerMeterX() * InchPerMetre100 + 0.5);
    doInsertImageObject(object, false, QStringLiteral("image"), dpi, QString(), QString());
    handle_for_afterLoadImage(true, QString(), false, false, 1);
    if (IDocument *document = d->m_framework->getCurrentDocument())
        document->setLoadingImage(false);
    const QSize viewport = d->m_graphicsView->viewport()->size();
    // The zoom mode is saved here and put back after changeViewZoom, so the zoom chosen for this
    // picture does not replace the mode that was set.
    const int zoomMode = d->m_zoomIndex;
    // One side is enough: a picture of 700 by 900 in a view of 800 by 600 is fitted, while a
    // smaller picture gets the stored view zoom.
    const bool tooSmall = viewport.width() < image.width() || viewport.height() < image.height();
    changeViewZoom(tooSmall ? FitZoomIndex : d->m_viewZoomIndex);
    d->m_zoomIndex = zoomMode;
    updateObjectList(true, true);
    updateUndoHistoryModel();
}

// Runs the QML continuation once on every path: at once when the index is out of range or the
// document's state is not 1, otherwise after the answer. No skips the save but still continues.
void CVDMainWindow::savePortraitAndExit(int nDocIndex, const QJSValue &then)
{
    const JsAnswer goOn(then);
    auto done = [goOn]() { goOn.call(); };
    IDocument *document =
        nDocIndex >= 0 && nDocIndex < d->m_viewList.size() ? d->m_viewList.at(nDocIndex)->getDocument() : nullptr;
    if (!document || document->getState() != 1) {
        done();
        return;
    }
    CVDMsgBoxQueue::instance()->ask({translated("IDS_SETUP_MSG_TITLE", "Message"),
                                     translated("IDS_VP_CURRENT_EDITSAVE", ""), CVDMsgBox::ButtonsYesNo,
                                     CVDMsgBox::IconQuestion},
                                    this, [this, done](int answer) mutable {
                                        if (answer == CVDMsgBox::ResultYes)
                                            doSaveDocument();
                                        done();
                                    });
}

void CVDMainWindow::setVpAnimatedType(int type)
{
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    // A picture cannot take an animation type, so choosing one offers to turn it into a portrait
    // first. Objects that are neither picture nor portrait are left alone.
    if (object->GetType() == ObjectType::Image) {
        convertPictureToPortrait(object, type);
        return;
    }
    if (object->GetType() != ObjectType::AnimatedPortrait || d->m_vpAnimatedType == type)
        return;
    d->m_vpAnimatedType = type;
    emit vpAnimatedTypeChanged();
    set(object, PortraitCode::AnimationType, block([type](QDataStream &s) { s << qint32(type); }));
    // The settings are read again after the new type has been sent, so the panel's list is built
    // from what the object reports for that type.
    QString json;
    object->GetSettingJson(json);
    loadVariantSettingList(json, d->m_dynamicSettingList);
    emit dynamicSettingListChanged();
    emit objectSelectionChanged(QStringLiteral("dynamicui"));
}

void CVDMainWindow::convertPictureToPortrait(CVDRootObject *picture, int type)
{
    if (!GetCurrentPage() || !d->m_framework)
        return;
    // The picture may be deleted while the question is open, so it is held and tested again before
    // the conversion starts.
    const HeldObject asked = picture;
    CVDMsgBoxQueue::instance()->ask({translated("IDS_VP_WARM_TIPS", ""), translated("IDS_VP_CONVERT_PROMPT", ""),
                                     CVDMsgBox::ButtonsYesNoCancel, CVDMsgBox::IconQuestion},
                                    this, [this, asked, type](int answer) {
                                        if (answer == CVDMsgBox::ResultYes && asked)
                                            replacePictureWithPortrait(asked, type);
                                    });
}

void CVDMainWindow::replacePictureWithPortrait(CVDRootObject *picture, int type)
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_framework)
        return;
    // Name and original image are taken from the picture first, because it is deleted at the end.
    // The original is used as the source, by that name, and not the picture as drawn on the page.
    const QString name = picture->getOtherParams(QStringLiteral("object_name")).toString();
    const QImage original = picture->getImageByName(QStringLiteral("original"));
    // Adding the portrait and deleting the picture share one undo group, so one undo brings the
    // picture back. The group is closed even if no portrait could be created.
    d->m_framework->beginUndoGroup(QStringLiteral("IDS_VP_UNDOREDO_NAME_CONVERT_TO_ANNIMATED"));
    CVDRootObject *portrait = d->m_framework->createObject(ObjectType::AnimatedPortrait, -1, true, nullptr);
    if (portrait) {
        portrait->setOtherParams(QStringLiteral("object_name"), name);
        d->m_vpAnimatedType = type;
        emit vpAnimatedTypeChanged();
        portrait->loadFromImage(&original);
        // The portrait takes over the picture's size here and its position in addObject, so it
        // appears in the same place.
        portrait->setSize(picture->getSize(), false, true);
        page->addObject(portrait, picture->getPos(), false, true);
        set(portrait, PortraitCode::AnimationType, block([type](QDataStream &s) { s << qint32(type); }));
        page->activateNewObject(portrait);
        page->deleteObject(picture, true);
    }
    d->m_framework->endUndoGroup();
}

void CVDMainWindow::setIsVPEditing(bool editing)
{
    // Besides skipping the signal, this test protects the remembered index: a second call with
    // true does not overwrite the one stored when editing began. Leaving the mode forgets the
    // portrait object.
    if (d->m_isVPEditing == editing)
        return;
    d->m_isVPEditing = editing;
    emit isVPEditingChanged();
    if (!editing)
        d->m_animatedPortraitObject = nullptr;
    else
        d->m_animatedPortraitEdit = animatedPortraitIndex();
}

void CVDMainWindow::setAnimatedPortraitIndex(int index)
{
    if (d->m_animatedPortraitIndex[0] == index)
        return;
    d->m_animatedPortraitIndex[0] = index;
    emit animatedPortraitIndexChanged();
}

void CVDMainWindow::setExtendVPPanel(bool extend)
{
    if (d->m_extendVPPanel == extend)
        return;
    // The choice is saved in the settings as well. The work area is not resized here; the pending
    // flag leaves that to checkResizeWorkAreaForVPPanel.
    CVDAppSetting::GetInstance()->setVPPanelExtend(extend);
    d->m_extendVPPanel = extend;
    emit extendVPPanelChanged();
    d->m_vpPanelResizePending = true;
}

void CVDMainWindow::checkResizeWorkAreaForVPPanel()
{
    // Only the fit-page zoom depends on the room the panel leaves, so other zooms stay as they
    // are. The flag is cleared in both cases, so one panel change leads to at most one resize.
    if (d->m_vpPanelResizePending && d->m_zoomIndex == FitPageZoomIndex)
        changeViewZoom(FitPageZoomIndex, false);
    d->m_vpPanelResizePending = false;
}

void CVDMainWindow::exportAnimatedPortrait()
{
    CVDRootObject *portrait = selectedPortrait();
    if (!portrait)
        return;
    if (animatedPortraitIndex() < 0)
        setAnimatedPortraitIndex(0);
    // Asks for the pictures before the dialog opens and keeps them for its preview. On a bad
    // answer the earlier frames stay, and with no frames the dialog is not shown.
    QDataStream stream(query(portrait, PortraitCode::List, block([](QDataStream &s) { s << true; })));
    QList<QPair<QString, QImage>> entries;
    if (!readPortraitList(stream, entries))
        return;
    d->m_portraitExportFrames.clear();
    for (const auto &entry : entries)
        d->m_portraitExportFrames.append(entry.second);
    if (d->m_portraitExportFrames.isEmpty())
        return;
    const QImage &first = d->m_portraitExportFrames.first();
    const int interval = queryInt(portrait, PortraitCode::Interval, -1);
    // Resolution comes from the first frame. The duration is interval times count: 200 ms for 15
    // portraits is 3000 ms and shows as 00:00:03, with parts of a second dropped. portraiExport
    // later takes the interval from this map.
    d->m_portraitExportInfo = {
        {QStringLiteral("resolution"), QStringLiteral("%1*%2").arg(first.width()).arg(first.height())},
        {QStringLiteral("interval"), interval},
        {QStringLiteral("duration"),
         QTime(0, 0, 0).addMSecs(interval * d->m_animatedPortraitList.size()).toString(QStringLiteral("hh:mm:ss"))}};
    showDialog(ExportPortraitPage, QString(), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::portraiExport(const QVariantMap &parameters)
{
    closeDialog(ExportPortraitPage);
    CVDRootObject *portrait = selectedPortrait();
    if (!portrait)
        return;
    QString folder = parameters.value(QStringLiteral("destDir")).toString();
    const QString fileName = parameters.value(QStringLiteral("filename")).toString();
    const bool noColour = parameters.value(QStringLiteral("noSet")).toBool();
    // An invalid colour means that none was chosen; it goes into each frame as the transparent
    // colour and into the animation as the background.
    const QColor colour = noColour ? QColor() : QColor(parameters.value(QStringLiteral("color")).toString());
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // A slash at the end of the folder has been cut off, so the path has just one. "cat" becomes
    // cat.gif, while "cat.GIF" is kept because the ending is compared in lower case.
    QString target = QStringLiteral("%1/%2").arg(folder, fileName);
    if (!fileName.toLower().endsWith(QLatin1String(".gif")))
        target += QStringLiteral(".gif");

    GifAnimation animation;
    QSize canvas(0, 0);
    // Uses the interval collected by exportAnimatedPortrait, so that has to run first; without it
    // the value is 0.
    const int delay = d->m_portraitExportInfo.value(QStringLiteral("interval")).toInt();
    for (int i = 0; i < d->m_animatedPortraitList.size(); ++i) {
        const QImage image = queryFrame(portrait, i);
        // A frame that cannot be read is left out and the export goes on with the others.
        if (image.isNull())
            continue;
        GifFrame frame;
        frame.transparentColor = colour;
        frame.delayMs = delay;
        frame.width = image.width();
        frame.height = image.height();
        frame.disposal = GifDisposeToBackground;
        frame.image = image;
        animation.frames.append(frame);
        // The canvas grows to the largest width and height seen: frames of 300 by 200 and 200 by
        // 400 give 300 by 400. It is passed to the writer apart from the animation's own size,
        // which is that of the first frame.
        canvas = canvas.expandedTo(image.size());
    }
    // Nothing to write without a frame.
    if (animation.frames.isEmpty())
        return;
    setAppSaveDir(target);
    animation.backgroundColor = colour;
    animation.width = animation.frames.first().width;
    animation.height = animation.frames.first().height;
    animation.colorResolution = GifColourDepth;
    // Takes one off the play count and stops at zero: 3 gives 2, while 1, 0 and a missing answer
    // all give 0.
    animation.loopCount = qMax(0, queryInt(portrait, PortraitCode::PlayCount, 0) - 1);
    animation.frameCount = animation.frames.size();
    animation.backgroundIndex = 0;
    const bool written = writeGifResized(target, animation, canvas, GifProgressCallback());
    showMessageDialog(translated("IDS_MSGBOX_INFO_TITLE", ""),
                      translated(written ? "IDS_EXPORT_GIF_SUCCESS" : "IDS_EXPORT_GIF_FAILED", ""),
                      QStringLiteral("info"));
}

void CVDMainWindow::useMotionItem(int nIndex, bool bUsed)
{
    if (d->m_motionItemModel)
        d->m_motionItemModel->setProperty(nIndex, QStringLiteral("used"), bUsed);
}

void CVDMainWindow::moveMotionItem(int from, int to, int count)
{
    if (d->m_motionItemModel)
        d->m_motionItemModel->move(from, to, count);
}

void CVDMainWindow::motionTimerTimeout()
{
    // The ruler is looked up by its object name on every tick, so nothing dangles when the QML
    // page is replaced. Renaming the item in QML would silently stop the updates.
    QQuickItem *root = quickWidget() ? quickWidget()->rootObject() : nullptr;
    auto *ruler = root ? root->findChild<CDrawPanel *>(QStringLiteral("widgetPanel")) : nullptr;
    if (!ruler)
        return;
    ruler->setCurrentObject(getSelectedObject());
    ruler->update();
}

void CVDMainWindow::soundCutting()
{
    showDialog(QStringLiteral("VdSoundCutting.qml"), QString(), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::doPuzzle(const QString &strIndex)
{
    // Preparing the templates is optional: without the model, or offline, the puzzle page still
    // opens and uses the copies already on disk.
    if (CObjectListModel *model = d->m_materialItemModels.value(CreativeKind)) {
        QDir().mkpath(templateFolder());
        if (CVDAppSetting::GetInstance()->isOnlineMode()) {
            for (int row = 0; row < model->length(); ++row) {
                const QVariantMap params = model->get(row, QStringLiteral("puzzleParams")).toMap();
                for (const char *key : {"bgImg", "attachImg"}) {
                    const QString url = params.value(QLatin1String(key)).toString();
                    const QString local = url.isEmpty() ? QString() : templateCopyOf(url);
                    // Only web addresses whose local copy is missing are fetched, so opening the
                    // page again does not load the same pictures twice. drawItemCanvas later finds
                    // these files through the same templateCopyOf.
                    if (!local.isEmpty() && isWebUrl(url) && !QFileInfo::exists(local))
                        FileDownloadController::instance()->addTask(local, url, QVariantMap());
                }
            }
        }
    }
    hideMaterialListToolbar();
    d->m_materialListToolbarShown = false;
    enterHostedPage(PuzzlePageIndex);
    showDialog(PuzzlePage, strIndex, false, 0, 0, width(), height(), false);
}

bool CVDMainWindow::scaleBigImageForPuzzle(const QString &sourceId, const QString &filePath)
{
    auto *job = new CSimpleImageProcessThread(this);
    {
        // The job is entered before it starts, so cancelLoadImage can find it from its first
        // moment. A newer job for the same id takes over the entry, and the older one keeps
        // running.
        std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
        d->m_simpleProcessJobs.insert(sourceId, job);
    }
    // The entry goes with its job, unless a newer job for the id took its place.
    connect(job, &QThread::finished, this, [this, job, sourceId] {
        std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
        const auto entry = d->m_simpleProcessJobs.constFind(sourceId);
        // A job whose entry was taken over must not remove its successor, so the pointer is
        // compared first. An entry whose job is already destroyed is removed as well.
        if (entry != d->m_simpleProcessJobs.constEnd() && (entry->isNull() || entry->data() == job))
            d->m_simpleProcessJobs.remove(sourceId);
    });
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    if (job->startProcess(sourceId, PlatformPaths::toLocalPath(filePath)))
        return true;
    {
        std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
        // A job that did not start gives no finished signal, so its entry and the object itself
        // are cleaned up by hand here, with the same check for a newer job.
        if (d->m_simpleProcessJobs.value(sourceId) == job)
            d->m_simpleProcessJobs.remove(sourceId);
    }
    job->deleteLater();
    return false;
}

void CVDMainWindow::cancelLoadImage(const QString &sourceId)
{
    QPointer<CSimpleImageProcessThread> job;
    {
        std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
        // The guarded pointer is copied under the lock and used after it, so the mutex is not held
        // during the cancel. It turns null if the job has been deleted, and an unknown id gives
        // null too.
        job = d->m_simpleProcessJobs.value(sourceId);
    }
    if (job)
        job->cancelProcess();
}

QImage CVDMainWindow::loadImageForPuzzle(const QString &filePath)
{
    QImageReader reader(PlatformPaths::toLocalPath(filePath));
    // Applies the orientation stored in the picture, so a photo taken sideways comes out upright.
    // A file that cannot be read gives a null image.
    reader.setAutoTransform(true);
    return reader.read();
}

QString CVDMainWindow::readLocalPuzzleJsonFile(const QString &fileType, const QString &fileName)
{
    const QString folder = dataPath();
    QDir().mkpath(folder);
    // The type doubles as the file name when none is given: type "grid" alone reads
    // online_puzzle/grid.json. A file that is missing gives an empty string.
    const QString name = fileName.isEmpty() ? fileType : fileName;
    QByteArray bytes;
    JsonFile::readBytes(QDir(folder).filePath(QStringLiteral("online_puzzle/") + name + QStringLiteral(".json")), bytes);
    return QString::fromUtf8(bytes);
}

void CVDMainWindow::notifyAddPicForPuzzle(const QString &filePath)
{
    emit notifyOpenFileForAddPic(filePath, QStringLiteral("puzzleAdd"));
}

void CVDMainWindow::puzzleImgSaved(const QString &filePath)
{
    emit notifyPuzzleImgSaved(filePath);
}

QString CVDMainWindow::doPageMoreImageGetfileOne()
{
    qDebug() << "CVDMainWindow::doPageMoreImageGetfileOne()";
    return d->m_batchImageItems.isEmpty() ? QString() : d->m_batchImageItems.constLast();
}

// Starts the save sequence: this call, then drawItemCanvas for each item, then
// endSavePuzzleCanvas. A canvas still open from before is replaced, and its error text is cleared.
void CVDMainWindow::beginSavePuzzleCanvas(const QString &fileName, int width, int height)
{
    d->m_puzzleCanvasError.clear();
    d->m_puzzleCanvas = std::make_unique<PuzzleSaveCanvas>(PlatformPaths::toLocalPath(fileName), width, height);
}

bool CVDMainWindow::drawItemCanvas(const QVariantMap &param)
{
    if (!d->m_puzzleCanvas)
        return false;
    // Only creative puzzles rely on template files, so other items are drawn at once without the
    // file checks below.
    if (param.value(QStringLiteral("puzzleType")).toString() != QLatin1String("creative")) {
        d->m_puzzleCanvas->drawItem(param);
        return true;
    }
    QVariantMap item = param;
    const QString cdnPuzzle = CVDAppSetting::GetInstance()->getCdnUrl() + QStringLiteral("/puzzle/");
    for (const char *key : {"bgImgFile", "attachImg"}) {
        QString path = PlatformPaths::toLocalPath(item.value(QLatin1String(key)).toString());
        // An item need not have both pictures; an empty entry is skipped and does not count as
        // missing.
        if (path.isEmpty())
            continue;
        // A picture from the server's puzzle folder is read from its local copy: an address ending
        // in /puzzle/a.png becomes a.png in the template folder. Other paths are used as they are.
        if (path.contains(cdnPuzzle))
            path = templateCopyOf(path);
        item.insert(QLatin1String(key), path);
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            const QString message = CVDAppSetting::GetInstance()->isOnlineMode()
                ? text("IDS_ONLINE_PUZZLE_SAVE_WARNING",
                       "The puzzle template file needs to be downloaded. Please restart the program before saving")
                : text("IDS_PUZZLE_SAVE_WARNING", "The puzzle template file is missing. Please contact customer "
                                                  "service personnel for handling. ");
            CVDMsgBoxQueue::instance()->ask({text("IDS_MSGBOX_INFO_TITLE", "info"), message + QLatin1Char('!'),
                                             CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
            // Ends the canvas first, because endSavePuzzleCanvas sets the error text itself; the
            // message stored after it is the one that remains. With the canvas gone, the test
            // after the loop returns false and later items are refused.
            endSavePuzzleCanvas();
            d->m_puzzleCanvasError = message;
        }
    }
    if (!d->m_puzzleCanvas)
        return false;
    d->m_puzzleCanvas->drawItem(item);
    return true;
}

bool CVDMainWindow::endSavePuzzleCanvas()
{
    if (!d->m_puzzleCanvas)
        return false;
    // The canvas is moved out before saving, so the member is empty whatever the result. A second
    // call returns false, and the next save needs beginSavePuzzleCanvas again.
    const std::unique_ptr<PuzzleSaveCanvas> canvas = std::move(d->m_puzzleCanvas);
    const bool written = canvas->save();
    d->m_puzzleCanvasError = written ? QString() : canvas->errorString();
    return written;
}

void CVDMainWindow::getShadowImage(QImage &image)
{
    if (image.isNull())
        return;
    // Each pixel must be a 32-bit value for the direct access below. This format also keeps colour
    // and alpha independent, so the grey can be set without scaling it by the alpha.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Only the alpha survives, so the shape of the picture turns into a flat grey silhouette:
        // a half transparent red pixel becomes half transparent grey.
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(ShadowGrey, ShadowGrey, ShadowGrey, qAlpha(line[x]));
    }
    QGraphicsScene scene;
    // The item belongs to the scene once added and the effect belongs to the item, so both go with
    // the scene at the end and need no delete. The pixmap is made before the painter opens the
    // image, so it holds the unblurred silhouette.
    auto *item = new QGraphicsPixmapItem(QPixmap::fromImage(image));
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(ShadowBlurRadius);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QPainter painter(&image);
    scene.render(&painter, QRectF(), QRectF(image.rect()), Qt::KeepAspectRatio);
}

void CVDMainWindow::printPuzzleImage(const QString &)
{
    // The picture comes with the next notifyPuzzleImgSaved, once the page has saved it.
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    showDialog(QStringLiteral("VdPrint.qml"), QStringLiteral("docType=puzzleImg"), true, 0, 0,
               setting->getScreenWidth(), setting->getScreenHeight(), true);
}

QString CVDMainWindow::getProductDownloadFilePath()
{
    return FileDialogs::getExistingDirectory(this, text("IDS_MOTION_SELECTPATH", "Select Path"), QString());
}

QString CVDMainWindow::getTargetFilePath(const QString &strOpenPath)
{
    return FileDialogs::getExistingDirectory(this, text("IDS_MOTION_SELECTPATH", "Select Path"), strOpenPath);
}
