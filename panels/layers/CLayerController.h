#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

class CObjectListModel;
class CVDRootObject;
class IPanelHost;

// The rows of the layer panel: one row per object of the current page, each group row
// directly followed by its members (pre-order), top-most object first. The controller
// mirrors the document and never changes it; the main window keeps the rows in step.
class CLayerController : public QObject
{
    Q_OBJECT

public:
    static const QString RoleNames;
    // The panel nests six levels, 0 to 5.
    static constexpr int MaxLevel = 5;

    // host: the window the rows act on, null for none.
    explicit CLayerController(IPanelHost *host = nullptr, QObject *parent = nullptr);
    ~CLayerController() override;

    CObjectListModel *getModel() const { return m_model; }

    // A group row without an object behind it, inserted at the top.
    Q_INVOKABLE void addGroup();
    Q_INVOKABLE void setLayerExpand(int index, bool bExpand);
    // idxGroup -1 moves the row (with its members) out to the top level.
    Q_INVOKABLE void move2Group(int idxGroup, int idxBefore, int idxLayer);
    Q_INVOKABLE void setLayerSelected(int index, bool bSelected);
    Q_INVOKABLE void setLayerMain(int index, bool isMain);

    void addLayerItem(int index, CVDRootObject *obj, int level, const QString &parentId, bool insert,
                      bool clipMaskTop);
    void clearLayer();
    // Silent replacement; the caller follows it with updateAllLayers.
    void fillLayerList(const QVariantList &rows);
    QString genGroupName();
    int getCount() const;
    int getIndexByObjId(const QString &objId) const;
    bool getLayerExpand(int index) const;
    bool getLayerLocked(int index) const;
    bool getLayerParentLocked(int index) const;
    bool getLayerParentShow(int index) const;
    bool getLayerSelected(int index) const;
    QString getLayerObjId(int index) const;
    QString getLayerMain() const;
    QVariantList &getList();
    QStringList getSelectedList() const;
    QList<int> getSubTreeRows(int row, bool onlyShown) const;
    bool checkRowInSubTree(int row, int other) const;
    // Whether an enclosing group's row has key == value ("true"/"false"), nearest first.
    bool getParentState(CVDRootObject *obj, const QString &key, const QString &value) const;
    static bool hasLayerStyle(CVDRootObject *obj);
    static bool isGroupExpanded(CVDRootObject *obj);
    static bool isGroupLocked(CVDRootObject *group);
    static bool isAnyLocked(const QList<CVDRootObject *> &objects);
    static void getChildObjects(CVDRootObject *group, QList<CVDRootObject *> &list, bool onlyExpanded);
    void moveLayer(int from, int to);
    void removeLayer(const QList<CVDRootObject *> &objects);
    void removeLayerItem(const QString &objId);
    void setLayerLocked(int index, bool locked);
    void setLayerShow(const QString &objId, bool show);
    void setLayerName(const QString &objId, const QString &name);
    void setLayerParentLocked(int index, bool value);
    void setLayerParentShow(int index, bool value);
    void setLayerVisible(int index, bool value);
    void setLayerStyle(int index, CVDRootObject *obj);
    void setLayerSelectByObjId(const QString &objId);
    void updateAllLayers();
    // An unknown (or empty) objId renews the preview of every row.
    void updateLayerImages(const QString &objId);

    static QString objectId(const CVDRootObject *obj);
    // The name a text layer takes from its words: one line, each break a space.
    static QString textLayerName(const QString &words);

private:
    bool rowBool(int index, const QString &key) const;
    bool hasMainRow() const;
    bool isRow(int index) const;
    void refreshNormalState(const QString &objId);

    IPanelHost *m_host = nullptr;
    CObjectListModel *m_model = nullptr;
    int m_groupCounter = 1;
};
