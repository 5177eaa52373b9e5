// The window's small accessors, which read and write its state, and the user record, the
// document info property and handle restore.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CUserRecordManage.h"

#include "CVDRootObject.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QDir>
#include <QMutexLocker>

// Gives the rest of the program access to the window state held behind the private pointer d, and
// keeps the user record, the document info map and an object's handles. Plain getters hand back a
// stored value or pointer, and the one-field setters just store, so a caller that needs the screen
// to follow must trigger that itself. The user record is shared under a mutex: setUserOperRecord
// merges changes and counts them, userRecordForSave takes a snapshot with its count, and
// commitUserRecordSaved subtracts that count after the write. initLeftPanelParam restarts this
// cycle with a fresh record manager and then picks the start folder.
IFramework *CVDMainWindow::framework() const
{
    return d->m_framework;
}

QQuickWidget *CVDMainWindow::quickWidget() const
{
    return d->m_quickWidget;
}

bool CVDMainWindow::isEnglishSystem() const
{
    return d->m_isEnglishSystem;
}

bool CVDMainWindow::isStandardVer() const
{
    // Derived from the same flag as isEnglishSystem, so exactly one of the two is true at a time.
    return !d->m_isEnglishSystem;
}

CLayerController *CVDMainWindow::layerController() const
{
    return d->m_layerController;
}

CLayerController *CVDMainWindow::layerSelectedController() const
{
    return d->m_layerSelectedController;
}

bool CVDMainWindow::isStartUpComplete() const
{
    return d->m_startUpComplete;
}

void CVDMainWindow::setStartUpComplete(bool complete)
{
    d->m_startUpComplete = complete;
}

// The map comes back by value, so editing the result leaves the window's info untouched; changes
// have to go through setDocInfo.
QVariantMap CVDMainWindow::getDocInfo() const
{
    return d->m_docDefaultMap;
}

CUserRecordManage *CVDMainWindow::userRecordManage() const
{
    return d->m_userRecordManage;
}

QString CVDMainWindow::getCurrentFolder() const
{
    return d->m_curDirectory;
}

QVariantMap CVDMainWindow::getColorInfo() const
{
    return d->m_toolColorParams;
}

QVariantMap CVDMainWindow::getRunCache() const
{
    return d->m_runCache;
}

QVariantMap CVDMainWindow::getObjInfo() const
{
    return d->m_objInfo;
}

QVariantMap CVDMainWindow::getShapeAttribute() const
{
    return d->m_shapeAttribute;
}

QVariantMap CVDMainWindow::getTextAttribute() const
{
    return d->m_textAttribute;
}

QVariantMap CVDMainWindow::getArtTextAttribute() const
{
    return d->m_arttextAttribute;
}

QVariantMap CVDMainWindow::getPhantomAttribute() const
{
    return d->m_phantomAttribute;
}

QVariantMap CVDMainWindow::getPenAttribute() const
{
    return d->m_penAttribute;
}

QVariantMap CVDMainWindow::getShadowAttribute() const
{
    return d->m_shadowAttribute;
}

QString CVDMainWindow::getSaveDirectory() const
{
    return d->m_appSaveDir;
}

void CVDMainWindow::setSaveDirectory(const QString &folder)
{
    d->m_appSaveDir = folder;
}

bool CVDMainWindow::isBeMaximized() const
{
    return d->m_isMaximized;
}

QVariantList CVDMainWindow::eduObjValue() const
{
    return d->m_eduObjValue;
}

QVariantList CVDMainWindow::eduObjSettingList() const
{
    return d->m_eduObjSettingList;
}

QVariantList CVDMainWindow::dynamicSettingList() const
{
    return d->m_dynamicSettingList;
}

QVariantList CVDMainWindow::motionSettingList() const
{
    return d->m_motionSettingList;
}

QVariantList CVDMainWindow::iconModelList() const
{
    return d->m_iconModelList;
}

QVariantList CVDMainWindow::adjustPenModelList() const
{
    return d->m_adjustPenModelList;
}

QVariantMap CVDMainWindow::getSelectionInfo() const
{
    return d->m_selectionInfo;
}

