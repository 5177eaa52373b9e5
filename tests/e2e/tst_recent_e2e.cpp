// The home page's recent projects in the running application: a fresh start shows the
// new-canvas tile and the three sample templates; a picture opened and saved as a native
// document comes first with its thumbnail and size and opens again with a click; once
// its file is gone, a click says so and the project leaves the list. The settings show the
// cache and clear it, and list the saved works with their thumbnails to rename them.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "RecentRecords.h"
#include "ZipUtil.h"

#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "CVDMsgBox.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opening and saving through the real file dialog is slow on a loaded machine.
constexpr int LoadTimeoutMs = 20000;
constexpr int MaxCloseClicks = 4;
constexpr int CloseWaitMs = 5000;

const QColor PictureColour(220, 120, 40);

QAbstractItemModel* modelNamed(const char* name)
{
    return qobject_cast<QAbstractItemModel*>(
        E2E::window()->quickWidget()->rootContext()->contextProperty(name).value<QObject*>());
}

bool closeTo(const QColor& shown, const QColor& expected)
{
    constexpr int Tolerance = 12;
    return qAbs(shown.red() - expected.red()) <= Tolerance && qAbs(shown.green() - expected.green()) <= Tolerance
        && qAbs(shown.blue() - expected.blue()) <= Tolerance;
}

// Keys for the QML field that has the focus, delivered to the view that shows it.
void typeInto(const QString& objectName, const QString& text)
{
    QQuickWidget* view = E2E::viewOf(E2E::item(objectName));
    QVERIFY(view);
    for (const QChar c : text)
        QTest::keyClick(view, c.toLatin1());
}

// A role of a row of the recent-projects model.
QString recordValue(int row, const char* role)
{
    QAbstractItemModel* model = modelNamed("fileRecordsModel");
    const int roleId = model ? model->roleNames().key(role, -1) : -1;
    return roleId < 0 ? QString() : model->index(row, 0).data(roleId).toString();
}

QFileDialog* fileDialog()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Types a path into the next file dialog and accepts it with its default button once the
// dialog shows that path, as a user does; a dialog that stays up too long is cancelled so
// that a failure never hangs.
class DialogTyper : public QObject {
public:
    explicit DialogTyper(const QString& path)
        : m_path(path)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(PollMs);
    }
    bool done() const { return m_done; }

private:
    void step()
    {
        QFileDialog* dialog = fileDialog();
        if (!dialog) {
            if (m_typed) {
                m_done = true;
                m_poll.stop();
            }
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        if (++m_tries > MaxTries) {
            dialog->reject();
            return;
        }
        // The dialog may still be listing its first folder when the path goes in, and put
        // its suggested name back over it: a person who sees another name types it again,
        // and accepts only the name typed.
        // The dialog weighs its button as the name changes; a folder still loading then leaves
        // it off, so a person who waits in vain types the name once more.
        if (edit->text() != m_path || ++m_disabledPolls > RetypePolls) {
            m_typed = true;
            m_disabledPolls = 0;
            edit->setCompleter(nullptr);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, m_path);
            return;
        }
        auto* box = dialog->findChild<QDialogButtonBox*>();
        QPushButton* accept = box ? box->button(QDialogButtonBox::Save) : nullptr;
        if (!accept && box)
            accept = box->button(QDialogButtonBox::Open);
        if (accept && accept->isEnabled())
            QTest::mouseClick(accept, Qt::LeftButton);
        else
            return;
        m_disabledPolls = 0;
    }

    static constexpr int PollMs = 100;
    static constexpr int MaxTries = 200;
    static constexpr int RetypePolls = 20;
    QString m_path;
    QTimer m_poll;
    bool m_typed = false;
    bool m_done = false;
    int m_tries = 0;
    int m_disabledPolls = 0;
};

