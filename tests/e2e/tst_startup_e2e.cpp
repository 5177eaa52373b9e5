// Start-up against the fake service on the shipped address: the server parameters are
// asked for, the saved token logs the user in, and the settings page's update check
// downloads the offered installer without running it.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "FakeCloudMaterials.h"
#include "FakeCloudService.h"
#include "CObjectListModel.h"
#include "PlatformSysInfo.h"
#include "upgradeBusinessImp.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

namespace {

constexpr quint16 CloudPort = 8610;
constexpr int Wait = 20000;
const QString SavedToken = QStringLiteral("E2E-SAVED-TOKEN-x81");
const QString ParamRoute = QStringLiteral("/api/v1/common/queryparambyname");

// Started before the application, so that its first requests find it.
FakeCloudService *theFake = nullptr;

QString nextBuild()
{
    QStringList parts = PlatformSysInfo::appFileVersion().split('.');
    parts[3] = QString::number(parts[3].toLongLong() + 1);
    return parts.join('.');
}

QStringList askedParameters()
{
    QStringList asked;
    for (const FakeRequest &request : theFake->requestsTo(ParamRoute))
        asked << request.queryValue("name") + "/" + request.queryValue("systype");
    asked.sort();
    return asked;
}

// ---- Material lists: the fake's catalogue with a sticker class and one preview picture.
constexpr int StickerClass = 11;
const QString PreviewRoute = QStringLiteral("/preview/sticker.png");

QJsonObject bodyOf(const FakeRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

void installMaterials(FakeCloudService &fake)
{
    FakeCloudMaterials::install(fake);
    fake.setResponder("/api/v2/material/getclasslist", [](const FakeRequest &request) {
        const QString type = bodyOf(request).value("materialtype").toString();
        QJsonArray classes = FakeCloudMaterials::classes(type);
        if (type == "0")
            classes.append(QJsonObject{{"cid", StickerClass}, {"cname", "Sticker"}, {"ename", "sticker"}, {"sort", 0}});
        return FakeReply::envelope(0, classes);
    });
    fake.setResponder("/api/v2/material/getmateriallist", [](const FakeRequest &request) {
        const QJsonObject body = bodyOf(request);
        QJsonObject page = FakeCloudMaterials::page(body.value("cid").toInt(), body.value("catagoryid").toInt(),
                                                    body.value("currentpage").toInt(), body.value("pagesize").toInt(),
                                                    body.value("searchkey").toString());
        QJsonArray list = page.value("list").toArray();
        for (int i = 0; i < list.size(); ++i) {
            QJsonObject entry = list.at(i).toObject();
            entry.insert("url", "%BASE%" + PreviewRoute);
            list.replace(i, entry);
        }
        page.insert("list", list);
        return FakeReply::envelope(0, page);
    });
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(230, 120, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    fake.setReply(PreviewRoute, FakeReply::bytes(png, "image/png"));
}

CObjectListModel *contextModel(const char *name)
{
    return qobject_cast<CObjectListModel *>(
        E2E::window()->quickWidget()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject *>());
}

int pageRequestsFrom(int start, const QString &searchKey = QString())
{
    int count = 0;
    for (const FakeRequest &request : theFake->requestsTo("/api/v2/material/getmateriallist")) {
        const QJsonObject body = bodyOf(request);
        if (body.value("currentpage").toInt() >= start && body.value("searchkey").toString() == searchKey)
            ++count;
    }
    return count;
}

} // namespace

class TestStartUpServices : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void savedTokenLogsIn()
    {
        // Windows of tests running beside this one may ask the shipped address too.
        const QStringList expected{"aifunctions/5", "airttimer/3", "messagetimer/5"};
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(expected.begin(), expected.end(),
                                             [](const QString &query) { return askedParameters().contains(query); }),
                                 Wait);
        QVERIFY(theFake->waitForRequests(QStringLiteral("/api/v1/pc/getUserInfo"), 1, Wait));
        QCOMPARE(theFake->requestsTo(QStringLiteral("/api/v1/pc/getUserInfo")).first().queryValue("token"), SavedToken);
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        QTRY_VERIFY_WITH_TIMEOUT(setting->getUserLogon(), Wait);
        QCOMPARE(setting->getUserName(), QStringLiteral("Fake User"));
        QVERIFY(!E2E::logText().contains(SavedToken));
    }

