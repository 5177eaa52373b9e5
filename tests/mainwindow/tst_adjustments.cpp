// Image adjustments from the window: the blocks each command writes and where they go,
// the preview throttle and worker, the effect dialogs and the histogram pictures.
#include "MainWindowFixture.h"
#include "MessageBoxes.h"
#include "CVDMainWindow_p.h"
#include "PrivateInstallation.h"

#include "CEffectPreviewThrottle.h"
#include "CEffectLayerParams.h"
#include "CEngineCallLog.h"
#include "CImageCommandBlock.h"
#include "CImageObject.h"
#include "CImageWorker.h"
#include "CLayerController.h"
#include "CUndoRedo.h"
#include "CVdCallback.h"
#include "CVDAppSetting.h"
#include "FileDialogs.h"
#include "FocusBlurRecord.h"
#include "ImageUtil.h"
#include "HistogramLevels.h"
#include "fx/GmicRunner.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "QuickTestHelpers.h"
#include "WatermarkImageProvider.h"

#include <QApplication>
#include <KZip>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QThread>
#include <QWaitCondition>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

namespace {
// A layer-style preview's wait for more steps, and a quiet period past it with room for a
// loaded machine.
constexpr int ShortStyleDelayMs = 50;
// Comes to 300 ms, six times the shortened delay. The wait proves that a pending preview stayed
// away only if the test first called setLayerStyleDelayMs(ShortStyleDelayMs), because cleanup puts
// the default delay back after each test.
constexpr int StyleQuietMs = ShortStyleDelayMs + 250;
// A lazy preview's throttle: the burst is sent before any event-loop turn.
constexpr int ShortThrottleMs = 20;

// An image that keeps what reaches it: every effect block with the moment it came.
class RecordingImage : public CImageObject
{
public:
    using CImageObject::CImageObject;

    // One block as it arrived. The bracket and waitCursor fields are measured only for calls on
    // the GUI thread. For a block from the worker they keep their false defaults, so there false
    // means "not looked at", and a test should check guiThread first.
    struct Received {
        QByteArray block;
        bool bracket = false;
        bool waitCursor = false;
        bool guiThread = true;
    };

    // Static because the images are created by the framework through RecordingCallback, which
    // knows nothing of the window. initTestCase points it at the window's flag. cleanupTestCase
    // empties it before the window goes, since the function reads through the session pointer.
    static inline std::function<bool()> bracketFlag;
    QList<Received> received;
    QMutex mutex;
    QStringList stops;
    QSize previewAsked;
    // While set, a worker's block waits here until released.
    std::atomic<bool> hold{false};
    // Set by the worker once it is waiting inside its block. A test must see this before it goes
    // on, otherwise its next call could come before the worker has started and would test a
    // different order of events.
    std::atomic<bool> holding{false};

    // Records the block first and then passes the same stream to the real object, so effects still
    // change the pixels and make undo steps. With hold set, a call on a worker thread stays here
    // between the two, which lets a test act in the middle of a computation. A GUI call is never
    // held: the test that clears the flag usually runs on that thread and could not go on.
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override
    {
        // Blocks arrive under code 202; other properties go to the base class unrecorded. The
        // device check comes first because the next lines peek through it.
        if (code == 202 && stream.device()) {
            Received r;
            // Peeking leaves the read position where it was, so the base class below still finds
            // the whole block. Reading here would leave it an empty stream.
            r.block = stream.device()->peek(stream.device()->bytesAvailable());
            r.guiThread = QThread::currentThread() == qApp->thread();
            if (r.guiThread) {
                // The window's flag and the override cursor belong to the GUI thread, so they are
                // looked at only from there. The test for an empty function covers the time after
                // cleanupTestCase has cleared it.
                r.bracket = bracketFlag && bracketFlag();
                r.waitCursor = QApplication::overrideCursor() != nullptr;
            }
            {
                // The lock ends with this inner block, before the waiting loop. Were it kept while
                // the worker is held, blocks() and stopRequests() called from the test would wait
                // on the mutex and the test could never release the hold.
                QMutexLocker lock(&mutex);
                received << r;
            }
            // Yields until a test clears hold. A test that returns early without doing so leaves
            // the worker turning here, and cleanup then waits for it without end.
            while (!r.guiThread && hold.load()) {
                holding = true;
                QThread::yieldCurrentThread();
            }
            holding = false;
        }
        return CImageObject::SetSpecialProperty(code, stream, flag);
    }
    using CImageObject::SetSpecialProperty;

    // Keeps the stop requests in order as text, so a test can compare the whole sequence, such as
    // "true", "false", "false". A missing argument reads as "false". The mutex is needed because
    // removingTheTargetMidPreviewIsSafe reads the list from its own thread while the removal
    // writes it.
    QVariant execCommand(const QString &cmd, const QVariantList &args) override
    {
        if (cmd == QLatin1String("stopimgprocess")) {
            QMutexLocker lock(&mutex);
            stops << (args.value(0).toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        }
        return CImageObject::execCommand(cmd, args);
    }

    // The picture "original" answers with, when set (the engine keeps premultiplied pixels).
    QImage original;
    // With a picture set, the caller's buffer is left untouched and the picture itself is the
    // answer. With a null one, the base class answers, which is how a test can take the source
    // away again.
    QImageEx getImageByName(const QString &name, void *buffer, int bufSize) override
    {
        if (name == QLatin1String("original") && !original.isNull())
            return QImageEx(original);
        return CImageObject::getImageByName(name, buffer, bufSize);
    }

    // The pixel size the window is told, when set (a real 8192 × 8192 picture is too much for a test).
    QSize claimedSize;
    // A default QSize is -1 by -1 and so not valid, which means the real size is reported until a
    // test sets one. Only this answer changes: the pixels stay as small as they were made, so
    // nothing may rely on finding 8192 columns in them.
    QSize getImageSize() const override { return claimedSize.isValid() ? claimedSize : CImageObject::getImageSize(); }

    // One request for an effect thumbnail: the size asked for, the property code and the parameter
    // block. The list of them is written without the mutex, unlike the effect blocks, so it fits
    // requests made on the thread that also reads it.
    struct Thumb {
        QSize size;
        int code = -1;
        QByteArray block;
    };
    QList<Thumb> thumbs;
    QImage getImageBySpecialProperty(int w, int h, bool keepAspect, int code, const QByteArray &block) override
    {
        thumbs << Thumb{QSize(w, h), code, block};
        return CImageObject::getImageBySpecialProperty(w, h, keepAspect, code, block);
    }

    // Remembers just the latest size asked for and then lets the base class make the picture. The
    // using line below keeps the other overloads visible, which this override would otherwise
    // hide.
    bool getPreviewImage(QImageEx &out, int w, int h, bool keepAspect, int flags) override
    {
        previewAsked = QSize(w, h);
        return CImageObject::getPreviewImage(out, w, h, keepAspect, flags);
    }
    using CImageObject::getPreviewImage;
    using CImageObject::committedPixels;

    // Returns a copy taken under the lock, so the caller can look through it while the worker goes
    // on adding blocks. Each call sees the list as it is at that moment, so a test that needs
    // several checks on one state keeps the result in a variable.
    QList<Received> blocks()
    {
        QMutexLocker lock(&mutex);
        return received;
    }
    QStringList stopRequests()
    {
        QMutexLocker lock(&mutex);
        return stops;
    }
};

// Makes the framework build recording pictures in place of plain ones, with the same arguments,
// and leaves other kinds to the base class. addImage depends on it: without this callback
// installed its cast gives null and the tests stop at their first check.
class RecordingCallback : public CVdCallback
{
public:
    CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) override
    {
        if (type == CImageObject::kType)
            return new RecordingImage(createArg, flag, page);
        return CVdCallback::createObject(type, createArg, flag, page);
    }
};

// The window under test, with its private data opened to the tests and its message boxes answered
// without a user. Boxes are sorted by their buttons, so a test can tell a question from a plain
// notice.
class AdjustWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;

    QStringList messages;
    QStringList alerts;
    int answer = 1; // No

    // A box with just an OK button is filed under alerts, any other under messages, and both get
    // the current answer value. The member stands after the two lists and the answer it uses, so
    // they are constructed before it and destroyed after it.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        (box.buttons == CVDMsgBox::ButtonsOk ? alerts : messages) << box.text;
        return answer;
    }};

    // A stand-in EPS reader: a small raster, or nothing for a file named "broken…".
    QStringList epsAsked;
    // Notes the request as one line, for example "frame.eps 300 1 2", so a test can compare name,
    // resolution, colour model and smoothing at once. A null picture plays the part of a reader
    // that failed, and the content of the EPS file is never looked at.
    QImage rasteriseEps(const QString &path, int dpi, int colourModel, int antialias) override
    {
        epsAsked << QStringLiteral("%1 %2 %3 %4").arg(QFileInfo(path).fileName()).arg(dpi).arg(colourModel).arg(antialias);
        if (QFileInfo(path).fileName().startsWith(QLatin1String("broken")))
            return QImage();
        QImage raster(6, 4, QImage::Format_ARGB32);
        raster.fill(Qt::red);
        return raster;
    }
};

// The tail of a guide record: shape, then the scaled values, little-endian.
qint16 guideInt16(const QByteArray &record, int at)
{
    // Low byte first. Each byte passes through uchar because a plain char may be signed: in the
    // pair e2 ff a signed low byte would spread its sign over the high byte. Read this way the
    // pair gives 0xffe2, which is -30.
    return qint16(quint16(uchar(record[at])) | quint16(uchar(record[at + 1])) << 8);
}
// A point takes four bytes, x then y, and the first begins after the record's two leading bytes.
// Index 3 is therefore read at 14 and 16, and the eight points fill bytes 2 to 33. Both values at
// 32767 mark a point that the shape does not have.
QPoint guidePoint(const QByteArray &record, int index)
{
    return QPoint(guideInt16(record, 2 + 4 * index), guideInt16(record, 4 + 4 * index));
}
// The order is the order of the points in the record, since guidePoint uses the value as an index.
// Moving an entry would make the tests read another point.
enum GuidePoint { InnerTop, InnerLeft, InnerBottom, InnerRight, OuterTop, OuterLeft, OuterBottom, OuterRight };

// The head every block starts with, then whatever the row adds.
class Expected
{
public:
    // The stream writes into m_bytes, so that member has to stay declared before m_stream. A null
    // action is turned into an empty one because QDataStream writes a null string with length
    // 0xFFFFFFFF and an empty string with length 0, and the tests compare bytes.
    Expected(int code, const QString &key, const QString &action)
        : m_stream(&m_bytes, QIODevice::WriteOnly)
    {
        m_stream << qint32(code) << key << (action.isNull() ? QStringLiteral("") : action);
    }
    // The type of the value decides how many bytes are written: a qint32 takes four, a qint64 or a
    // double eight, a bool one. That is why the rows cast their numbers; a plain literal of
    // another type would shift everything behind it.
    template <typename T>
    Expected &operator<<(const T &v)
    {
        m_stream << v;
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_stream;
};

// A curve that changes nothing: entry i holds i. From 128 on the value does not fit a signed char,
// but the stored byte is still the wanted one.
QByteArray identityTable()
{
    QByteArray table(256, '\0');
    for (int i = 0; i < 256; ++i)
        table[i] = char(i);
    return table;
}

// This program's own installation folder, whose settings a test may change.
QTemporaryDir &installation()
{
    // Made at the first call and kept until the program ends, so it outlives the window session.
    // initTestCase fills it before it becomes the application folder.
    static QTemporaryDir dir;
    return dir;
}

// The installation setting "OnlineMode" while a scope lives.
class OnlineMode
{
public:
    // Writes the setting to the installation folder and has the settings object load it again. The
    // destructor sets online mode to true, not to the earlier value, so an inner scope would leave
    // the outer one online. The other tests count on that state, stylizeRoads by an explicit
    // check.
    explicit OnlineMode(bool on) { set(on); }
    ~OnlineMode() { set(true); }

private:
    static void set(bool on)
    {
        // A failed check here marks the test as failed but returns just from this function. The
        // constructor still finishes and the test body goes on.
        QVERIFY(PrivateInstallation::setOnlineMode(installation().path(), on));
        CVDAppSetting::GetInstance()->loadSetting();
        QCOMPARE(CVDAppSetting::GetInstance()->isOnlineMode(), on);
    }
};

} // namespace

using Command = std::function<void(CVDMainWindow *)>;
// Lets a std::function travel through a QVariant, which addColumn and QFETCH need for the column
// of commands. The macro specialises a Qt template and so has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Command)

namespace {

// All tests share one window and one document, because building them is slow work compared with a
// single check. cleanup puts back the state it knows of; a test that changes something else in the
// window, such as m_colorLevelOpen, has to reset it itself. Qt Test runs the slots in the order
// they are declared, and the first one relies on that.
class TestAdjust : public QObject
{
    Q_OBJECT

    // Pictures a document refers to: they outlive the window, whose dialogs may still load them.
    QTemporaryDir m_pictures;
    std::unique_ptr<BasicWindowSession<AdjustWindow>> m_session;
    // The framework holds the address of this member, so cleanupTestCase takes it out again, and
    // also ends the session, before the members are destroyed.
    RecordingCallback m_callback;
    AdjustWindow *window() const { return m_session->window.get(); }
    IVdPage *page() const { return window()->GetCurrentPage(); }
    IFramework *framework() const { return GetFramework(); }

