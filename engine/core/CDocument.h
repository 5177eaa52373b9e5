#pragma once

#include "IDocument.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QVector>
#include <memory>
#include <vector>

class CUndoRedo;
class CVdPage;

// A document and everything it owns: pages, undo stack, guides, values.
class CDocument : public QObject, public IDocument
{
    Q_OBJECT

public:
    CDocument(const QSize &size, int dpi, QObject *parent = nullptr);
    ~CDocument() override;

    CUndoRedo *undoStack() const { return m_undo.get(); }
    // Takes a page created by createPage or copyPage back when it is not inserted.
    void discardPage(IVdPage *page);

    int getCurrentPageIndex() const override { return m_current; }
    bool setCurrentPageIndex(int index) override;
    IVdPage *getPage(int index) const override;
    IVdPage *getCurrentPage() const override { return getPage(m_current); }
    QList<IVdPage *> getPages() const override;
    int getPageCount() const override { return int(m_pages.size()); }
    IVdPage *createPage(int reserved) override;
    bool insertPage(int index, IVdPage *page) override;
    IVdPage *copyPage(IVdPage *page) override;
    bool removePage(int index, bool withUndo);
    // One undo step: the pages go together, in their order, to the insertion place slot
    // (0..count) of the list as it stands.
    bool movePages(const QList<int> &pages, int slot);
    // order[i] is the index of the page that goes to i; without an undo step.
    bool reorderPages(const QVector<int> &order);
    // Page ownership moves for the page commands; both report the change.
    // shownAfter: the page to show when the page on show is the one detached (−1: the page
    // that comes to its place).
    std::unique_ptr<CVdPage> detachPage(int index, int shownAfter = -1);
    void attachPage(int index, std::unique_ptr<CVdPage> page);

    QVariant getValue(const QString &key) const override;
    QVariantMap values() const { return m_values; }
    void setValue(const QString &key, const QVariant &value) override;
    bool isModified() const override { return m_modified; }
    void setModified(bool modified) override;
    int getState() const override { return m_modified ? 1 : 0; }
    QString getFilePath() const override { return m_filePath; }
    void setFilePath(const QString &path) override;
    QByteArray getIdentity() const override { return m_identity; }
    void setIdentity(const QByteArray &identity) override;
    QString getDocGuid() const override { return QString::fromLatin1(m_identity.toHex()); }
    QString getSessionId() const override { return m_sessionId; }
    void setMainFile(bool mainFile) override { m_mainFile = mainFile; }
    bool isMainFile() const override { return m_mainFile; }
    // The recovery copy this document was opened from, until a newer copy exists.
    QString recoveredFrom() const { return m_recoveredFrom; }
    void setRecoveredFrom(const QString &path) { m_recoveredFrom = path; }
    void setLoadingImage(bool loading) override { m_loadingImage = loading; }
    bool isLoadingImage() const override { return m_loadingImage; }

    bool loadFile(const QString &path, bool isRegular, int *status = nullptr, QImage *preview = nullptr) override;
    // Why the last loadFile failed, naming the file; empty after a successful load.
    QString loadErrorString() const { return m_loadErrorString; }
    int saveToFile(const QString &path, int reserved, int jpegQuality, bool baseline, bool progressive) override;
    int exportToFile(const QString &path, int page, int quality, int reserved, bool b1, bool b2) override;

    int getColorSpace() const override { return m_colorSpace; }
    void setColorSpace(int space) override { m_colorSpace = space; }
    int getLoadedColorSpace() const override { return m_loadedColorSpace; }
    void setLoadedColorSpace(int space) override { m_loadedColorSpace = space; }
    void setCmykProfile(bool has) override { m_cmykProfile = has; }
    bool hasCmykProfile() const override { return m_cmykProfile; }
    QByteArray getIccProfile() const override { return m_iccProfile; }
    void setIccProfile(const QByteArray &profile) override { m_iccProfile = profile; }
    QSize getDocumentSize() const override { return m_size; }
    void setDocumentSize(int width, int height) override;
    void setDocumentSize(QSizeF size) override;
    int getDpi() const override;
    void setDpi(int dpi) override;

    GuideManager *getGuideManager() const override { return m_guides.get(); }
    void registerView(QGraphicsView *view) override;
    void unregisterView(QGraphicsView *view) override;
    QList<QGraphicsView *> views() const { return m_views; }
    CVDRootObject *getPainterObject() const override;
    void setPainterObject(CVDRootObject *obj) override;
    void finishPainting(bool commit) override;
    CVDRootObject *currentRotationTarget() const override { return nullptr; }

    void beginUndoGroup(const QString &nameId) override;
    void endUndoGroup() override;
    void clearUndo() override;

    void prepareShow() override;
    void startShow() override;
    void leavePage(int index) override;
    void endShow() override;

    bool saveImage(QDataStream &stream, const QImage &image, const QString &extra = QString()) override;
    bool loadImage(QDataStream &stream, QImage &image, QString *extra = nullptr) override;
    bool saveImageJson(QJsonObject &json, const QString &key, const QImage &image,
                       const QString &extra = QString()) override;
    bool loadImageJson(const QJsonObject &json, const QString &key, QImage &image) override;
    bool saveImageListJson(QJsonObject &json, const QString &key, const QList<QImage> &images) override;
    bool loadImageListJson(const QJsonObject &json, const QString &key, QList<QImage> &images) override;

private:
    CVdPage *takePending(IVdPage *page);

    std::unique_ptr<CUndoRedo> m_undo;
    std::unique_ptr<GuideManager> m_guides;
    std::vector<std::unique_ptr<CVdPage>> m_pages;
    std::vector<std::unique_ptr<CVdPage>> m_pending; // created, not inserted yet
    int m_current = 0;
    QVariantMap m_values;
    bool m_modified = false;
    QString m_filePath;
    QString m_loadErrorString;
    QByteArray m_identity;
    QString m_sessionId;
    bool m_mainFile = false;
    QString m_recoveredFrom;
    bool m_loadingImage = false;
    int m_colorSpace = 0;
    int m_loadedColorSpace = 0;
    bool m_cmykProfile = false;
    QByteArray m_iccProfile;
    QSize m_size;
    QList<QGraphicsView *> m_views;
    CVDRootObject *m_painterObject = nullptr;
    QPointer<QObject> m_painterGuard; // follows m_painterObject when it is a QObject
    bool m_painterGuarded = false;
    bool m_showing = false;
};
