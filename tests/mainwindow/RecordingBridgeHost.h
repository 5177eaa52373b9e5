/*
 * A test double that turns bridge traffic into data a test can set and compare. Requests that ask
 * for an action append one line of text to a shared list, in the order they arrive, and do nothing
 * else. Queries return a public field and leave no trace in that list, so a test sets the fields
 * before it drives the bridge and reads the list afterwards.
 */
#pragma once

#include "IBridgeHost.h"

#include <QStringList>

// Stands in for the main window behind the bridge: answers from its fields and writes
// every call it gets into calls, as "name(arguments)".
class RecordingBridgeHost : public IBridgeHost
{
public:
    // Grows for the life of the object; nothing here empties it, so a test with several steps has
    // to clear it between them.
    QStringList calls;
    QSizeF canvas{800, 600};
    // Both pictures are null images until a test sets them.
    QImage page;
    QImage object;
    // Independent of the object picture: a test that wants a consistent selection sets both.
    int selected = 0;
    QString name = QStringLiteral("doc");
    QString input = QStringLiteral("resources");
    QString classType;
    QString printFile;
    QString uploadPath;
    int openLabel = 0;
    bool loads = true;

    QSizeF canvasSize() override { return canvas; }
    QImage pageImage() override { return page; }
    int selectedObjectCount() override { return selected; }
    QImage selectedObjectImage() override { return object; }
    QString docName() override { return name; }
    bool loadImage(const QString &path, const QString &type, const QString &base) override
    {
        // Written before the answer is given, so a load set to fail is recorded too.
        calls << QStringLiteral("loadImage(%1,%2,%3)").arg(path, type, base);
        return loads;
    }
    void openDocument(const QString &path, bool clear, bool showMsg, bool updateFolder, int fromType,
                      const QString &base) override
    {
        // The three flags run together as digits: true, false, true with type 2 reads
        // "openDocument(path,101,2,base)".
        calls << QStringLiteral("openDocument(%1,%2%3%4,%5,%6)")
                     .arg(path)
                     .arg(int(clear))
                     .arg(int(showMsg))
                     .arg(int(updateFolder))
                     .arg(fromType)
                     .arg(base);
    }
    void openResourceDocument(const QString &path, const QString &base) override
    {
        calls << QStringLiteral("openResourceDocument(%1,%2)").arg(path, base);
    }
    void openExternalDocument(const QString &path) override { calls << QStringLiteral("openExternal(%1)").arg(path); }
    void createArtPenImages(const QString &path, const QString &base) override
    {
        calls << QStringLiteral("createArtPenImages(%1,%2)").arg(path, base);
    }
    void newDocumentWith(const QVariantMap &info) override
    {
        // Only these four keys are recorded. A white 800 by 600 canvas at 72 gives
        // "newDocument(800x600@72,white)"; a missing number reads 0, a missing colour leaves
        // nothing after the comma.
        calls << QStringLiteral("newDocument(%1x%2@%3,%4)")
                     .arg(info.value(QStringLiteral("docWidth")).toInt())
                     .arg(info.value(QStringLiteral("docHeight")).toInt())
                     .arg(info.value(QStringLiteral("docRatio")).toInt())
                     .arg(info.value(QStringLiteral("docBgColor")).toString());
    }
    void closeNewImage() override { calls << QStringLiteral("closeNewImage()"); }
    // Makes no file and records nothing; the path is empty until a test sets it.
    QString createCloudPrintFile() override { return printFile; }
    // The first argument is dropped here and in the warning below, so only the text can be
    // checked.
    void showInfo(const QString &, const QString &text) override { calls << QStringLiteral("info(%1)").arg(text); }
    void showWarning(const QString &, const QString &text) override
    {
        calls << QStringLiteral("warning(%1)").arg(text);
    }
    QString inputType() override { return input; }
    QString partnerClassType() override { return classType; }
    void hidePartnerDialog() override { calls << QStringLiteral("hidePartner()"); }
    void setDownloadPrompt(bool on, const QString &type) override
    {
        // The flag picks the recorded name: true with type "a" gives "onLoad(a)", false gives
        // "offLoad(a)".
        calls << QStringLiteral("%1(%2)").arg(on ? QStringLiteral("onLoad") : QStringLiteral("offLoad"), type);
    }
    void loginPartnerPage() override { calls << QStringLiteral("loginPartner()"); }
    void showLoginDialog(const QString &data) override { calls << QStringLiteral("login(%1)").arg(data); }
    void weChatLoginResult(const QString &info) override { calls << QStringLiteral("weChat(%1)").arg(info); }
    void setCloudSpaceAnimation(bool on) override { calls << QStringLiteral("animation(%1)").arg(int(on)); }
    void setCloudSpaceShown(bool shown) override { calls << QStringLiteral("cloudSpace(%1)").arg(int(shown)); }
    int cloudSpaceOpenLabel() override { return openLabel; }
    QString cloudSpaceUploadPath() override { return uploadPath; }
    // Recorded at once, with no delay.
    void closeAigcPreviewSoon() override { calls << QStringLiteral("closeAigcPreview()"); }
};