    // Makes a picture in one flat colour, with a near-white line on each fourth row if striped.
    // The stripes give a blur edges to work on, as a flat area would look the same afterwards. The
    // green value of 120 is counted by attributeHistogramFromAPreview, so changing the colour
    // changes that test too.
    RecordingImage *addImage(const QSize &size = QSize(60, 40), bool select = true, bool striped = false)
    {
        QImage pixels(size, QImage::Format_ARGB32);
        pixels.fill(QColor(40, 120, 200));
        for (int y = 0; striped && y < size.height(); y += 4)
            for (int x = 0; x < size.width(); ++x)
                pixels.setPixel(x, y, qRgb(250, 250, 250));
        return addImage(pixels, select);
    }
    // Puts the picture on the page at (10, 10) and gives back null if it is not a recording one or
    // the page refuses it. The page has charge of the object from then on and cleanup removes it
    // there. Adding leaves the undo count alone, which tests that expect exactly one step rely on.
    RecordingImage *addImage(const QImage &pixels, bool select = true)
    {
        CVDRootObject *obj = framework()->createObjectFromImage(3, pixels, 0, true, page());
        auto *image = dynamic_cast<RecordingImage *>(obj);
        if (!image || !page()->addObject(obj, QPointF(10, 10), false, false))
            return nullptr;
        if (select)
            page()->setSelection({obj});
        return image;
    }

    void setColourSpace(int space)
    {
        framework()->getCurrentDocument()->setColorSpace(space);
    }

private slots:
    // The order matters. The application folder is switched to the temporary installation before
    // the window is built, so later changes of the online setting land there. The callback is set
    // before any picture is created, since it has no effect on objects that already exist.
    void initTestCase()
    {
        prepareApplicationFolders();
        QVERIFY(PrivateInstallation::make(TestHelpers::runtimeDir(), installation().path()));
        PlatformPaths::setApplicationDirForTesting(installation().path());
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<AdjustWindow>>(true);
        framework()->setCallback(&m_callback);
        RecordingImage::bracketFlag = [this] { return window()->d->m_asyncImageProcessing; };
        window()->resize(1920, 1000);
        // Later tests use these numbers: the contrast thumbnail asks for the page's 800 x 600, and
        // the page preview must come out in the ratio 4 : 3.
        window()->setDocInfo({{"docWidth", 800}, {"docHeight", 600}, {"docRatio", 300}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(page());
        // Shows that the window has filled its table of effect codes by itself at the start.
        // effectDialogsCloseOnConfirmAndCancel registers them a second time and expects no change.
        QCOMPARE(window()->getEffectType("Image_Effect_glass"), 11);
    }

    // Goes backwards through the setup: first the function that reads the window, then the
    // callback, and the window session last. Ending the session first would leave the flag reader
    // with no window behind it.
    void cleanupTestCase()
    {
        RecordingImage::bracketFlag = nullptr;
        framework()->setCallback(nullptr);
        m_session.reset();
    }

    // Runs after each test, also after a failed one, and has to work from any state. Waiting for
    // the worker comes first, because the pictures it may still be computing are deleted a few
    // lines below. A test that holds a picture must have let it go by then.
    void cleanup()
    {
        window()->d->m_imageWorker->waitFinished();
        CEffectPreviewThrottle::instance().reset();
        CEffectPreviewThrottle::instance().setIntervalMs(CEffectPreviewThrottle::DefaultIntervalMs);
        window()->setLayerStyleDelayMs(LayerStyleDelayMs);
        setColourSpace(0);
        page()->clearSelection();
        page()->deleteObjects(page()->getObjects(), false);
        // Deleting the objects comes before this, so whatever the deletion may add to the undo
        // list goes too. The next test then counts its steps from 0.
        CUndoRedo::GetInstance()->clear();
        window()->d->m_selectionInfo.clear();
        window()->messages.clear();
        window()->alerts.clear();
        // keys() gives a separate list, so closing a dialog may take its entry out of the map
        // while the loop runs.
        for (const QString &name : window()->d->m_dialogMap.keys())
            window()->closeDialog(name);
        CEngineCallLog::setEnabled(false);
        CEngineCallLog::clear();
    }

    // The first adjustment layers of this window: numbered per kind from 1.
    void adjustmentLayerNamesAndPlaces()
    {
        // Holds only while no layer has been made in this window, so this test has to stay ahead
        // of the others that create one. cleanup does not reset the counters.
        for (int next : window()->d->m_effectLayerIndex)
            QCOMPARE(next, 1);
        QSignalSpy chosen(window(), SIGNAL(notifyChooseLeftFunc(QString)));
        // Returns whatever is selected after the call, which is the new layer when one was made.
        // For a refused kind it would hand back the earlier selection, so the refusals below are
        // checked by counting the page's objects.
        auto create = [this](int type) {
            window()->createEffectLayer({{QStringLiteral("effecttype"), type}});
            return window()->getSelectedObject();
        };
        auto nameOf = [](CVDRootObject *obj) { return obj->getOtherParams(QStringLiteral("object_name")).toString(); };
        CVDRootObject *first = create(CEffectLayerParams::EL_Curve);
        QVERIFY(first);
        QCOMPARE(first->GetType(), 8);
        QCOMPARE(nameOf(first), QStringLiteral("Curve 1"));
        QCOMPARE(window()->getEffectLayerType(first), int(CEffectLayerParams::EL_Curve));
        QCOMPARE(nameOf(create(CEffectLayerParams::EL_Curve)), QStringLiteral("Curve 2"));
        // Each kind counts for itself: after two curves the first inversion is still number 1, and
        // the colour fill at the end is also 1 although several layers exist by then.
        QCOMPARE(nameOf(create(CEffectLayerParams::EL_Reverse)), QStringLiteral("Invert 1"));
        QCOMPARE(chosen.size(), 3);
        QCOMPARE(chosen.last().first().toString(), QStringLiteral("select"));

        // Outside the nine kinds nothing is made.
        const int count = page()->getObjects().size();
        create(1010);
        create(0);
        QCOMPARE(page()->getObjects().size(), count);

        // A selected group takes the layer; a picture in a group, its group.
        page()->clearSelection();
        RecordingImage *image = addImage();
        QVERIFY(page()->groupObjects({image}));
        CVDRootObject *group = image->parentObject();
        QVERIFY(group);
        page()->setSelection({group});
        QCOMPARE(create(CEffectLayerParams::EL_Level)->parentObject(), group);
        page()->setSelection({image});
        CVDRootObject *inside = create(CEffectLayerParams::EL_PureColor);
        QCOMPARE(inside->parentObject(), group);
        QCOMPARE(nameOf(inside), QStringLiteral("Colour fill 1"));
    }

    // One undo step per confirm, restoring the parameters from before the first preview;
    // the saved parameters belong to their own layer.
    void adjustmentLayerEditingSteps()
    {
        window()->createEffectLayer({{QStringLiteral("effecttype"), int(CEffectLayerParams::EL_BrightContrast)}});
        CVDRootObject *layer = window()->getSelectedObject();
        QVERIFY(layer);
        const QString created = layer->getOtherParams(QStringLiteral("effectlayer_params")).toString();
        CUndoRedo *undo = CUndoRedo::GetInstance();
        // Clears what the creation may have left, so that the counts below start at 0 and speak of
        // the edits alone.
        undo->clear();
        const QString one = QStringLiteral(R"({"effecttype":1001,"bright":10,"contrast":0})");
        const QString two = QStringLiteral(R"({"effecttype":1001,"bright":40,"contrast":5})");
        auto params = [&] { return layer->getOtherParams(QStringLiteral("effectlayer_params")).toString(); };
        window()->setEffectLayerParam(one, QStringLiteral("preview"));
        window()->setEffectLayerParam(two, QStringLiteral("preview"));
        QCOMPARE(params(), two);
        QCOMPARE(undo->count(), 0);
        // The confirm repeats the text of the last preview and must still make its step. The step
        // reaches back to the state before the first preview: undo gives the created parameters,
        // not the first preview's brightness of 10.
        window()->setEffectLayerParam(two, QStringLiteral("confirm"));
        QCOMPARE(undo->count(), 1);
        // Undo changes the layer behind the back of an open editor, and this signal is what tells
        // the editor to read the values again.
        QSignalSpy reread(window(), SIGNAL(notifyEffectLayerParamChanged()));
        undo->undo();
        QCOMPARE(params(), created);
        QVERIFY(reread.size() >= 1);
        undo->redo();
        QCOMPARE(params(), two);

        // A confirm without preview: one step back to what stood before it.
        window()->setEffectLayerParam(one, QStringLiteral("confirm"));
        QCOMPARE(undo->count(), 2);
        undo->undo();
        QCOMPARE(params(), two);

        // A preview left on one layer is not the undo state of another.
        window()->setEffectLayerParam(one, QStringLiteral("preview"));
        // The first layer is left with a preview and no confirm. If its saved parameters were kept
        // for the window and not for the layer, undoing the second layer's confirm would write a
        // brightness setting into the inversion. The step count is read after the creation, so it
        // does not matter whether that made a step.
        window()->createEffectLayer({{QStringLiteral("effecttype"), int(CEffectLayerParams::EL_Reverse)}});
        CVDRootObject *other = window()->getSelectedObject();
        QVERIFY(other && other != layer);
        const QString otherBefore = other->getOtherParams(QStringLiteral("effectlayer_params")).toString();
        // The type 1007 is that of the inversion layer. With another number the call would be
        // turned away by the check for the layer's own kind and this would test nothing.
        const QString invert = QStringLiteral(R"({"effecttype":1007,"note":1})");
        const int steps = undo->count();
        window()->setEffectLayerParam(invert, QStringLiteral("confirm"));
        QCOMPARE(undo->count(), steps + 1);
        undo->undo();
        QCOMPARE(other->getOtherParams(QStringLiteral("effectlayer_params")).toString(), otherBefore);
        QCOMPARE(params(), one); // the left preview stays

        // Other actions change nothing; nothing selected: nothing happens.
        window()->setEffectLayerParam(two, QStringLiteral("cancel"));
        QCOMPARE(params(), one);
        page()->clearSelection();
        window()->setEffectLayerParam(two, QStringLiteral("confirm"));
        QCOMPARE(params(), one);
    }

    // The editor's settings land only on an adjustment layer of its own kind: on anything
    // else they change nothing and make no step.
    void adjustmentSettingsNeedTheirOwnKind_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("action");
        QTest::newRow("picture, preview") << "picture" << "preview";
        QTest::newRow("picture, confirm") << "picture" << "confirm";
        QTest::newRow("other kind, preview") << "other kind" << "preview";
        QTest::newRow("other kind, confirm") << "other kind" << "confirm";
    }

    void adjustmentSettingsNeedTheirOwnKind()
    {
        QFETCH(QString, target);
        QFETCH(QString, action);
        CVDRootObject *obj = nullptr;
        if (target == QLatin1String("picture")) {
            obj = addImage(QSize(20, 20), false);
            page()->setSelection({obj});
        } else {
            window()->createEffectLayer({{QStringLiteral("effecttype"), int(CEffectLayerParams::EL_Reverse)}});
            obj = window()->getSelectedObject();
        }
        QVERIFY(obj);
        QCOMPARE(window()->getSelectedObject(), obj);
        // Compares the complete parameter map, not just the effect settings, so a stray key
        // written on the wrong object is found as well.
        const QVariantMap before = obj->getOtherParams();
        CUndoRedo *undo = CUndoRedo::GetInstance();
        const int steps = undo->count();
        window()->setEffectLayerParam(QStringLiteral(R"({"effecttype":1001,"bright":40,"contrast":5})"), action);
        QCOMPARE(obj->getOtherParams(), before);
        QCOMPARE(undo->count(), steps);
    }

    // The number reported is the kind of the single selected layer, 0 for no selection and -1 for
    // two layers. With false, a report equal to the last one is not sent again, so two calls in a
    // row give one signal. With true, 0 is sent on each call, even twice running.
    void clickAdjustLayerReports()
    {
        QSignalSpy shown(window(), SIGNAL(notifyClickAdjustLayer(int)));
        // The value -100 stands for "no signal yet". It must differ from 0 and -1, which are real
        // reports.
        auto last = [&] { return shown.isEmpty() ? -100 : shown.last().first().toInt(); };
        page()->clearSelection();
        window()->clickAdjustLayer(false);
        window()->createEffectLayer({{QStringLiteral("effecttype"), int(CEffectLayerParams::EL_HslAdjust)}});
        CVDRootObject *hue = window()->getSelectedObject();
        window()->createEffectLayer({{QStringLiteral("effecttype"), int(CEffectLayerParams::EL_Level)}});
        CVDRootObject *levels = window()->getSelectedObject();
        // The selection callback reports too: counted together with the calls.
        shown.clear();
        page()->setSelection({hue});
        window()->clickAdjustLayer(false);
        window()->clickAdjustLayer(false);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(last(), int(CEffectLayerParams::EL_HslAdjust));
        page()->clearSelection();
        window()->clickAdjustLayer(false);
        QCOMPARE(last(), 0);
        page()->setSelection({hue, levels});
        window()->clickAdjustLayer(false);
        QCOMPARE(last(), -1);
        RecordingImage *a = addImage(QSize(20, 20), false);
        RecordingImage *b = addImage(QSize(20, 20), false);
        shown.clear();
        page()->setSelection({a, b});
        window()->clickAdjustLayer(false);
        QCOMPARE(shown.size(), 0);
        page()->setSelection({hue});
        shown.clear();
        window()->clickAdjustLayer(true);
        window()->clickAdjustLayer(true);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).first().toInt(), 0);
        QCOMPARE(last(), 0);
    }

    // Each row has a call on the window, the exact bytes the picture must receive, and whether the
    // wait cursor and the progress bracket were on at that moment. The two are separate columns
    // because they do not go together: a confirmed brightness has the bracket without the cursor,
    // a stylize preset the cursor without the bracket.
    void blocks_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("waitCursor");
        QTest::addColumn<bool>("bracket");
        QTest::addColumn<int>("colourSpace");
        // The engine's note for a kind it does not apply yet.
        QTest::addColumn<QString>("staged");

