#include "FilesTestSupport.h"

#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "native/CRecoveryManager.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString workingRootPath;

QString pathCallback(int) { return workingRootPath; }

} // namespace

class TestEngineRecovery : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    QTemporaryDir m_root;

private slots:
    void init()
    {
        workingRootPath = m_root.path();
        m_framework = CreateFramework(0);
        m_framework->setCallback(&m_callback);
        m_framework->setPathCallback(pathCallback);
        m_framework->setScreenSize(120, 80);
    }
    void cleanup() { ReleaseFramework(); }

    void autosaveWritesRecoveryFilesWithoutTouchingTheDocument()
    {
        IDocument *document = m_framework->createDocument(1, QStringLiteral("a/b:c.pvd"), true);
        document->setFilePath(QStringLiteral("/somewhere/a.pvd"));
        IVdPage *page = document->getCurrentPage();
        CVDRootObject *obj = m_framework->createObjectFromImage(3, patternImage(30, 20), -1, true, page);
        page->addObject(obj, QPointF(5, 5), false, true);
        QVERIFY(document->isModified());
        IDocument *clean = m_framework->createDocument(1, QString(), false);
        clean->setModified(false);

        QCOMPARE(CRecoveryManager::instance()->autosaveAll(), 1);
        QVERIFY(document->isModified());
        QCOMPARE(document->getFilePath(), QStringLiteral("/somewhere/a.pvd"));
        const QString folder = CRecoveryManager::workingFolder(document);
        QVERIFY(folder.startsWith(m_root.path()));
        const QString main = folder + QStringLiteral("/a_b_c.lumaroo.main");
        const QString record = folder + QStringLiteral("/a_b_c.json");
        QVERIFY(QFileInfo::exists(main));
        QFile recordFile(record);
        QVERIFY(recordFile.open(QIODevice::ReadOnly));
        const QJsonObject json = QJsonDocument::fromJson(recordFile.readAll()).object();
        QCOMPARE(json.value(QStringLiteral("original_path")).toString(), QStringLiteral("/somewhere/a.pvd"));
        QCOMPARE(CRecoveryManager::recoveryName(clean), QStringLiteral("unnamed"));

        QMap<QString, QString> unsaved;
        QVERIFY(m_framework->getUnsavedDocuments(unsaved));
        QCOMPARE(unsaved.size(), 1);
        QCOMPARE(QFileInfo(unsaved.firstKey()).canonicalFilePath(), QFileInfo(main).canonicalFilePath());
        QCOMPARE(QFileInfo(unsaved.first()).canonicalFilePath(), QFileInfo(record).canonicalFilePath());

        IDocument *restored = m_framework->createDocument(1, QString(), true);
        int status = -1;
        QVERIFY(restored->loadFile(unsaved.firstKey(), true, &status));
        QCOMPARE(status, 0);
        QCOMPARE(restored->getCurrentPage()->getObjects().size(), 1);
        QCOMPARE(restored->getCurrentPage()->renderPageImage(true, true), page->renderPageImage(true, true));

        // Closing the document removes its working folder and so its recovery files.
        m_framework->closeDocument(document);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!m_framework->getUnsavedDocuments(unsaved));
    }

    void timerFollowsTheFramework()
    {
        m_framework->finishConfig(true, 0);
        QVERIFY(CRecoveryManager::instance()->isActive());
        m_framework->close();
        QVERIFY(!CRecoveryManager::instance()->isActive());
        workingRootPath.clear();
        QMap<QString, QString> unsaved;
        QVERIFY(!m_framework->getUnsavedDocuments(unsaved));
    }
};

QTEST_MAIN(TestEngineRecovery)
#include "tst_engine_recovery.moc"
