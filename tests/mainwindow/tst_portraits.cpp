// Animated portraits: the panel's list built from the portrait object's answers, frames
// opened as documents, the picture-to-portrait conversion, the GIF export and answers
// that do not hold what they claim.
#include "MessageBoxes.h"
#include "MainWindowFixture.h"

#include "CAnimatedPortraitObject.h"
#include "CUndoRedo.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CVdCallback.h"
#include "FileDialogs.h"
#include "GifAnimation.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QBuffer>
#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A QImage stores its density per metre: 96 / 0.0254 is 3779.5, taken up to 3780, which
// newFrameOpensAsADocumentOfItsOwn turns back into 96.
constexpr int DotsPerMetre96 = 3780;
// Colours a GIF palette keeps exactly.
const QList<QColor> FrameColours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};

// Brings the private data and the list loading within reach of the rows, and answers message boxes
// without a user: each box leaves its text in boxes and gets boxAnswer back.
class PortraitWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
    using CVDMainWindow::loadSelectedPortrait;
    QStringList boxes;
    int boxAnswer = CVDMsgBox::ResultYes;
    // The lambda reads boxAnswer when a box is asked, so a row can change the answer at any point.
    // Being declared last, this member is destroyed before the two it uses through this.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        boxes << box.text;
        return boxAnswer;
    }};
};

// One flat colour over the whole image, so that a single pixel tells which frame a picture came
// from.
QImage frameImage(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage built from a size and a format starts with uninitialised pixels, so the fill has to
    // cover it before anything reads it.
    image.fill(colour);
    image.setDotsPerMeterX(DotsPerMetre96);
    image.setDotsPerMeterY(DotsPerMetre96);
    return image;
}

// A portrait whose list answers are replaced by fixed bytes.
class HostilePortrait : public CAnimatedPortraitObject
{
public:
    using CAnimatedPortraitObject::CAnimatedPortraitObject;
    // Sent for whatever property is asked, since GetSpecialProperty ignores the id.
    QByteArray answer;
    // Returns true whatever the bytes hold, so the caller is told the answer succeeded and has to
    // find out from the content that it does not.
    bool GetSpecialProperty(int, QDataStream &stream) override
    {
        stream.device()->seek(0);
        // Written raw, because streaming a QByteArray would put its length in front and shift the
        // fields the reader expects.
        stream.writeRawData(answer.constData(), answer.size());
        return true;
    }
};

// Asks the same translator as the application, so the comparisons hold in whatever language is
// loaded.
QString portraitText(const char *id)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QString());
}

// Keeps only what follows the first question mark, as "portraitId=2"; the part before it is left
// out of the comparison. An entry without a question mark gives an empty string, so the length
// still matches the list.
QStringList urlEnds(const QVariantList &list)
{
    QStringList ends;
    for (const QVariant &entry : list)
        ends << entry.toMap().value(QStringLiteral("thumbnailurl")).toString().section(QLatin1Char('?'), 1);
    return ends;
}

QStringList names(const QVariantList &list)
{
    QStringList all;
    for (const QVariant &entry : list)
        all << entry.toMap().value(QStringLiteral("name")).toString();
    return all;
}

