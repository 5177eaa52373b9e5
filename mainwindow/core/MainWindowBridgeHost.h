/*
 * Lets the bridge work against the IBridgeHost interface, with this class as the adapter that
 * knows the main window. Its overrides take and return plain Qt values such as strings, images and
 * maps, so no window or page type shows through to the caller. A new request from the web pages
 * therefore needs a method in the interface and an override here.
 */
#pragma once

#include "IBridgeHost.h"

#include <QObject>

class CVDMainWindow;

// The main window as the web pages' bridge sees it. A child of the window: it installs
// itself on the bridge and takes itself off again when the window goes.
class MainWindowBridgeHost : public QObject, public IBridgeHost
{
    Q_OBJECT

public:
    // The window must not be null: it becomes the QObject parent and is used without a check by
    // the other methods.
    explicit MainWindowBridgeHost(CVDMainWindow *window);
    ~MainWindowBridgeHost() override;

    QSizeF canvasSize() override;
    QImage pageImage() override;
    int selectedObjectCount() override;
    QImage selectedObjectImage() override;
    QString docName() override;
    bool loadImage(const QString &path, const QString &objectType, const QString &baseName) override;
    void openDocument(const QString &path, bool clear, bool showMsg, bool updateFolder, int fromType,
                      const QString &baseName) override;
    void openResourceDocument(const QString &path, const QString &baseName) override;
    void openExternalDocument(const QString &path) override;
    void createArtPenImages(const QString &path, const QString &baseName) override;
    void newDocumentWith(const QVariantMap &docInfo) override;
    void closeNewImage() override;
    QString createCloudPrintFile() override;
    void showInfo(const QString &title, const QString &text) override;
    void showWarning(const QString &title, const QString &text) override;
    QString inputType() override;
    QString partnerClassType() override;
    void hidePartnerDialog() override;
    void setDownloadPrompt(bool on, const QString &inputType) override;
    void loginPartnerPage() override;
    void showLoginDialog(const QString &pageData) override;
    void weChatLoginResult(const QString &userInfo) override;
    void setCloudSpaceAnimation(bool on) override;
    void setCloudSpaceShown(bool shown) override;
    int cloudSpaceOpenLabel() override;
    QString cloudSpaceUploadPath() override;
    void closeAigcPreviewSoon() override;

private:
    // Not owned. The window owns this object as its parent, so the pointer stays usable until the
    // window itself is being destroyed.
    CVDMainWindow *m_window;
};