        QTest::newRow("numbered effect") << Command([](CVDMainWindow *w) { w->doImageEffect("Image_Effect_Double", 3); })
                                         << (Expected(23, "Image_Effect_Double", "") << qint32(3)).bytes() << false
                                         << false << 0 << QString("");
        // This colour goes out as a 64-bit number with red and blue exchanged: #ff8000 has red ff,
        // green 80 and blue 00 and is sent as FF 00 80 FF, opaque alpha first. The blur row below
        // does the same with its own alpha, so #80ff0000 becomes 800000FF.
        QTest::newRow("hsl colour") << Command([](CVDMainWindow *w) { w->doImageHSL("#ff8000", 1, 50, "preview"); })
                                    << (Expected(26, "hsl_adjust", "preview") << qint64(0x00000000FF0080FFLL)
                                        << qint32(1) << qint32(50))
                                           .bytes()
                                    << false << false << 0 << QString("");
        QTest::newRow("blur colour") << Command([](CVDMainWindow *w) { w->doImageBlur("#80ff0000", 5, 2, "preview"); })
                                     << (Expected(3, "blur", "preview") << qint64(0x800000FF) << qint32(5) << qint32(2))
                                            .bytes()
                                     << false << false << 0 << QString("");
        QTest::newRow("grey") << Command([](CVDMainWindow *w) { w->doImageGrey(); })
                              << Expected(0, "grey", "").bytes() << false << false << 0 << QString("");
        QTest::newRow("pencil confirms") << Command([](CVDMainWindow *w) { w->doImageOtherFilter(2); })
                                         << (Expected(9, "effect_pencil", "confirm") << qint32(2)).bytes() << true
                                         << true << 0 << QString("");
        // The three wave values are widened to 64 bits, while the mode that is left out goes as a
        // 32-bit 0. No action is given either, and the effect then counts as confirmed.
        QTest::newRow("ripple defaults") << Command([](CVDMainWindow *w) { w->doImageEffectForRippleImage(1, 2, 3); })
                                         << (Expected(13, "ripple", "confirm") << qint64(1) << qint64(2) << qint64(3)
                                             << qint32(0))
                                                .bytes()
                                         << true << true << 0 << QString("");
        QTest::newRow("wind preview") << Command([](CVDMainWindow *w) { w->doImageEffectForWind(3, 1, "preview"); })
                                      << (Expected(101, "effect_wind", "preview") << qint32(3) << qint32(1)).bytes()
                                      << false << false << 0 << QString("");
        QTest::newRow("brightness bracket")
            << Command([](CVDMainWindow *w) { w->doImageBrightnessAndContrast(10, 1.5, "confirm"); })
            << (Expected(20, "brightness_contrast", "confirm") << qint32(10) << 1.5).bytes() << false << true << 0 << QString("");
        // Lists of unequal length are cut to the shortest.
        QTest::newRow("hue rows") << Command([](CVDMainWindow *w) {
            // The last list has one entry, so one row is sent: the count 1 and then the first
            // entry of each list, 1, 3, 5, 7, 9, 12 and 14. Reading on to the longest list would
            // run past the end of the others.
            w->doImageHSLAdjust({1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10, 11}, {12, 13}, {14}, true, "preview");
        }) << (Expected(104, "hsl_adjust", "preview") << qint32(1) << qint32(1) << qint32(3) << qint32(5)
               << qint32(7) << qint32(9) << qint32(12) << qint32(14) << true)
                  .bytes()
                                  << false << false << 0 << QString("");
        // Five tables go into one block, each as a byte array with its own length in front, so
        // each takes 4 + 256 bytes.
        QByteArray tables[5];
        for (QByteArray &t : tables)
            t = identityTable();
        Expected curve(20, "image_curve", "preview");
        curve << qint32(1);
        for (const QByteArray &t : tables)
            curve << t;
        QTest::newRow("curve on cmyk") << Command([tables](CVDMainWindow *w) { w->doImageCurve(tables, "preview", QString()); })
                                       << curve.bytes() << false << false << 1 << QString();
        // Inputs from 0 to 255 are sent as fractions: 102 / 255 is 0.4 and 255 / 255 is 1, while
        // the gamma of 1.5 goes as it is. Keys missing from the map become 0. The value for ch4
        // must not appear in this colour space: the fifth group is the neutral 0, 1, 1, 0, 1 and
        // not 51 / 255.
        QVariantMap levels{{"doFlag", "preview"}, {"channel_index", 0}, {"ch0_input_low", 102},
                           {"ch0_input_gama", 1.5},  {"ch0_input_high", 255},   {"ch4_input_low", 51}};
        Expected level(20, "color_scale", "preview");
        level << false << 0.4 << 1.5 << 1.0 << 0.0 << 0.0;
        for (int group = 1; group <= 3; ++group)
            level << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        level << 0.0 << 1.0 << 1.0 << 0.0 << 1.0;
        QTest::newRow("levels") << Command([levels](CVDMainWindow *w) { w->doColorLevel(levels); }) << level.bytes()
                                << false << false << 0 << QString("");
        // Unlike the blur colour, these two keep the order alpha, red, green, blue and take 32
        // bits: #c0123456 is sent as C0123456. A colour without alpha counts as opaque, so #ffffff
        // becomes FFFFFFFF.
        QTest::newRow("binary") << Command([](CVDMainWindow *w) {
            w->doColorBinary({{"doFlag", "confirm"}, {"threshold", 99}, {"outputcolor0", "#c0123456"}, {"outputcolor1", "#ffffff"}});
        }) << (Expected(20, "color_binary", "confirm") << qint32(99) << qint32(0) << qint32(0xC0123456u)
               << qint32(0xFFFFFFFFu))
                  .bytes()
                                << false << false << 0 << QString("");
        // Without an action the line counts as confirmed and the effect name is empty. In the next
        // row a cancel still carries the complete line.
        QTest::newRow("gmic line alone confirms")
            << Command([](CVDMainWindow *w) { w->doImageGmicFilter("noise 10,0"); })
            << (Expected(107, "", "confirm") << QStringLiteral("noise 10,0")).bytes() << false << true << 0 << QString("");
        QTest::newRow("gmic cancel") << Command([](CVDMainWindow *w) {
            w->doImageGmicFilter("noise 10,0", "cancel", "IDS_MODEL_EFFECT_ADD_NOISE");
        }) << (Expected(107, "IDS_MODEL_EFFECT_ADD_NOISE", "cancel") << QStringLiteral("noise 10,0")).bytes()
                                     << false << false << 0 << QString("");
        // The style path is empty and the last three values are the defaults of arguments the call
        // leaves out: false and twice 4096.
        QTest::newRow("stylize preset") << Command([](CVDMainWindow *w) { w->doImageStylize(4, false, "", 0, 0, "confirm"); })
                                        << (Expected(20, "image_stylize", "confirm") << qint32(4) << false << QString("")
                                            << qint32(0) << qint32(0) << false << qint32(4096) << qint32(4096))
                                               .bytes()
                                        << true << false << 0 << QString("");
        // Beyond the presets and the custom style: handed on, the object refuses it.
        QTest::newRow("stylize index 10") << Command([](CVDMainWindow *w) { w->doImageStylize(10, true, "", 50, 20, "preview", true, 10, 20); })
                                          << (Expected(20, "image_stylize", "preview") << qint32(10) << true << QString("")
                                              << qint32(50) << qint32(20) << true << qint32(10) << qint32(20))
                                                 .bytes()
                                          << false << false << 0 << QString("");
        QTest::newRow("auto binarization") << Command([](CVDMainWindow *w) { w->doAutoBinarization(); })
                                           << (Expected(34, "auto_binarization", "") << qint32(0)
                                               << qint32(0xFF000000u) << qint32(0xFFFFFFFFu))
                                                  .bytes()
                                           << false << false << 0 << QString("");
    }

    // Runs one row with two pictures selected and checks that the block reaches the first one
    // alone. Afterwards neither the override cursor nor the processing flag may be left on,
    // whatever the row expected during the call.
    void blocks()
    {
        // Has to live until the end of the test. While online, a stylize call takes another road
        // and sends no block to the picture, so those rows would fail.
        const OnlineMode offline(false);
        QFETCH(Command, command);
        QFETCH(QByteArray, expected);
        QFETCH(bool, waitCursor);
        QFETCH(bool, bracket);
        QFETCH(int, colourSpace);
        QFETCH(QString, staged);
        setColourSpace(colourSpace);
        RecordingImage *first = addImage();
        RecordingImage *second = addImage(QSize(20, 20), false);
        QVERIFY(first && second);
        page()->setSelection({first, second});
        if (!staged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Not supported yet: ") + staged));
        command(window());
        const QList<RecordingImage::Received> got = first->blocks();
        QCOMPARE(got.size(), 1);
        // Compared as hex text so that a failure prints the two blocks readably and the differing
        // byte can be found.
        QCOMPARE(got.first().block.toHex(), expected.toHex());
        QCOMPARE(got.first().waitCursor, waitCursor);
        QCOMPARE(got.first().bracket, bracket);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!window()->d->m_asyncImageProcessing);
        QVERIFY(second->blocks().isEmpty());
    }

    // The calls that must stop before a block is built: an effect name not in the table, a hidden
    // picture, and lists with no entry, where even a cancel sends nothing.
    void nothingIsSent_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("unknown effect id") << Command([](CVDMainWindow *w) { w->doImageEffect("Image_Effect_none", 1); }) << false;
        QTest::newRow("levels, hidden") << Command([](CVDMainWindow *w) { w->doColorLevel({{"doFlag", "preview"}}); }) << true;
        QTest::newRow("binary, hidden") << Command([](CVDMainWindow *w) { w->doColorBinary({{"doFlag", "preview"}}); }) << true;
        QTest::newRow("auto binarization, hidden") << Command([](CVDMainWindow *w) { w->doAutoBinarization(); }) << true;
        QTest::newRow("hue rows, empty") << Command([](CVDMainWindow *w) { w->doImageHSLAdjust({}, {}, {}, {}, {}, {}, {}, false, "cancel"); }) << false;
    }

    void nothingIsSent()
    {
        QFETCH(Command, command);
        QFETCH(bool, hidden);
        RecordingImage *image = addImage();
        QVERIFY(image);
        if (hidden)
            image->setVisible(false);
        command(window());
        QVERIFY(image->blocks().isEmpty());
    }

    // A text object is selected, so there is no recorder to ask and the engine's call log is read
    // in its place. That log also shows that the progress bracket was not opened: the kind of the
    // object is checked before the bracket starts, not inside it.
    void levelsSkipOtherKinds()
    {
        CVDRootObject *text = framework()->createObject(7, 0, true, page());
        QVERIFY(text && page()->addObject(text, QPointF(5, 5), false, false));
        page()->setSelection({text});
        CEngineCallLog::setEnabled(true);
        window()->doColorLevel({{"doFlag", "confirm"}});
        window()->doColorBinary({{"doFlag", "confirm"}});
        QVERIFY(!CEngineCallLog::lines().join('\n').contains("SetSpecialProperty"));
        QVERIFY(!CEngineCallLog::lines().join('\n').contains("notifyProgressChanged"));
    }

    void confirmRunsInsideTheProgressBracket_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("bracket");
        QTest::newRow("confirm") << "confirm" << true;
        QTest::newRow("preview") << "preview" << false;
        QTest::newRow("empty") << "" << false;
    }

    // Uses the call log because the order is the point here: progress start, the block, progress
    // end. The block's own record shows from the inside that the flag was on, and the last check
    // shows that it is off again.
    void confirmRunsInsideTheProgressBracket()
    {
        QFETCH(QString, action);
        QFETCH(bool, bracket);
        RecordingImage *image = addImage();
        QVERIFY(image);
        CEngineCallLog::setEnabled(true);
        window()->setImageProperty((Expected(3, "blur", action) << qint64(0) << qint32(2) << qint32(0)).bytes(), action);
        QStringList order;
        // Keeps just the two calls of interest and cuts each line at its first bracket, so the
        // arguments do not matter. Other engine calls may come in between without breaking the
        // comparison.
        for (const QString &line : CEngineCallLog::lines()) {
            if (line.contains("notifyProgressChanged") || line.contains("CImageObject.SetSpecialProperty"))
                order << line.section('(', 0, 0);
        }
        const QStringList expected = bracket ? QStringList{"IFrameworkNotify.notifyProgressChanged",
                                                           "CImageObject.SetSpecialProperty",
                                                           "IFrameworkNotify.notifyProgressChanged"}
                                             : QStringList{"CImageObject.SetSpecialProperty"};
        QCOMPARE(order, expected);
        QCOMPARE(image->blocks().size(), 1);
        QCOMPARE(image->blocks().first().bracket, bracket);
        QVERIFY(!window()->d->m_asyncImageProcessing);
    }

    // Two dialogs with different rules are opened side by side. The brightness dialog stays
    // through a preview and closes when its own cancel names it. The frosted glass dialog stays
    // open on a cancel and on a confirmed spread effect.
    void effectDialogsCloseOnConfirmAndCancel()
    {
        RecordingImage *image = addImage();
        QVERIFY(image);
        const QString brightness = QStringLiteral("VdObjectPhotoBrightness.qml");
        const QString glass = QStringLiteral("VdObjectFrostedGlass.qml");
        QVERIFY(window()->showDialog(brightness, QString(), false, 0, 0, 400, 300, true));
        QVERIFY(window()->showDialog(glass, QString(), false, 0, 0, 400, 300, true));
        window()->closeEffectDialog("preview", brightness);
        QVERIFY(window()->d->m_dialogMap.contains(brightness));
        window()->closeEffectDialog("cancel", glass);
        QVERIFY(window()->d->m_dialogMap.contains(glass));
        window()->doImageEffectForSpreadImage(5, "confirm");
        QVERIFY(window()->d->m_dialogMap.contains(glass));
        window()->doImageBrightnessAndContrast(0, 1.0, "cancel", brightness);
        QVERIFY(!window()->d->m_dialogMap.contains(brightness));

        // A second registration keeps every code.
        const std::map<QString, int> before = window()->d->m_effectTypes;
        window()->registerImageEffectTypes();
        QCOMPARE(int(before.size()), 41);
        QVERIFY(window()->d->m_effectTypes == before);
    }

    // The dialogs' line builders: controls → line; every default line passes the engine's
    // whitelist and changes a picture.
    void gmicDialogLines_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QString>("line");
        // Each line here belongs to a dialog with no control moved, so an empty object is passed
        // and the script has to supply every value itself. The lines with some controls set follow
        // below.
        const char *defaults[][2] = {
            {"addNoise", "noise 10,0"},
            {"reduceNoise", "bilateral 10,20"},
            {"brushSmudge", "smooth 60,0.16,0.63,0.6,1.1"},
            {"coloredPencil", "fx_pencilbw 0.3,60,30,0.5"},
            {"tricolorPoster", "quantize 3,1,1"},
            {"halftone", "halftone 5,8,8,5,0.1"},
            {"squareLattice", "imagegrid 10,10"},
            {"repairDocument", "normalize_local 2,6,5,24,1,0,255"},
            {"stereographicProjection", "fx_project_stereographic 0,50,50,50,75,0,0,0,0,0,50,50"},
            {"linearBlur", "fx_blur_linear 10,0.5,0,0,1,7,0"},
            {"radialBlur", "fx_blur_angular 2,50,50,0,0,7,0"},
            {"circleTransform", "fx_circle_transform 50,50,75,50,-2,-2,0,1,3,1"},
        };
        for (const auto &row : defaults)
            QTest::newRow(row[0]) << row[0] << "{}" << row[1];
        // The second of these rows shows the limits: an amount of 900 comes back as 200 and a type
        // of 9 as 3, so a value beyond a slider's range never reaches the filter.
        QTest::newRow("noise type and amount") << "addNoise" << R"({"amount": 55, "type": 2})" << "noise 55,2";
        QTest::newRow("slider beyond its range") << "addNoise" << R"({"amount": 900, "type": 9})" << "noise 200,3";
        // Sharpness and anisotropy are percentages on the slider and fractions in the line: 5
        // becomes 0.05 and 90 becomes 0.9. The amplitude is passed on unscaled.
        QTest::newRow("scaled sliders") << "brushSmudge" << R"({"amplitude": 120, "sharpness": 5, "anisotropy": 90})"
                                        << "smooth 120,0.05,0.9,0.6,1.1";
        // A dragged point is rounded to two decimals and kept within 0 to 100, so 12.345 becomes
        // 12.35 and 140 becomes 100. The amount slider counts in tenths: 35 is 3.5.
        QTest::newRow("dragged centre") << "radialBlur" << R"({"cx": 12.345, "cy": 140, "amount": 35})"
                                        << "fx_blur_angular 3.5,12.35,100,0,0,7,0";
        QTest::newRow("dragged circle") << "circleTransform" << R"({"cx": 25, "cy": 40, "rx": 75, "ry": 40, "xScale": 5})"
                                        << "fx_circle_transform 25,40,75,40,0.5,-2,0,1,3,1";
        // The centre is written twice, after the direction and again at the end of the line, and
        // the two places must agree.
        QTest::newRow("stereographic centre") << "stereographicProjection" << R"({"cx": 30, "cy": 60, "inverse": 1})"
                                              << "fx_project_stereographic 1,30,60,50,75,0,0,0,0,0,30,60";
    }
    // Runs the dialogs' own script without a dialog and then takes its line all the way through
    // the filter. A line that is built as expected but refused by the whitelist, or that leaves
    // the picture as it was, fails here too.
    void gmicDialogLines()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, controls);
        QFETCH(QString, line);
        QFile source(":/qml/GmicLines.js");
        QVERIFY(source.open(QIODevice::ReadOnly));
        QString script = QString::fromUtf8(source.readAll());
        // This directive is known to the QML engine alone. A plain QJSEngine would report a syntax
        // error, so it is cut out before the script is evaluated.
        script.remove(".pragma library");
        QJSEngine engine;
        QJSValue result = engine.evaluate(script);
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        // The controls are pasted in as an object literal, which works because JSON text is valid
        // there. The dialog name is put between quotes and must not contain one.
        result = engine.evaluate(QStringLiteral("build(\"%1\", %2)").arg(dialog, controls));
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toString(), line);
        QVERIFY(GmicRunner::accepts(line));
        // Each channel varies over the picture, up to 248 in red and 230 in green. On a flat
        // picture a smoothing filter would change nothing and the last check could not tell
        // whether it ran.
        QImage picture(32, 24, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 8, y * 10, (x * y) % 256));
        QImage out = picture;
        QVERIFY(GmicRunner::run(out, line, nullptr));
        QVERIFY(out != picture);
    }

    // The parameters are percentages of the picture, the results are lengths on it. With 400 x
    // 300, a centre of 25 and 40 percent lies at 100 and 120, and radii of 75 and 40 percent are
    // 300 and 120. For the angular blur the given radius is not passed on, and a filter without a
    // guide sets none of these keys.
    void gmicGuides_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("circle transform")
            << QVariantMap{{"gmicName", "fx_circle_transform"}, {"centerX", 25}, {"centerY", 40}, {"radiusX", 75}, {"radiusY", 40}}
            << QVariantMap{{"filterName", "fx_circle_transform"}, {"centerX", 100.0}, {"centerY", 120.0},
                           {"radiusX", 300.0}, {"radiusY", 120.0}, {"radiusR", 200.0}};
        QTest::newRow("angular blur") << QVariantMap{{"gmicName", "fx_blur_angular"}, {"centerX", 50}, {"centerY", 10}, {"radiusX", 75}}
                                      << QVariantMap{{"filterName", "fx_blur_angular"}, {"centerX", 200.0}, {"centerY", 30.0}};
        QTest::newRow("any other name") << QVariantMap{{"gmicName", "noise"}, {"centerX", 50}, {"centerY", 50}}
                                        << QVariantMap();
    }
    void gmicGuides()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QVariantMap, expected);
        // The values are kept in the framework and survive from one row to the next. They are
        // emptied first, so a key the call does not set reads as an invalid value, which is also
        // what the expected map gives for a missing key.
        const QStringList painterKeys{"filterName", "centerX", "centerY", "radiusX", "radiusY", "radiusR"};
        for (const QString &key : painterKeys)
            framework()->setValue(key, QVariant());
        RecordingImage *image = addImage(QSize(400, 300));
        QVERIFY(image);
        image->setPos(QPointF(30, 20), false);
        window()->doGmicEffect(parameters);
        QCOMPARE(framework()->getValue("photoOffsetX").toDouble(), 30.0);
        QCOMPARE(framework()->getValue("photoOffsetY").toDouble(), 20.0);
        QCOMPARE(framework()->getValue("imgW").toDouble(), 400.0);
        QCOMPARE(framework()->getValue("imgH").toDouble(), 300.0);
        for (const QString &key : painterKeys)
            QCOMPARE(framework()->getValue(key), expected.value(key));
    }

    // The first call is made with nothing selected and must still give the canvas its input back.
    // The second has a picture with a filter name on it, and that name must be gone afterwards so
    // the guide is not drawn again.
    void closingTheGuides()
    {
        framework()->setValue("eventTransparent", "disable");
        window()->closeGmicPainter();
        QCOMPARE(framework()->getValue("eventTransparent").toString(), QStringLiteral("enable"));
        RecordingImage *image = addImage();
        image->setOtherParams(QStringLiteral("gmicName"), QStringLiteral("fx_blur_angular"));
        framework()->setValue("eventTransparent", "disable");
        window()->closeGmicPainter();
        QCOMPARE(image->getOtherParams(QStringLiteral("gmicName")).toString(), QString());
        QVERIFY(window()->isSupportGmic());
    }

    void gmicPreviewChangesTheCanvasOnce()
    {
        const OnlineMode offline(false);
        CEffectPreviewThrottle::instance().setIntervalMs(20);
        RecordingImage *image = addImage();
        const QImage before = image->getPreviewImage(QSize(60, 40), true, 1);
        window()->doImageGmicFilter("noise 40,0", "preview", "IDS_MODEL_EFFECT_ADD_NOISE");
        window()->doImageGmicFilter("noise 40,0", "preview", "IDS_MODEL_EFFECT_ADD_NOISE");
        // Waiting for the pixels to change proves that the preview was really applied. The wait of
        // 100 ms after it covers five throttle intervals, enough for a second run to show up if
        // the repeated offer had not been dropped.
        QTRY_VERIFY(image->getPreviewImage(QSize(60, 40), true, 1) != before);
        window()->d->m_imageWorker->waitFinished();
        QTest::qWait(100);
        QCOMPARE(image->blocks().size(), 1);
        QVERIFY(!image->blocks().first().guiThread);
    }

    // Builds the list twice to show that it is replaced and not added to. Nine presets are
    // followed by "custom" at index 9, the index that doImageStylize takes together with a picture
    // file.
    void stylizeList()
    {
        window()->buildStylizePreviewList();
        window()->buildStylizePreviewList();
        const QVariantList list = window()->iconModelList();
        QCOMPARE(list.size(), 10);
        const QString common = CVDAppSetting::GetInstance()->getCommonSkinPath();
        QCOMPARE(list.first().toMap(), (QVariantMap{{"icon", common + "style_preview/candy.jpg"}, {"label", "candy"}}));
        QCOMPARE(list.at(8).toMap().value("label").toString(), QStringLiteral("udnie"));
        QCOMPARE(list.last().toMap(),
                 (QVariantMap{{"icon", CVDAppSetting::GetInstance()->getFullSkinPath() + "top_icon/image_open.svg"},
                              {"label", "custom"}}));
        QSignalSpy picked(window(), &CVDMainWindow::notifyPickedCustomStylizePicturePath);
        window()->notifyPickedCustomStylizePicture("/a/b.png", "picStylize");
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first(), (QVariantList{"/a/b.png", "picStylize"}));
        QVERIFY(window()->stylize_preview_path().startsWith("file:///"));
        QVERIFY(window()->stylize_preview_path().endsWith("/style_preview/"));
    }

    // Goes through the ways a stylize call can take. An index of 9 without a file and an index of
    // -1 do nothing. Online, no block reaches the picture, not even for a confirm. Offline the
    // picture is changed on the spot and one undo step is made.
    void stylizeRoads()
    {
        QImage pattern(60, 40, QImage::Format_ARGB32);
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x)
                pattern.setPixel(x, y, qRgb(x * 4, y * 6, (x + y) * 2));
        RecordingImage *image = addImage(pattern);
        const QImage original = image->committedPixels();
        // Invalid calls: nothing at all.
        window()->doImageStylize(9, true, QString(), 100, 0, "confirm");
        window()->doImageStylize(-1, true, QString(), 100, 0, "confirm");
        QVERIFY(image->blocks().isEmpty());

        // Online, without the style package: the cloud's road, and only a confirm may start a job.
        QVERIFY(CVDAppSetting::GetInstance()->isOnlineMode());
        window()->doImageStylize(4, true, QString(), 100, 0, "preview");
        window()->doImageStylize(4, true, QString(), 100, 0, "cancel");
        QVERIFY(image->blocks().isEmpty());
        window()->doImageStylize(4, true, QString(), 100, 0, "confirm");
        QVERIFY(image->blocks().isEmpty());
        QCOMPARE(image->committedPixels(), original);

        // Offline: the object's own filters.
        const OnlineMode offline(false);
        window()->doImageStylize(4, false, QString(), 0, 0, "confirm");
        QCOMPARE(image->blocks().size(), 1);
        QVERIFY(image->committedPixels() != original);
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
    }

    // A style picture that could be used sets both the current folder and the save folder, the
    // latter with a slash at the end, and sends one signal. A file that is named like a picture
    // but does not decode must leave the folder where it was, so a wrong choice does not move the
    // next file dialog.
    void stylizePictureFolderIsRemembered()
    {
        const OnlineMode offline(false);
        RecordingImage *image = addImage();
        QTemporaryDir dir;
        const QString style = dir.filePath("style.png");
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(style));
        QSignalSpy folder(window(), &CVDMainWindow::updateFolderInfo);
        window()->doImageStylize(9, true, style, 80, 10, "preview");
        QCOMPARE(image->blocks().size(), 1);
        QCOMPARE(window()->getCurrentFolder(), QFileInfo(style).absolutePath());
        QCOMPARE(window()->getAppSaveDir(), QFileInfo(style).absolutePath() + "/");
        QCOMPARE(folder.size(), 1);
        // A refused picture changes no folder.
        QDir other(dir.filePath("other"));
        QVERIFY(other.mkpath("."));
        QFile bad(other.filePath("bad.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        window()->doImageStylize(9, true, bad.fileName(), 80, 10, "preview");
        QCOMPARE(window()->getCurrentFolder(), QFileInfo(style).absolutePath());
        window()->doImageStylize(9, true, style, 80, 10, "cancel");
    }

    // Time is passed in as a number, so the rules can be checked without waiting. The quiet second
    // counts from the tick that notices a change, not from the offer: "c" is offered at 2800 and
    // noticed at 3700, so at 4000 it still waits and at 4700 it is ready. "b" was replaced before
    // that and is never handed out.
    void throttleRules()
    {
        // Synthetic times at the 1000 ms interval.
        CEffectPreviewThrottle t;
        QByteArray block;
        t.offer("a", 10);
        QCOMPARE(t.tick(1010), CEffectPreviewThrottle::Tick::Settled);
        QVERIFY(t.takeForApply(&block));
        QCOMPARE(block, QByteArray("a"));
        t.offer("a", 1500);
        QCOMPARE(t.tick(2600), CEffectPreviewThrottle::Tick::Settled);
        QVERIFY(!t.takeForApply(&block)); // equal to the one applied
        t.offer("b", 2700);
        t.offer("c", 2800);
        QCOMPARE(t.tick(3700), CEffectPreviewThrottle::Tick::Wait); // change noticed
        QCOMPARE(t.tick(4000), CEffectPreviewThrottle::Tick::Wait); // not yet stable for 1000 ms
        QCOMPARE(t.tick(4700), CEffectPreviewThrottle::Tick::Settled);
        QVERIFY(t.takeForApply(&block));
        QCOMPARE(block, QByteArray("c"));
        t.reset();
        QVERIFY(t.idle());
        QVERIFY(!t.takeForApply(&block));
    }

    void lazyPreviewsApplyOnlyTheLast()
    {
        CEffectPreviewThrottle::instance().setIntervalMs(ShortThrottleMs);
        RecordingImage *image = addImage();
        QVERIFY(image);
        // The worker reports 1 when a run begins and 100 when it ends, so one run gives two
        // signals. More than two would mean that several of the ten previews were computed.
        QSignalSpy runs(window()->d->m_imageWorker, &CImageWorker::notifyImageProcessing);
        QByteArray last;
        for (int i = 1; i <= 10; ++i) {
            last = (Expected(31, "Image_Effect_gaussianblur", "preview") << qint32(i)).bytes();
            window()->setImagePropertyForEffect(last, "preview", true);
        }
        QTRY_COMPARE_WITH_TIMEOUT(image->blocks().size(), 1, 5000);
        QCOMPARE(image->blocks().first().block, last);
        QVERIFY(!image->blocks().first().guiThread);
        QTRY_COMPARE(runs.size(), 2);
        QCOMPARE(runs.at(0).at(0).toInt(), 1);
        QCOMPARE(runs.at(1).at(0).toInt(), 100);
        QTRY_VERIFY(!window()->d->m_dialogMap.contains(QStringLiteral("VdProgressBar.qml")));
        // The single "false" is sent after the run and takes back any earlier stop, so the next
        // block does not begin with a request that was meant for this one.
        QCOMPARE(image->stopRequests(), QStringList{"false"});
    }

    // Sets up the worst moment for a confirm: one preview being computed, a second one queued
    // behind it and the throttle filled as well. The confirm must let the worker finish both, be
    // the last block to reach the picture, and leave nothing that could overwrite it later.
    void confirmWaitsForTheWorkerAndEmptiesTheThrottle()
    {
        RecordingImage *image = addImage();
        QVERIFY(image);
        image->hold = true;
        const QByteArray first = (Expected(31, "Image_Effect_gaussianblur", "preview") << qint32(2)).bytes();
        window()->d->m_imageWorker->process(image, first);
        QTRY_VERIFY(image->holding.load());
        // A newer block for the object being computed stops the older one at once.
        const QByteArray second = (Expected(31, "Image_Effect_gaussianblur", "preview") << qint32(3)).bytes();
        // A queued block for the same picture makes the running one superfluous, so "true" is sent
        // at once, while the worker is still held. The release comes later: the confirm below runs
        // on this thread and waits for the worker, and with the hold still set it would never
        // return.
        window()->d->m_imageWorker->process(image, second);
        QCOMPARE(image->stopRequests(), QStringList{"true"});
        CEffectPreviewThrottle::instance().offer(second, CEffectPreviewThrottle::now());
        // The worker still has both previews to apply when the confirm comes.
        image->hold = false;
        const QByteArray confirm = (Expected(31, "Image_Effect_gaussianblur", "confirm") << qint32(3)).bytes();
        window()->setImagePropertyForEffect(confirm, "confirm", true);
        const QList<RecordingImage::Received> got = image->blocks();
        QCOMPARE(got.size(), 3);
        QCOMPARE(got.at(1).block, second);
        QCOMPARE(got.at(2).block, confirm);
        QVERIFY(got.at(2).bracket);
        // One stop for the first preview, then one "false" after each of the worker's two runs.
        // The confirm runs on the GUI thread and adds no request of its own.
        QCOMPARE(image->stopRequests(), (QStringList{"true", "false", "false"}));
        QVERIFY(CEffectPreviewThrottle::instance().idle());
        // A late tick finds nothing to apply.
        window()->timerImagePropertyForEffectLazy();
        window()->d->m_imageWorker->waitFinished();
        QCOMPARE(image->blocks().size(), 3);
    }

    void removingTheTargetMidPreviewIsSafe()
    {
        RecordingImage *image = addImage();
        QVERIFY(image);
        image->hold = true;
        window()->d->m_imageWorker->process(image, (Expected(31, "Image_Effect_gaussianblur", "preview") << qint32(2)).bytes());
        QTRY_VERIFY(image->holding.load());
        // The removal asks the held preview to stop; it ends once the object lets it go.
        std::thread release([image] {
            while (image->stopRequests().isEmpty())
                QThread::yieldCurrentThread();
            image->hold = false;
        });
        page()->deleteObjects({image}, false);
        // The thread has to be joined before it leaves scope; destroying a std::thread that is
        // still joinable ends the program.
        release.join();
        QVERIFY(!window()->d->m_imageWorker->isRunning());
    }

    // While a preview is computed its busy cover shows over the window, yet clicks pass it
    // to what lies below (the dialog that asked for the preview, to cancel it) and the
    // keyboard stays where it was.
    void previewBeingComputedLeavesTheWindowItsInput()
    {
        RecordingImage *image = addImage();
        QVERIFY(image);
        // A plain child widget in place of the dialog that asked for the preview. It takes the
        // focus before the cover appears, so that a cover which grabs the keyboard would be
        // noticed.
        QWidget below(window());
        below.setGeometry(10, 10, 40, 40);
        below.setFocusPolicy(Qt::StrongFocus);
        below.show();
        below.setFocus();
        image->hold = true;
        // A check that fails returns from this function at once. Without this guard the picture
        // would stay held, and cleanup would wait for the worker without end.
        const auto release = qScopeGuard([image] { image->hold = false; });
        window()->d->m_imageWorker->process(image, (Expected(31, "Image_Effect_gaussianblur", "preview") << qint32(2)).bytes());
        QTRY_VERIFY(image->holding.load());
        const QString cover = QStringLiteral("VdProgressBar.qml");
        QTRY_VERIFY(window()->d->m_dialogMap.value(cover));
        QWidget *shown = window()->d->m_dialogMap.value(cover);
        QVERIFY(shown->isVisibleTo(window()));
        QVERIFY(shown->geometry().contains(below.geometry()));
        // What the window's hit test skips, with all it holds.
        QVERIFY(shown->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(window()->focusWidget(), &below);
        image->hold = false;
        window()->d->m_imageWorker->waitFinished();
        QTRY_VERIFY(!window()->d->m_dialogMap.contains(cover));
        // A modal run of the image engine still takes the clicks while it works.
        constexpr int PhaseStart = 0;
        constexpr int PhaseEnd = 2;
        // The flag that marks a modal run is set by hand and the progress messages are sent
        // directly, so no real computation is needed. The flag has to be taken back here, since
        // cleanup does not do it and other tests expect it off.
        window()->d->m_asyncImageProcessing = true;
        window()->notifyProgressChanged(0, PhaseStart);
        QVERIFY(!window()->d->m_dialogMap.value(cover)->testAttribute(Qt::WA_TransparentForMouseEvents));
        window()->notifyProgressChanged(100, PhaseEnd);
        window()->d->m_asyncImageProcessing = false;
        QVERIFY(!window()->d->m_dialogMap.contains(cover));
    }

    // The question depends on the number of pixels. 2000 x 1620 is 3,240,000 and asks; one column
    // less is 3,238,380 and opens the dialog at once. In the last row the object is small but 5
    // million pixels are given for the selection, and that number decides.
    void specialEffectQuestions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("selection");
        QTest::addColumn<QString>("eid");
        QTest::addColumn<bool>("asks");
        QTest::newRow("2000 x 1620") << QSize(2000, 1620) << 0.0 << "e-h-1" << true;
        QTest::newRow("1999 x 1620") << QSize(1999, 1620) << 0.0 << "e-h-1" << false;
        QTest::newRow("selection wins") << QSize(100, 100) << 5e6 << "e-l-1" << true;
    }

    void specialEffectQuestions()
    {
        QFETCH(QSize, size);
        QFETCH(double, selection);
        QFETCH(QString, eid);
        QFETCH(bool, asks);
        RecordingImage *image = addImage(QSize(8, 8));
        QVERIFY(image);
        // The picture has 8 x 8 real pixels and is only stretched to the size of the row, so the
        // size of the object is what is counted here.
        image->setSize(QSizeF(size), false, false);
        if (selection > 0)
            window()->d->m_selectionInfo.insert("pixels", selection);
        window()->answer = 1; // No
        window()->showSpecialEffectDialog(eid);
        QCOMPARE(window()->messages.size(), asks ? 1 : 0);
        // With the answer "No" the dialog must not open after a question. Without a question it
        // opens directly, which is checked for the effect of the first two rows.
        QCOMPARE(window()->d->m_dialogMap.contains("VdObjectBrushSmudge.qml"), !asks && eid == "e-h-1");
    }

    // Above a second, higher limit there is nothing to decide: a notice with just an OK button
    // appears and no dialog follows. It is therefore looked for under alerts and not under
    // messages.
    void hugePicturesAreRefused()
    {
        RecordingImage *image = addImage(QSize(8, 8));
        QVERIFY(image);
        window()->d->m_selectionInfo.insert("pixels", 1e9);
        window()->showSpecialEffectDialog("e-9-2");
        QCOMPARE(window()->alerts.size(), 1);
        QVERIFY(window()->d->m_dialogMap.isEmpty());
    }

    void anchoredEffectOpensAtTheRightEdge()
    {
        QVERIFY(addImage());
        window()->resize(1920, 1000);
        // Switched on by hand so that both results can be seen: an unknown effect must leave it
        // on, and an opened dialog must switch it off.
        window()->d->m_shortcutEnabled = true;
        window()->showSpecialEffectWithAnchorPoint("e-x-9");
        QVERIFY(window()->d->m_dialogMap.isEmpty());
        QVERIFY(window()->d->m_shortcutEnabled);
        window()->showSpecialEffectWithAnchorPoint("e-d-4");
        QWidget *dialog = window()->d->m_dialogMap.value("VdObjectRadialBlur.qml");
        QVERIFY(dialog);
        // r is the screen's width over 1920: 1 on a 1920-wide desktop gives (1200, 88, 360 x 270).
        const float r = CVDAppSetting::GetInstance()->getObjectWidthRatio();
        QCOMPARE(dialog->geometry().size(), QSize(int(360 * r), int(270 * r)));
        // The place is measured from the right edge. The dialog is 360 units wide and starts 720
        // units before the edge of the 1920-wide window, so the same width stays free to its
        // right. Its position is mapped to the window because its parent may be another widget.
        QCOMPARE(dialog->mapTo(window(), QPoint(0, 0)), QPoint(int(1920.0f - 720 * r), int(88 * r)));
        QVERIFY(!dialog->isModal());
        QCOMPARE(framework()->getValue("eventTransparent").toString(), QStringLiteral("disable"));
        QVERIFY(!window()->d->m_shortcutEnabled);
    }

    void focusBlurGuide_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QSizeF>("units");
        QTest::addColumn<QList<int>>("expected"); // index, x, y triples
        // The centre is at 0.25 x 800 = 200 and 0.75 x 600 = 450. The outer reach is 0.25 of half
        // the width, 100. The ratio of -0.5 halves it sideways to 50, giving the right point at
        // 250 and the bottom one at 550. The softness of 0.4 puts the inner points at 40 and 20,
        // so at 410 and 180.
        QTest::newRow("square, narrower")
            << QVariantMap{{"shape_type", 1}, {"x", 0.25}, {"y", 0.75}, {"radius", 0.25}, {"softness", 0.4},
                           {"aspect_ratio", -0.5}, {"rotation", 0}}
            << QSizeF(800, 600)
            << QList<int>{InnerTop, 200, 410, InnerLeft, 180, 450, OuterBottom, 200, 550, OuterRight, 250, 450};
        // A positive ratio shortens the height in place of the width: the reach is 250 to the side
        // and 125 upwards. The inner top lies 62.5 above the centre, at 437.5, which is rounded to
        // 438.
        QTest::newRow("flatter circle")
            << QVariantMap{{"shape_type", 0}, {"x", 0.5}, {"y", 0.5}, {"radius", 0.5}, {"softness", 0.5},
                           {"aspect_ratio", 0.5}}
            << QSizeF(1000, 1000)
            << QList<int>{OuterTop, 500, 375, OuterRight, 750, 500, InnerTop, 500, 438, InnerRight, 625, 500};
        // A band has no limit along its own direction, so its two side points carry the mark for
        // "no point". The reach is still taken from the width: 0.5 x 200 = 100 above the centre at
        // 150 gives 50.
        QTest::newRow("horizontal band has no sides")
            << QVariantMap{{"shape_type", 3}, {"x", 0.5}, {"y", 0.5}, {"radius", 0.5}, {"softness", 0.5}}
            << QSizeF(400, 300)
            << QList<int>{InnerLeft, 32767, 32767, InnerRight, 32767, 32767, OuterLeft, 32767, 32767, OuterRight,
                          32767, 32767, OuterTop, 200, 50};
        QTest::newRow("vertical band has no top")
            << QVariantMap{{"shape_type", 4}, {"x", 0.5}, {"y", 0.5}, {"radius", 0.5}, {"softness", 0.5}}
            << QSizeF(400, 300) << QList<int>{InnerTop, 32767, 32767, OuterBottom, 32767, 32767, OuterLeft, 100, 150};
        // 32767 already means "no point", so a coordinate that is too large stops at 32766 and one
        // that is too small at -32766. Without that limit a far point would be taken for a missing
        // one, or wrap round to the other side.
        QTest::newRow("far outside is clamped short of the no-point mark")
            << QVariantMap{{"shape_type", 0}, {"x", 1e6}, {"y", -1e6}, {"radius", 1}, {"softness", 0.5}}
            << QSizeF(400, 300) << QList<int>{OuterTop, 32766, -32766};
    }

    // Checks the fixed parts of the record and then the points named in the row. The record has 66
    // bytes, begins with 100 twice and has the shape at byte 50, behind the points.
    void focusBlurGuide()
    {
        QFETCH(QVariantMap, params);
        QFETCH(QSizeF, units);
        QFETCH(QList<int>, expected);
        const QByteArray record = FocusBlurRecord::guide(params, units);
        QCOMPARE(record.size(), 66);
        QCOMPARE(int(record[0]), 100);
        QCOMPARE(int(record[1]), 100);
        QCOMPARE(int(record[50]), params.value("shape_type").toInt());
        for (int i = 0; i + 2 < expected.size(); i += 3)
            QCOMPARE(guidePoint(record, expected[i]), QPoint(expected[i + 1], expected[i + 2]));
    }

    void focusBlurGuideValues()
    {
        const QByteArray record = FocusBlurRecord::guide(
            {{"shape_type", 2}, {"x", 0.3}, {"y", 0.6}, {"radius", 0.5}, {"softness", 0.25}, {"midpoint", 0.75},
             {"aspect_ratio", -0.2}, {"rotation", -30.7}},
            QSizeF(100, 100));
        QCOMPARE(record.mid(64).toHex(), QByteArray("e2ff"));
        // Six values follow the shape from byte 52 on, each multiplied by 5000: 0.3 becomes 1500
        // and a ratio of -0.2 becomes -1000. The rotation comes last, at byte 64, in whole degrees
        // with the fraction cut off, so -30.7 is stored as -30, in bytes e2 ff.
        const QList<int> scaled{1500, 3000, 2500, 1250, 3750, -1000};
        for (int i = 0; i < scaled.size(); ++i)
            QCOMPARE(int(guideInt16(record, 52 + 2 * i)), scaled[i]);
        // Rotated points turn about the centre.
        const QByteArray turned = FocusBlurRecord::guide(
            {{"shape_type", 0}, {"x", 0.5}, {"y", 0.5}, {"radius", 0.5}, {"softness", 0.5}, {"rotation", 90}},
            QSizeF(200, 200));
        // The reach is 0.5 x 100 = 50, so the top point starts at (100, 50). A turn of 90 degrees
        // is clockwise on the canvas and brings it to (150, 100).
        QCOMPARE(guidePoint(turned, OuterTop), QPoint(150, 100));
    }

    // Follows one focus blur through preview, confirm, refusal and cancel. The guide is checked as
    // well as the block, because the canvas draws from it and the dialog reads it back. The canvas
    // keeps its special input during a preview and gets its normal input back on confirm and on
    // refusal.
    void focusBlurFromTheWindow()
    {
        RecordingImage *image = addImage(QSize(40, 30), true, true);
        QVERIFY(image);
        // The object's size differs from its 40 x 30 pixels on purpose: the guide has to be
        // computed in page units, or it would be drawn far too small.
        image->setSize(QSizeF(800, 600), false, false);
        const QVariantMap preview{{"doFlag", "preview"}, {"shape_type", 3}, {"blur_radius", 20.0}, {"x", 0.5},
                                  {"y", 0.5}, {"radius", 0.3}, {"softness", 0.5}, {"midpoint", 0.5}};
        framework()->setValue("eventTransparent", "disable");
        window()->doFocusBlur(preview);
        QCOMPARE(image->blocks().size(), 1);
        QCOMPARE(image->blocks().first().block, FocusBlurRecord::block(preview, "preview"));
        QVERIFY(image->isPreview());
        QCOMPARE(image->getDataPtr(), FocusBlurRecord::guide(preview, QSizeF(800, 600)));
        QCOMPARE(framework()->getValue("eventTransparent").toString(), QStringLiteral("disable"));
        // The dialog reads the region back from the guide after a drag on the canvas.
        const QVariantMap guide = window()->getFocusBlurGuide();
        // The values went through steps of 1/5000, so they come back with a small rounding and not
        // exactly. Ratio and rotation are missing from the map and count as 0 on both sides.
        for (const char *key : {"shape_type", "x", "y", "radius", "softness", "midpoint", "aspect_ratio", "rotation"})
            QVERIFY2(std::abs(guide.value(key).toDouble() - preview.value(key).toDouble()) < 1e-3, key);

        // Exactly 8192 × 8192 is committed.
        image->claimedSize = QSize(8192, 8192);
        QVariantMap confirm = preview;
        confirm["doFlag"] = "confirm";
        window()->doFocusBlur(confirm);
        QCOMPARE(image->blocks().last().block, FocusBlurRecord::block(confirm, "confirm"));
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
        QCOMPARE(framework()->getValue("eventTransparent").toString(), QStringLiteral("enable"));

        // One column more is refused with the message, and nothing is committed.
        framework()->setValue("eventTransparent", "disable");
        // A new preview is made first, so that the refused confirm has something to take back.
        window()->doFocusBlur(preview);
        image->claimedSize = QSize(8193, 8192);
        window()->alerts.clear();
        window()->doFocusBlur(confirm);
        QTRY_COMPARE(window()->alerts.size(), 1);
        QVERIFY2(window()->alerts.first().contains("Big image is not supported"), qPrintable(window()->alerts.first()));
        // The refusal still sends a block, with the confirm's own settings but the action
        // "cancel". That is what removes the preview from the picture; the undo count stays at the
        // one step made before.
        QCOMPARE(image->blocks().last().block, FocusBlurRecord::block(confirm, "cancel"));
        QVERIFY(!image->isPreview());
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
        QCOMPARE(framework()->getValue("eventTransparent").toString(), QStringLiteral("enable"));

        // Cancel writes no guide.
        image->getDataPtr().clear();
        QVariantMap cancel = preview;
        cancel["doFlag"] = "cancel";
        window()->doFocusBlur(cancel);
        QVERIFY(image->getDataPtr().isEmpty());
    }

    void imageFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        // What follows the head: "image", "path", a path relative to the data folder, or nothing sent.
        QTest::addColumn<QString>("payload");
        // A mask or a cut-out is sent as decoded pixels, and a file that does not decode sends
        // nothing at all.
        QTest::newRow("mask") << "mask.png" << 5 << "mask" << "image";
        QTest::newRow("matting") << "cut.png" << 106 << "matting" << "image";
        QTest::newRow("mask that does not decode") << "mask.bin" << 5 << "mask" << "none";
        // An EPS file is turned into a PNG in the data folder first, and the path of that PNG is
        // sent. The next row shows that the ending is compared in lower case: "Frame.EPS" goes out
        // as an ordinary path.
        QTest::newRow("frame eps") << "frame.eps" << 6 << "frame" << "data:tmp/frame.png";
        QTest::newRow("upper-case EPS is a plain path") << "Frame.EPS" << 6 << "frame" << "path";
        QTest::newRow("broken eps") << "broken.eps" << 6 << "frame" << "none";
        // Here the case of the ending does not matter. The picture packed into the file is
        // unpacked to the data folder and its path is sent. When there is none, the block is still
        // sent, but it ends after the head with no path.
        QTest::newRow("native template") << "A.PVT" << 7 << "replaceImg" << "data:tmp/preview_01.png";
        QTest::newRow("native document without preview") << "B.pvd" << 7 << "replaceImg" << "end";
        QTest::newRow("picture") << "photo.png" << 7 << "replaceImg" << "path";
    }

    void imageFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        QFETCH(QString, key);
        QFETCH(QString, payload);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QImage picture(8, 6, QImage::Format_ARGB32);
        picture.fill(qRgb(10, 200, 30));
        if (file.endsWith(".png")) {
            QVERIFY(picture.save(path, "PNG"));
        } else if (file.toLower().endsWith(".pvt") || file.toLower().endsWith(".pvd")) {
            // These native files are ZIP archives, so a small one is written with a page
            // description. The preview picture is added for A.PVT alone, which is the difference
            // the two rows test.
            KZip zip(path);
            QVERIFY(zip.open(QIODevice::WriteOnly));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            if (file == "A.PVT")
                zip.writeFile("preview_01.png", png);
            zip.writeFile("page.json", "{}");
            zip.close();
        } else {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("%!PS not really");
        }
        RecordingImage *image = addImage(QSize(40, 30));
        QVERIFY(image);
        // A message announced here must really appear, or the test fails. So this also checks that
        // a refused file is reported in the log and not dropped without a word.
        if (payload == "none" && file.endsWith(".bin"))
            QTest::ignoreMessage(QtInfoMsg, "image file not applied, it does not decode: mask.bin");
        if (payload == "none" && file.endsWith(".eps"))
            QTest::ignoreMessage(QtInfoMsg, "EPS file not applied, it could not be rasterised: broken.eps");
        window()->doImageLoadFile(image, path, code, key);
        const QList<RecordingImage::Received> got = image->blocks();
        if (payload == "none") {
            QVERIFY(got.isEmpty());
            return;
        }
        QCOMPARE(got.size(), 1);
        const QString dataFolder = CVDAppSetting::GetInstance()->getAppDataPath(false);
        Expected expected(code, key, payload == "image" ? "confirm" : "");
        // Reads the file with the same function the window is expected to use, so that the two
        // pictures have the same format and are written as the same bytes.
        if (payload == "image")
            expected << readImageBounded(path);
        else if (payload == "path")
            expected << path;
        else if (payload.startsWith("data:"))
            expected << dataFolder + payload.mid(5);
        QCOMPARE(got.first().block.toHex(), expected.bytes().toHex());
        if (file.endsWith(".eps"))
            QCOMPARE(window()->epsAsked.last(), file + " 300 1 2");
        if (payload.startsWith("data:"))
            QVERIFY(QFile::exists(dataFolder + payload.mid(5)));
    }

    // A finished download goes to the objects its ids name on the current page: several
    // replaced pictures are one undo step, an id of no object is skipped, an unknown kind
    // sends nothing.
    void downloadResults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.png");
        QImage picture(8, 6, QImage::Format_ARGB32);
        picture.fill(qRgb(10, 200, 30));
        QVERIFY(picture.save(path, "PNG"));
        RecordingImage *first = addImage(QSize(40, 30));
        RecordingImage *second = addImage(QSize(20, 10));
        QVERIFY(first && second);
        // The unknown id stands between the two real ones, so giving up at the first id without an
        // object would be noticed at the second picture. Only the second picture is selected at
        // this moment: the ids decide who gets the file, not the selection.
        const QString ids = CLayerController::objectId(first) + ",12345," + CLayerController::objectId(second);
        const int steps = CUndoRedo::GetInstance()->count();
        window()->OnDownloadResult(path, ids, "replaceImg", QString());
        Expected replace(7, "replaceImg", "");
        replace << path;
        for (RecordingImage *image : {first, second}) {
            QCOMPARE(image->blocks().size(), 1);
            QCOMPARE(image->blocks().first().block.toHex(), replace.bytes().toHex());
        }
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);

        window()->OnDownloadResult(path, CLayerController::objectId(second), "mask", QString());
        Expected mask(5, "mask", "confirm");
        mask << readImageBounded(path);
        QCOMPARE(second->blocks().size(), 2);
        QCOMPARE(second->blocks().last().block.toHex(), mask.bytes().toHex());
        window()->OnDownloadResult(path, CLayerController::objectId(second), "upgrade", QString());
        QCOMPARE(second->blocks().size(), 2);
    }

    void effectThumbnails_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("tinted");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("property");
        QTest::addColumn<QByteArray>("block");
        // A thumbnail block is shorter than an effect block. It starts with the code and goes
        // straight to the values, without key or action, so the Expected class cannot be used for
        // it.
        const auto thumb = [](auto fill) {
            QByteArray b;
            QDataStream out(&b, QIODevice::WriteOnly);
            fill(out);
            return b;
        };
        const QSize t(200, 200);
        QTest::newRow("grey") << "effect?effectid=Image_Effect_grey&param=0" << false << t << 202
                              << thumb([](QDataStream &o) { o << qint32(0) << qint32(0); });
        QTest::newRow("solarize ignores other keys") << "effect?effectid=Image_Effect_Solarize&factor=90&random=0.3"
                                                     << false << t << 202
                                                     << thumb([](QDataStream &o) { o << qint32(25) << qint32(90); });
        // With the tint switched off the plain picture is asked for: property 0 and an empty
        // block, although the id carries a depth and a shape. Switched on, the same id gives a
        // real blur, with the colour #fff580 sent as FF80F5FF, red and blue exchanged.
        QTest::newRow("blur, tint off") << "effect?effectid=Image_Effect_blur&color=#fff580&depth=3&shape=1" << false
                                        << t << 0 << QByteArray();
        QTest::newRow("blur, tint on") << "effect?effectid=Image_Effect_blur&color=#fff580&depth=3&shape=1" << true
                                       << t << 202
                                       << thumb([](QDataStream &o) {
                                              o << qint32(3) << qint64(0xFF80F5FFLL) << qint32(3) << qint32(1);
                                          });
        QTest::newRow("ripple as text") << "effect?effectid=Image_Effect_ripple&wavelen=5&wavefreq=20&wavepeak=7&mode=1"
                                        << false << t << 202
                                        << thumb([](QDataStream &o) {
                                               o << qint32(13) << qint64(5) << qint64(20) << qint64(7) << qint32(1);
                                           });
        QTest::newRow("rotate3d") << "effect?effectid=Image_Effect_rotate3d&angle=30&thick=10&hori=true" << false << t
                                  << 202 << thumb([](QDataStream &o) { o << qint32(15) << 30.0 << qint64(10) << true; });
        QTest::newRow("mosaic") << "effect?effectid=Image_Effect_mosaic&xOffset=8&yOffset=4" << false << t << 202
                                << thumb([](QDataStream &o) { o << qint32(17) << qint32(8) << qint32(4); });
        QTest::newRow("wind") << "effect?effectid=Image_Effect_Wind&windpower=3&direction=1" << false << t << 202
                              << thumb([](QDataStream &o) { o << qint32(101) << qint32(3) << qint32(1); });
        // The text "true" from the id has to become a real bool of one byte; the values that are
        // not named in the id go out as 0.
        QTest::newRow("blur more") << "effect?effectid=Image_Effect_blurmore&thumbnail=true&radius=2" << false << t << 202
                                   << thumb([](QDataStream &o) {
                                          o << qint32(27) << true << 0.0 << 0.0 << qint32(0) << qint32(0) << qint32(2);
                                      });
        QTest::newRow("binarization") << "effect?effectid=Image_Effect_Binarization&threshold=0&outputcolor0=#FF000000&outputcolor1=#FFFFFFFF"
                                      << false << t << 202
                                      << thumb([](QDataStream &o) {
                                             o << qint32(34) << qint32(0) << qint32(0xFF000000u) << qint32(0xFFFFFFFFu);
                                         });
        // The id names no parameter, so all values of the block are the defaults of this
        // thumbnail.
        QTest::newRow("focus blur") << "effect?effectid=Image_Effect_Focus_Blur" << false << t << 202
                                    << thumb([](QDataStream &o) {
                                           o << qint32(103) << qint32(0) << 25.0 << 0.5 << 0.5 << 0.75 << 0.25 << 0.5
                                             << 0.0 << 0.0;
                                       });
        // The encoded quotes of the id must be real quotes again before the line reaches the
        // filter.
        QTest::newRow("gmic quotes") << "effect?effectid=Image_Effect_GMIC_Filter&cmdline=noise %2230%22,0" << false << t << 202
                                     << thumb([](QDataStream &o) { o << qint32(107) << QStringLiteral("noise \"30\",0"); });
        QTest::newRow("frame without parameters") << "effect?effectid=Image_Effect_frame" << false << QSize(100, 100)
                                                  << 202 << thumb([](QDataStream &o) { o << qint32(6); });
        // This one asks for a picture of the page's size, 800 x 600, and not for the usual 200 x
        // 200.
        QTest::newRow("contrast asks the page size") << "effect?effectid=Image_Effect_constrast&redin=1&greenin=1&bluein=1"
                                                     << false << QSize(800, 600) << 202
                                                     << thumb([](QDataStream &o) { o << qint32(1) << 1.0 << 1.0 << 1.0; });
    }

    void effectThumbnails()
    {
        QFETCH(QString, id);
        QFETCH(bool, tinted);
        QFETCH(QSize, size);
        QFETCH(int, property);
        QFETCH(QByteArray, block);
        RecordingImage *image = addImage(QSize(40, 30));
        QVERIFY(image);
        // The setter takes one entry at a time.
        window()->setColorInfo({{"effectcolor", QVariantMap{{"color", "#fff580"}, {"alpha", 255}, {"enable", tinted}}}});
        window()->processThumbImage(id);
        // The tint belongs to the shared window, so it is switched off before the first
        // comparison. A comparison that fails leaves the function and would hand the tint on to
        // the next row.
        window()->setColorInfo({{"effectcolor", QVariantMap{{"color", "#fff580"}, {"alpha", 255}, {"enable", false}}}});
        QCOMPARE(image->thumbs.size(), 1);
        QCOMPARE(image->thumbs.first().size, size);
        QCOMPARE(image->thumbs.first().code, property);
        QCOMPARE(image->thumbs.first().block.toHex(), block.toHex());
    }

    // An id without a selected picture, with an unknown effect or with a wrong beginning gives a
    // null picture, and the last two do not even ask the object. An ordinary id afterwards shows
    // that the refusals left the window able to work.
    void thumbnailRefusals()
    {
        QTest::ignoreMessage(QtDebugMsg, "processThumbImage failed, no selected image.");
        QVERIFY(window()->processThumbImage("effect?effectid=Image_Effect_grey&param=0").isNull());
        RecordingImage *image = addImage(QSize(40, 30));
        QVERIFY(image);
        QVERIFY(window()->processThumbImage("effect?effectid=Image_Effect_nothing&param=0").isNull());
        QVERIFY(window()->processThumbImage("other?effectid=Image_Effect_grey").isNull());
        QVERIFY(image->thumbs.isEmpty());
        QVERIFY(!window()->processThumbImage("effect?effectid=Image_Effect_mosaic&xOffset=4&yOffset=4").isNull());
        QVERIFY(!window()->processBinaryColorImage().isNull());
        const QImage page = window()->processPreviewImage();
        QVERIFY(!page.isNull());
        QCOMPARE(page.width() * 3, page.height() * 4);
        QVERIFY(!QApplication::overrideCursor());
    }

    // The columns are scaled to a height of 256 without letting one extreme value flatten the
    // rest. Here 20 becomes the full height and 10 becomes 10 x 256 / 20 = 128, while the single
    // 5000 is cut off at 256. Scaled by the maximum, the 20 would have come out as 1.
    void scalerAndPercentages()
    {
        int table[256] = {};
        for (int i = 0; i < 50; ++i)
            table[i] = 20;
        for (int i = 50; i < 100; ++i)
            table[i] = 10;
        table[200] = 5000;
        HistogramLevels::scaleColumns(table);
        QCOMPARE(table[0], 256);
        QCOMPARE(table[60], 128);
        QCOMPARE(table[200], 256);

        int few[256] = {};
        for (int i = 0; i < 10; ++i)
            few[i] = 49;
        HistogramLevels::scaleColumns(few);
        QCOMPARE(few[0], 255);

        // Ascending entries would pick a divisor of 0: the maximum scales instead.
        int rising[256];
        for (int i = 0; i < 256; ++i)
            rising[i] = i + 2;
        HistogramLevels::scaleColumns(rising);
        QCOMPARE(rising[127], 128); // 129 * 256 / 257
        // The largest entry is 257, so 2 x 256 / 257 is just under 2 and the fraction is dropped.
        QCOMPARE(rising[0], 1);

        // With 1 in each column the shares are simply widths: the 118 columns between 10 and 128
        // are 46 percent of 256. An empty channel and a channel number that does not exist give
        // four zeros, so no division by zero takes place. Limits of -40 and 900 are drawn in to
        // the ends of the scale, which leaves two halves of 50.
        for (auto &t : window()->d->m_histograms)
            t.fill(1);
        QSignalSpy shares(window(), &CVDMainWindow::notifyPercentage);
        window()->updateColorLevelPercentage(2, 10, 128, 250);
        window()->d->m_histograms[0].fill(0);
        window()->updateColorLevelPercentage(0, 10, 128, 250);
        window()->updateColorLevelPercentage(9, 10, 128, 250);
        window()->updateColorLevelPercentage(1, -40, 128, 900);
        QCOMPARE(shares.size(), 4);
        QCOMPARE(shares.at(0), (QVariantList{4, 46, 48, 2}));
        QCOMPARE(shares.at(1), (QVariantList{0, 0, 0, 0}));
        QCOMPARE(shares.at(2), (QVariantList{0, 0, 0, 0}));
        QCOMPARE(shares.at(3), (QVariantList{0, 50, 50, 0}));
    }

    void attributeHistogramFromAPreview()
    {
        RecordingImage *image = addImage(QSize(300, 600));
        QVERIFY(image);
        QImage held;
        // Ends with this function, also when a check fails first.
        QObject scope;
        // The picture is read at the moment of the signal, as the dialog would do it. The function
        // keeps references to local variables, so the connection is tied to an object that ends
        // with them; tied to the window it would be called in later tests.
        connect(window(), &CVDMainWindow::notifyPreviewImage, &scope,
                [&] { held = window()->d->m_attributeHistogramProvider->image(); });
        window()->updateAttributeHistogram();
        // 300 x 600 is reduced to fit a height of 256 with its proportions kept, which gives a
        // width of 128. The count at the end is the complete area of that preview, because the
        // picture has one colour.
        QCOMPARE(image->previewAsked, QSize(128, 256));
        QCOMPARE(held.size(), QSize(340, 115));
        QCOMPARE(held.format(), QImage::Format_ARGB32); // the window's own picture, drawn into
        QCOMPARE(held.pixelColor(339, 0), QColor(0, 0, 0, 128)); // its background, not premultiplied
        QCOMPARE(window()->d->m_histograms[2][120], 128 * 256); // green 120 everywhere
    }

    void levelsPicturesAreDrawnOnceForEveryChannel()
    {
        RecordingImage *image = addImage(QSize(4, 1));
        QVERIFY(image);
        QImage source(4, 1, QImage::Format_ARGB32);
        source.setPixel(0, 0, qRgba(10, 20, 30, 255));
        source.setPixel(1, 0, qRgba(10, 40, 30, 255));
        source.setPixel(2, 0, qRgba(200, 40, 30, 255));
        source.setPixel(3, 0, qRgba(0, 0, 0, 0)); // transparent pixels count too
        image->original = source;
        // Forces a fresh drawing. A channel that does not exist draws the pictures but shows none
        // and leaves the flag off, so the next call has to draw again.
        window()->d->m_colorLevelOpen = false;
        QSignalSpy shown(window(), &CVDMainWindow::notifyPreviewImage);
        window()->updateColorLevelImage(7); // no channel 7: all drawn, none shown
        QCOMPARE(shown.size(), 0);
        QVERIFY(!window()->d->m_colorLevelOpen);
        window()->updateColorLevelImage(1);
        QCOMPARE(shown.size(), 1);
        QVERIFY(window()->d->m_colorLevelOpen);
        // Red: 10 twice, 200 and 0 once; the tallest column is full height.
        QCOMPARE(window()->d->m_histograms[1][10], 256);
        QCOMPARE(window()->d->m_histograms[1][200], 128);
        QCOMPARE(window()->d->m_histograms[1][0], 128);
        const QImage red = window()->d->m_colorLevelImages[1];
        QCOMPARE(red.size(), QSize(256, 256));
        QCOMPARE(red.format(), QImage::Format_RGB888);
        QCOMPARE(red.pixelColor(10, 0), QColor(Qt::black));
        QCOMPARE(red.pixelColor(200, 127), QColor(96, 96, 96));
        QCOMPARE(red.pixelColor(200, 128), QColor(Qt::black));
        // While the pictures are valid a channel change only shows another one.
        image->original = QImage();
        window()->updateColorLevelImage(7);
        QCOMPARE(shown.size(), 2);
        // cleanup does not reset this flag, and a later test would otherwise be shown these
        // pictures.
        window()->d->m_colorLevelOpen = false;
    }

    // Asks the dialogs' questions with nothing selected, where neutral answers must come back: 0
    // and an empty map. Then the two output colours of the binarization have to be set to red and
    // transparent.
    void dialogQueries()
    {
        QCOMPARE(window()->getImageDivideValue(), 0);
        QVERIFY(window()->getAutoBrightContrastValue().isEmpty());
        window()->upBinarizationOutColor();
        const QVariantMap colours = window()->getColorInfo();
        QCOMPARE(colours.value("binarycolor0").toMap(),
                 (QVariantMap{{"color", "red"}, {"alpha", 255}, {"enable", true}}));
        QCOMPARE(colours.value("binarycolor1").toMap(),
                 (QVariantMap{{"color", "transparent"}, {"alpha", 255}, {"enable", true}}));
    }

    // ---- Layer styles -------------------------------------------------------------------

    void layerStylePreviewBurstAppliesTheNewestMap()
    {
        RecordingImage *image = addImage();
        QVERIFY(image);
        for (int distance : {1, 2, 3})
            window()->doPsdLayerStyle({{"dropshadow_enable", true}, {"dropshadow_distance", distance}});
        QVERIFY(!image->getOtherParams("dropshadow_enable").toBool());
        QTRY_COMPARE(image->getOtherParams("dropshadow_distance").toInt(), 3);
        QVERIFY(image->getOtherParams("dropshadow_enable").toBool());
        QCOMPARE(CUndoRedo::GetInstance()->count(), 0);
    }

    // A preview with distance 4 is still waiting when the confirm with distance 5 comes. After the
    // quiet period the value must still be 5, otherwise the late preview has overwritten what the
    // user confirmed.
    void layerStyleConfirmIsOneStepAndTheLateStepDoesNothing()
    {
        window()->setLayerStyleDelayMs(ShortStyleDelayMs);
        RecordingImage *image = addImage();
        image->setOtherParams("note", "before");
        window()->doPsdLayerStyle({{"dropshadow_enable", true}, {"dropshadow_distance", 4}});
        window()->doPsdLayerStyle({{"dropshadow_enable", true}, {"dropshadow_distance", 5}, {"new_key", 1},
                                   {"note", "after"}},
                                  "confirm");
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
        QCOMPARE(CUndoRedo::GetInstance()->text(0), QStringLiteral("IDS_IMAGE_ADJUST_ATTRIBUTE"));
        QTest::qWait(StyleQuietMs);
        QCOMPARE(image->getOtherParams("dropshadow_distance").toInt(), 5);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(image->getOtherParams("note").toString(), QStringLiteral("before"));
        // Values come back, keys the change brought go; the style is off again.
        QVERIFY(!image->getOtherParams().contains("new_key"));
        QVERIFY(!image->getOtherParams("dropshadow_enable").toBool());
        CUndoRedo::GetInstance()->redo();
        QCOMPARE(image->getOtherParams("dropshadow_distance").toInt(), 5);
    }

    void layerStyleCancelRestoresTheOpeningSnapshot()
    {
        window()->setLayerStyleDelayMs(ShortStyleDelayMs);
        RecordingImage *image = addImage();
        image->setOtherParams({{"coloroverlay_enable", true}, {"coloroverlay_opacity", 40}}, false);
        // The message prints the saved map, whose content may change, so only its beginning is
        // matched.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^saveOrgLayerEffectsParams: QMap\\("));
        window()->saveOrgLayerEffectsParams();
        // "preview_now" is applied during the call, while the plain preview after it waits. That
        // is why the opacity is still 90 at the next check. The cancel must drop the waiting 70
        // and bring back the 40 from before the dialog.
        window()->doPsdLayerStyle({{"coloroverlay_opacity", 90}, {"border_enable", true}}, "preview_now");
        window()->doPsdLayerStyle({{"coloroverlay_opacity", 70}});
        QCOMPARE(image->getOtherParams("coloroverlay_opacity").toInt(), 90);
        window()->doPsdLayerStyle({}, "cancel");
        QTest::qWait(StyleQuietMs);
        QCOMPARE(image->getOtherParams("coloroverlay_opacity").toInt(), 40);
        QVERIFY(!image->getOtherParams("border_enable").toBool());
        QCOMPARE(CUndoRedo::GetInstance()->count(), 0);

        // A hidden object is left alone.
        window()->doPsdLayerStyle({{"coloroverlay_opacity", 10}}, "preview_now");
        image->setVisible(false, false);
        window()->resetImageObjectState();
        QCOMPARE(image->getOtherParams("coloroverlay_opacity").toInt(), 10);
    }

    // Switching the preview off resets the picture but keeps the settings in the window, so the
    // dialog can switch it on again with the same values. The saved state must be given up as
    // well: the change to "C" comes later, and undoing the next confirm has to lead back to "C"
    // and not to the older "A".
    void layerStyleCancelPreviewKeepsTheSettingsAndReleasesTheBase()
    {
        RecordingImage *image = addImage();
        image->setOtherParams("note", "A");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^saveOrgLayerEffectsParams: "));
        window()->saveOrgLayerEffectsParams();
        window()->doPsdLayerStyle({{"dropshadow_enable", true}, {"dropshadow_distance", 7}}, "preview_now");
        image->setOtherParams("note", "B");
        window()->doPsdLayerStyle({{"dropshadow_enable", true}, {"dropshadow_distance", 7}, {"preview_enable", false}},
                                  "cancel_preview");
        const QVariantMap boxes = window()->getPsdLayerStyleCheckbox();
        QCOMPARE(boxes.value("dropshadow_distance").toInt(), 7);
        QCOMPARE(boxes.value("preview_enable").toBool(), false);
        QVERIFY(!image->getOtherParams("dropshadow_enable").toBool());
        // The snapshot's name came back; the next pass starts from the reset object.
        image->setOtherParams("note", "C");
        window()->doPsdLayerStyle({{"dropshadow_enable", true}});
        window()->doPsdLayerStyle({{"dropshadow_enable", true}}, "confirm");
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(image->getOtherParams("note").toString(), QStringLiteral("C"));
    }

    // The preview for the first picture is still waiting when the selection changes. It must reach
    // neither picture, the remembered settings must not show up for the second one, and the undo
    // of the second one's confirm must not touch the first.
    void layerStyleStateBelongsToOneObject()
    {
        window()->setLayerStyleDelayMs(ShortStyleDelayMs);
        RecordingImage *first = addImage();
        first->setOtherParams("note", "first");
        RecordingImage *second = addImage(QSize(30, 30), false);
        second->setOtherParams("note", "second");
        window()->doPsdLayerStyle({{"border_enable", true}});
        window()->setPsdLayerStyleCheckbox({{"border_size", 9}});
        page()->setSelection({second});
        QVERIFY(window()->getPsdLayerStyleCheckbox().isEmpty());
        window()->doPsdLayerStyle({{"note", "changed"}}, "confirm");
        QTest::qWait(StyleQuietMs);
        QVERIFY(!second->getOtherParams("border_enable").toBool());
        QVERIFY(!first->getOtherParams("border_enable").toBool());
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(second->getOtherParams("note").toString(), QStringLiteral("second"));
        QCOMPARE(first->getOtherParams("note").toString(), QStringLiteral("first"));
    }

    // The blend box sends its action inside the map as well as in the argument. Moving through the
    // list shows each mode at once, and leaving the list puts the old mode back, both without an
    // undo step. Choosing an entry makes the one step and also sets the real blend mode of the
    // object.
    void layerStyleBlendBoxActions()
    {
        RecordingImage *image = addImage();
        window()->doPsdLayerStyle({{"doFlag", "preview_now"}, {"org_blendmode", "Multiply"}}, "preview_now");
        QCOMPARE(image->getOtherParams("org_blendmode").toString(), QStringLiteral("Multiply"));
        window()->doPsdLayerStyle({{"doFlag", "preview_now"}, {"org_blendmode", "SourceOver"}}, "preview_now");
        window()->doPsdLayerStyle({{"doFlag", "preview_end"}, {"org_blendmode", "SourceOver"}}, "preview_end");
        QCOMPARE(image->getOtherParams("org_blendmode").toString(), QStringLiteral("SourceOver"));
        QCOMPARE(CUndoRedo::GetInstance()->count(), 0);
        window()->doPsdLayerStyle({{"doFlag", "confirm"}, {"org_blendmode", "Screen"}}, "confirm");
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
        QCOMPARE(image->blendMode(), QPainter::CompositionMode_Screen);
    }

    void layerStyleDialogConfirmsTheSwitchedOnStyles()
    {
        RecordingImage *image = addImage();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^saveOrgLayerEffectsParams: QMap\\("));
        window()->showPsdLayerStyle("more");
        QQuickWidget *view = window()->getQuickDialogMap().value("VdPsdLayerStyle.qml");
        QVERIFY(view && view->rootObject());
        QCOMPARE(view->geometry().size(), window()->size());
        QQuickItem *root = view->rootObject();
        const auto find = [root](const QString &name) { return QuickTestHelpers::findItem(root, name); };
        QVERIFY(find("psdLayerStyleControl_org_blendmode"));
        // Sets the box and sends its signal by hand, as a click would, since the dialog reacts to
        // the signal and the test uses no mouse.
        for (const char *entry : {"psdLayerStyleCheck_outerGlow", "psdLayerStyleCheck_colorOverlay"}) {
            QQuickItem *box = find(entry);
            QVERIFY2(box, entry);
            box->setProperty("checked", true);
            QMetaObject::invokeMethod(box, "toggled");
        }
        QVERIFY(QMetaObject::invokeMethod(root, "accepted"));
        QCOMPARE(image->getOtherParams("operation").toInt(), 260);
        QVERIFY(image->getOtherParams("outer_enable").toBool());
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
        // The dialog may be closed for good or just hidden after the confirm; both count as
        // closed.
        QVERIFY(!window()->getQuickDialogMap().contains("VdPsdLayerStyle.qml")
                || !window()->getQuickDialogMap().value("VdPsdLayerStyle.qml")->isVisible());
    }

    // The pattern rows open the picker for their scene; a stop added on the gradient bar is kept.
    void layerStyleDialogPicksPatternsAndEditsStops_data()
    {
        QTest::addColumn<QString>("stylePage");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("fileKey");
        QTest::addColumn<QString>("switchKey");
        // The first two rows write the same key of the picture but open different pickers, so the
        // scene name is what tells the window where the choice came from.
        QTest::newRow("pattern overlay, pattern") << "patternOverlay" << "psdLayerStylePattern_patternoverlay_texturefile"
                                                  << "VdPsdLayerStylePatternBox.qml" << "patternOverlay"
                                                  << "patternoverlay_texturefile" << "patternoverlay_enable";
        QTest::newRow("pattern overlay, texture") << "patternOverlay" << "psdLayerStyleTexture_patternoverlay_texturefile"
                                                  << "VdPsdLayerStyleTextureBox.qml" << "textureOverlay"
                                                  << "patternoverlay_texturefile" << "patternoverlay_enable";
        QTest::newRow("stroke") << "stroke" << "psdLayerStylePattern_border_texturefile"
                                << "VdPsdLayerStylePatternBox.qml" << "strokeColor" << "border_texturefile"
                                << "border_enable";
    }
    void layerStyleDialogPicksPatternsAndEditsStops()
    {
        QFETCH(QString, stylePage);
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, scene);
        QFETCH(QString, fileKey);
        QFETCH(QString, switchKey);
        window()->setLayerStyleDelayMs(ShortStyleDelayMs);
        RecordingImage *image = addImage();
        const QString picture = m_pictures.filePath("dots.png");
        QImage dots(8, 8, QImage::Format_RGB32);
        dots.fill(Qt::green);
        QVERIFY(dots.save(picture));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^saveOrgLayerEffectsParams: QMap\\("));
        window()->showPsdLayerStyle(stylePage);
        QQuickWidget *view = window()->getQuickDialogMap().value("VdPsdLayerStyle.qml");
        QVERIFY(view && view->rootObject());
        QQuickItem *root = view->rootObject();
        QQuickItem *open = QuickTestHelpers::findItem(root, button);
        QVERIFY(open);
        QVERIFY(QMetaObject::invokeMethod(open, "clicked"));
        QCOMPARE(window()->getTextureOpType(), scene);
        QQuickWidget *picker = window()->getQuickDialogMap().value(box);
        QVERIFY(picker && picker->rootObject());
        QVERIFY(picker->geometry().right() < view->geometry().right());
        QStringList asked;
        // Answers the file dialog with the prepared picture and notes that it was asked. The
        // function refers to local variables, so it is taken out again right after the click,
        // before a check can end the test.
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            asked << request.filters;
            return FileDialogs::Answer{{picture}, QString()};
        });
        QQuickItem *fromFile = QuickTestHelpers::findItem(picker->rootObject(), "psdStylePictureFile");
        QVERIFY(fromFile);
        QVERIFY(QMetaObject::invokeMethod(fromFile, "clicked"));
        FileDialogs::setAnswerer({});
        QCOMPARE(asked.size(), 1);
        QTRY_VERIFY(!window()->getQuickDialogMap().contains(box));
        QTRY_COMPARE(image->getOtherParams(fileKey).toString(), picture);
        // Choosing a picture is enough to switch the style on; the test never touches the check
        // box.
        QVERIFY(image->getOtherParams(switchKey).toBool());

        if (stylePage == QLatin1String("stroke")) {
            // Fill type 2 is the pattern just chosen. Adding a stop to the gradient changes it to
            // 1 further down, without a separate choice of the fill type.
            QCOMPARE(image->getOtherParams("border_filltype").toInt(), 2);
            QQuickItem *bar = QuickTestHelpers::findItem(root, "gradientStopsBar_border_gradientStop");
            QVERIFY(bar);
            QQuickItem *editor = bar->parentItem();
            // The new stop takes the colour the gradient already has at its place: a quarter of
            // the way from black to white is 0.25 x 255, about 64, which is hex 40. Adding a stop
            // therefore does not change how the gradient looks.
            QVERIFY(QMetaObject::invokeMethod(editor, "addStop", Q_ARG(QVariant, 0.25)));
            QTRY_VERIFY(image->getOtherParams("border_color_stops").toString().contains("0.25"));
            const QJsonArray stops = QJsonDocument::fromJson(image->getOtherParams("border_color_stops").toString().toUtf8()).array();
            QCOMPARE(stops.size(), 3);
            QCOMPARE(stops.at(1).toObject().value("position").toDouble(), 0.25);
            // Between black and white a quarter along.
            QCOMPARE(stops.at(1).toObject().value("color").toString(), QStringLiteral("#FF404040"));
            // Editing the gradient fills the stroke with it.
            QCOMPARE(image->getOtherParams("border_filltype").toInt(), 1);
            QVERIFY(QMetaObject::invokeMethod(editor, "removeStop", Q_ARG(QVariant, 0)));
            QTRY_COMPARE(QJsonDocument::fromJson(image->getOtherParams("border_color_stops").toString().toUtf8()).array().size(), 2);
            // Two stops stay.
            QVERIFY(QMetaObject::invokeMethod(editor, "removeStop", Q_ARG(QVariant, 0)));
            // Here nothing is expected to happen, so there is no change to wait for. The quiet
            // period gives a wrong removal the time to arrive before the stops are counted.
            QTest::qWait(StyleQuietMs);
            QCOMPARE(QJsonDocument::fromJson(image->getOtherParams("border_color_stops").toString().toUtf8()).array().size(), 2);
        }
        QVERIFY(QMetaObject::invokeMethod(root, "accepted"));
        QCOMPARE(image->getOtherParams(fileKey).toString(), picture);
        // Picking a picture, adding stops and removing one were all previews. The single step
        // comes from accepting the dialog.
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
    }

    // These functions just pass on what one dialog tells another, as signals. An empty colour map
    // must still send its signal, with empty texts and an alpha of 0, so the receiving side has to
    // cope with that.
    void layerStyleRelays()
    {
        QSignalSpy colour(window(), &CVDMainWindow::notifyPsdStyleColorChanged);
        QSignalSpy gradient(window(), &CVDMainWindow::notifyPsdStyleGradientColorChanged);
        QSignalSpy texture(window(), &CVDMainWindow::notifyPsdStyleTextureChanged);
        QSignalSpy mode(window(), &CVDMainWindow::notifyLayerStyleModeChecked);
        QSignalSpy init(window(), &CVDMainWindow::notifyCheckLayerStyleInit);
        window()->setPsdStyleColor({{"opKey", "strokeColor"}, {"color", "#ff0000"}, {"alpha", 128}, {"action", "confirm"}});
        window()->setPsdStyleColor({});
        window()->setPsdStyleGradientColor("outerGlow", {{"gradient_type", 1}});
        window()->setPsdStyleTexture("patternOverlay", "/tmp/t.png");
        window()->psdLayerStyleModeChecked("outglow", true);
        window()->checkLayerStyleInit();
        QCOMPARE(colour.at(0), (QVariantList{"strokeColor", "#ff0000", 128, "confirm"}));
        QCOMPARE(colour.at(1), (QVariantList{"", "", 0, ""}));
        QCOMPARE(gradient.at(0), (QVariantList{"outerGlow", QVariantMap{{"gradient_type", 1}}}));
        QCOMPARE(texture.at(0), (QVariantList{"patternOverlay", "/tmp/t.png"}));
        QCOMPARE(mode.at(0), (QVariantList{"outglow", true}));
        QCOMPARE(init.count(), 1);
    }
};

} // namespace

// Creates the QApplication that the window needs and runs the class. The class is declared in a
// source file and not in a header, so the code that moc generates for it has to be included below,
// after the declaration.
QTEST_MAIN(TestAdjust)
#include "tst_adjustments.moc"