int CVDMainWindow::playRangeFrom() const
{
    return d->m_playRangeFrom;
}

int CVDMainWindow::playRangeTo() const
{
    return d->m_playRangeTo;
}

int CVDMainWindow::playRangeMax() const
{
    return d->m_playRangeMax;
}

bool CVDMainWindow::getEraseMode() const
{
    return d->m_eraseMode;
}

int CVDMainWindow::getSelectedItemCount() const
{
    return d->m_selectObjCount;
}

bool CVDMainWindow::isSignOrBezierpen() const
{
    return d->m_isSignOrBezierpen;
}

bool CVDMainWindow::isVPEditing() const
{
    return d->m_isVPEditing;
}

int CVDMainWindow::vpAnimatedType() const
{
    return d->m_vpAnimatedType;
}

QVariantList CVDMainWindow::animatedPortraitList() const
{
    return d->m_animatedPortraitList;
}

// Reports only the first slot of the index array.
int CVDMainWindow::animatedPortraitIndex() const
{
    return d->m_animatedPortraitIndex[0];
}

bool CVDMainWindow::extendVPPanel() const
{
    return d->m_extendVPPanel;
}

int CVDMainWindow::floatSliderValue() const
{
    return d->m_floatSliderValue;
}

QString CVDMainWindow::colorSelectorValue() const
{
    return d->m_colorSelectorValue;
}

QString CVDMainWindow::colorSelectorValueForTextObject() const
{
    return d->m_colorSelectorValueForTextObject;
}

bool CVDMainWindow::exportVideoDlgShowing() const
{
    return d->m_exportVideoDialogShowing;
}

int CVDMainWindow::painterBrushSize() const
{
    return d->m_painterBrushSize;
}

int CVDMainWindow::painterBrushOpacity() const
{
    return d->m_painterBrushOpacity;
}

int CVDMainWindow::eraserSize() const
{
    return d->m_eraserSize;
}

int CVDMainWindow::eraserOpacity() const
{
    return d->m_eraserOpacity;
}

bool CVDMainWindow::updateFansList() const
{
    return d->m_updateFansList;
}

QString CVDMainWindow::searchInputText() const
{
    return d->m_searchInputText;
}

bool CVDMainWindow::getBoolAiText() const
{
    // Shares its flag with setBoolAiText, although the field is named for writing material.
    return d->m_writingMaterialFlag;
}

void CVDMainWindow::setBoolAiText(bool bState)
{
    d->m_writingMaterialFlag = bState;
}

bool CVDMainWindow::isImageClipMode() const
{
    return d->m_imageClipMode;
}

bool CVDMainWindow::getSpacePressed() const
{
    return d->m_spaceRoaming;
}

bool CVDMainWindow::getSpaceMoveState() const
{
    return d->m_spaceMoveState;
}

void CVDMainWindow::setSpaceMoveState(bool state)
{
    d->m_spaceMoveState = state;
}

bool CVDMainWindow::isShowPageMoreBigPreview() const
{
    // Reads the same flag as isLargePreviewOpen, so the two answers always agree.
    return d->m_previewDialogOpen;
}

bool CVDMainWindow::getNewDocument() const
{
    return d->m_newDocumentFlag;
}

void CVDMainWindow::setNewDocument(bool bNewDoc)
{
    d->m_newDocumentFlag = bNewDoc;
}

bool CVDMainWindow::isCutterVisible() const
{
    // Only the first slot of the array decides the answer.
    return d->m_cutterVisible[0];
}

bool CVDMainWindow::isShiftEntered() const
{
    return d->m_keyFlags;
}

bool CVDMainWindow::getTabAddObject() const
{
    return d->m_tabAddObject;
}

void CVDMainWindow::setTabAddObject(bool bShow)
{
    d->m_tabAddObject = bShow;
}

bool CVDMainWindow::getConfirmOperation() const
{
    return d->m_confirmOperation;
}

void CVDMainWindow::setConfirmOperation(bool bOperation)
{
    d->m_confirmOperation = bOperation;
}

void CVDMainWindow::setDelEnabled(bool enabled)
{
    d->m_delEnabled = enabled;
}

