// Content browsers family: the material list models and the material panels' requests.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "MaterialKeys.h"

#include "MaterialListToolbar.h"

#include "CFuncParamManage.h"
#include "CMaterialController.h"
#include "CObjectListModel.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDFuncConfigModel.h"
#include "MaterialListModels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQuickWidget>

namespace {
using MaterialKeys::PictureCode;
using MaterialKeys::TextCode;
CMaterialController *materialController()
{
    return CVDAppInstance::GetInstance()->getMaterialController();
}

} // namespace

void CVDMainWindow::initListModel()
{
    if (!d->m_materialModels) {
        d->m_materialModels = new MaterialListModels(this);
        d->m_materialModels->setSwitchLookup([this](const QString &name) {
            const CVDFuncConfigModel *config = d->m_funcParamManage ? d->m_funcParamManage->getFuncConfigByName(name)
                                                                 : nullptr;
            return config && config->isEnable();
        });
        connect(d->m_materialModels, &MaterialListModels::notifyListModelCreated, this,
                &CVDMainWindow::notifyListModelCreated);
        connect(d->m_materialModels, &MaterialListModels::notifyItemModelModifyed, this,
                &CVDMainWindow::notifyItemModelModifyed);
        connect(d->m_materialModels, &MaterialListModels::notifyItemModelChanged, this,
                &CVDMainWindow::notifyItemModelChanged);
    }
    if (!d->m_audioListModel) {
        d->m_audioListModel = new CObjectListModel(this);
        d->m_audioListModel->initRoles(QStringLiteral(
            "id,sname,content,file,ofile,url,label,jsonPath,likeCount,downloadCount,flag,subList,playstate,idx"));
    }
    if (d->m_quickWidget)
        d->m_quickWidget->rootContext()->setContextProperty(QStringLiteral("audioListModel"), d->m_audioListModel);
}

void CVDMainWindow::initMaterialListModel()
{
    initListModel();
    const auto created = d->m_materialModels->createPictureModels();
    if (d->m_quickWidget) {
        for (const auto &model : created)
            d->m_quickWidget->rootContext()->setContextProperty(model.first, model.second);
    }
    d->m_materialListModels = d->m_materialModels->listModelMap();
    d->m_materialItemModels = d->m_materialModels->itemModelMap();
}

void CVDMainWindow::initTextMaterialListModel()
{
    initListModel();
    const auto created = d->m_materialModels->createTextModels();
    if (d->m_quickWidget) {
        for (const auto &model : created)
            d->m_quickWidget->rootContext()->setContextProperty(model.first, model.second);
    }
    d->m_materialListModels = d->m_materialModels->listModelMap();
    d->m_materialItemModels = d->m_materialModels->itemModelMap();
}

void CVDMainWindow::refreshAiTextClasses()
{
    if (d->m_materialModels)
        d->m_materialModels->refreshAiTextClasses();
}

void CVDMainWindow::onNotifyUpdateMaterialModel(const QString &materialType, const QString &modelType,
                                                const QString &updateType, int index, const QJsonArray &listArr)
{
    if (d->m_materialModels)
        d->m_materialModels->applyUpdate(materialType, modelType, updateType, index, listArr);
}

void CVDMainWindow::onNotifyUpdateMaterialModelProperty(const QString &materialType, const QString &mId,
                                                        const QString &propertyName, const QString &,
                                                        int nValue)
{
    if (d->m_materialModels)
        d->m_materialModels->applyProperty(materialType, mId, propertyName, nValue);
}

void CVDMainWindow::doSwitchMaterial(const QString &materialType)
{
    if (CMaterialController *controller = materialController())
        controller->switchManage(materialType);
}

void CVDMainWindow::selectMaterialList(const QString &materialType, int selIndex)
{
    if (CMaterialController *controller = materialController())
        controller->selectMaterialList(materialType, selIndex);
}

