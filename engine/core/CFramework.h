/*
 * Holds the state that one engine instance shares: registered helpers and callbacks, option and
 * string tables, documents, the current tool, the view zoom and clipboard bytes. The inline
 * setters only store a value for the matching getter to return, so no notification goes out from
 * them. Documents and the two settings objects are owned through unique_ptr. The setting,
 * controller, notify and painter interfaces are plain pointers that whoever registers them must
 * keep alive for as long as they are in use here. Notification goes through one gate, getNotify,
 * which hides the registered target while muting is in force.
 */
#pragma once

#include "EngineCodes.h"
#include "IFramework.h"

#include <QHash>
#include <QSizeF>
#include <memory>
#include <vector>

/* These three are only declared here, yet unique_ptr members below own them. The constructor and
   destructor therefore have to be defined where the full types are known, which is why the
   destructor is not defaulted in this header. */
class CDocument;
class CToolSettings;
class CPenSettings;

class CFramework : public IFramework
{
public:
    CFramework();
    ~CFramework() override;

    void setVersion(const QString &version) override;
    void setScreenSize(int width, int height) override;
    void setIntSetting(int value) override;
    void setCallback(IVdCallback *callback) override;
    void setPathCallback(FrameworkPathCallback callback) override;
    void setSettingCallback(FrameworkSettingCallback callback) override;
    void setScale(float sx, float sy) override;
    void setHeightScale(float scale) override;
    void setRealSetting(double value) override;
    void setDefaultFont(const QString &family, int size) override;
    void finishConfig(bool flag, int value) override;
    void setScreenDpi(double x, double y) override;

    /* Registering again replaces the earlier pointer without deleting it, and registering null
       clears it. The same holds for the other register calls below. */
    void registerAppSetting(IAppSetting *setting) override { m_appSetting = setting; }
    IAppSetting *getAppSetting() const override { return m_appSetting; }
    void registerShapeToolController(IShapeToolController *controller) override { m_shapeController = controller; }
    IShapeToolController *getShapeToolController() const override { return m_shapeController; }
    void setUndoLimit(int limit) override;
    int getUndoLimit() const override { return m_undoLimit; }
    /* Stores without raising any callback or notify, so code that depends on an option sees a
       change only when it next reads it. */
    void setOption(int id, const QVariant &value) override { m_options.insert(id, value); }
    /* An id that was never set gives an invalid QVariant, whose toInt() is 0 and toBool() is
       false. Test isValid() where unset and zero must differ. */
    QVariant option(int id) const override { return m_options.value(id); }
    void setSkinPath(const QString &path) override { m_skinPath = path; }
    void registerNotify(IFrameworkNotify *notify) override { m_notify = notify; }
    /* Returns null while muted even though a target is registered, so callers have to test the
       result each time and should not keep the pointer across a mute. The registration itself is
       untouched and shows again once the depth is back at zero. */
    IFrameworkNotify *getNotify() const override { return m_muteDepth > 0 ? nullptr : m_notify; }
    void setPainterEngine(IVdControllerApi *engine) override { m_painterEngine = engine; }
    IVdControllerApi *getPainterEngine() const override { return m_painterEngine; }
    void setResourceIcon(const QString &key, const QString &file) override { m_icons.insert(key, file); }
    /* A key with no icon gives a null QString, not an error. */
    QString getResourceIcon(const QString &key) const override { return m_icons.value(key); }
    IVdCallback *getCallback() const override { return m_callback; }
    QString callPath(int kind) const override;
    QVariant callSetting(const QString &key) const override;
    bool isRunning() const override { return m_running; }
    void close() override;

    void muteNotify(bool mute) override;

    IDocument *getCurrentDocument() const override;
    void setCurrentDocument(IDocument *document) override;
    IDocument *createDocument(int kind, const QString &name, bool makeCurrent) override;
    void closeDocument(IDocument *document) override;
    QList<IDocument *> getDocuments() const override;
    bool getUnsavedDocuments(QMap<QString, QString> &restoreToRecord) override;
    /* A QMap iterates in key order, so the map alone cannot carry any other order; this call
       returns one as a list. */
    QStringList unsavedDocumentOrder(const QMap<QString, QString> &restoreToRecord) const override;
    QStringList takeLostRecoveries() override;
    QString getGuidFromDocument(const QString &path, QByteArray &identity) override;