void CVDMainWindow::setbDragOpen(bool bOpen)
{
    d->m_dragOpen = bOpen;
}

void CVDMainWindow::setBrowseOpen(bool browseOpen)
{
    d->m_browseOpen = browseOpen;
}

void CVDMainWindow::setTraverseDirAndSubdir(bool checked)
{
    d->m_traverseSubdirs = checked;
}

bool CVDMainWindow::getOrreryHomeVisible() const
{
    return d->m_orreryHomeShown;
}

void CVDMainWindow::setOrreryHomeVisible(bool bState)
{
    d->m_orreryHomeShown = bState;
}

QString CVDMainWindow::getUnsavedInfoPath() const
{
    return d->m_unsavedInfoPath;
}

// The map is a copy but its pointers are the live dialogs: removing an entry here changes nothing
// in the window, while deleting a widget through it destroys the real one.
QMap<QString, QWidget *> CVDMainWindow::getQmlDialogMap() const
{
    return d->m_dialogMap;
}

QMap<QString, QQuickWidget *> CVDMainWindow::getQuickDialogMap() const
{
    return d->m_quickDialogMap;
}

bool CVDMainWindow::batchProcessImageListIsEmpty() const
{
    return d->m_batchImageItems.isEmpty();
}

int CVDMainWindow::getTotalImages() const
{
    return d->m_batchImageItems.size();
}

void CVDMainWindow::clearTotalImages()
{
    d->m_batchImageItems.clear();
}

QString CVDMainWindow::getSelectedImages() const
{
    // The count is returned as text, so 3 selected images give "3".
    return QString::number(d->m_batchSelectCount);
}

QVariantMap CVDMainWindow::getProgressDialogParam() const
{
    return d->m_progressDialogParam;
}

CVDGraphicsView *CVDMainWindow::getCurrentCanvasView() const
{
    return d->m_graphicsView;
}

void CVDMainWindow::clearMainWindowShot()
{
    // Assigning a null QImage drops this reference to the pixels; the memory is freed once no
    // other copy shares it.
    d->m_mainWindowShot = QImage();
}

bool CVDMainWindow::posInInputRect(double fX, double fY) const
{
    return d->m_inputRect.contains(QPointF(fX, fY));
}

// Replaces any earlier query. Moving the parameter into the field avoids a second copy of whatever
// the callable captured.
void CVDMainWindow::setOnlineQuery(std::function<bool()> query)
{
    d->m_onlineQuery = std::move(query);
}

bool CVDMainWindow::isLoginPagePending() const
{
    return d->m_loginPagePending;
}

bool CVDMainWindow::isOrreryDialog() const
{
    return d->m_orreryOpened;
}

QString CVDMainWindow::getInputType() const
{
    return d->m_inputType;
}

CObjectListModel *CVDMainWindow::rgbProfileModel() const
{
    return d->m_rgbProfileModel;
}

CObjectListModel *CVDMainWindow::cmykProfileModel() const
{
    return d->m_cmykProfileModel;
}

CVdColorspaceUIControl *CVDMainWindow::colorspaceControl() const
{
    return d->m_colorspaceControl;
}

int CVDMainWindow::getPageIndex() const
{
    return d->m_pageIndex;
}

void CVDMainWindow::setGuideDialogRunner(std::function<int(CVDCreateGuideDlg *)> runner)
{
    d->m_guideDialogRunner = std::move(runner);
}

// The stored loupe mode survives a change of tool. With m_loupeMode at 2, another current action
// yields 0, and LOUPE yields 2 again unless the mode was reset in between.
int CVDMainWindow::getZoomToolMode()
{
    // The canvas acts with the tool the left bar shows: the loupe zooms only under its own button.
    return d->m_curAction == LOUPE ? d->m_loupeMode : 0;
}

int CVDMainWindow::getAction() const
{
    return d->m_curAction;
}

void CVDMainWindow::exitLoupeMode()
{
    // Clears the mode only. The current action stays as it is, so getZoomToolMode returns 0 even
    // while LOUPE is still selected.
    d->m_loupeMode = 0;
}

QString CVDMainWindow::subToolName() const
{
    return d->m_subToolName;
}