void CVDMainWindow::doSelectMaterialList(const QString &materialType, int classId, int catagoryId, int index,
                                         int startSeq, int reqCount)
{
    if (CMaterialController *controller = materialController())
        controller->selectMaterialCatagory(materialType, classId, catagoryId, index, startSeq, reqCount);
}

void CVDMainWindow::materialItemViewPosChanged(const QString &materialType, int classId, int catagoryId, int index,
                                               int startSeq, int reqCount)
{
    if (CMaterialController *controller = materialController())
        controller->requestMoreMaterialItems(materialType, classId, catagoryId, index, startSeq, reqCount);
}

void CVDMainWindow::doSearchMaterialList(const QString &materialType, int classId, const QString &searchKey,
                                         int startSeq, int reqCount)
{
    if (CMaterialController *controller = materialController())
        controller->searchMaterialList(materialType, classId, searchKey, startSeq, reqCount);
}

void CVDMainWindow::doSelectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex)
{
    if (CMaterialController *controller = materialController())
        controller->selectMaterialItemMore(materialType, listIndex, itemIndex);
}

void CVDMainWindow::selectMaterialItemMore(const QString &, int, int)
{
    // The panels open variants through doSelectMaterialItemMore.
}

void CVDMainWindow::doDownloadTextMaterialType(const QString &opType, int primaryCategory, int secondaryCategory,
                                               int startSeq, int reqCount)
{
    CMaterialController *controller = materialController();
    if (!controller)
        return;
    if (opType == QLatin1String("root"))
        controller->switchManage(QStringLiteral("text_material"));
    else if (opType == QLatin1String("list"))
        controller->selectMaterialClass(TextCode, primaryCategory);
    else if (opType == QLatin1String("item"))
        controller->selectMaterialCatagory(TextCode, primaryCategory, secondaryCategory, 0, startSeq, reqCount);
}

void CVDMainWindow::doSearchTextMaterialType(int primaryCategory, const QString &searchKey, int startSeq,
                                             int reqCount)
{
    if (CMaterialController *controller = materialController())
        controller->searchMaterialList(TextCode, primaryCategory, searchKey, startSeq, reqCount);
}

void CVDMainWindow::addToUserRecendUsed(const QString &recentUsed)
{
    if (CMaterialController *controller = materialController())
        controller->addToUserRecentUsed(recentUsed);
}

void CVDMainWindow::showMaterialList(const QString &materialType)
{
    if (materialType.isEmpty())
        return;
    static const QStringList Switched{QStringLiteral("sticker"), QStringLiteral("magic"), QStringLiteral("frame"),
                                      QStringLiteral("animation")};
    CMaterialController *controller = materialController();
    if (materialType == QLatin1String("picture")) {
        QString function;
        {
            QMutexLocker lock(&d->m_userRecordMutex);
            function = d->m_userRecordMap.value(QStringLiteral("addpicture")).toMap().value(QStringLiteral("funname"))
                           .toString();
        }
        if (function == QLatin1String("online image") && controller)
            controller->switchManage(QStringLiteral("background"));
    } else if (Switched.contains(materialType) && controller) {
        controller->switchManage(materialType);
    }
    d->m_materialListType = materialType;
    emit updateMaterialList(materialType);
}

void CVDMainWindow::hideMaterialListToolbar()
{
    if (d->m_materialListToolbar)
        d->m_materialListToolbar->hide();
    d->m_materialListToolbarShown = false;
}

void CVDMainWindow::setSearchInputText(const QString &strText)
{
    if (strText == d->m_searchInputText)
        return;
    d->m_searchInputText = strText;
    emit searchInputTextChanged();
}

void CVDMainWindow::deleteLocalJsonFile(const QString &fileType)
{
    QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += fileType;
    QDir().mkpath(folder);
    const QString plain = folder + QLatin1Char('/') + fileType + QStringLiteral(".json");
    if (QFileInfo(plain).isFile())
        QFile::remove(plain);
}
