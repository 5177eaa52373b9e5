/*
 * Adapts the main window to IPanelHost, so that panels depend on that interface and not on the
 * window class. A panel gets the host either because it was handed one or through the static
 * lookup, and its calls then arrive here as virtual overrides. The operations are marked override,
 * so a signature changed here has to change in IPanelHost too, or the build stops. QObject comes
 * first among the bases because moc requires it.
 */
#pragma once

#include "IPanelHost.h"

#include <QObject>
#include <QPointer>

// Forward declarations are enough while this header only holds and returns pointers; a source file
// that calls into these classes needs their full headers.
class CMultiPageController;
class CPadController;
class CShapeToolController;
class CVDMainWindow;

// The main window as the panels see it. A child of the window: it hands itself to the
// application's panel controllers and to the panels' QML items, and takes itself back
// when the window goes.
class MainWindowPanelHost : public QObject, public IPanelHost
{
    Q_OBJECT

public:
    explicit MainWindowPanelHost(CVDMainWindow *window);
    // As a child, the host is deleted by the window's base class destructor, when the
    // CVDMainWindow part is already gone, unless something deletes it sooner. Cleanup must not
    // count on the window's own members in that case.
    ~MainWindowPanelHost() override;

    // The host a window made for itself, for the panels it builds.
    static IPanelHost *of(const QObject *window);

    QWidget *windowWidget() override;
    QSize getMainWindowSize() override;
    // Takes the same parameter types as doShowDialog, so the compiler can't catch a call to the
    // wrong one of the two.
    bool showDialog(const QString &, const QString &, bool, int, int, int, int, bool) override;
    bool doShowDialog(const QString &, const QString &, bool, int, int, int, int, bool) override;
    void closeDialog(const QString &, const QVariantMap &) override;
    QString waitModalResult(const QString &) override;
    QCursor getCursor(const QString &) override;
    QImage requestAnyImage(const QString &) override;
    void offLoginOrrerySystem() override;
    IDocument *getCurrentDocument() override;
    IVdPage *GetCurrentPage() override;
    int currentDocumentIndex() override;
    bool closeDocument(int, bool, std::function<void()> after) override;
    void openDocument(const QString &, bool, bool, bool, int, const QString &, const QString &) override;
    bool isSpecialFormatFile(const QString &) override;
    bool isSupportedSaveFormat(const QString &) override;
    bool isRawImageFile(const QString &) override;
    bool doSaveDocumentForAsynImp(const QString &, bool, bool) override;
    bool confirmOnePageOfMany(const QString &) override;
    bool doLoadImage(const QString &, const QString &, const QString &) override;
    void doBrowseImage(const QString &, int) override;
    void replaceObjectImage(const QString &) override;
    void addFileTransfer(const QString &, const QVariantMap &) override;
    int getTotalImages() override;
    bool setAllImageItemLinkPath() override;
    // Hands out the mutex itself and not a held lock, so the caller does the locking and must
    // release it on each way out.
    std::mutex *recentProjectsMutex() override;
    QString hasFileExistsAppend(const QString &path) override;
    QString recordRenameTarget(const QString &, const QString &, QString *) override;
    int getPageIndex() override;
    void gotoPage(int) override;
    void insertPage(int) override;
    void deletePage(int) override;
    void copyPage(int) override;
    void movePages(const QList<int> &, int) override;
    void previousPage() override;
    void nextPage() override;
    void startPresentation() override;
    void setupPresentation() override;
    // The returned connection is the handle for QObject::disconnect; a std::function can't be
    // disconnected by naming it, as a slot can.
    QMetaObject::Connection onPageSceneUpdated(QObject *, const std::function<void(int)> &) override;
    CVDGraphicsView *getCurrentCanvasView() override;
    int doDrawGuideLine(int, int, int) override;
    void doDrawGuideLineMove(int, QMouseEvent *) override;
    void doDrawGuideLineEnd(int) override;
    int getAction() override;
    void setAction(int) override;
    bool doSelectBrush(bool) override;
    bool isPainterBrushActive() override;
    void notifyCurrentToolChanged(const QString &) override;
    bool adjustLayerWhetherSupportTools(const QString &, std::function<void()> again) override;
    void closePaintBucketToolbarV2IfNeeded() override;
    void closeAiMagicPenV2IfNeeded() override;
    void clearMaskObjectsForAiMagicPenV2IfNeeded() override;
    void clearMaskObjectsForAIMagicPen() override;
    bool getEraseMode() override;
    void setEraserSize(int) override;
    void setPainterBrushSize(int) override;
    void setEraserOpacity(int) override;
    void setPainterBrushOpacity(int) override;
    void setParamForPainter(const QString &, const QVariant &) override;
    void doInsertTextV2() override;
    QVariantMap getTextParam() override;
    void setTextParam(const QVariantMap &, const QString &) override;
    void setArtTextParam(const QVariantMap &, bool) override;
    void setFillProperty(bool, int, const QVariantMap &) override;
    void setPsdStyleTexture(const QString &, const QString &) override;
    CVDRootObject *getSelectedLayerObject() override;
    void refreshObjectNormalState(const QString &) override;
    int getEffectLayerType(CVDRootObject *) override;
    int getDocColorSpace() override;
    // An array parameter is really an int **, so the length 5 is not checked by the compiler: the
    // caller must pass five pointers.
    void getHistoGramValue(int *[5], bool) override;
    // The first parameter likewise decays to a pointer, here to the first of five byte arrays.
    void doImageCurve(const QByteArray[5], const QString &, const QString &) override;
    CObjectListModel *rgbProfileModel() override;
    CObjectListModel *cmykProfileModel() override;
    void notifyAddPicForPuzzle(const QString &) override;
    void notifyAddPicForFeedbackSuggestion(const QString &) override;
    void notifyPickedIccProfile(const QString &, const QString &) override;
    void notifyMakePicForPic(const QString &) override;
    void notifyPickedCustomStylizePicture(const QString &, const QString &) override;
    void notifyChooseLeftFunc(const QString &) override;
    void leftToolBarChanged(int) override;
    void objectSelectionChanged(const QString &) override;
    void brushEraserAdvanceParamsChanged(const QString &, int) override;
    void syncSuckerColor(const QString &, const QColor &) override;
    void syncSuckerColorConfirm(const QString &, const QColor &) override;
    void menuDialogClosed() override;
    void notifyOpenFileForAddPic(const QString &, const QString &) override;
    void setPict2VideoGetMusic(const QString &, const QString &) override;
    void settingPageChanged(const QString &) override;
    void userInputFileName(const QString &, int) override;
    void userInputText(const QString &, const QString &, const QString &, int) override;

private:
    // A plain pointer that is not cleared by itself; it serves because the host, as the window's
    // child, does not outlive it.
    CVDMainWindow *m_window;
    // These QPointers turn null when their controller is destroyed, so the window and the
    // controllers may go in either order as long as the pointer is tested before use.
    QPointer<CPadController> m_pad;
    QPointer<CShapeToolController> m_shapes;
    QPointer<CMultiPageController> m_pages;
};
