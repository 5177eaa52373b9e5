// Inserting objects over the real engine: picked pictures, animated pictures, sounds,
// blank layers, art-pen stamps, classroom objects, object settings, and where a picked
// file goes by its scene.
#include "MessageBoxes.h"
#include "CanvasSession.h"

#include "CBaseObject.h"
#include "CEngineCallLog.h"
#include "CPadController.h"
#include "CScribbleStampObj.h"
#include "CUndoRedo.h"
#include "CVDMainWindow_p.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "FileDialogs.h"
#include "MediaFixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns an empty path when the file cannot be opened or is written short. The file is closed as
// the function returns, so the bytes are on disk before the caller hands the path on. Rows that
// use the same name overwrite each other's file in the shared directory.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Encodes in memory, so the caller can choose the size and the file name separately. The fill
// matters because a new QImage has undefined pixels.
QByteArray pngBytes(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every dialog answers with path; an empty path cancels.
void answerDialogs(const QString &path)
{
    // The path is captured by value, since the answerer stays installed after this call returns,
    // until cleanup() replaces it with an empty one.
    FileDialogs::setAnswerer([path](const FileDialogs::Request &) {
        FileDialogs::Answer answer;
        if (!path.isEmpty())
            answer.paths << path;
        return answer;
    });
}

// Gives the matching log lines in call order. A prefix that ends in "(" pins one method; without
// the bracket, longer method names that begin the same way would match too.
QStringList callsLike(const QString &prefix)
{
    QStringList found;
    for (const QString &line : CEngineCallLog::lines()) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

// An object that keeps every setting change it is sent.
class SettingsObject : public CBaseObject
{
public:
    SettingsObject() : CBaseObject(ObjectType::Sound, true) {}
    // Takes the change without applying it and reports success, so a test can read back the exact
    // JSON text the window sent.
    bool SetSettingJson(const QString &json, bool, bool) override
    {
        sent << json;
        return true;
    }
    QStringList sent;
};

// Makes the window's private data reachable, so tests can set state such as the page index
// directly.
class InsertWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
};

class TestInsertObjects : public QObject
{
    Q_OBJECT

    std::unique_ptr<CanvasSession<InsertWindow>> m_canvas;
    // Name of the test function that last ran on the canvas. init() compares it with the current
    // one to tell a further row from a new function.
    QByteArray m_canvasFunction;
    QTemporaryDir m_dir;
    InsertWindow *window() const { return m_canvas->window(); }
    IVdPage *page() const { return m_canvas->page(); }
    int objectCount() const { return page()->getAllObjects().size(); }
    QString messageText() const { return MessageBoxes::lastAsked().text; }

    // One window serves every row; the rows of a function that reads the page's growth or a
    // list share its canvas too, the others each start on a new one.
    static bool rowsShareTheCanvas()
    {
        const QByteArray function = QTest::currentTestFunction();
        return function == "educationObjects" || function == "settingLists";
    }

private slots:
    void init()
    {
        // The window is built once, on the first row. After that a canvas is kept only between
        // rows of the same sharing function: "math 2" starts on a fresh canvas and "math 5" goes
        // on with it, while a row of pickedPictures gets its own.
        if (!m_canvas) {
            m_canvas = std::make_unique<CanvasSession<InsertWindow>>();
        } else if (!rowsShareTheCanvas() || m_canvasFunction != QTest::currentTestFunction()) {
            m_canvas->freshCanvas();
        }
        // Stored after the comparison above; set earlier, it would always match and a sharing
        // function would inherit the canvas of the one before it.
        m_canvasFunction = QTest::currentTestFunction();
        // Switched on and emptied once the canvas stands, so the calls made while setting it up
        // are not counted in a test.
        CEngineCallLog::setEnabled(true);
        CEngineCallLog::clear();
    }

    void cleanup()
    {
        // The answerer, the message boxes and the call log are shared by the whole program, so
        // what one row leaves there would reach the next.
        FileDialogs::setAnswerer({});
        MessageBoxes::dismissAll();
        MessageBoxes::forget();
        CEngineCallLog::setEnabled(false);
    }

    void cleanupTestCase() { m_canvas.reset(); }

    void pickedPictures_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("tool");
        // The tool expected afterwards depends on the page index and on the choice: an insert on
        // page index 1 ends in Select, one on page index 3 ends in Idle, and a cancelled dialog
        // keeps the Hand the test started with.
        QTest::newRow("frame") << "doInsertFrame" << 1 << true << int(ToolCode::Select);
        QTest::newRow("image while browsing") << "doInsertImage" << 3 << true << int(ToolCode::Idle);
        QTest::newRow("cancelled") << "doInsertFrame" << 1 << false << int(ToolCode::Hand);
    }

    void pickedPictures()
    {
        QFETCH(QString, command);
        QFETCH(int, pageIndex);
        QFETCH(bool, chosen);
        QFETCH(int, tool);
        // Larger than the 800 × 600 page: the picker commands add it as it is.
        const QString picture = writeFile(m_dir, "big.png", pngBytes(QSize(1000, 700)));
        answerDialogs(chosen ? picture : QString());
        window()->d->m_pageIndex = pageIndex;
        // Hand is none of the tools an insert ends in, so both a change and a missing change can
        // be seen.
        GetFramework()->setCurrentTool(ToolCode::Hand, false, nullptr);
        QSignalSpy announced(window(), &CVDMainWindow::objectSelectionChanged);
        const int before = objectCount();
        // Called by name through the meta-object system, as the command column is text; the call
        // returns false if the window has no such invokable method.
        QVERIFY(QMetaObject::invokeMethod(window(), command.toLatin1().constData()));
        QCOMPARE(GetFramework()->getCurrentTool(), tool);
        if (!chosen) {
            QCOMPARE(objectCount(), before);
            QCOMPARE(announced.count(), 0);
            return;
        }
        QCOMPARE(objectCount(), before + 1);
        // A new object joins at the end of the page's list.
        CVDRootObject *added = page()->getAllObjects().last();
        QCOMPARE(added->getSize(), QSizeF(1000, 700));
        const QString key = command == "doInsertFrame" ? QStringLiteral("frame") : QStringLiteral("image");
        // Looks for the key among the announcements and does not count them, so others may come
        // alongside it.
        QVERIFY(announced.contains(QVariantList{key}));
    }

    void undecodablePictureInsertsNothing()
    {
        const QString broken = writeFile(m_dir, "broken.png", "\x89PNG not really");
        // The warning has to be announced before the insert runs. It is also a demand: the test
        // fails if the engine does not log it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^engine: picture refused"));
        answerDialogs(broken);
        const int before = objectCount();
        window()->doInsertFrame();
        QCOMPARE(objectCount(), before);
        QVERIFY2(messageText().contains(broken), qPrintable(messageText()));
        // The refusal still ends in Select, unlike a broken stamp file, which leaves the tool as
        // it was.
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
    }

    void animatedPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("added");
        // The second row begins with a proper GIF signature, so a check of the file name or the
        // first bytes would let it through; it has to be refused for having no pictures.
        QTest::newRow("three frames") << makeGif({0, 1, 2}) << true;
        QTest::newRow("not a GIF") << QByteArray("GIF89a and nothing") << false;
    }

    void animatedPictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, added);
        const QString path = writeFile(m_dir, "moving.gif", bytes);
        const int before = objectCount();
        window()->doInsertAnimatedImage(path);
        QCOMPARE(objectCount(), before + (added ? 1 : 0));
        if (added) {
            // The new picture must be the whole selection, not an addition to an earlier one.
            QCOMPARE(page()->getSelectedObjects().size(), 1);
            QCOMPARE(page()->getSelectedObjects().first(), page()->getAllObjects().last());
            QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
        } else {
            QVERIFY(messageText().contains(path));
        }
    }

    void soundFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asUrl");
        QTest::addColumn<bool>("added");
        // The first row passes a "file:" URL and the second a plain path. The second file exists
        // but is empty, so the refusal comes from its contents and not from a missing file.
        QTest::newRow("file URL") << makeWav(200) << true << true;
        QTest::newRow("refused by the sound kind") << QByteArray() << false << false;
    }

    void soundFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asUrl);
        QFETCH(bool, added);
        const QString path = writeFile(m_dir, "beep.wav", bytes);
        const int before = objectCount();
        CEngineCallLog::clear();
        window()->doInsertSoundFile(asUrl ? QUrl::fromLocalFile(path).toString() : path, "beep");
        QCOMPARE(objectCount(), before + (added ? 1 : 0));
        if (!added) {
            QVERIFY(messageText().contains(path));
            return;
        }
        CVDRootObject *sound = page()->getAllObjects().last();
        QCOMPARE(sound->GetType(), int(ObjectType::Sound));
        QCOMPARE(sound->getOtherParams("object_name").toString(), QString("beep"));
        // One call to addObject must account for the sound, placed at the middle of the 800 × 600
        // page: (400, 300).
        const QStringList adds = callsLike("IVdPage.addObject(");
        QCOMPARE(adds.size(), 1);
        QVERIFY2(adds.first().contains("QPointF(400,300)"), qPrintable(adds.first()));
    }

    void emptySoundPathAddsNothing()
    {
        const int before = objectCount();
        window()->doInsertSoundFile(QString(), "beep");
        QCOMPARE(objectCount(), before);
    }

    void dropNamesAndLineWidths()
    {
        // A path is cut down to its last part, and a bare name passes through unchanged.
        window()->setDropImageName("/home/u/pics/a.png");
        QCOMPARE(window()->getDropImageName(), QString("a.png"));
        window()->setDropImageName("a.png");
        QCOMPARE(window()->getDropImageName(), QString("a.png"));

        CEngineCallLog::clear();
        window()->setLineDefaultWidth(7);
        // The log is compared as text and in order: the call for 1150 comes first, then the one
        // for 1100, both with 103.
        QCOMPARE(callsLike("IFramework.setDefaultSpecialProperty"),
                 QStringList({"IFramework.setDefaultSpecialProperty(1150, 103)",
                              "IFramework.setDefaultSpecialProperty(1100, 103)"}));
    }

    void blankTwins()
    {
        CVDRootObject *source = m_canvas->addImage(QPointF(30, 40));
        QVERIFY(source);
        // Without a source there is nothing to copy the place and size from, so the answer is null
        // and not an object with defaults.
        QVERIFY(!window()->creatNewBlankObj(nullptr));
        CVDRootObject *first = window()->creatNewBlankObj(source);
        CVDRootObject *second = window()->creatNewBlankObj(source);
        QVERIFY(first && second);
        // The number in the name goes up with each twin of the same source, so two calls in a row
        // give different names.
        QCOMPARE(first->getOtherParams("name").toString(), QString("Blank image 1"));
        QCOMPARE(second->getOtherParams("name").toString(), QString("Blank image 2"));
        QCOMPARE(second->getOtherParams("image_type").toString(), QString("blank_image"));
        QCOMPARE(second->getPos(), source->getPos());
        QCOMPARE(second->getSize(), source->getSize());
    }

    void blankLayerFromTheInsertMenu()
    {
        CUndoRedo *stack = CUndoRedo::GetInstance();
        QVERIFY(stack);
        const int steps = stack->count();
        // The new layer need not be the last in the list, so it is found as the difference between
        // the lists before and after.
        const QList<CVDRootObject *> before = page()->getAllObjects();
        CEngineCallLog::clear();
        // Q_ARG matches by type name: the argument types here must be those of the invokable, or
        // the call fails at run time and not at compile time.
        QVERIFY(QMetaObject::invokeMethod(window(), "createBlankImage", Q_ARG(QString, "Blank image"),
                                          Q_ARG(int, 800), Q_ARG(int, 600), Q_ARG(QColor, QColor(Qt::transparent))));
        QList<CVDRootObject *> added = page()->getAllObjects();
        for (CVDRootObject *object : before)
            added.removeAll(object);
        QCOMPARE(added.size(), 1);
        // The insert has to be a single undo step; two would make the user undo twice.
        QCOMPARE(stack->count(), steps + 1);
        // Added without selecting it.
        const QStringList adds = callsLike("IVdPage.addObject(") + callsLike("IVdPage.insertObject(");
        // The layer may reach the page by either call, so both are searched, and together they
        // must amount to exactly one.
        QCOMPARE(adds.size(), 1);
        QVERIFY2(adds.first().contains(", false, true"), qPrintable(adds.first()));
    }

    void artPenStamps()
    {
        const QString path = writeFile(m_dir, "leaves.bie",
                                       stampFile({QImage(8, 8, QImage::Format_ARGB32), QImage(6, 6, QImage::Format_ARGB32),
                                                  QImage(4, 4, QImage::Format_ARGB32)}));
        const int before = objectCount();
        window()->createArtPenImages(QUrl::fromLocalFile(path).toString(), "leaves");
        // The file holds three pictures of 8, 6 and 4 pixels, yet they join the page as one
        // object.
        QCOMPARE(objectCount(), before + 1);
        CVDRootObject *stamp = page()->getAllObjects().last();
        QCOMPARE(stamp->GetType(), int(ObjectType::StampStroke));
        // The stamp layer covers the whole page, whatever the size of its pictures.
        QCOMPARE(stamp->getSize(), page()->getPageSize());
        QCOMPARE(stamp->getPos(), page()->getPageRect().topLeft());
        auto *stampObject = dynamic_cast<CScribbleStampObj *>(stamp);
        QVERIFY(stampObject);
        QCOMPARE(int(stampObject->dynamicsBitsetFlag()), 175);
        QCOMPARE(stamp->getOtherParams("object_name").toString(), QString("leaves"));
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
    }

    void brokenStampFileChangesNothing()
    {
        const QString path = writeFile(m_dir, "broken.bie", QByteArray(60, '\x7f'));
        // Starts from Hand so that a switch to Select, which a successful insert makes, would show
        // up here.
        GetFramework()->setCurrentTool(ToolCode::Hand, false, nullptr);
        const int before = objectCount();
        window()->createArtPenImages(path, "broken");
        QCOMPARE(objectCount(), before);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Hand));
        QVERIFY2(messageText().contains(path), qPrintable(messageText()));
    }

    void educationObjects_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("created");
        // Subject and row pick the two codes passed to createObject, and the second is no fixed
        // offset from the row: physics 20 gives 205, physics 67 gives 714. Neighbouring rows can
        // also differ in kind, as chemistry 9 and 10 do. Physics 68 and chemistry -2 lie outside
        // their tables, and the empty text stands for no call.
        QTest::newRow("math 2") << "math" << 2 << "IFramework.createObject(1300, 1, true)";
        QTest::newRow("math 5") << "math" << 5 << "IFramework.createObject(1400, 0, true)";
        QTest::newRow("physics 20") << "physics" << 20 << "IFramework.createObject(10220, 205, true)";
        QTest::newRow("physics 67") << "physics" << 67 << "IFramework.createObject(10220, 714, true)";
        QTest::newRow("chemistry 9") << "chemistry" << 9 << "IFramework.createObject(2220, 0, true)";
        QTest::newRow("chemistry 10") << "chemistry" << 10 << "IFramework.createObject(10210, 204, true)";
        QTest::newRow("english") << "english" << 3 << "IFramework.createObject(11200, 0, true)";
        QTest::newRow("physics outside") << "physics" << 68 << "";
        QTest::newRow("chemistry outside") << "chemistry" << -2 << "";
    }

    void educationObjects()
    {
        QFETCH(QString, subject);
        QFETCH(int, row);
        QFETCH(QString, created);
        const int before = objectCount();
        CEngineCallLog::clear();
        window()->doInsertEduObject(subject, row);
        // An empty text must become an empty list: a list holding one empty string would not equal
        // a log without matches.
        QCOMPARE(callsLike("IFramework.createObject("), created.isEmpty() ? QStringList() : QStringList{created});
        // No component supplies the classroom kinds: nothing joins the page.
        QCOMPARE(objectCount(), before);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
    }

    void unknownSubjectIsLogged()
    {
        // The text must match the logged message exactly, and the test fails if it never comes.
        QTest::ignoreMessage(QtDebugMsg, "unknown subject");
        CEngineCallLog::clear();
        window()->doInsertEduObject("music", 1);
        QVERIFY(callsLike("IFramework.createObject(").isEmpty());
    }

    void bubblesAndFire()
    {
        CEngineCallLog::clear();
        const int before = objectCount();
        window()->insertBubble();
        window()->insertFire(true);
        // Bubble first, then fire: the log keeps the order of the calls, so the two lines cannot
        // be swapped.
        QCOMPARE(callsLike("IFramework.createObject("),
                 QStringList({"IFramework.createObject(10210, 401, true)", "IFramework.createObject(2220, -1, true)"}));
        QCOMPARE(objectCount(), before);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
    }

    void educationValueKeepsOneEntry()
    {
        QSignalSpy changed(window(), &CVDMainWindow::eduObjValueChanged);
        window()->doExchangeEduObjValue("a", "#ff0000");
        window()->doExchangeEduObjValue("b", "#00ff00");
        QCOMPARE(changed.count(), 2);
        // Both exchanges are announced, but the second replaces the first, so the list holds just
        // "b".
        QCOMPARE(window()->eduObjValue(), QVariantList({QVariantMap{{"id", "b"}, {"value", "#00ff00"}}}));
    }

    void settingLists_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("entries");
        // The list goes in with one entry. A settings array replaces it, even an empty one, which
        // gives 0 entries; JSON without that key, or JSON that does not parse, leaves the entry in
        // place and gives 1.
        QTest::newRow("empty settings") << "{\"settings\":[]}" << 0;
        QTest::newRow("two settings") << "{\"settings\":[{\"id\":\"a\",\"value\":\"1\"},{\"id\":\"b\",\"value\":\"2\"}]}" << 2;
        QTest::newRow("no settings key") << "{\"other\":1}" << 1;
        QTest::newRow("broken JSON") << "{\"settings\":[" << 1;
    }

    void settingLists()
    {
        QFETCH(QString, json);
        QFETCH(int, entries);
        QVariantList list{QVariantMap{{"id", "kept"}}};
        window()->loadVariantSettingList(json, list);
        QCOMPARE(list.size(), entries);
    }

    void settingChanges()
    {
        auto *object = new SettingsObject;
        // The third argument selects the object on adding. The setting calls below go to the
        // selected object, which the next check makes sure of.
        QVERIFY(page()->addObject(object, QPointF(10, 10), true, false));
        QVERIFY(window()->getSelectedObject() == object);
        // A reference into the window's own data: the load fills the list that setEduObjValue
        // later reads for "motionobj". A copy would leave the window without settings.
        QVariantList &motion = window()->d->m_motionSettingList;
        window()->loadVariantSettingList(
            "{\"settings\":[{\"id\":\"idMotionType\",\"value\":\"0\"},{\"id\":\"idMotionPlay\",\"control\":\"switch\",\"value\":\"false\"},"
            "{\"id\":\"go\",\"control\":\"command\",\"value\":\"run\"},{\"id\":\"name\",\"control\":\"input\",\"value\":\"x\"}]}",
            motion);
        QSignalSpy toast(window(), &CVDMainWindow::motionPanelToast);

        // The switch already holds "false", so setting it to the same value sends nothing.
        window()->setEduObjValue("idMotionPlay", "false", "motionobj");
        QVERIFY(object->sent.isEmpty());
        window()->setEduObjValue("idMotionPlay", "true", "motionobj");
        QCOMPARE(toast.count(), 1);
        QCOMPARE(object->sent, QStringList({"{\"settings\":[{\"id\":\"idMotionPlay\",\"value\":\"true\"}]}"}));
        // A command carries the same value each time and still has to be sent each time, unlike
        // the switch: one message from before plus two makes three.
        window()->setEduObjValue("go", "run", "motionobj");
        window()->setEduObjValue("go", "run", "motionobj");
        QCOMPARE(object->sent.size(), 3);
        // The quote would break the message if it were pasted in as it is, so the sent text is
        // parsed and the value read back from it.
        window()->setEduObjValue("name", "a\"b", "motionobj");
        const QJsonDocument sent = QJsonDocument::fromJson(object->sent.last().toUtf8());
        QVERIFY(sent.isObject());
        QCOMPARE(sent.object().value("settings").toArray().first().toObject().value("value").toString(), QString("a\"b"));
        // A source name other than "motionobj" here leaves the count at four: one switch, two
        // commands and one input.
        window()->setEduObjValue("name", "y", "elsewhere");
        QCOMPARE(object->sent.size(), 4);
    }

    void cameraWithoutDevice()
    {
        QVERIFY(!window()->checkCameraAvailable());
        QCOMPARE(messageText(), QString("No Camera"));
    }

    void cameraPhotoReachesThePicker()
    {
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        QVERIFY(pad);
        QSignalSpy picked(pad, &CPadController::documentPickerResultSignal);
        // Where the photo goes is the dispatch's test; here only what is handed over.
        QObject::disconnect(pad, &CPadController::documentPickerResultSignal, pad,
                            &CPadController::documentPickerResultSlot);
        // With the slot disconnected the path is just handed on, so the file need not exist.
        window()->cameraCaptureDone("/nowhere/camera.jpg");
        // Connected again before the checks, because a failing QCOMPARE leaves the function at
        // once and the controller would stay without its slot for later tests.
        connect(pad, &CPadController::documentPickerResultSignal, pad, &CPadController::documentPickerResultSlot);
        QCOMPARE(picked.count(), 1);
        // The path travels as the third argument, behind two empty strings.
        QCOMPARE(picked.first(), QVariantList({QString(), QString(), QString("/nowhere/camera.jpg")}));
    }
};

} // namespace

QTEST_MAIN(TestInsertObjects)
#include "tst_insertobjects.moc"
