#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class CPeMaterialManage;

// The one way the application reaches the material manager: forwards every operation
// to it and relays its model signals on the GUI thread.
class CMaterialController : public QObject
{
    Q_OBJECT

public:
    // Creates the manager and starts its worker (at the start of the application, once the
    // window's first frame is out).
    CMaterialController();
    // Takes a manager made by the caller (null: every operation does nothing) and starts it
    // in the same way.
    explicit CMaterialController(CPeMaterialManage *manager);
    // Stops the worker and waits for it; the manager is left allocated.
    ~CMaterialController() override;

    CPeMaterialManage *manager() const { return m_manager; }

    void addMessage(const QString &materialType, const QString &msgType, const QString &id, const QString &extra,
                    int value);
    void addToUserRecentUsed(const QString &recentUsed);
    void deleteCustomMaskFile(const QString &fileName, int itemIndex);
    void requestMaterialClassLists();
    void requestMoreMaterialItems(const QString &materialType, int classId, int catagoryId, int index, int startSeq,
                                  int reqCount);
    void selectMaterialClass(const QString &materialType, int classId);
    void selectMaterialCatagory(const QString &materialType, int classId, int catagoryId, int index, int startSeq,
                                int reqCount);
    void selectMaterialList(const QString &materialType, int selIndex);
    void switchManage(const QString &materialType);
    void downloadMaterialImage(const QString &classType, const QString &id, const QString &filePath,
                               const QString &opType, const QString &baseName);
    QString readCustomMaskFile(const QString &folder) const;
    void getMaskMaterialItem(const QString &key);
    void saveCustomMaskObject(const QString &folder, const QJsonObject &list);
    void searchMaterialList(const QString &materialType, int classId, const QString &searchKey, int startSeq,
                            int reqCount);
    void selectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex);
    void refreshDownloadedMaterial(const QString &id);

signals:
    void notifyUpdateMaterialModel(const QString &materialType, const QString &modelType, const QString &updateType,
                                   int index, const QJsonArray &listArr);
    void notifyUpdateMaterialModelProperty(const QString &materialType, const QString &mId,
                                           const QString &propertyName, const QString &strValue, int nValue);
    void notifyMessageSendResult(const QString &materialType, const QString &msgType, const QString &strResult,
                                 int nResult);
    void notifyMaterialDownloadFinished(const QString &classType, const QString &mId, const QString &strFileName,
                                        const QString &strOpType, const QString &strBaseName, bool bRet);

public slots:
    void onNotifyUpdateMaterialModel(const QString &materialType, const QString &modelType,
                                     const QString &updateType, int index, const QJsonArray &listArr);
    void onNotifyUpdateMaterialModelProperty(const QString &materialType, const QString &mId,
                                             const QString &propertyName, const QString &strValue, int nValue);
    void onNotifyMessageSendResult(const QString &materialType, const QString &msgType, const QString &strResult,
                                   int nResult);
    void onNotifyMaterialDownloadFinished(const QString &classType, const QString &strId,
                                          const QString &strFileName, const QString &strOpType,
                                          const QString &strBaseName, bool bRet);

private:
    CPeMaterialManage *m_manager = nullptr;
    // The manager this controller made goes with it: a late reply could restart its worker.
    std::unique_ptr<CPeMaterialManage> m_ownedManager;
};
