#pragma once

#include "CVDMsgBox.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QMetaObject>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <mutex>

class CObjectListModel;
class CVDGraphicsView;
class CVDRootObject;
class IDocument;
class IVdPage;
class QByteArray;
class QMouseEvent;
class QObject;
class QWidget;

// What the panels' controllers, list models and items need of the main window. A panel
// without a host (null) has no window to act on. The calls answer neutrally by default so
// that a stand-in only overrides what it records.
class IPanelHost
{
public:
    // The window's tool actions the panels choose or test for.
    enum Action {
        EraseBrushAction = 14,
        NewGraffitiAction = 15,
        // What the text input dialog was asked for.
        TextFileNameAction = 90001,
        TextInputTypeAction = 90002,
    };

    virtual ~IPanelHost() = default;

    // ---- The window itself: size, dialogs, message boxes, cursors and images ----
    // The parent of what a panel shows over the window, and the context of its deferred calls.
    virtual QWidget *windowWidget() { return nullptr; }
    virtual QSize getMainWindowSize() { return QSize(); }
    virtual bool showDialog(const QString &, const QString &, bool, int, int, int, int, bool) { return false; }
    virtual bool doShowDialog(const QString &, const QString &, bool, int, int, int, int, bool) { return false; }
    virtual void closeDialog(const QString &, const QVariantMap &) {}
    virtual QString waitModalResult(const QString &) { return QString(); }
    virtual QCursor getCursor(const QString &) { return QCursor(); }
    virtual QImage requestAnyImage(const QString &) { return QImage(); }
    virtual void offLoginOrrerySystem() {}

    // ---- Documents and files ----
    virtual IDocument *getCurrentDocument() { return nullptr; }
    virtual IVdPage *GetCurrentPage() { return nullptr; }
    virtual int currentDocumentIndex() { return -1; }
    // after runs once the close is done or refused (a changed document asks first); false,
    // and after not run, when there is no such document.
    virtual bool closeDocument(int, bool, std::function<void()> = {}) { return false; }
    virtual void openDocument(const QString &, bool, bool, bool, int, const QString &, const QString &) {}
    virtual bool isSpecialFormatFile(const QString &) { return false; }
    virtual bool isSupportedSaveFormat(const QString &) { return false; }
    virtual bool isRawImageFile(const QString &) { return false; }
    virtual bool doSaveDocumentForAsynImp(const QString &, bool, bool) { return false; }
    // Whether a save of the current document into the file may go on when the file cannot
    // hold all of its pages: the person is told what it will hold and may say no.
    virtual bool confirmOnePageOfMany(const QString &) { return true; }
    virtual bool doLoadImage(const QString &, const QString &, const QString &) { return false; }
    virtual void doBrowseImage(const QString &, int) {}
    virtual void replaceObjectImage(const QString &) {}
    virtual void addFileTransfer(const QString &, const QVariantMap &) {}
    virtual int getTotalImages() { return 0; }
    virtual bool setAllImageItemLinkPath() { return false; }
    // The recent projects' list, its lock and its names.
    virtual std::mutex *recentProjectsMutex() { return nullptr; }
    virtual QString hasFileExistsAppend(const QString &path) { return path; }
    virtual QString recordRenameTarget(const QString &, const QString &, QString *) { return QString(); }

    // ---- Pages ----
    virtual int getPageIndex() { return 0; }
    virtual void gotoPage(int) {}
    virtual void insertPage(int) {}
    virtual void deletePage(int) {}
    virtual void copyPage(int) {}
    // The pages go together to the insertion place slot (0..count).
    virtual void movePages(const QList<int> & /*pages*/, int /*slot*/) {}
    virtual void previousPage() {}
    virtual void nextPage() {}
    virtual void startPresentation() {}
    virtual void setupPresentation() {}
    // Calls slot with the page number whenever a page's scene is redrawn, for as long as
    // context lives.
    virtual QMetaObject::Connection onPageSceneUpdated(QObject *, const std::function<void(int)> &)
    {
        return QMetaObject::Connection();
    }

    // ---- Canvas and guides ----
    virtual CVDGraphicsView *getCurrentCanvasView() { return nullptr; }
    virtual int doDrawGuideLine(int, int, int) { return -1; }
    virtual void doDrawGuideLineMove(int, QMouseEvent *) {}
    virtual void doDrawGuideLineEnd(int) {}

    // ---- Tools, brushes and text ----
    virtual int getAction() { return 0; }
    virtual void setAction(int) {}
    virtual bool doSelectBrush(bool) { return false; }
    virtual bool isPainterBrushActive() { return false; }
    virtual void notifyCurrentToolChanged(const QString &) {}
    // again runs when the check asked a question and its Yes made the tool possible.
    virtual bool adjustLayerWhetherSupportTools(const QString &, std::function<void()> = {}) { return false; }
    virtual void closePaintBucketToolbarV2IfNeeded() {}
    virtual void closeAiMagicPenV2IfNeeded() {}
    virtual void clearMaskObjectsForAiMagicPenV2IfNeeded() {}
    virtual void clearMaskObjectsForAIMagicPen() {}
    virtual bool getEraseMode() { return false; }
    virtual void setEraserSize(int) {}
    virtual void setPainterBrushSize(int) {}
    virtual void setEraserOpacity(int) {}
    virtual void setPainterBrushOpacity(int) {}
    virtual void setParamForPainter(const QString &, const QVariant &) {}
    virtual void doInsertTextV2() {}
    virtual QVariantMap getTextParam() { return QVariantMap(); }
    virtual void setTextParam(const QVariantMap &, const QString &) {}
    virtual void setArtTextParam(const QVariantMap &, bool) {}
    virtual void setFillProperty(bool, int, const QVariantMap &) {}
    virtual void setPsdStyleTexture(const QString &, const QString &) {}

    // ---- Layers, colour and adjustments ----
    virtual CVDRootObject *getSelectedLayerObject() { return nullptr; }
    virtual void refreshObjectNormalState(const QString &) {}
    virtual int getEffectLayerType(CVDRootObject *) { return 0; }
    virtual int getDocColorSpace() { return 0; }
    virtual void getHistoGramValue(int *[5], bool) {}
    virtual void doImageCurve(const QByteArray[5], const QString &, const QString &) {}
    virtual CObjectListModel *rgbProfileModel() { return nullptr; }
    virtual CObjectListModel *cmykProfileModel() { return nullptr; }

    // ---- Files picked for a purpose ----
    virtual void notifyAddPicForPuzzle(const QString &) {}
    virtual void notifyAddPicForFeedbackSuggestion(const QString &) {}
    virtual void notifyPickedIccProfile(const QString &, const QString &) {}
    virtual void notifyMakePicForPic(const QString &) {}
    virtual void notifyPickedCustomStylizePicture(const QString &, const QString &) {}

    // ---- The window's signals, raised for a panel ----
    virtual void notifyChooseLeftFunc(const QString &) {}
    virtual void leftToolBarChanged(int) {}
    virtual void objectSelectionChanged(const QString &) {}
    virtual void brushEraserAdvanceParamsChanged(const QString &, int) {}
    virtual void syncSuckerColor(const QString &, const QColor &) {}
    virtual void syncSuckerColorConfirm(const QString &, const QColor &) {}
    virtual void menuDialogClosed() {}
    virtual void notifyOpenFileForAddPic(const QString &, const QString &) {}
    virtual void setPict2VideoGetMusic(const QString &, const QString &) {}
    virtual void settingPageChanged(const QString &) {}
    virtual void userInputFileName(const QString &, int) {}
    virtual void userInputText(const QString &, const QString &, const QString &, int) {}
};
