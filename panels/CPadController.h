#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The editing page's controller, as far as it is built: saving, closing and snapshots of
// the current document, the production folder, and the outcome of a published picture's
// upload, which the community pages wait for.
class CPadController : public QObject
{
    Q_OBJECT

public:
    explicit CPadController(QObject *parent = nullptr);

    // The page's default layer object and the focus page's background visibility come
    // with the editing page's pad controller; until then nothing is put back.
    void initPageDefaultObj(bool withUndo);
    bool isCurrentFocusEditingPageVisible() const;
    void setCurrentFocusEditingPageVisible(bool visible, bool withUndo);

    // Delay of the deferred save and close, so that the loading notice is shown first.
    static constexpr int DeferredStepMs = 50;

    Q_INVOKABLE bool doSaveDocument(bool exitPainter = true);
    Q_INVOKABLE void doSaveDocumentAsync(bool exitPainter = true);
    Q_INVOKABLE bool doMenuSaveDocument();
    Q_INVOKABLE bool doMenuSaveFileWithFilePath(const QString &filePath, bool exitPainter = true);
    Q_INVOKABLE bool doMenuSaveFileWithType(const QString &formatStr, bool exitPainter = true);
    Q_INVOKABLE bool exportImageWithType(const QString &formatStr);
    Q_INVOKABLE bool exportCurrentDocument();
    Q_INVOKABLE void closeDocumentAsync(int index, bool bSwitchToHome = true, bool bQuitApp = false);
    // The pad's presentation of the editing page; this platform never presents it.
    bool isPresentingCanvasEditingPage() const { return false; }
    Q_INVOKABLE QString getCurrentDocumentFileName();
    Q_INVOKABLE QString getCuttentCanvasSnapShotPath(bool bHighQuality = true, double maximumValue = 1280);
    Q_INVOKABLE QString convertToFormat(const QString &imagePath, const QString &format);
    Q_INVOKABLE QString getProductionPath();
    Q_INVOKABLE QStringList getAllProductionSubPath();
    Q_INVOKABLE QString genCurTimeString();

    // Text inserting: the mode the tool bars follow, a new text in the page's middle typed
    // into the input dialog, and the dialog's result carried to the main window.
    Q_INVOKABLE void enterTextInsertingMode();
    Q_INVOKABLE void exitTextInsertingMode();
    Q_INVOKABLE bool isTextInsertingMode() const { return m_textInsertingMode; }
    Q_INVOKABLE void insertTextObject();

    // Where a document read from a foreign file is saved: the template of the same name
    // beside it when that file is writable, else in the production folder.
    QString templatePathFor(const QString &path);

public slots:
    void inputDialogResultSlot(int nResult, const QString &inputValue, const QString &action = QStringLiteral("confirm"));

signals:
    void inputDialogResultSignal(int nResult, const QString &inputValue, const QString &action = QStringLiteral("confirm"));
    void notifyEnterTextInsertingMode();
    void notifyExitTextInsertingMode();
    void notifyCommunityPhotoUploadComplete(const QString &key, const QString &remoteUrl, bool success);
    void notifyCloseDocumentAsyncComplete();

private:
    bool m_textInsertingMode = false;
};
