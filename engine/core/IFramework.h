/*
 * The engine's central interface, through which the other parts reach settings, documents, tools,
 * objects and undo. Start-up configures it and registers the outside parts it works with; from
 * then on callers fetch it through GetFramework, or through GetRunningFramework when they need it
 * running. Page and undo calls take no document argument, so which document is current decides
 * what they act on. Results beyond a return value come back through non-const references.
 */
#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QVector>

class CPageBgProp;
class CPenSettings;
class CToolSettings;
class CVDRootObject;
class IAppSetting;
class IDocument;
class IFrameworkNotify;
class IShapeToolController;
class IVdCallback;
class IVdControllerApi;
class IVdPage;
class QDataStream;
class QGraphicsItem;
class QImageEx;

using FrameworkPathCallback = QString (*)(int kind);
using FrameworkSettingCallback = QVariant (*)(const QString &key);

// The document framework: configuration, documents, tools and value stores.
class IFramework
{
public:
    // ReleaseFramework deletes the object through this type, which is undefined without a virtual
    // destructor.
    virtual ~IFramework() = default;

    // Configuration, called once at start-up in this order.
    virtual void setVersion(const QString &version) = 0;
    virtual void setScreenSize(int width, int height) = 0;
    virtual void setIntSetting(int value) = 0;
    virtual void setCallback(IVdCallback *callback) = 0;
    // A plain function pointer, as for the setting callback: a lambda that captures does not
    // convert, so any state the function needs must be reachable without captures. callPath has
    // the same parameter and result.
    virtual void setPathCallback(FrameworkPathCallback callback) = 0;
    virtual void setSettingCallback(FrameworkSettingCallback callback) = 0;
    virtual void setScale(float sx, float sy) = 0;
    virtual void setHeightScale(float scale) = 0;
    virtual void setRealSetting(double value) = 0;
    virtual void setDefaultFont(const QString &family, int size) = 0;
    virtual void finishConfig(bool flag, int value) = 0;
    virtual void setScreenDpi(double x, double y) = 0;

    // Wiring
    virtual void registerAppSetting(IAppSetting *setting) = 0;
    // IAppSetting has a protected destructor, so the pointer cannot be deleted by whoever gets it.
    virtual IAppSetting *getAppSetting() const = 0;
    virtual void registerShapeToolController(IShapeToolController *controller) = 0;
    virtual IShapeToolController *getShapeToolController() const = 0;
    virtual void setUndoLimit(int limit) = 0;
    virtual int getUndoLimit() const = 0;
    virtual void setOption(int id, const QVariant &value) = 0;
    virtual QVariant option(int id) const = 0;
    virtual void setSkinPath(const QString &path) = 0;
    // The interface gives back one receiver through getNotify, not a list, so a second window
    // cannot count on being told beside the first.
    virtual void registerNotify(IFrameworkNotify *notify) = 0;
    virtual IFrameworkNotify *getNotify() const = 0;
    virtual void setPainterEngine(IVdControllerApi *engine) = 0;
    virtual IVdControllerApi *getPainterEngine() const = 0;
    virtual void setResourceIcon(const QString &key, const QString &file) = 0;
    virtual QString getResourceIcon(const QString &key) const = 0;
    virtual IVdCallback *getCallback() const = 0;
    virtual QString callPath(int kind) const = 0;
    virtual QVariant callSetting(const QString &key) const = 0;
    // GetRunningFramework asks this on each call and returns null while it is false.
    // GetCurrentDocument does not ask, so it can return a document even then.
    virtual bool isRunning() const = 0;
    virtual void close() = 0;

    // Documents
    virtual IDocument *getCurrentDocument() const = 0;
    virtual void setCurrentDocument(IDocument *document) = 0;
    virtual IDocument *createDocument(int kind, const QString &name, bool makeCurrent) = 0;
    virtual void closeDocument(IDocument *document) = 0;
    virtual QList<IDocument *> getDocuments() const = 0;
    // A QMap iterates by key, so the map alone loses the order in which documents were open. Pass
    // it to unsavedDocumentOrder to get that order back.
    virtual bool getUnsavedDocuments(QMap<QString, QString> &restoreToRecord) = 0;
    // The restore paths of getUnsavedDocuments in the order their documents were open in.
    virtual QStringList unsavedDocumentOrder(const QMap<QString, QString> &restoreToRecord) const = 0;
    // The names of documents whose last changes an earlier run could not keep when it was
    // ended; each is returned once.
    virtual QStringList takeLostRecoveries() = 0;
    // The identity is a non-const reference, so the caller must pass a named array, which the call
    // may change.
    virtual QString getGuidFromDocument(const QString &path, QByteArray &identity) = 0;

