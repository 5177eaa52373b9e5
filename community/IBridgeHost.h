#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

// What the web pages' bridge may ask of the application. The main window implements it;
// tests hand in a recording stand-in.
class IBridgeHost
{
public:
    virtual ~IBridgeHost() = default;

    // Canvas and pages.
    virtual QSizeF canvasSize() = 0;
    // The current page rendered on white over its scene rectangle; null without a page.
    virtual QImage pageImage() = 0;
    virtual int selectedObjectCount() = 0;
    // The one selected object rendered alone; null when there is none.
    virtual QImage selectedObjectImage() = 0;
    virtual QString docName() = 0;

    // Documents and objects.
    virtual bool loadImage(const QString &path, const QString &objectType, const QString &baseName) = 0;
    virtual void openDocument(const QString &path, bool clear, bool showMsg, bool updateFolder, int fromType,
                              const QString &baseName) = 0;
    virtual void openResourceDocument(const QString &path, const QString &baseName) = 0;
    // A file a person handed over (a drop), opened as the home page's open does.
    virtual void openExternalDocument(const QString &path) = 0;
    virtual void createArtPenImages(const QString &path, const QString &baseName) = 0;
    // Stores docInfo as the document information, announces it and makes the new document.
    virtual void newDocumentWith(const QVariantMap &docInfo) = 0;
    virtual void closeNewImage() = 0;
    virtual QString createCloudPrintFile() = 0;

    // Messages: an information box with OK, and the warning box of failed downloads.
    virtual void showInfo(const QString &title, const QString &text) = 0;
    virtual void showWarning(const QString &title, const QString &text) = 0;

    // The partner catalogue and logins.
    virtual QString inputType() = 0;
    virtual QString partnerClassType() = 0;
    virtual void hidePartnerDialog() = 0;
    virtual void setDownloadPrompt(bool on, const QString &inputType) = 0;
    virtual void loginPartnerPage() = 0;
    virtual void showLoginDialog(const QString &pageData) = 0;
    virtual void weChatLoginResult(const QString &userInfo) = 0;

    // The cloud space.
    virtual void setCloudSpaceAnimation(bool on) = 0;
    virtual void setCloudSpaceShown(bool shown) = 0;
    virtual int cloudSpaceOpenLabel() = 0;
    virtual QString cloudSpaceUploadPath() = 0;
    // Closes the AI picture preview shortly, when it is open.
    virtual void closeAigcPreviewSoon() = 0;
};
