/*
 * Runs named presets through their life in the shared CBatchProcess object: a path is asked for, a
 * preset is saved to it, and it is then listed, loaded, imported or deleted. Most steps are a
 * batchProcess call with a map built by presetCall, and the answer comes back as a signal that a
 * QSignalSpy must already be watching when the call is made. The preset folders on disk are the
 * state the tests share, so init empties them before each test. Order in the listings comes from
 * file modification times, which the tests set by hand.
 */
#include "BatchTestSupport.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The code and type are inserted after the extra entries, so they win over entries of the same
// name in more. The tests use code 4 to load, 5 to list, 6 to import, 7 to ask for a save path and
// 8 to delete.
QVariantMap presetCall(int code, const QString &type, const QVariantMap &more = {})
{
    QVariantMap m = more;
    m.insert(QStringLiteral("presetType"), code);
    m.insert(QStringLiteral("type"), type);
    return m;
}

const QVariantMap kWatermark{{QStringLiteral("watermarkText"), QStringLiteral("Sea")},
                             {QStringLiteral("typeOption"), QStringLiteral("text")},
                             {QStringLiteral("fontSize"), 24}, {QStringLiteral("sudokuIndex"), 4}};

// With complete false the object lacks only alignType, which is enough for loadPresetFile to
// refuse it in loadChecksTheObject.
QJsonObject cropObject(bool complete)
{
    QJsonObject crop{{QStringLiteral("xpos"), 1}, {QStringLiteral("ypos"), 2}, {QStringLiteral("width"), 3.5},
                     {QStringLiteral("height"), 4}, {QStringLiteral("preUnitType"), 0},
                     {QStringLiteral("bLockScale"), false}};
    if (complete)
        crop.insert(QStringLiteral("alignType"), QStringLiteral("center"));
    return crop;
}

// A larger ageSeconds makes an older file, which therefore comes later in the listing. A QVERIFY
// that fails in here leaves only this helper; the calling test runs on, though it is marked as
// failed.
void writeJson(const QString &path, const QJsonObject &top, int ageSeconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(top).toJson());
    // Flushing first matters: bytes still buffered would be written on close, and that write would
    // replace the modification time set below.
    file.flush();
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

} // namespace

// Saving, listing, loading, importing and deleting named presets.
class TestBatchPresets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void saveTwiceListsNewestFirst();
    void baseNamesListAndDelete();
    void loadChecksTheObject();
    void badNamesAreRefused_data();
    void badNamesAreRefused();

private:
    CBatchProcess *batch() const { return CBatchProcess::GetInstance(); }
    // The tests append file names straight to this path, so it has to end with a separator.
    QString folder(const QString &type) const { return batch()->presetFolder(type); }
    QStringList listed(const QString &type);
};

// Qt Test runs this before every test function and again before each data row, so leftovers from
// one test cannot add numbers such as "(1)" to the names in the next.
void TestBatchPresets::init()
{
    batch()->batchProcess(presetCall(0, QStringLiteral("crop")));
    for (const QString &type : {QStringLiteral("crop"), QStringLiteral("watermark")}) {
        QDir(folder(type)).removeRecursively();
        QDir().mkpath(folder(type));
    }
}

// The names are the second argument of the last signal. An empty list means that no signal came,
// which differs from a folder without presets, where the "Do not use preset" entry is still
// expected.
QStringList TestBatchPresets::listed(const QString &type)
{
    QSignalSpy spy(batch(), &CBatchProcess::updatePresetModel);
    batch()->batchProcess(presetCall(5, type));
    return spy.isEmpty() ? QStringList() : spy.last().at(1).toStringList();
}

void TestBatchPresets::saveTwiceListsNewestFirst()
{
    QSignalSpy saves(batch(), &CBatchProcess::notifyPresetSave);
    for (int i = 0; i < 2; ++i) {
        // This request only yields a path through the signal; the savePreset request below writes
        // the file. The second round gets Sea(1).json because Sea.json exists by then.
        QVERIFY(batch()->batchProcess(presetCall(7, QStringLiteral("watermark"), {{QStringLiteral("fileName"), QStringLiteral("Sea")}})));
        QCOMPARE(saves.size(), i + 1);
        QVariantMap request = kWatermark;
        request.insert(QStringLiteral("cmdType"), QStringLiteral("BatchWatermark"));
        request.insert(QStringLiteral("subCmd"), QStringLiteral("savePreset"));
        request.insert(QStringLiteral("filePathName"), saves.last().at(1));
        QVERIFY(batch()->batchProcess(request));
        QFile file(saves.last().at(1).toString());
        // ReadWrite keeps the saved content, while WriteOnly would truncate the file and leave
        // nothing for the load at the end.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The first file becomes 10 seconds old and the second 9, so Sea(1) is the newer one even
        // if both were saved within the same clock tick.
        file.setFileTime(QDateTime::currentDateTime().addSecs(i - 10), QFileDevice::FileModificationTime);
    }
    QCOMPARE(saves.at(0).at(1).toString(), folder(QStringLiteral("watermark")) + QStringLiteral("Sea.json"));
    QCOMPARE(saves.at(1).at(1).toString(), folder(QStringLiteral("watermark")) + QStringLiteral("Sea(1).json"));
    QCOMPARE(listed(QStringLiteral("watermark")),
             (QStringList{QStringLiteral("Do not use preset"), QStringLiteral("Sea(1)"), QStringLiteral("Sea")}));

    // Two presets exist, yet one signal is expected: loading "Sea" must not match "Sea(1)" as
    // well.
    QSignalSpy loaded(batch(), &CBatchProcess::notifyWatermarkPreset);
    batch()->batchProcess(presetCall(4, QStringLiteral("watermark"), {{QStringLiteral("fileName"), QStringLiteral("Sea")}}));
    QCOMPARE(loaded.size(), 1);
    const QJsonObject object = loaded.first().first().toJsonObject();
    QCOMPARE(object.value(QStringLiteral("watermarkText")).toString(), QStringLiteral("Sea"));
    QCOMPARE(object.value(QStringLiteral("waterPicSize")).toInt(), 0);
}