    void checkForUpdatesDownloadsTheInstaller()
    {
        theFake->setReply(QStringLiteral("/upgradePackage/upgrade"),
                          FakeReply::envelope(0, QJsonObject{{"versionNum", nextBuild()},
                                                             {"versionMsg", "fixes"},
                                                             {"url", "%BASE%/upgrade/inkvane-setup.run"}}));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        // The settings page is modal: a person's clicks.
        QVERIFY(E2E::real::click(QStringLiteral("headerSettings")));
        QVERIFY(E2E::waitForItem(QStringLiteral("setupCheckUpdates")));
        QVERIFY(E2E::real::click(QStringLiteral("setupCheckUpdates")));
        QTRY_VERIFY_WITH_TIMEOUT(
            E2E::item(QStringLiteral("setupUpdateStatus"))->property("text").toString().contains(nextBuild()), Wait);
        const QString installer = upgradeBusinessImp::upgradeFolder() + QStringLiteral("inkvane-setup.run");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(installer).size() > 0, Wait);
        E2E::shot(QStringLiteral("01-update-found"));
        // Downloaded, never started: it is not even executable.
        QVERIFY(!QFileInfo(installer).isExecutable());
        // Still answering: the page closes on a click.
        QVERIFY(E2E::real::click(QStringLiteral("setupClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("setupCheckUpdates")));
    }

    // ---- Material lists ----------------------------------------------------------------------
    void addMaterialShowsTheStickerLibrary()
    {
        QTRY_VERIFY_WITH_TIMEOUT(theFake->requestsTo("/api/v2/material/getclasslist").size() >= 2, Wait);
        if (!E2E::item(QStringLiteral("rightPanel"))) {
            QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
            QVERIFY(E2E::waitForItem(QStringLiteral("rightPanel")));
        }
        QVERIFY(E2E::waitForItem(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::click(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialPanel_sticker"), Wait));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialCategory_1"), Wait));
        CObjectListModel *items = contextModel("stickerItemModel");
        QVERIFY(items);
        QTRY_COMPARE_WITH_TIMEOUT(items->length(), FakeCloudMaterials::ItemTotal, Wait);
        QCOMPARE(items->get(0, "id").toString(), QString("m11-8-0"));
        // The previews arrive one by one and each row is refreshed with its file.
        QTRY_VERIFY_WITH_TIMEOUT(!items->get(0, "file").toString().isEmpty(), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(!items->get(8, "file").toString().isEmpty(), Wait);
        QVERIFY(!theFake->requestsTo(PreviewRoute).isEmpty());
        QQuickItem *cell = E2E::item(QStringLiteral("materialItem_0"));
        QVERIFY(cell);
        QQuickItem *preview = cell->findChild<QQuickItem *>(QStringLiteral("materialPreview"));
        QVERIFY(preview);
        // 1: the picture is ready.
        QTRY_COMPARE_WITH_TIMEOUT(preview->property("status").toInt(), 1, Wait);
        E2E::shot(QStringLiteral("materials-stickers"));
    }

    void scrollingTheGridFetchesTheNextPage()
    {
        QQuickItem *grid = E2E::waitForItem(QStringLiteral("materialGrid_sticker"));
        QVERIFY(grid);
        CObjectListModel *items = contextModel("stickerItemModel");
        QTRY_VERIFY_WITH_TIMEOUT(grid->property("contentHeight").toReal() > grid->height(), Wait);
        QVERIFY(items->get(44, "id").toString().isEmpty());
        grid->setProperty("contentY", grid->property("contentHeight").toReal() - grid->height());
        QTRY_VERIFY_WITH_TIMEOUT(pageRequestsFrom(20) >= 1, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(items->get(44, "id").toString(), QString("m11-8-44"), Wait);
        E2E::shot(QStringLiteral("materials-next-page"));
    }

    void searchShowsResultsAndClearingBringsTheCategoriesBack()
    {
        QQuickItem *search = E2E::waitForItem(QStringLiteral("materialSearch_sticker"));
        QVERIFY(search);
        CObjectListModel *items = contextModel("stickerItemModel");
        CObjectListModel *categories = contextModel("stickerListModel");
        search->setProperty("text", QStringLiteral("sun"));
        QVERIFY(QMetaObject::invokeMethod(search, "accepted"));
        QTRY_VERIFY_WITH_TIMEOUT(pageRequestsFrom(0, "sun") >= 1, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(items->get(0, "id").toString(), QString("m11-0-0"), Wait);
        QCOMPARE(categories->length(), 0);
        QQuickItem *preview = E2E::item(QStringLiteral("materialItem_0"))->findChild<QQuickItem *>(
            QStringLiteral("materialPreview"));
        QTRY_COMPARE_WITH_TIMEOUT(preview->property("status").toInt(), 1, Wait);
        E2E::shot(QStringLiteral("materials-search"));
        search->setProperty("text", QString());
        QTRY_COMPARE_WITH_TIMEOUT(categories->length(), 2, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(items->get(0, "id").toString(), QString("m11-8-0"), Wait);
    }

    void textPanelShowsCategoriesAndTexts()
    {
        QVERIFY(E2E::click(QStringLiteral("materialType_text")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialPanel_text_material"), Wait));
        QVERIFY(E2E::waitForItem(QStringLiteral("textMaterialClass_0"), Wait));
        QVERIFY(E2E::waitForItem(QStringLiteral("textMaterialCategory_1"), Wait));
        QVERIFY(E2E::waitForItem(QStringLiteral("textMaterialText_0"), Wait));
        QCOMPARE(contextModel("textMaterialItemModel")->get(0, "id").toString(), QString("m9-8-0"));
        E2E::shot(QStringLiteral("materials-texts"));
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
    }
};

// A second start with the service stopped: the lists come from the cache files that an
// earlier session left.
class TestMaterialCache : public QObject
{
    Q_OBJECT

private slots:
    void stickerPanelShowsTheCachedLists()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::waitForItem(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::click(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialCategory_1"), Wait));
        CObjectListModel *items = contextModel("stickerItemModel");
        QTRY_COMPARE_WITH_TIMEOUT(items->length(), FakeCloudMaterials::ItemTotal, Wait);
        QCOMPARE(items->get(0, "id").toString(), QString("m11-8-0"));
        QQuickItem *preview = E2E::waitForItem(QStringLiteral("materialItem_0"))->findChild<QQuickItem *>(
            QStringLiteral("materialPreview"));
        QVERIFY(preview);
        QTRY_COMPARE_WITH_TIMEOUT(preview->property("status").toInt(), 1, Wait);
        E2E::shot(QStringLiteral("materials-from-cache"));
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

// The cache files a session against the fake leaves: the picture classes and the sticker
// class with its first category's items and their previews.
void seedMaterialCache(const QString &dataFolder)
{
    QDir().mkpath(dataFolder + "picture_material");
    QDir().mkpath(dataFolder + "sticker");
    auto write = [](const QString &path, const QJsonObject &object) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(object).toJson());
    };
    write(dataFolder + "picture_material/picture_material.json",
          {{"classlist", QJsonArray{QJsonObject{{"cid", StickerClass}, {"ename", "sticker"}, {"cname", "Sticker"}}}}});
    QJsonArray categories = FakeCloudMaterials::categories(StickerClass);
    const QJsonObject page = FakeCloudMaterials::page(StickerClass, FakeCloudMaterials::TextureCategory, 0,
                                                      FakeCloudMaterials::ItemTotal);
    QJsonObject first = categories.first().toObject();
    first.insert("itemlist", page.value("list"));
    first.insert("version", page.value("version"));
    categories.replace(0, first);
    write(dataFolder + "sticker/sticker_v2.json",
          {{"classlist", QJsonObject{{"cid", StickerClass}, {"ename", "sticker"}, {"catagorylist", categories}}}});
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(40, 120, 230));
    for (const QJsonValue &entry : page.value("list").toArray())
        picture.save(dataFolder + "sticker/" + entry.toObject().value("file").toString(), "PNG");
}

int main(int argc, char **argv)
{
    // The token of an earlier login, as the settings keep it.
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/inkvane/");
    QDir().mkpath(dataFolder);
    {
        QSettings config(dataFolder + QStringLiteral("config.ini"), QSettings::IniFormat);
        config.setValue(QStringLiteral("VDSetting/UserToken"), SavedToken);
        config.setValue(QStringLiteral("VDSetting/AutoLogin"), QStringLiteral("y"));
    }
    if (qEnvironmentVariableIsSet("INKVANE_E2E_MATERIAL_CACHE")) {
        seedMaterialCache(dataFolder);
        return E2E::run(argc, argv, [] { return new TestMaterialCache; });
    }
    // The service's thread needs an application object to start its loop; the run below
    // makes the real one.
    FakeCloudService fake;
    {
        QCoreApplication starter(argc, argv);
        if (!fake.start(CloudPort)) {
            qCritical("the shipped cloud address 127.0.0.1:%d is taken", CloudPort);
            return 1;
        }
    }
    installMaterials(fake);
    theFake = &fake;
    return E2E::run(argc, argv, [] { return new TestStartUpServices; });
}

#include "tst_startup_e2e.moc"