QString CVDMainWindow::currentCursorName() const
{
    return d->m_cursorName;
}

bool CVDMainWindow::hasCachedCursor(const QString &key) const
{
    return d->m_cursorMap.contains(key);
}

// Returns the same counter as getSelectedItemCount.
int CVDMainWindow::getSelectObjectCount() const
{
    return d->m_selectObjCount;
}

QString CVDMainWindow::getTextureOpType() const
{
    return d->m_textureOpType;
}

bool CVDMainWindow::getFilterState() const
{
    // Either the focus blur or the filter dialog being open is enough to report an active filter.
    return d->m_focusBlurOpen || d->m_filterDialogOpen;
}

bool CVDMainWindow::getGradientInit() const
{
    return d->m_gradientInit;
}

bool CVDMainWindow::getGradientRecord() const
{
    return d->m_gradientRecord;
}

QStringList CVDMainWindow::batchImageList() const
{
    return d->m_batchImageItems;
}

int CVDMainWindow::batchCurrentIndex() const
{
    return d->m_batchCurIndex;
}

bool CVDMainWindow::isCropPreviewOpen() const
{
    return d->m_cropPreviewOpen;
}

bool CVDMainWindow::isLargePreviewOpen() const
{
    return d->m_previewDialogOpen;
}

QVariantMap CVDMainWindow::getExportPortraitInfo() const
{
    return d->m_portraitExportInfo;
}

class CVDSoundController *CVDMainWindow::soundController() const
{
    return d->m_soundController;
}

void CVDMainWindow::setExportGIFImage(const QImage &result)
{
    // copy() forces a deep copy, so the stored image stays valid even if the caller's QImage wraps
    // a buffer that is reused or freed afterwards.
    d->m_exportGifImage = result.copy();
}

// Hands out the mutex itself by reference so that all users lock the same one. The caller does the
// locking, and must not lock it twice on one thread because std::mutex is not recursive.
std::mutex &CVDMainWindow::recentProjectsMutex()
{
    return d->m_recentProjectsMutex;
}

CAdvanceRawReader *CVDMainWindow::rawReader() const
{
    return d->m_rawReader;
}

void CVDMainWindow::setTextureOpType(const QString &opType)
{
    d->m_textureOpType = opType;
}

void CVDMainWindow::setGradientInit(bool gradientInit)
{
    d->m_gradientInit = gradientInit;
}

void CVDMainWindow::setGradientRecord(bool gradientRecord)
{
    d->m_gradientRecord = gradientRecord;
}

void CVDMainWindow::setBrowseSource(const QString &strSource)
{
    d->m_browseSource = strSource;
}

QString CVDMainWindow::getCurrentDir() const
{
    // Same field as getCurrentFolder.
    return d->m_curDirectory;
}

MaterialListModels *CVDMainWindow::materialModels() const
{
    return d->m_materialModels;
}

void CVDMainWindow::setPuzzleBtnEnabled(bool bEnabled)
{
    d->m_puzzleBtnEnabled = bEnabled;
}

QString CVDMainWindow::puzzleCanvasError() const
{
    return d->m_puzzleCanvasError;
}

bool CVDMainWindow::getEditState() const
{
    return d->m_editState;
}

QString CVDMainWindow::getDropImageName() const
{
    return d->m_dropImageName;
}

void CVDMainWindow::initLeftPanelParam()
{
    {
        // The inner scope releases the mutex before the code below runs, since getUserOperRecord
        // takes it again and a plain QMutex would deadlock on a second lock by the same thread.
        QMutexLocker lock(&d->m_userRecordMutex);
        d->m_userRecordDirtyCount = 0;
    }
    // Removing the old manager first lets this method run more than once without leaking. Pointers
    // obtained earlier from userRecordManage are invalid afterwards and must be fetched again.
    delete d->m_userRecordManage;
    d->m_userRecordManage = new CUserRecordManage(this);
    d->m_userRecordManage->loadUserRecord();

    // A missing key or a value of another type turns into an empty map or string at each step, so
    // an absent record simply ends as an empty folder.
    QString folder = getUserOperRecord()
                         .value(QStringLiteral("localpic"))
                         .toMap()
                         .value(QStringLiteral("curdir"))
                         .toString();
    if (folder.isEmpty()) {
        const QString home = QDir::homePath();
        folder = home;
        // The first existing candidate wins, so the English name is preferred when both folders
        // exist. If neither does, folder keeps the home directory set just above.
        for (const QString &candidate : {home + QStringLiteral("/Pictures"), home + QStringLiteral("/图片")}) {
            if (QDir(candidate).exists()) {
                folder = candidate;
                break;
            }
        }
    }
    setCurDirectory(folder);
}

