#pragma once

#include <QString>
#include <QVariantMap>

// What applying a downloaded material needs of the main window.
class IMaterialHost
{
public:
    virtual ~IMaterialHost() = default;

    virtual void closeDialog(const QString &qmlName) = 0;
    // Opens the file as a new document named by baseName.
    virtual void openDocument(const QString &file, const QString &baseName) = 0;
    virtual void doLoadImage(const QString &file, const QString &objectType, const QString &baseName) = 0;
    virtual void replaceObjectImage(const QString &file) = 0;
    virtual void setFillProperty(bool isPage, int fillType, const QVariantMap &params) = 0;
    virtual void notifyCanvasSetting(const QString &opType, const QString &opValue) = 0;
    virtual void notifyPsdStyleTextureChanged(const QString &opType, const QString &file) = 0;
    virtual QVariantMap userRecordEntry(const QString &key) = 0;
    virtual void selectArtPenImage(const QString &file, double scale, int opacity) = 0;
    virtual void createArtPenImages(const QString &file, const QString &baseName) = 0;
    // The selected object's id, empty without a selection.
    virtual QString selectedObjectId() = 0;
    virtual void resetObjectFrame(const QString &objectId) = 0;
    // Applies a file to the objects objectId names, as a finished download of that kind.
    virtual void applyDownloadResult(const QString &file, const QString &objectId, const QString &type) = 0;
    virtual void applyMaskToObject(const QString &file) = 0;
    virtual void notifyMaterialDownload(const QString &classType, const QString &id, bool failed) = 0;
    // The item arrived but was not used; reason says why, for the panel.
    virtual void notifyMaterialRefused(const QString &classType, const QString &id, const QString &reason) = 0;
    // The drag-open flag, cleared by reading it.
    virtual bool takeDragOpen() = 0;
};