class TestRecentE2E : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BoxAnswerer m_boxes{"primaryButton"};
    QString art() const { return m_dir.filePath(QStringLiteral("art.pvd")); }

    void backHome()
    {
        if (!E2E::item(QStringLiteral("homeRecentGrid")) || !E2E::item(QStringLiteral("homeRecentGrid"))->isVisible())
            QVERIFY(E2E::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeRecent_1")));
    }

    void closeAllDocuments()
    {
        QAbstractItemModel* documents = modelNamed("documentListModel");
        while (documents->rowCount() > 0) {
            const int before = documents->rowCount();
            // A save's progress may still hold the window modal (a click then goes nowhere),
            // and a loaded machine lays the tab strip out late: a lost click is given again.
            QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::modalWindow(), LoadTimeoutMs);
            bool closed = false;
            for (int click = 0; click < MaxCloseClicks && !closed; ++click) {
                QVERIFY(E2E::click(QStringLiteral("headerDocumentClose0")));
                closed = QTest::qWaitFor([&] { return documents->rowCount() < before; }, CloseWaitMs);
            }
            QCOMPARE(documents->rowCount(), before - 1);
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void aFreshStartShowsTheNewCanvasTileAndTheSamples()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("homeRecent_3")));
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentName_0")), QStringLiteral("New canvas"));
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentName_1")), QString::fromUtf8("古风.pvt"));
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentName_2")), QString::fromUtf8("蝴蝶兰.pvt"));
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentName_3")), QString::fromUtf8("绘画.pvt"));
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentSize_1")), QStringLiteral("696*1058"));
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentSize_3")), QStringLiteral("1244*1240"));
        E2E::shot(QStringLiteral("01-fresh-start"));
    }

    void aSavedDocumentComesFirstWithItsThumbnail()
    {
        const QString picture = m_dir.filePath(QStringLiteral("sunset.png"));
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(PictureColour);
        QVERIFY(image.save(picture, "png"));

        DialogTyper opener(picture);
        QVERIFY(E2E::click(QStringLiteral("homeOpen")));
        QTRY_VERIFY_WITH_TIMEOUT(opener.done(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            E2E::itemText(QStringLiteral("headerDocumentCaption0")), QStringLiteral("sunset.png"), LoadTimeoutMs);

        DialogTyper saver(art());
        QVERIFY(E2E::click(QStringLiteral("headerFileSaveAs")));
        QTRY_VERIFY_WITH_TIMEOUT(saver.done(), 20000);
        QTRY_VERIFY(QFileInfo(art()).size() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(
            E2E::itemText(QStringLiteral("headerDocumentCaption0")), QStringLiteral("art.pvd"), LoadTimeoutMs);

        closeAllDocuments();
        backHome();
        QTRY_COMPARE(E2E::itemText(QStringLiteral("homeRecentName_1")), QStringLiteral("art.pvd"));
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentSize_1")), QStringLiteral("400*300"));
        const QString thumb = recordValue(1, "thumbFileName");
        QCOMPARE(QImageReader(thumb).size(), QSize(256, 192));
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentName_2")), QStringLiteral("sunset.png"));
        // The thumbnail is a JPEG: its colour comes back close, not equal. The tile is found anew on
        // each try: the home page's upper row may still be wrapping to the window's final width.
        const auto tileCentre = [] {
            return E2E::windowRect(E2E::item(QStringLiteral("homeRecent_1"))).center();
        };
        QTRY_VERIFY2(closeTo(E2E::pixelAt(E2E::grabScreen(), tileCentre()), PictureColour),
            "the thumbnail of art.pvd in the first project");
        E2E::shot(QStringLiteral("02-art-first"));
    }

    void aClickOpensTheProjectAgain()
    {
        QVERIFY(E2E::click(QStringLiteral("homeRecent_1")));
        QTRY_COMPARE_WITH_TIMEOUT(
            E2E::itemText(QStringLiteral("headerDocumentCaption0")), QStringLiteral("art.pvd"), LoadTimeoutMs);
        QCOMPARE(E2E::window()->framework()->getCurrentDocument()->getFilePath(), art());
        E2E::shot(QStringLiteral("03-art-opened"));
        closeAllDocuments();
        backHome();
    }

    void aProjectWhoseFileIsGoneSaysSoAndLeaves()
    {
        QTRY_COMPARE(E2E::itemText(QStringLiteral("homeRecentName_1")), QStringLiteral("art.pvd"));
        QVERIFY(QFile::remove(art()));
        m_boxes.shootNext(QStringLiteral("04-not-found"));
        const int shown = m_boxes.texts.size();
        QVERIFY(E2E::click(QStringLiteral("homeRecent_1")));
        QTRY_COMPARE(m_boxes.texts.size(), shown + 1);
        QVERIFY2(m_boxes.texts.last().contains(
                     QStringLiteral("Cannot open the selected project because the file cannot be found.")),
            qPrintable(m_boxes.texts.last()));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("homeRecentName_1")), QStringLiteral("sunset.png"));
        QCOMPARE(modelNamed("documentListModel")->rowCount(), 0);
        E2E::shot(QStringLiteral("05-project-gone"));
    }

    void theManagePageCopiesAndRenamesAProject()
    {
        const QString works = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("production/0/");
        QVERIFY(E2E::click(QStringLiteral("homeManageRecent")));
        QVERIFY(E2E::waitForItem(QStringLiteral("fileManageCheck_1")));
        QCOMPARE(recordValue(1, "file"), QStringLiteral("sunset.png"));
        QVERIFY(E2E::click(QStringLiteral("fileManageCheck_1")));
        QVERIFY(E2E::click(QStringLiteral("fileManageCopy")));
        QTRY_COMPARE(recordValue(1, "path"), works + QStringLiteral("sunset.png"));

        QVERIFY(E2E::waitForItem(QStringLiteral("fileManageCheck_1")));
        QVERIFY(E2E::click(QStringLiteral("fileManageCheck_1")));
        // Keys go to the active window, as a user's do.
        QQuickWidget* page = E2E::viewOf(E2E::item(QStringLiteral("fileManageRenameField")));
        QVERIFY(page);
        page->window()->activateWindow();
        QTRY_VERIFY(page->window()->isActiveWindow());
        QVERIFY(E2E::click(QStringLiteral("fileManageRenameField")));
        QTRY_VERIFY(E2E::item(QStringLiteral("fileManageRenameField"))->hasActiveFocus());
        typeInto(QStringLiteral("fileManageRenameField"), QStringLiteral("holiday"));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("fileManageRenameField")), QStringLiteral("holiday"));
        E2E::shot(QStringLiteral("06-manage-rename"));
        QVERIFY(E2E::click(QStringLiteral("fileManageRename")));
        QTRY_COMPARE(recordValue(1, "path"), works + QStringLiteral("holiday.png"));
        QVERIFY(QFileInfo::exists(works + QStringLiteral("holiday.png")));
        QVERIFY(!QFileInfo::exists(works + QStringLiteral("sunset.png")));
        QVERIFY(QFileInfo::exists(works + QStringLiteral("holiday_thumb.jpg")));

        QVERIFY(E2E::click(QStringLiteral("fileManageClose")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("homeRecentName_1")), QStringLiteral("holiday.png"));
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentName_2")), QStringLiteral("sunset.png"));
        E2E::shot(QStringLiteral("07-renamed-copy"));
    }

    void aSampleTemplateOpensAtItsSize()
    {
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentName_3")), QString::fromUtf8("古风.pvt"));
        QVERIFY(E2E::click(QStringLiteral("homeRecent_3")));
        QTRY_COMPARE_WITH_TIMEOUT(
            E2E::itemText(QStringLiteral("headerDocumentCaption0")), QString::fromUtf8("古风.pvt"), LoadTimeoutMs);
        QCOMPARE(E2E::window()->GetCurrentPage()->getPageSize().toSize(), QSize(696, 1058));
        closeAllDocuments();
        backHome();
        QTRY_COMPARE(E2E::itemText(QStringLiteral("homeRecentName_1")), QString::fromUtf8("古风.pvt"));
    }

    // A sample opens with its picture, and its thumbnail afterwards shows it, not black.
    void aSampleOpensWithItsPicture()
    {
        QCOMPARE(E2E::itemText(QStringLiteral("homeRecentName_1")), QString::fromUtf8("古风.pvt"));
        QVERIFY(E2E::real::click(QStringLiteral("homeRecent_1")));
        QTRY_COMPARE_WITH_TIMEOUT(
            E2E::itemText(QStringLiteral("headerDocumentCaption0")), QString::fromUtf8("古风.pvt"), LoadTimeoutMs);
        IVdPage* page = E2E::window()->GetCurrentPage();
        QVERIFY(page);
        QTRY_VERIFY(!page->getObjects().isEmpty());
        // The sky at the top of the page, the hills near its foot: colour, not the dark canvas.
        const QSizeF size = page->getPageSize();
        const QImage screen = E2E::grabScreen();
        const QColor sky = E2E::pixelAt(screen, E2E::toWindow(QPointF(size.width() * 0.1, size.height() * 0.05)));
        const QColor hills = E2E::pixelAt(screen, E2E::toWindow(QPointF(size.width() * 0.2, size.height() * 0.75)));
        QVERIFY2(sky.blue() > sky.red() + 40, qPrintable(sky.name()));
        QVERIFY2(hills.green() > hills.red() + 30, qPrintable(hills.name()));
        E2E::shot(QStringLiteral("07b-sample-opened"));

        closeAllDocuments();
        backHome();
        QTRY_COMPARE(E2E::itemText(QStringLiteral("homeRecentName_1")), QString::fromUtf8("古风.pvt"));
        const QString thumbFile = recordValue(1, "thumbFileName");
        QVERIFY(!thumbFile.isEmpty());
        const QImage thumb(thumbFile);
        QVERIFY(!thumb.isNull());
        const QColor thumbSky = thumb.pixelColor(thumb.width() / 10, thumb.height() / 20);
        QVERIFY2(thumbSky.blue() > thumbSky.red() + 40, qPrintable(thumbSky.name()));
        E2E::shot(QStringLiteral("07c-sample-thumbnail"));
    }

    void settingsShowAndClearTheCache()
    {
        CPadController* pad = CVDAppInstance::GetInstance()->getPadController();
        const QString cacheFile = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/e2e-cache.bin");
        QDir().mkpath(QFileInfo(cacheFile).absolutePath());
        QFile cache(cacheFile);
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write(QByteArray(300000, 'c'));
        cache.close();
        const qlonglong before = pad->calculateCacheDataSize();
        QVERIFY(before >= 300000);

        // The settings are reached from the editing page's header.
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->framework()->getCurrentDocument());
        QVERIFY(E2E::real::click(QStringLiteral("headerSettings")));
        QVERIFY(E2E::waitForItem(QStringLiteral("setupSectionStorage")));
        QVERIFY(E2E::real::click(QStringLiteral("setupSectionStorage")));
        QVERIFY(E2E::waitForItem(QStringLiteral("storageCacheSize")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("storageCacheSize")), pad->formattedDataSizeString(before));
        E2E::shot(QStringLiteral("08-settings-storage"));

        QVERIFY(E2E::real::click(QStringLiteral("storageClearCache")));
        QTRY_VERIFY(!QFileInfo::exists(cacheFile));
        const qlonglong after = pad->calculateCacheDataSize();
        QVERIFY(after < before);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("storageCacheSize")), pad->formattedDataSizeString(after));
        E2E::shot(QStringLiteral("09-cache-cleared"));

        QVERIFY(E2E::real::click(QStringLiteral("setupSectionPermissions")));
        QQuickItem* permissions = E2E::waitForItem(QStringLiteral("settingPermissionList"));
        QVERIFY(permissions);
        QTRY_COMPARE(permissions->property("count").toInt(), 3);
        // Each permission says where it stands (this system asks for none).
        const QString app = QStringLiteral("Pelloryn Image");
        const QStringList states{
            QStringLiteral("Not asked: %1 reads only the pictures you choose, and asks the system for nothing more.").arg(app),
            QStringLiteral("Not asked: %1 uses no camera until you allow it in the system settings.").arg(app),
            QStringLiteral("Not asked: %1 records no sound until you allow it in the system settings.").arg(app)};
        // The list makes its rows when it is next laid out, which a busy machine may delay.
        const auto rowAt = [permissions](int row) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(permissions, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
            return item;
        };
        for (int row = 0; row < states.size(); ++row) {
            QTRY_VERIFY(rowAt(row));
            QQuickItem* rowItem = rowAt(row);
            QQuickItem* state = E2E::shownIn(rowItem, QStringLiteral("settingPermissionState"));
            QVERIFY2(state, qPrintable(QString::number(row)));
            QCOMPARE(state->property("text").toString(), states.at(row));
        }
        E2E::shot(QStringLiteral("09b-permissions"));

        // The CMYK working space is the profile that ships.
        QVERIFY(E2E::real::click(QStringLiteral("setupSectionColor")));
        QQuickItem* cmyk = E2E::waitForItem(QStringLiteral("setupCmykSpace"));
        QVERIFY(cmyk);
        QTRY_VERIFY(cmyk->property("currentIndex").toInt() >= 2);
        QCOMPARE(cmyk->property("displayText").toString(), QStringLiteral("Artifex CMYK SWOP Profile"));
        E2E::shot(QStringLiteral("09c-colour"));
    }

    void settingsListTheSavedWorksAndRenameOne()
    {
        const QString works = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("production/0/");
        const QString garden = works + QStringLiteral("garden.pvd");
        QImage preview(320, 240, QImage::Format_RGB32);
        preview.fill(PictureColour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(preview.save(&buffer, "PNG"));
        QVERIFY(zipCreate(garden, {{QStringLiteral("preview_01.png"), png}, {QStringLiteral("document.json"), "{}"}}));
        bool opened = false;
        QJsonArray list = RecentRecords::readList(works + RecentRecords::recordsFileName(), &opened);
        QVERIFY(opened);
        list.append(QJsonObject{{"file", garden}, {"size", "320*240"}, {"bSelected", false}, {"fileName", QString()}});
        QVERIFY(RecentRecords::writeList(works + RecentRecords::recordsFileName(), list, QString()));

        QVERIFY(E2E::waitForItem(QStringLiteral("setupSectionFiles")));
        QVERIFY(E2E::real::click(QStringLiteral("setupSectionFiles")));
        QVERIFY(E2E::waitForItem(QStringLiteral("scratchFileTile_0")));
        CObjectListModel* files = CVDAppInstance::GetInstance()->getPadController()->getScratchFilesModel();
        QCOMPARE(files->get(0, QStringLiteral("path")).toString(), garden);
        QTRY_COMPARE(E2E::item(QStringLiteral("scratchFileThumb_0"))->property("status").toInt(), 1);
        const QRect thumb = E2E::windowRect(E2E::item(QStringLiteral("scratchFileThumb_0")));
        QTRY_VERIFY2(closeTo(E2E::pixelAt(E2E::grabScreen(), thumb.center()), PictureColour),
            "the thumbnail of garden.pvd in the first tile");
        E2E::shot(QStringLiteral("10-settings-files"));

        QVERIFY(E2E::real::click(QStringLiteral("scratchFileCheck_0")));
        QTRY_VERIFY(files->get(0, QStringLiteral("bSelected")).toBool());
        QVERIFY(E2E::real::click(QStringLiteral("scratchFileRenameField")));
        QTRY_VERIFY(E2E::item(QStringLiteral("scratchFileRenameField"))->hasActiveFocus());
        E2E::real::type(QStringLiteral("meadow"));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("scratchFileRenameField")), QStringLiteral("meadow"));
        QVERIFY(E2E::real::click(QStringLiteral("scratchFileRename")));
        QTRY_VERIFY(QFileInfo::exists(works + QStringLiteral("meadow.pvd")));
        QVERIFY(!QFileInfo::exists(garden));
        QTRY_COMPARE(files->get(0, QStringLiteral("path")).toString(), works + QStringLiteral("meadow.pvd"));
        E2E::shot(QStringLiteral("11-files-renamed"));
        QVERIFY(E2E::real::click(QStringLiteral("setupClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("scratchFileGrid")));
        closeAllDocuments();
    }
};

} // namespace

int main(int argc, char** argv)
{
    return E2E::run(argc, argv, [] { return new TestRecentE2E; });
}

#include "tst_recent_e2e.moc"