// A preset's name is its file name up to the first dot, so a.b.json and a.json are both called
// "a". Listing shows the name twice, loading sends a signal for both files, and deleting removes
// both, while keep.json stays.
void TestBatchPresets::baseNamesListAndDelete()
{
    const QJsonObject top{{QStringLiteral("BatchCropPreset"), cropObject(true)}};
    writeJson(folder(QStringLiteral("crop")) + QStringLiteral("a.b.json"), top, 5);
    writeJson(folder(QStringLiteral("crop")) + QStringLiteral("a.json"), top, 10);
    writeJson(folder(QStringLiteral("crop")) + QStringLiteral("keep.json"), top, 20);
    QCOMPARE(listed(QStringLiteral("crop")), (QStringList{QStringLiteral("Do not use preset"), QStringLiteral("a"),
                                                          QStringLiteral("a"), QStringLiteral("keep")}));
    QSignalSpy loaded(batch(), &CBatchProcess::notifyCropPreset);
    batch()->batchProcess(presetCall(4, QStringLiteral("crop"), {{QStringLiteral("fileName"), QStringLiteral("a")}}));
    QCOMPARE(loaded.size(), 2);
    batch()->batchProcess(presetCall(8, QStringLiteral("crop"), {{QStringLiteral("fileName"), QStringLiteral("a")}}));
    QCOMPARE(QDir(folder(QStringLiteral("crop"))).entryList(QDir::Files), QStringList{QStringLiteral("keep.json")});
    QCOMPARE(batch()->getCropPresetName(), (QStringList{QStringLiteral("Do not use preset"), QStringLiteral("keep")}));
}

void TestBatchPresets::loadChecksTheObject()
{
    QTemporaryDir dir;
    const QString mixed = dir.filePath(QStringLiteral("mixed.json"));
    QVariantMap fullMark;
    for (const char *key : {"watermarkText", "watermarkPic", "typeOption", "watermarkPosType", "fontSize", "textAngle",
                            "transparency", "hexColor", "fontFamilyIndex", "bFontBold", "bFontItalic",
                            "bFontUnderline", "density", "waterPicSize"})
        fullMark.insert(QLatin1String(key), 1);
    // One incomplete object refuses the whole file: the crop object lacks alignType, and the
    // watermark object beside it must not be announced either.
    writeJson(mixed, {{QStringLiteral("BatchCropPreset"), cropObject(false)},
                      {QStringLiteral("BatchWatermarkPreset"), QJsonObject::fromVariantMap(fullMark)}}, 0);
    const QString bare = dir.filePath(QStringLiteral("bare.json"));
    writeJson(bare, {{QStringLiteral("BatchCropPreset"), cropObject(true)}}, 0);

    QSignalSpy crops(batch(), &CBatchProcess::notifyCropPreset);
    QSignalSpy marks(batch(), &CBatchProcess::notifyWatermarkPreset);
    QVERIFY(!batch()->loadPresetFile({{QStringLiteral("filePathName"), mixed}}));
    QVERIFY(crops.isEmpty() && marks.isEmpty());
    QVERIFY(batch()->loadPresetFile({{QStringLiteral("filePathName"), bare}}));
    QCOMPARE(crops.size(), 1);

    // Imported twice: the second copy gets a number.
    batch()->batchProcess(presetCall(6, QStringLiteral("crop"), {{QStringLiteral("filePath"), bare}}));
    batch()->batchProcess(presetCall(6, QStringLiteral("crop"), {{QStringLiteral("filePath"), bare}}));
    // The import applies the same check, so no mixed.json turns up in the folder.
    batch()->batchProcess(presetCall(6, QStringLiteral("crop"), {{QStringLiteral("filePath"), mixed}}));
    // Sorting by name puts bare(1).json first, because "(" comes before "." in character order.
    QCOMPARE(QDir(folder(QStringLiteral("crop"))).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("bare(1).json"), QStringLiteral("bare.json")}));
}

void TestBatchPresets::badNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << QStringLiteral("../evil");
    QTest::newRow("slash") << QStringLiteral("a/b");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("empty") << QString();
    QTest::newRow("control") << QStringLiteral("a\nb");
}

void TestBatchPresets::badNamesAreRefused()
{
    QFETCH(QString, name);
    QSignalSpy saves(batch(), &CBatchProcess::notifyPresetSave);
    batch()->batchProcess(presetCall(7, QStringLiteral("crop"), {{QStringLiteral("fileName"), name}}));
    QVERIFY(saves.isEmpty());
    // The path climbs two levels out of the crop folder. It is cleaned so that the check at the
    // end looks at the place where the file would really land.
    const QString outside = QDir::cleanPath(folder(QStringLiteral("crop")) + QStringLiteral("../../evil.json"));
    QVERIFY(!batch()->savePresetFile({{QStringLiteral("cmdType"), QStringLiteral("BatchCrop")},
                                      {QStringLiteral("filePathName"), folder(QStringLiteral("crop")) + QStringLiteral("../../evil.json")}}));
    QVERIFY(!QFileInfo::exists(outside));
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it for the program to link.
QTEST_MAIN(TestBatchPresets)
#include "tst_batchpresets.moc"