// Returns a copy taken under the lock, so the caller can read it without locking. Edits reach the
// record only through setUserOperRecord.
QVariantMap CVDMainWindow::getUserOperRecord()
{
    QMutexLocker lock(&d->m_userRecordMutex);
    return d->m_userRecordMap;
}

// Merges one level deep. If the record holds localpic {curdir: A, x: 1} and the call brings
// localpic {curdir: B}, the result is {curdir: B, x: 1}. Groups and inner keys that are not
// mentioned survive, so this method cannot remove anything.
void CVDMainWindow::setUserOperRecord(const QVariantMap &record)
{
    if (record.isEmpty())
        return;
    QMutexLocker lock(&d->m_userRecordMutex);
    // Counts calls, not changed keys: a call with five groups adds one, and so does a call that
    // repeats the stored values.
    ++d->m_userRecordDirtyCount;
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        // value() yields a copy, or an empty map for a new group, which is why the merged group
        // must be inserted back at the end of the pass.
        QVariantMap merged = d->m_userRecordMap.value(it.key()).toMap();
        const QVariantMap changes = it.value().toMap();
        for (auto change = changes.cbegin(); change != changes.cend(); ++change)
            merged.insert(change.key(), change.value());
        d->m_userRecordMap.insert(it.key(), merged);
    }
}

int CVDMainWindow::userRecordDirtyCount()
{
    QMutexLocker lock(&d->m_userRecordMutex);
    return d->m_userRecordDirtyCount;
}

// Map and count are read under one lock, so the count covers exactly the merges in the returned
// snapshot. Pass that count to commitUserRecordSaved once the write is done; a null dirtyCount
// skips it.
QVariantMap CVDMainWindow::userRecordForSave(int *dirtyCount)
{
    QMutexLocker lock(&d->m_userRecordMutex);
    if (dirtyCount)
        *dirtyCount = d->m_userRecordDirtyCount;
    return d->m_userRecordMap;
}

// Subtracts instead of zeroing. If the snapshot was taken at 3 and two merges followed, 5 - 3
// leaves 2 still to save. The floor at 0 covers a count that initLeftPanelParam reset during the
// write, where 0 - 3 would go negative.
void CVDMainWindow::commitUserRecordSaved(int savedCount)
{
    QMutexLocker lock(&d->m_userRecordMutex);
    // Merges made while the file was written stay counted.
    d->m_userRecordDirtyCount = qMax(0, d->m_userRecordDirtyCount - savedCount);
}

// No change signal, as for the other merged maps (see setColorInfo).
void CVDMainWindow::setDocInfo(const QVariantMap &info)
{
    // Keys absent from info keep their earlier values.
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        d->m_docDefaultMap.insert(it.key(), it.value());
    // Read from the merged map rather than from info, so a call without docRatio passes on the
    // value already stored. If none was ever set, the result is 0.
    const int resolution = d->m_docDefaultMap[QStringLiteral("docRatio")].toInt();
    // With no framework or no open document the resolution is kept in the map only.
    if (d->m_framework) {
        if (IDocument *document = d->m_framework->getCurrentDocument())
            document->setValue(QStringLiteral("docDpi"), resolution);
    }
    // Runs even without a document, because the map has changed either way.
    refreshInfoLabels();
}

void CVDMainWindow::restoreObjectHandles(CVDRootObject *object)
{
    if (!object)
        return;
    // Passing false lifts the disabled state from these handle ids only; any other handle keeps
    // its current state.
    for (int handle : {21, 22, 23, 24, 25, 26, 27, 20, 2})
        object->setHandlesDisable(handle, false);
}