    int getCurrentTool(int mode = 0) const override;
    void setCurrentTool(int code, bool endEditing, void *reserved = nullptr) override;
    void setRoamMode(bool on) override { m_roam = on; }
    /* Reads only the string table, so an unknown key and a stored null string look the same to the
       caller. */
    QString getStringValue(const QString &key) const override { return m_strings.value(key); }
    void setStringValue(const QString &key, const QString &value) override { m_strings.insert(key, value); }
    QVariant getValue(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    float getViewZoom() const override { return m_viewZoom; }
    /* Default arguments are chosen by the static type of the pointer used for the call. A call
       through IFramework takes the defaults declared there, so the two declarations have to be
       kept in step. */
    void setViewZoom(float rate, bool b1 = false, bool notify = true) override;
    void prepareViewZoom() override {}
    /* Reports the horizontal factor alone; m_scaleY has to be considered separately where the two
       differ. */
    float getScaleFactor() const override { return m_scaleX; }
    float getHeightScale() const override { return m_heightScale; }
    QString getSkinFile(const QString &prefix, const QString &relPath) const override;
    QString getString(const QString &id, const QString &def = QString()) const override;
    void setBusy(bool busy) override;
    /* Busy is a count, so it stays true until the count is back at zero. */
    bool isBusy() const override { return m_busy > 0; }
    void getSizeInts(int &a, int &b) const override;
    void getDefaultTextFont(QString &family, int &pointSize) const override;
    int getHandleSize() const override { return m_handleSize; }
    double getSnapDistance() const override { return m_snapDistance; }
    void getScreenDpi(double &x, double &y) const override;
    QString getVersion() const override { return m_version; }
    void prepareForFileDialog() override;
    bool isHistoryFrozen() const override;
    bool frameworkFlag() const override { return m_frameworkFlag; }
    void setFrameworkFlag(bool on) override { m_frameworkFlag = on; }
    int notifyProgress(int a, int b, int phase) override;
    void refreshPreview(CVDRootObject *obj) override;

    CVDRootObject *createObject(int type, int subtype, bool flag, IVdPage *page = nullptr) override;
    CVDRootObject *createObjectFromImage(int type, const QImageEx *image, int subtype, bool flag,
                                         IVdPage *page = nullptr) override;
    CVDRootObject *createObjectFromImage(int type, const QImage &image, int subtype, bool flag,
                                         IVdPage *page = nullptr) override;
    CVDRootObject *createObjectFromFile(int type, const QString &path, int subtype, bool flag,
                                        IVdPage *page = nullptr) override;
    CVDRootObject *createAnimatedImageObject(const QString &path) override;
    void copy(const QList<CVDRootObject *> &objs) override;
    void copyAndPaste(const QList<CVDRootObject *> &objs, IVdPage *page, QPoint target) override;
    bool pasteObjects(IVdPage *page, QPoint centre, QList<CVDRootObject *> &out) override;
    void setClipboardImage(const QImage &image, const QString &text = QString()) override;
    bool getClipbordImage(QImage &out) override;
    void applyPageBackground(IVdPage *page, CPageBgProp *prop, bool withUndo) override;
    void notifyObjectsFill(const QList<CVDRootObject *> &objs, CPageBgProp *prop) override;
    void mirrorObject(CVDRootObject *obj) override;
    void flipObject(CVDRootObject *obj) override;
    IVdPage *pageOf(CVDRootObject *obj) const override;
    CVDRootObject *objectForItem(QGraphicsItem *item) const override;
    bool deletePage(int index, int reserved) override;
    bool gotoPage(int index, int reserved) override;
    bool canNextPage(int reserved) const override;
    bool nextPage(int reserved) override;
    bool canPreviousPage(int reserved) const override;
    bool previousPage(int reserved) override;
    bool movePages(const QList<int> &pages, int slot, int reserved) override;

    bool canUndo() const override;
    bool canRedo() const override;
    void undo() override;
    void redo() override;
    void beginUndoGroup(const QString &nameId) override;
    void endUndoGroup() override;

    CToolSettings *getToolSettings() override;
    CPenSettings *getPenSettings() override;
    bool setDefaultSpecialProperty(int objType, int code, QDataStream &value, bool reserved) override;
    bool getDefaultSpecialProperty(int objType, int code, QByteArray &value) const override;
    bool recognizeObject(IVdPage *page, int &kind, QVector<QPointF> &shape, double &score,
                         const QVector<QPointF> &stroke) override;

private:
    /* Being const, this cannot store into m_clipboard itself; the caller has to keep the returned
       bytes. */
    QByteArray serialise(const QList<CVDRootObject *> &objs) const;
    /* Takes a QPointF, to which the QPoint of the public paste calls converts without a cast. */
    QList<CVDRootObject *> pasteBytes(const QByteArray &bytes, IVdPage *page, QPointF centre);

    QString m_version;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_handleSize = 16;
    IVdCallback *m_callback = nullptr;
    /* Both function callbacks start as null, so a caller has to be ready for neither being set. */
    FrameworkPathCallback m_pathCallback = nullptr;
    FrameworkSettingCallback m_settingCallback = nullptr;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_heightScale = 1.0f;
    double m_snapDistance = 10.0;
    QString m_fontFamily;
    int m_fontSize = 20;
    /* A default QSizeF is -1 by -1, not 0 by 0, so isValid() can tell an unset resolution from a
       stored one. */
    QSizeF m_screenDpi;
    bool m_running = false;

    IAppSetting *m_appSetting = nullptr;
    IShapeToolController *m_shapeController = nullptr;
    int m_undoLimit = 1000;
    QHash<int, QVariant> m_options;
    QString m_skinPath;
    IFrameworkNotify *m_notify = nullptr;
    /* A depth and not a bool, so mutes can nest: at depth 2, one step down leaves 1 and getNotify
       still returns null. */
    int m_muteDepth = 0;
    IVdControllerApi *m_painterEngine = nullptr;
    QHash<QString, QString> m_icons;

    /* Sole owner of the documents. Pointers handed out stay valid when the vector grows, because
       only the unique_ptr elements move, but they dangle once the element is erased. */
    std::vector<std::unique_ptr<CDocument>> m_documents;
    /* Owns nothing, so it must be changed or cleared before the document it points to is
       destroyed. */
    CDocument *m_current = nullptr;
    int m_tool = ToolCode::Select;
    bool m_roam = false;
    QHash<QString, QString> m_strings;
    QVariantMap m_values;
    float m_viewZoom = 1.0f;
    int m_busy = 0;
    bool m_frameworkFlag = true;
    /* Members are destroyed in reverse order, so both settings objects go before m_documents.
       Unless the destructor empties the list first, a CDocument being destroyed must not reach for
       them. */
    std::unique_ptr<CToolSettings> m_toolSettings;
    std::unique_ptr<CPenSettings> m_penSettings;
    /* Both numbers of the pair form the key, so a lookup hits only when the two match. Values are
       kept as raw bytes, and whoever reads them must know their layout. */
    QHash<QPair<int, int>, QByteArray> m_defaults;
    QByteArray m_clipboard;
};
