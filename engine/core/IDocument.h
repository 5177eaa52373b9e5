/*
 * Describes a document purely as virtual calls, so engine code can work on one without its
 * concrete class. Pages are reached by index or as a list, and their pictures, colour data and
 * size through separate calls. Changes that belong together are bracketed by beginUndoGroup and
 * endUndoGroup. Classes are only forward declared, so a caller must include the header of each one
 * it uses.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>

class CVDRootObject;
class GuideManager;
class IVdPage;
class QDataStream;
class QGraphicsView;
class QJsonObject;

// A document: pages, named values, colour settings, guides, an undo stack and the
// painter-object slot.
class IDocument
{
public:
    // Virtual so that a document can be deleted through this type.
    virtual ~IDocument() = default;

    // Pages
    virtual int getCurrentPageIndex() const = 0;
    virtual bool setCurrentPageIndex(int index) = 0;
    virtual IVdPage *getPage(int index) const = 0;
    virtual IVdPage *getCurrentPage() const = 0;
    // The list is returned by value, so a caller walks its own copy. GuideManager does so to
    // redraw guides on every page and skips null entries.
    virtual QList<IVdPage *> getPages() const = 0;
    virtual int getPageCount() const = 0;
    virtual IVdPage *createPage(int reserved) = 0;
    // The only page call here that takes both a position and a page; createPage and copyPage take
    // no index.
    virtual bool insertPage(int index, IVdPage *page) = 0;
    virtual IVdPage *copyPage(IVdPage *page) = 0;

    // Values and state
    virtual QVariant getValue(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual bool isModified() const = 0;
    virtual void setModified(bool modified) = 0;
    virtual int getState() const = 0;
    virtual QString getFilePath() const = 0;
    virtual void setFilePath(const QString &path) = 0;
    virtual QByteArray getIdentity() const = 0;
    virtual void setIdentity(const QByteArray &identity) = 0;
    virtual QString getDocGuid() const = 0;
    virtual QString getSessionId() const = 0;
    virtual void setMainFile(bool mainFile) = 0;
    virtual bool isMainFile() const = 0;
    virtual void setLoadingImage(bool loading) = 0;
    virtual bool isLoadingImage() const = 0;

    // Files (the native container comes with the file stage)
    virtual bool loadFile(const QString &path, bool isRegular, int *status = nullptr, QImage *preview = nullptr) = 0;
    virtual int saveToFile(const QString &path, int reserved, int jpegQuality, bool baseline, bool progressive) = 0;
    virtual int exportToFile(const QString &path, int page, int quality, int reserved, bool b1, bool b2) = 0;

    // Colour and size
    virtual int getColorSpace() const = 0;
    virtual void setColorSpace(int space) = 0;
    virtual int getLoadedColorSpace() const = 0;
    virtual void setLoadedColorSpace(int space) = 0;
    // Takes only a flag; the profile's bytes go through setIccProfile.
    virtual void setCmykProfile(bool has) = 0;
    virtual bool hasCmykProfile() const = 0;
    virtual QByteArray getIccProfile() const = 0;
    virtual void setIccProfile(const QByteArray &profile) = 0;
    virtual QSize getDocumentSize() const = 0;
    virtual void setDocumentSize(int width, int height) = 0;
    // A QSize converts to QSizeF, so passing one picks this overload, not the one with two
    // integers.
    virtual void setDocumentSize(QSizeF size) = 0;
    virtual int getDpi() const = 0;
    virtual void setDpi(int dpi) = 0;

    // The call is const but the manager is not, so guides can be edited through a const document.
    virtual GuideManager *getGuideManager() const = 0;
    virtual void registerView(QGraphicsView *view) = 0;
    virtual void unregisterView(QGraphicsView *view) = 0;
    virtual CVDRootObject *getPainterObject() const = 0;
    virtual void setPainterObject(CVDRootObject *obj) = 0;
    virtual void finishPainting(bool commit) = 0;
    virtual CVDRootObject *currentRotationTarget() const = 0;

    // Each begin needs its endUndoGroup on every way out, early returns included.
    virtual void beginUndoGroup(const QString &nameId) = 0;
    virtual void endUndoGroup() = 0;
    virtual void clearUndo() = 0;

    // Presentation
    virtual void prepareShow() = 0;
    virtual void startShow() = 0;
    virtual void leavePage(int index) = 0;
    virtual void endShow() = 0;

    // Image storage for objects' own data
    virtual bool saveImage(QDataStream &stream, const QImage &image, const QString &extra = QString()) = 0;
    // A stream is read in the order it was written, so images must be loaded in the order
    // saveImage stored them. The extra text may be left out by passing null.
    virtual bool loadImage(QDataStream &stream, QImage &image, QString *extra = nullptr) = 0;
    virtual bool saveImageJson(QJsonObject &json, const QString &key, const QImage &image,
                               const QString &extra = QString()) = 0;
    // Has no output for the extra text that saveImageJson accepts, so that text cannot be fetched
    // with this call.
    virtual bool loadImageJson(const QJsonObject &json, const QString &key, QImage &image) = 0;
    virtual bool saveImageListJson(QJsonObject &json, const QString &key, const QList<QImage> &images) = 0;
    // The counterpart of saveImageListJson; use it with the same key.
    virtual bool loadImageListJson(const QJsonObject &json, const QString &key, QList<QImage> &images) = 0;
};