// The rows share one window. init opens an empty 640 by 480 document, addPortrait puts a portrait
// with known frames on it and loads the panel's list, and the row then calls the window and
// compares the list with the object's own frames. cleanup closes the documents again, so a row may
// leave a frame open for editing.
class TestPortraits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<BasicWindowSession<PortraitWindow>> m_session;
    // Owned here while the framework is given the bare pointer, so it has to live as long as the
    // window can still use the framework.
    std::unique_ptr<CVdCallback> m_callback;
    // Replaced in init, which deletes the folder of the row before.
    std::unique_ptr<QTemporaryDir> m_dir;
    // What the next file dialog answers; empty unless the row fills it.
    QStringList m_pickedFiles;

    PortraitWindow *window() const { return m_session->window.get(); }
    IDocument *current() const { return GetFramework()->getCurrentDocument(); }
    // Follows the current document: once a frame is opened for editing, this is the frame's page
    // and no longer the one holding the portrait.
    IVdPage *page() const { return window()->GetCurrentPage(); }

    void newCanvas()
    {
        // The size has to be in the document info before doNewDocument, whose arguments do not
        // carry it. The ratio of 300 differs from the 96 of the frame images, so a frame's
        // document can be told from this canvas.
        window()->setDocInfo({{"docWidth", 640}, {"docHeight", 480}, {"docRatio", 300}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
    }

    // A selected portrait of the given frames, its list loaded as selecting it does.
    CAnimatedPortraitObject *addPortrait(const QList<QSize> &sizes = {QSize(120, 80), QSize(120, 80), QSize(120, 80)})
    {
        auto *portrait = dynamic_cast<CAnimatedPortraitObject *>(
            GetFramework()->createObject(CAnimatedPortraitObject::kType, -1, true, page()));
        QList<QPair<QString, QImage>> frames;
        // Frame 0 is "a" and red, frame 1 "b" and green, frame 2 "c" and blue; the modulo starts
        // the colours again after the fifth frame.
        for (int i = 0; i < sizes.size(); ++i)
            frames.append({QString(QChar('a' + i)), frameImage(sizes.at(i), FrameColours[i % FrameColours.size()])});
        // The frames go in before loadSelectedPortrait, which builds the panel's list from what
        // the object answers.
        portrait->setFrames(frames);
        page()->addObject(portrait, QPointF(20, 20), true, false);
        window()->loadSelectedPortrait(portrait);
        window()->setAnimatedPortraitIndex(0);
        return portrait;
    }

    // Sets one integer property through the serialised form the object takes. The parameter is a
    // qint32, so exactly four bytes are written whatever integer type the caller has.
    static void setCode(CVDRootObject *object, int code, qint32 value)
    {
        QByteArray bytes;
        // The writing stream is a temporary that ends with this statement, so the bytes are
        // complete before the reading stream opens on them.
        QDataStream(&bytes, QIODevice::WriteOnly) << value;
        QDataStream stream(bytes);
        object->SetSpecialProperty(code, stream, false);
    }

private slots:
    void initTestCase()
    {
        // HOME has to point at the temporary folder before prepareApplicationFolders runs, and
        // cleanupTestCase later removes the user data path with everything in it.
        qputenv("HOME", m_home.path().toUtf8());
        prepareApplicationFolders();
        registerQmlTypes();
    }

    // One window serves every row, its documents closed and its answers cleared between them.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_session) {
            m_session = std::make_unique<BasicWindowSession<PortraitWindow>>(true);
            m_callback = std::make_unique<CVdCallback>();
            // Set once, right after the window is made; later rows keep both.
            GetFramework()->setCallback(m_callback.get());
            window()->resize(1280, 800);
        }
        window()->boxes.clear();
        window()->boxAnswer = CVDMsgBox::ResultYes;
        m_pickedFiles.clear();
        // Reads m_pickedFiles when a dialog is asked for, so a row can choose its files after
        // init. The filter is handed back as it was requested.
        FileDialogs::setAnswerer([this](const FileDialogs::Request &request) {
            return FileDialogs::Answer{m_pickedFiles, request.selectedFilter};
        });
        newCanvas();
    }

    void cleanup()
    {
        // The answerer holds a pointer to this object, so it is taken out after each row and set
        // anew by init.
        FileDialogs::setAnswerer({});
        closeEveryDocument(*window());
    }

    void cleanupTestCase()
    {
        // The window goes first, while the callback the framework points to still exists; the
        // folders go last, when no window is left to use them.
        m_session.reset();
        m_callback.reset();
        QDir(userDataPath()).removeRecursively();
    }

    // Adding a frame does two things at once: the list grows from three entries to four, and a
    // separate document opens for the new frame.
    void newFrameOpensAsADocumentOfItsOwn()
    {
        addPortrait();
        IDocument *portraitDocument = current();
        QCOMPARE(window()->animatedPortraitList().size(), 3);
        window()->newAnimatedPortrait();
        QCOMPARE(urlEnds(window()->animatedPortraitList()),
                 QStringList({"portraitId=0", "portraitId=1", "portraitId=2", "portraitId=3"}));
        QVERIFY(window()->isVPEditing());
        QVERIFY(current() != portraitDocument);
        // The new frame takes the 120 by 80 of the existing ones, not the 640 by 480 of the
        // canvas.
        QCOMPARE(page()->getPageSize().toSize(), QSize(120, 80));
        // 3780 * 2.54 / 100 is 96.012; adding 0.5 and cutting off the fraction gives 96.
        QCOMPARE(window()->getDocInfo().value(QStringLiteral("docRatio")).toInt(),
                 int(DotsPerMetre96 * 2.54 / 100 + 0.5));
    }

    // Each setting the selected portrait takes is told by its id and value; the current
    // object's motion preview runs while "idMotionPlay" is on, and its animation type follows.
    void settingsTheObjectTakesAreTold()
    {
        CAnimatedPortraitObject *portrait = addPortrait();
        QCOMPARE(window()->getSelectedObject(), static_cast<CVDRootObject *>(portrait));
        QSignalSpy told(window(), &CVDMainWindow::objectValueUpdate);
        QVERIFY(portrait->SetSettingJson(QStringLiteral("{\"settings\":[{\"id\":\"idMotionPlay\",\"value\":true},"
                                                        "{\"id\":\"idAnimatedType\",\"value\":1}]}"),
                                         false, true));
        // Two settings in one call make two signals, in the order of the JSON, with the boolean
        // and the number both told as text.
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(0), (QVariantList{"idMotionPlay", "true"}));
        QCOMPARE(told.at(1), (QVariantList{"idAnimatedType", "1"}));
        QCOMPARE(window()->vpAnimatedType(), 1);
        QVERIFY(window()->d->m_motionPlayTimer.isActive());
        // The value is the string "false" here, where the first call sent a JSON boolean; the
        // string has to stop the timer too.
        QVERIFY(portrait->SetSettingJson(QStringLiteral("{\"settings\":[{\"id\":\"idMotionPlay\",\"value\":\"false\"}]}"),
                                         false, true));
        QCOMPARE(told.size(), 3);
        QCOMPARE(told.at(2), (QVariantList{"idMotionPlay", "false"}));
        QVERIFY(!window()->d->m_motionPlayTimer.isActive());
        // Nothing selected: nothing is told.
        page()->clearSelection();
        // The object still accepts the setting and returns true; only the signal is missing, so
        // the count stays at 3.
        QVERIFY(portrait->SetSettingJson(QStringLiteral("{\"settings\":[{\"id\":\"idPlayCount\",\"value\":2}]}"),
                                         false, true));
        QCOMPARE(told.size(), 3);
    }

    // Saving while a frame is edited puts the rendered page into the portrait. Frame 1 starts
    // green and must come back black.
    void doneWritesTheFrameBack()
    {
        CAnimatedPortraitObject *portrait = addPortrait();
        window()->editAnimatedPortrait(1);
        QVERIFY(window()->isVPEditing());
        // Paint over the frame: a picture covering the page.
        QImage cover = frameImage(QSize(120, 80), Qt::black);
        // As large as the page and placed at its origin, so the pixel at 60, 40 is certain to be
        // covered.
        CVDRootObject *object = GetFramework()->createObjectFromImage(3, cover, 0, true, page());
        page()->addObject(object, QPointF(0, 0), false, false);
        QVERIFY(window()->doSaveDocument());
        QCOMPARE(QColor(portrait->frameImage(1).pixel(60, 40)), QColor(Qt::black));
        // The neighbour keeps its red, which shows that the save reached the edited index alone.
        QCOMPARE(QColor(portrait->frameImage(0).pixel(60, 40)), QColor(Qt::red));
    }

    // Only "yes" removes the frame. The ends then run 0 and 1, although the middle one of three
    // was deleted: the id is a position in the list and is renumbered, not a lasting name.
    void deleteAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("ends");
        QTest::newRow("yes") << int(CVDMsgBox::ResultYes) << QStringList({"portraitId=0", "portraitId=1"});
        QTest::newRow("no") << int(CVDMsgBox::ResultNo)
                            << QStringList({"portraitId=0", "portraitId=1", "portraitId=2"});
        QTest::newRow("cancel") << int(CVDMsgBox::ResultCancel)
                                << QStringList({"portraitId=0", "portraitId=1", "portraitId=2"});
    }
    void deleteAsks()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, ends);
        CAnimatedPortraitObject *portrait = addPortrait();
        // Set after addPortrait, so that it is the delete question that meets this answer.
        window()->boxAnswer = answer;
        window()->delAnimatedPortrait(1);
        // Compared as a whole list, so a second question would fail the row as well.
        QCOMPARE(window()->boxes, QStringList{portraitText("IDS_VP_PORTRAIT_DEL")});
        QCOMPARE(urlEnds(window()->animatedPortraitList()), ends);
        QCOMPARE(portrait->frameCount(), ends.size());
    }

    void listEditsReachTheObject()
    {
        CAnimatedPortraitObject *portrait = addPortrait();
        // Taking "a" out leaves b, c; putting it back at index 2 gives b, c, a.
        window()->moveAnimatedPortrait(0, 2);
        QCOMPARE(names(window()->animatedPortraitList()), QStringList({"b", "c", "a"}));
        // Indexes count the list as it stands after the move, so 1 is now the former "c".
        window()->editNameAnimatedPortrait(1, QStringLiteral("sea"));
        QCOMPARE(names(window()->animatedPortraitList()), QStringList({"b", "sea", "a"}));
        QCOMPARE(portrait->frameName(1), QStringLiteral("sea"));
        window()->copyAnimatedPortrait(0);
        QCOMPARE(window()->animatedPortraitList().size(), 4);
        QCOMPARE(portrait->frameCount(), 4);

        const QString picture = m_dir->filePath(QStringLiteral("extra.png"));
        // Its 30 by 20 pixels differ from the 120 by 80 of the frames, so the import also meets a
        // picture of another size.
        QVERIFY(frameImage(QSize(30, 20), Qt::yellow).save(picture));
        m_pickedFiles = QStringList{picture};
        window()->newAnimatedPortraitFromFile();
        QCOMPARE(window()->animatedPortraitList().size(), 5);
        // Unlike newAnimatedPortrait, taking a frame from a file leaves the portrait's document
        // current and opens no editor.
        QVERIFY(!window()->isVPEditing());
    }

    void refusedCallsChangeNothing()
    {
        CAnimatedPortraitObject *portrait = addPortrait();
        // Created after addPortrait, so the signals of the first loading are not counted.
        QSignalSpy listChanged(window(), &CVDMainWindow::animatedPortraitListChanged);
        // Three frames make 0 to 2 the valid range; 3 and -1 are the nearest values outside it.
        window()->editNameAnimatedPortrait(3, QStringLiteral("x"));
        window()->editNameAnimatedPortrait(-1, QStringLiteral("x"));
        QCOMPARE(names(window()->animatedPortraitList()), QStringList({"a", "b", "c"}));
        page()->clearSelection();
        // Both indexes are valid here; the move is refused because nothing is selected.
        window()->moveAnimatedPortrait(0, 2);
        QCOMPARE(portrait->frameName(0), QStringLiteral("a"));
        QCOMPARE(listChanged.count(), 0);
        // No frame is being edited and neither number is one of the box results the other rows
        // use, so no question may appear.
        window()->savePortraitAndExit(-1);
        window()->savePortraitAndExit(7);
        QVERIFY(window()->boxes.isEmpty());
    }

    // An answer is laid out as the new index, a picture, the number of frames, and then a name and
    // a picture for each. Every row breaks that promise at a different place.
    void answersThatLieLeaveTheListAsItWas_data()
    {
        QTest::addColumn<QByteArray>("answer");
        auto bytes = [](const std::function<void(QDataStream &)> &write) {
            QByteArray b;
            QDataStream out(&b, QIODevice::WriteOnly);
            write(out);
            return b;
        };
        QTest::newRow("empty") << QByteArray();
        // A hundred million frames are announced and no byte follows, so the count cannot be used
        // to reserve memory or to drive a loop unchecked.
        QTest::newRow("count past its bytes") << bytes([](QDataStream &s) { s << qint32(0) << QImage() << qint32(100000000); });
        // Two frames announced, one delivered in full.
        QTest::newRow("cut short") << bytes([](QDataStream &s) {
            s << qint32(0) << QImage() << qint32(2) << QStringLiteral("one") << frameImage(QSize(4, 4), Qt::red);
        });
        // 24 bytes of 0xFF stand where a name and a picture belong. The first four read as the
        // length Qt uses for a null string, so the name itself passes and the picture has to be
        // found false.
        QTest::newRow("wrong types") << bytes([](QDataStream &s) {
            s << qint32(0) << QImage() << qint32(1) << qint64(-1) << qint64(-1) << qint64(-1);
        });
        QTest::newRow("negative count") << bytes([](QDataStream &s) { s << qint32(0) << QImage() << qint32(-4); });
    }
    void answersThatLieLeaveTheListAsItWas()
    {
        QFETCH(QByteArray, answer);
        addPortrait();
        const QVariantList before = window()->animatedPortraitList();
        page()->clearSelection();
        auto *hostile = new HostilePortrait(page());
        // One real frame gives index 0 something to refer to, so the calls below are not turned
        // away for their index.
        hostile->setFrames({{"z", frameImage(QSize(8, 8), Qt::red)}});
        page()->addObject(hostile, QPointF(0, 0), true, false);
        // Put in only now, when the object has its frames and is on the page.
        hostile->answer = answer;
        window()->newAnimatedPortrait();
        window()->copyAnimatedPortrait(0);
        window()->newAnimatedPortraitFromFile();
        window()->exportAnimatedPortrait();
        // The list form without the new index, as selecting and moving read it.
        hostile->answer = answer.mid(answer.size() > 8 ? 8 : 0);
        window()->loadSelectedPortrait(hostile);
        // The list must still be the one of the honest portrait, with its three entries and their
        // names.
        QCOMPARE(urlEnds(window()->animatedPortraitList()), urlEnds(before));
        QCOMPARE(names(window()->animatedPortraitList()), names(before));
        QVERIFY(!window()->isVPEditing());
    }

    // Setting a type on a plain picture asks first and then converts it in one undo step; on a
    // portrait it only changes the setting, and only if the value differs.
    void typeWrites()
    {
        QImage picture = frameImage(QSize(90, 60), Qt::darkCyan);
        CVDRootObject *image = GetFramework()->createObjectFromImage(3, picture, -1, true, page());
        image->setOtherParams(QStringLiteral("object_name"), QStringLiteral("holiday"));
        page()->addObject(image, QPointF(30, 40), true, false);
        const QPointF position = image->getPos();
        const QSizeF size = image->getSize();
        // Also the index of the step to come, as steps count from 0: with 2 steps before, the
        // conversion is text(2) and the count 3.
        const int steps = CUndoRedo::GetInstance()->count();
        window()->setVpAnimatedType(1);
        QCOMPARE(window()->boxes, QStringList{portraitText("IDS_VP_CONVERT_PROMPT")});
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        QCOMPARE(CUndoRedo::GetInstance()->text(steps), QStringLiteral("IDS_VP_UNDOREDO_NAME_CONVERT_TO_ANNIMATED"));
        const QList<CVDRootObject *> objects = page()->getObjects();
        // One object means the portrait has taken the picture's place instead of being added
        // beside it; name, size and position move over with it.
        QCOMPARE(objects.size(), 1);
        CVDRootObject *portrait = objects.first();
        QCOMPARE(portrait->GetType(), int(CAnimatedPortraitObject::kType));
        QCOMPARE(portrait->getOtherParams(QStringLiteral("object_name")).toString(), QStringLiteral("holiday"));
        QCOMPARE(portrait->getSize(), size);
        QCOMPARE(portrait->getPos(), position);
        QCOMPARE(window()->vpAnimatedType(), 1);
        window()->undo();
        QCOMPARE(page()->getObjects().size(), 1);
        // Type 3 is what createObjectFromImage was given above, so the undo has brought back a
        // picture.
        QCOMPARE(page()->getObjects().first()->GetType(), 3);

        // A portrait already of type 0 hears nothing of a type 0.
        page()->clearSelection();
        addPortrait();
        QCOMPARE(window()->vpAnimatedType(), 0);
        // Created after the portrait is loaded, so only what setVpAnimatedType causes is counted.
        QSignalSpy settings(window(), &CVDMainWindow::dynamicSettingListChanged);
        window()->setVpAnimatedType(0);
        QCOMPARE(settings.count(), 0);
        window()->setVpAnimatedType(1);
        QCOMPARE(settings.count(), 1);
    }

    void panelWidth()
    {
        QSignalSpy changed(window(), &CVDMainWindow::extendVPPanelChanged);
        QSignalSpy zoomed(window(), &CVDMainWindow::updateViewZoomRate);
        // Read instead of assumed, as the window is shared between rows; the expected width below
        // depends on it.
        const bool start = window()->extendVPPanel();
        window()->setExtendVPPanel(!start);
        // The same value a second time, which must not signal again.
        window()->setExtendVPPanel(!start);
        QCOMPARE(changed.count(), 1);
        CVDAppSetting::GetInstance()->setRightPanelSize(QStringLiteral("max"), QStringLiteral("programObject"));
        // The panel now has the opposite of start: 1056 if it was narrow before and has just been
        // extended, 680 the other way round.
        QCOMPARE(CVDAppSetting::GetInstance()->workArea().value(QStringLiteral("rightPanelWidth")).toInt(),
                 start ? 680 : 1056);
        // Pending, but the zoom is not the whole page: nothing; the flag is spent either way.
        window()->changeViewZoom(9);
        // Drops whatever the zoom change signalled itself, so the count belongs to the check
        // alone.
        zoomed.clear();
        window()->checkResizeWorkAreaForVPPanel();
        QCOMPARE(zoomed.count(), 0);
        window()->changeViewZoom(-20);
        zoomed.clear();
        // Still nothing under this zoom, because the check before has used up the pending change.
        window()->checkResizeWorkAreaForVPPanel();
        QCOMPARE(zoomed.count(), 0);
        // Makes a change pending again while the zoom is still -20, so the next check signals
        // once; it also gives the next row the panel as it was.
        window()->setExtendVPPanel(start);
        window()->checkResizeWorkAreaForVPPanel();
        QCOMPARE(zoomed.count(), 1);
    }

    void exportInformation()
    {
        CAnimatedPortraitObject *portrait = addPortrait({QSize(50, 40), QSize(60, 30), QSize(20, 20), QSize(5, 5),
                                                         QSize(5, 5)});
        // Five frames of 200 milliseconds last 1000, shown as 00:00:01.
        setCode(portrait, CAnimatedPortraitObject::Interval, 200);
        window()->exportAnimatedPortrait();
        const QVariantMap info = window()->getExportPortraitInfo();
        QCOMPARE(info.value(QStringLiteral("interval")).toInt(), 200);
        QCOMPARE(info.value(QStringLiteral("duration")).toString(), QStringLiteral("00:00:01"));
        // The size of the first frame; the widest of the five is 60.
        QCOMPARE(info.value(QStringLiteral("resolution")).toString(), QStringLiteral("50*40"));
        window()->closeDialog(QStringLiteral("VdExportPortrait.qml"));

        // Null pictures will do, because previewNext is judged by the number of frames: after the
        // last, 2, comes 0, an index outside the range also gives 0, and 0 leads to 1.
        window()->d->m_portraitExportFrames = {QImage(), QImage(), QImage()};
        QCOMPARE(window()->previewNext(2), 0);
        QCOMPARE(window()->previewNext(-5), 0);
        QCOMPARE(window()->previewNext(0), 1);
    }

    // The loop count read back is the number of repeats after the first play, so 3 plays give 2;
    // endless and single play are both expected as 0. The suffix is added only where the name
    // lacks one, whatever its case.
    void gifExport_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("playCount");
        QTest::addColumn<int>("loops");
        QTest::addColumn<QString>("colour");
        QTest::newRow("plain name, three plays") << "clip" << "clip.gif" << 3 << 2 << QString();
        QTest::newRow("own suffix, endless") << "Clip.GIF" << "Clip.GIF" << 0 << 0 << QString();
        // The first frame's own colour, as the straw would pick it.
        QTest::newRow("one play, a colour picked") << "keyed" << "keyed.gif" << 1 << 0
                                                   << "#ff0000";
    }
    void gifExport()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, written);
        QFETCH(int, playCount);
        QFETCH(int, loops);
        QFETCH(QString, colour);
        // The widest frame has 64 pixels and the tallest 50, so every GIF frame must be 64 by 50,
        // a size that none of the three has itself.
        CAnimatedPortraitObject *portrait = addPortrait({QSize(40, 30), QSize(64, 20), QSize(10, 50)});
        setCode(portrait, CAnimatedPortraitObject::PlayCount, playCount);
        window()->exportAnimatedPortrait();
        // The target folder has to exist beforehand; failedOrEmptyExports shows that a missing one
        // makes the export fail.
        QDir(m_dir->path()).mkpath(QStringLiteral("out"));
        window()->portraiExport({{"filename", fileName}, {"destDir", m_dir->filePath(QStringLiteral("out/"))},
                                 {"type", "GIF"}, {"noSet", colour.isEmpty()},
                                 {"color", colour.isEmpty() ? QStringLiteral("transparent") : colour}});
        const QString path = m_dir->filePath(QStringLiteral("out/") + written);
        GifAnimation animation;
        QVERIFY(readGif(path, 99, animation));
        QCOMPARE(animation.frames.size(), 3);
        QCOMPARE(animation.loopCount, loops);
        for (const GifFrame &frame : animation.frames)
            QCOMPARE(frame.image.size(), QSize(64, 50));
        if (!colour.isEmpty())
            QCOMPARE(animation.frames.first().transparentColor.name(), colour);
        QCOMPARE(MessageBoxes::lastAsked().text, portraitText("IDS_EXPORT_GIF_SUCCESS"));
    }

    void failedOrEmptyExports()
    {
        addPortrait();
        window()->exportAnimatedPortrait();
        // A folder that cannot hold the file.
        window()->portraiExport({{"filename", "x"}, {"destDir", m_dir->filePath(QStringLiteral("missing/deeper"))},
                                 {"noSet", true}});
        QCOMPARE(MessageBoxes::lastAsked().text, portraitText("IDS_EXPORT_GIF_FAILED"));
        // Emptied directly in the private data, since the export reads its frames from the window.
        // The folder exists this time, so a missing file can only come from the missing frames.
        window()->d->m_animatedPortraitList.clear();
        window()->portraiExport({{"filename", "none"}, {"destDir", m_dir->path()}, {"noSet", true}});
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("none.gif"))));
    }
};

} // namespace

QTEST_MAIN(TestPortraits)
#include "tst_portraits.moc"