    // Tools, values, view
    virtual int getCurrentTool(int mode = 0) const = 0;
    virtual void setCurrentTool(int code, bool endEditing, void *reserved = nullptr) = 0;
    virtual void setRoamMode(bool on) = 0;
    virtual QString getStringValue(const QString &key) const = 0;
    virtual void setStringValue(const QString &key, const QString &value) = 0;
    virtual QVariant getValue(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual float getViewZoom() const = 0;
    // To zoom without notifying, the middle argument has to be written out too: setViewZoom(2.0f,
    // false, false). With setViewZoom(2.0f, false) the notification stays on.
    virtual void setViewZoom(float rate, bool b1 = false, bool notify = true) = 0;
    virtual void prepareViewZoom() = 0;
    virtual float getScaleFactor() const = 0;
    virtual float getHeightScale() const = 0;
    virtual QString getSkinFile(const QString &prefix, const QString &relPath) const = 0;
    // The fallback text is empty unless given, so pass one where the text must be readable without
    // a translation.
    virtual QString getString(const QString &id, const QString &def = QString()) const = 0;
    virtual void setBusy(bool busy) = 0;
    // Notifications are held back while a file loads; the window rebuilds afterwards.
    virtual void muteNotify(bool mute) = 0;
    virtual bool isBusy() const = 0;
    // Both numbers are returned through the references; the const applies to the framework, not to
    // them.
    virtual void getSizeInts(int &a, int &b) const = 0;
    virtual void getDefaultTextFont(QString &family, int &pointSize) const = 0;
    virtual int getHandleSize() const = 0;
    // GuideManager::guidesAt adds this to its own tolerance, so a larger value also makes guides
    // easier to hit.
    virtual double getSnapDistance() const = 0;
    virtual void getScreenDpi(double &x, double &y) const = 0;
    virtual QString getVersion() const = 0;
    virtual void prepareForFileDialog() = 0;
    virtual bool isHistoryFrozen() const = 0;
    virtual bool frameworkFlag() const = 0;
    virtual void setFrameworkFlag(bool on) = 0;
    virtual int notifyProgress(int a, int b, int phase) = 0;
    virtual void refreshPreview(CVDRootObject *obj) = 0;

    // Objects, clipboard, pages
    virtual CVDRootObject *createObject(int type, int subtype, bool flag, IVdPage *page = nullptr) = 0;
    virtual CVDRootObject *createObjectFromImage(int type, const QImageEx *image, int subtype, bool flag,
                                                 IVdPage *page = nullptr) = 0;
    // Differs from the overload above only in the image: a reference to a QImage here, a pointer
    // to a QImageEx there. The argument's type picks the overload, and an implementer has to
    // override both.
    virtual CVDRootObject *createObjectFromImage(int type, const QImage &image, int subtype, bool flag,
                                                 IVdPage *page = nullptr) = 0;
    virtual CVDRootObject *createObjectFromFile(int type, const QString &path, int subtype, bool flag,
                                                IVdPage *page = nullptr) = 0;
    virtual CVDRootObject *createAnimatedImageObject(const QString &path) = 0;
    virtual void copy(const QList<CVDRootObject *> &objs) = 0;
    virtual void copyAndPaste(const QList<CVDRootObject *> &objs, IVdPage *page, QPoint target) = 0;
    // The objects come back in the list and the return value is a bool, so check it before using
    // the list.
    virtual bool pasteObjects(IVdPage *page, QPoint centre, QList<CVDRootObject *> &out) = 0;
    virtual void setClipboardImage(const QImage &image, const QString &text = QString()) = 0;
    // The picture comes back in the reference, apart from the bool result.
    virtual bool getClipbordImage(QImage &out) = 0;
    // The caller decides with withUndo about the undo step, so pass false where the change is
    // already part of one.
    virtual void applyPageBackground(IVdPage *page, CPageBgProp *prop, bool withUndo) = 0;
    virtual void notifyObjectsFill(const QList<CVDRootObject *> &objs, CPageBgProp *prop) = 0;
    virtual void mirrorObject(CVDRootObject *obj) = 0;
    virtual void flipObject(CVDRootObject *obj) = 0;
    virtual IVdPage *pageOf(CVDRootObject *obj) const = 0;
    virtual CVDRootObject *objectForItem(QGraphicsItem *item) const = 0;
    virtual bool deletePage(int index, int reserved) = 0;
    virtual bool gotoPage(int index, int reserved) = 0;
    // This and canPreviousPage are const questions without a page change, fit for enabling
    // buttons; nextPage and previousPage are the calls that move.
    virtual bool canNextPage(int reserved) const = 0;
    virtual bool nextPage(int reserved) = 0;
    virtual bool canPreviousPage(int reserved) const = 0;
    virtual bool previousPage(int reserved) = 0;
    // The pages go together, in their order, to the insertion place slot (0..count) of the
    // list as it stands: one page moved down by one goes to slot from + 2. One undo step.
    virtual bool movePages(const QList<int> &pages, int slot, int reserved) = 0;

    // Undo on the current document's stack
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    // Returns nothing, as redo does, so canUndo and canRedo are the way to learn beforehand
    // whether there is a step.
    virtual void undo() = 0;
    virtual void redo() = 0;
    // Takes no document, so the same document should stay current until endUndoGroup; otherwise
    // the two calls could reach different stacks.
    virtual void beginUndoGroup(const QString &nameId) = 0;
    virtual void endUndoGroup() = 0;

    // Tool settings and defaults
    virtual CToolSettings *getToolSettings() = 0;
    virtual CPenSettings *getPenSettings() = 0;
    // The value is read from a stream, while getDefaultSpecialProperty gives bytes. To hand such
    // bytes back, open a QDataStream on them first; reading moves the stream's position, so one
    // stream does not serve two calls without a rewind.
    virtual bool setDefaultSpecialProperty(int objType, int code, QDataStream &value, bool reserved) = 0;
    virtual bool getDefaultSpecialProperty(int objType, int code, QByteArray &value) const = 0;
    // The stroke, last and const, is the input; kind, shape and score before it are references the
    // call can write to.
    virtual bool recognizeObject(IVdPage *page, int &kind, QVector<QPointF> &shape, double &score,
                                 const QVector<QPointF> &stroke) = 0;
};
