#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class CObjectListModel;

// The main window's material list models, keyed by material key, and the receiving side
// of the material manager's model updates. The models are children of this object.
class MaterialListModels : public QObject
{
    Q_OBJECT

public:
    // Whether a server function switch exists and is enabled.
    using SwitchLookup = std::function<bool(const QString &name)>;

    explicit MaterialListModels(QObject *parent = nullptr);

    // Creates the picture models (context property name, model) in a fixed order.
    QList<QPair<QString, CObjectListModel *>> createPictureModels();
    QList<QPair<QString, CObjectListModel *>> createTextModels();

    CObjectListModel *classModel(const QString &key) const { return classModels.value(key); }
    CObjectListModel *classTextModel(const QString &key) const { return classTextModels.value(key); }
    CObjectListModel *listModel(const QString &key) const { return listModels.value(key); }
    CObjectListModel *itemModel(const QString &key) const { return itemModels.value(key); }
    QMap<QString, CObjectListModel *> listModelMap() const { return listModels; }
    QMap<QString, CObjectListModel *> itemModelMap() const { return itemModels; }

    // Without a lookup (no server parameters) no AI class is shown.
    void setSwitchLookup(SwitchLookup lookup) { switches = std::move(lookup); }

    void applyUpdate(const QString &materialType, const QString &modelType, const QString &updateType, int index,
                     const QJsonArray &listArr);
    void applyProperty(const QString &materialType, const QString &mId, const QString &propertyName, int nValue);
    void refreshAiTextClasses();

signals:
    void notifyListModelCreated(const QString &materialType);
    void notifyItemModelModifyed(const QString &materialType, int index);
    void notifyItemModelChanged(const QString &materialType);

private:
    CObjectListModel *makeModel(const QString &roles);
    void applyItemUpdate(const QString &key, CObjectListModel *items, const QString &updateType, int index,
                         const QJsonArray &listArr);

    QMap<QString, CObjectListModel *> classModels;
    QMap<QString, CObjectListModel *> classTextModels;
    QMap<QString, CObjectListModel *> listModels;
    QMap<QString, CObjectListModel *> itemModels;
    SwitchLookup switches;
};
