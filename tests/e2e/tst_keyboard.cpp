// The keyboard in the running application. Most checks send a person's input through the
// X server (E2E::real), so focus, activation and modality decide where it goes.
// The run is several starts of the application in one home, this process starting itself
// once per phase: under a window manager the first key at the login page, then a shortcut
// recorded on the settings page; after a restart a person's road from the first key to
// Ctrl+Q, the recorded shortcut found again on the way; then in one start every row of the
// shortcut table, the text tools and the canvas cutting, the tool keys and the tools right
// after painting. Without a window manager (the kiosk session) the first key and the text
// tools once more, in one start.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "Log.h"

#include "CPageBgProp.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ShortcutKeyTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGraphicsItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QQuickItem>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

const char *const PhaseVariable = "INKVANE_KEYBOARD_PHASE";
const char *const SessionVariable = "INKVANE_KEYBOARD_SESSION";
const QString LoginPhase = QStringLiteral("login");
const QString RestartPhase = QStringLiteral("restart");
const QString TablePhase = QStringLiteral("table");
const QString KioskSession = QStringLiteral("kiosk");
const QString CopyKeyText = QStringLiteral("shortcutKeyText_FUNC_COPY");
const QString TypedWords = QStringLiteral("We can edit");
// Close to the click: the text's frame starts at it, give or take its padding.
constexpr int NearClick = 40;

bool isChecked(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    return item && item->property("checked").toBool();
}

bool isShown(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    return item && item->isVisible();
}

QString copyKeyShown()
{
    QQuickItem *item = E2E::item(CopyKeyText);
    return item ? item->property("text").toString() : QString();
}

IVdPage *page()
{
    return E2E::window()->GetCurrentPage();
}

int objectCount()
{
    return page() ? page()->getObjects().size() : -1;
}

CVDRootObject *firstSelected()
{
    const QList<CVDRootObject *> selected = page() ? page()->getSelectedObjects() : QList<CVDRootObject *>();
    return selected.isEmpty() ? nullptr : selected.first();
}

CVDRootObject *firstOfType(int type)
{
    if (!page())
        return nullptr;
    for (CVDRootObject *object : page()->getObjects())
        if (object->GetType() == type)
            return object;
    return nullptr;
}

int countOfType(int type)
{
    int count = 0;
    if (page())
        for (CVDRootObject *object : page()->getObjects())
            count += object->GetType() == type;
    return count;
}

QString textOf(CVDRootObject *object)
{
    return object ? object->getAllAttributes().value(QStringLiteral("text")).toString() : QString();
}

GuideManager *guides()
{
    IDocument *document = E2E::window()->framework() ? E2E::window()->framework()->getCurrentDocument() : nullptr;
    return document ? document->getGuideManager() : nullptr;
}

float zoom()
{
    return E2E::window()->framework()->getViewZoom();
}

QPoint windowPoint(const QPointF &scenePoint)
{
    CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
    return view->mapTo(E2E::window(), view->mapFromScene(scenePoint));
}

QPoint canvasCentre()
{
    CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
    return view->viewport()->mapTo(E2E::window(), view->viewport()->rect().center());
}

// Whether the screen shows anything but white in a small square around the point.
bool paintedNear(const QPoint &windowPos, int radius)
{
    const QImage screen = E2E::grabScreen();
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QColor c = E2E::pixelAt(screen, windowPos + QPoint(dx, dy));
            if (c.isValid() && (c.red() < 200 || c.green() < 200 || c.blue() < 200))
                return true;
        }
    return false;
}

// The key bound to a function by the table the application loaded (the user file it
// wrote at start-up): the recorded Ctrl+K for copy, the migrated Ctrl+; for the guides.
ShortcutKey keyOf(const QString &function)
{
    QFile file(ShortcutKeyTable::userFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return ShortcutKey();
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("list")).toArray();
    for (const QJsonValue &entry : list) {
        if (entry.toObject().value(QStringLiteral("function")).toString() == function)
            return ShortcutKeyTable::parseKeyText(entry.toObject().value(QStringLiteral("key")).toString());
    }
    return ShortcutKey();
}

void press(const QString &function)
{
    const ShortcutKey key = keyOf(function);
    QVERIFY2(key.key != 0, qPrintable(function + QStringLiteral(" has no key")));
    E2E::real::key(key.key, Qt::KeyboardModifiers(key.modifiers));
}

// Answers the application's modal dialogs (file dialogs, the guide dialog) with a person's
// input: each modal window that comes up is noted (class and texts) and handed to the answer,
// once. Message boxes are answered by BoxAnswerer.
class ModalAnswer : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;
    explicit ModalAnswer(Answer answer)
        : m_answer(std::move(answer))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // Keys sent before the window manager focused the dialog are lost: a dialog that
            // is still up after a while is answered again, as a person would.
            if (modal == m_current) {
                if (++m_pollsSinceAnswer % RetryPolls == 0)
                    m_answer(modal);
                return;
            }
            // A dialog noted before that comes back to the front (another window was modal
            // for a moment, as under load) is the same dialog, not a second one.
            const bool again = std::any_of(m_noted.cbegin(), m_noted.cend(),
                                           [modal](const QPointer<QWidget> &noted) { return noted == modal; });
            m_current = modal;
            if (again)
                return;
            m_noted << modal;
            m_pollsSinceAnswer = 0;
            QStringList texts;
            for (QLabel *label : modal->findChildren<QLabel *>())
                texts << label->text();
            m_seen << QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char(':')
                    + texts.join(QLatin1Char(' '));
            m_answer(modal);
        });
        m_poll.start(PollMs);
    }
    QStringList seen() const { return m_seen; }

    // The answers a person gives.
    static Answer clickButton(const QString &text)
    {
        return [text](QWidget *modal) {
            for (QPushButton *button : modal->findChildren<QPushButton *>()) {
                if (button->isVisible() && button->text() == text) {
                    E2E::real::click(button);
                    return;
                }
            }
            qWarning("keyboard end-to-end: no button \"%s\"", qPrintable(text));
            modal->close();
        };
    }
    static Answer escape()
    {
        return [](QWidget *) { E2E::real::key(Qt::Key_Escape); };
    }

private:
    static constexpr int PollMs = 50;
    static constexpr int RetryPolls = 30;
    Answer m_answer;
    QTimer m_poll;
    QPointer<QWidget> m_current;
    QList<QPointer<QWidget>> m_noted;
    int m_pollsSinceAnswer = 0;
    QStringList m_seen;
};

// The new-image dialog by keyboard alone: Ctrl+N, then Enter.
void newCanvasByKeyboard()
{
    E2E::real::key(Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(isShown(QStringLiteral("newImagePanel")));
    E2E::real::key(Qt::Key_Return);
    QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
    QTRY_VERIFY(!E2E::item(QStringLiteral("newImagePanel")));
}

} // namespace

class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

// After the login checks, on the canvas they made.
class RecordTest : public KeyboardTest
{
    Q_OBJECT

private slots:
    void loupeAndSelectLetters()
    {
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        // A tool picked on the tool bar leaves the keys with the window.
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        E2E::real::key(Qt::Key_Z);
        QTRY_VERIFY(isChecked(QStringLiteral("toolLoupe")));
        QVERIFY(!isChecked(QStringLiteral("toolSelect")));
        E2E::shot(QStringLiteral("01-z-loupe"));
        E2E::real::key(Qt::Key_V);
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        QVERIFY(!isChecked(QStringLiteral("toolLoupe")));
    }

    void ctrlKRecordedForCopy()
    {
        QVERIFY(E2E::real::click(QStringLiteral("headerSettings")));
        QVERIFY(E2E::waitForItem(CopyKeyText));
        QCOMPARE(copyKeyShown(), QStringLiteral("Ctrl+C"));
        QCOMPARE(E2E::item(QStringLiteral("shortcutName_FUNC_COPY"))->property("text").toString(), QStringLiteral("Copy"));
        QVERIFY(E2E::real::click(QStringLiteral("shortcutKey_FUNC_COPY")));
        E2E::real::key(Qt::Key_K, Qt::ControlModifier);
        QTRY_COMPARE(copyKeyShown(), QStringLiteral("Ctrl+K"));
        E2E::shot(QStringLiteral("02-settings-ctrl-k"));
        QVERIFY(E2E::real::click(QStringLiteral("setupClose")));
        QTRY_VERIFY(!E2E::item(CopyKeyText));
    }

    // Nothing on the canvas changed since it was made.
    void ctrlQClosesAnUnchangedDocumentAtOnce()
    {
        QVERIFY(!E2E::window()->framework()->getCurrentDocument()->isModified());
        ModalAnswer answer(ModalAnswer::escape());
        E2E::real::key(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!E2E::window()->isVisible());
        QVERIFY2(answer.seen().isEmpty(), qPrintable(answer.seen().join(QLatin1Char('\n'))));
    }
};

// The login page that comes at start: the first key reaches it without a click, with or
// without a window manager, and the window has the keys once it has gone.
class LoginTest : public KeyboardTest
{
    Q_OBJECT

private slots:
    void escapeClosesTheLoginPageBeforeAnyClick()
    {
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("loginAccount")), E2E::StepTimeoutMs);
        E2E::shot(QStringLiteral("00-login-page"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!E2E::item(QStringLiteral("loginAccount")));
        QVERIFY(isShown(QStringLiteral("homeNewCanvas")));
    }

    void ctrlNWorksAfterTheLoginPageWent()
    {
        E2E::real::key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(isShown(QStringLiteral("newImagePanel")));
        E2E::shot(QStringLiteral("01-ctrl-n-after-login"));
        E2E::real::key(Qt::Key_Return);
        QTRY_VERIFY(!E2E::item(QStringLiteral("newImagePanel")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
    }

    // A dialog window of its own takes the keys as it shows: one Escape closes it.
    void escapeClosesADialogWindowAsItShows()
    {
        bool seen = false;
        bool sent = false;
        bool timedOut = false;
        QElapsedTimer clock;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (!seen) {
                seen = true;
                clock.start();
            }
            if (!sent && QApplication::activeWindow() == modal) {
                sent = true;
                E2E::shot(QStringLiteral("03-dialog-window"));
                E2E::real::key(Qt::Key_Escape);
            } else if (!timedOut && clock.elapsed() > E2E::StepTimeoutMs) {
                // Closed for the run to go on; the check fails below.
                timedOut = true;
                modal->close();
            }
        });
        poll.start(50);
        E2E::real::key(Qt::Key_E, Qt::AltModifier | Qt::ControlModifier);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(seen);
        QVERIFY2(sent && !timedOut, "the dialog did not take the keyboard, or one Escape did not close it");
        // The keys are back with the window.
        E2E::real::key(Qt::Key_V);
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_VERIFY(isChecked(QStringLiteral("toolBrush")));
    }

    // Every dialog with a close or Cancel button closes on Escape, the keys going to it as
    // it shows.
    void escapeClosesTheDialog_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("shown");
        QTest::newRow("settings") << "headerSettings" << "setupPage";
        QTest::newRow("login page") << "headerAccount" << "loginAccount";
        QTest::newRow("message") << "" << "";
        QTest::newRow("message centre") << "headerMessages" << "messageCentrePanel";
    }

    void escapeClosesTheDialog()
    {
        QFETCH(QString, opener);
        QFETCH(QString, shown);
        if (opener.isEmpty())
            E2E::window()->showMessageDialog(QStringLiteral("Message"), QStringLiteral("A message to leave with Escape."),
                                             QStringLiteral("warning"), true);
        else
            QVERIFY(E2E::real::click(opener));
        // An empty name: the message box, a window of its own.
        const auto up = [&shown] { return shown.isEmpty() ? MessageBoxes::current() != nullptr : isShown(shown); };
        QTRY_VERIFY(up());
        if (shown.isEmpty())
            QVERIFY(E2E::waitForBox());
        E2E::shot(QStringLiteral("02-escape-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(shown.isEmpty() ? !MessageBoxes::current() : !E2E::item(shown));
        // The keys are back with the window once it is active again: V picks the select tool.
        QTRY_VERIFY(E2E::window()->isActiveWindow());
        E2E::real::key(Qt::Key_V);
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_VERIFY(isChecked(QStringLiteral("toolBrush")));
    }
};

// A person's road, by keyboard and mouse through the X server, from the first key on.
class PersonTest : public KeyboardTest
{
    Q_OBJECT

private slots:
    void ctrlNOpensTheNewImageDialogBeforeAnyClick()
    {
        E2E::real::key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(isShown(QStringLiteral("newImagePanel")));
        E2E::shot(QStringLiteral("10-ctrl-n"));
    }

    void ctrlOWaitsBehindTheDialog()
    {
        QSignalSpy open(E2E::window(), &CVDMainWindow::menuFileOpenDocumet);
        ModalAnswer answer(ModalAnswer::escape());
        E2E::real::key(Qt::Key_O, Qt::ControlModifier);
        QTest::qWait(300);
        QCOMPARE(open.count(), 0);
        QVERIFY2(answer.seen().isEmpty(), qPrintable(answer.seen().join(QLatin1Char('\n'))));
        QVERIFY(isShown(QStringLiteral("newImagePanel")));
    }

    void enterConfirmsTheDialog()
    {
        E2E::real::key(Qt::Key_Return);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_VERIFY(!E2E::item(QStringLiteral("newImagePanel")));
        E2E::shot(QStringLiteral("11-enter-canvas"));
    }

    void aBrushDragPaints()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        const QPoint from = canvasCentre() + QPoint(-150, 0);
        const QPoint to = canvasCentre() + QPoint(150, 0);
        QVERIFY(!paintedNear(canvasCentre(), 2));
        E2E::real::drag(from, to);
        QTRY_VERIFY(paintedNear(canvasCentre(), 2));
        E2E::shot(QStringLiteral("12-brush-drag"));
    }

    void undoWorksRightAfterTheGuideDialogCloses()
    {
        ModalAnswer answer(ModalAnswer::escape());
        E2E::real::key(Qt::Key_E, Qt::AltModifier | Qt::ControlModifier);
        QTRY_COMPARE(answer.seen().size(), 1);
        QVERIFY2(answer.seen().first().startsWith(QStringLiteral("CVDCreateGuideDlg")), qPrintable(answer.seen().first()));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // No click: the keyboard comes back to the window with the dialog's close, once the
        // window manager has handed it the focus again.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(E2E::window()));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!paintedNear(canvasCentre(), 2));
        E2E::shot(QStringLiteral("13-undone-after-guide-dialog"));
    }

    void ctrlYRedoesAndCtrlZUndoesAgain()
    {
        E2E::real::key(Qt::Key_Y, Qt::ControlModifier);
        QTRY_VERIFY(paintedNear(canvasCentre(), 2));
        E2E::shot(QStringLiteral("13-redone-with-ctrl-y"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!paintedNear(canvasCentre(), 2));
    }

    // Recorded before this start.
    void recordedKeyKeptAfterRestart()
    {
        QVERIFY(E2E::real::click(QStringLiteral("headerSettings")));
        QVERIFY(E2E::waitForItem(CopyKeyText));
        QCOMPARE(copyKeyShown(), QStringLiteral("Ctrl+K"));
        E2E::shot(QStringLiteral("03-after-restart"));
        QVERIFY(E2E::real::click(QStringLiteral("setupClose")));
        QTRY_VERIFY(!E2E::item(CopyKeyText));
    }

    void ctrlQAsksAndCancelKeepsEverything()
    {
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(document && document->isModified());
        BoxAnswerer answer("cancelButton");
        E2E::real::key(Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(answer.texts.size(), 1);
        QVERIFY2(answer.texts.first().contains(QStringLiteral("not saved")), qPrintable(answer.texts.first()));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(E2E::window()->isVisible());
        QCOMPARE(E2E::window()->framework()->getCurrentDocument(), document);
        QVERIFY(document->isModified());
        E2E::shot(QStringLiteral("14-quit-cancelled"));
    }

    void ctrlQAndNoEndTheApplication()
    {
        BoxAnswerer answer("secondaryButton");
        E2E::real::key(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!E2E::window()->isVisible());
        QCOMPARE(answer.texts.size(), 1);
    }
};

// Every row of the default shortcut table, pressed on the page the Parts give it.
class TableTest : public KeyboardTest
{
    Q_OBJECT

public:
    enum Effect {
        NewImageDialog,
        OpenFileDialog,
        NewBlankImage,
        AllSelected,
        NoVisibleChange,
        OneMore,
        OneFewer,
        ObjectHidden,
        ToTop,
        OneDown,
        ToBottom,
        OneUp,
        WholePage,
        ActualSize,
        ZoomedIn,
        ZoomedOut,
        GuideMade,
        GuidesLocked,
        GuidesHidden,
        GuidesRemoved,
        SaveDialog,
        ColorLevels,
        MovedRight,
        MovedLeft,
        MovedUp,
        MovedDown,
        NotOnThisPage,
        NoActionInTheParts,
    };
    Q_ENUM(Effect)

private:
    // What is selected when the key goes: as the rows before left it, or only the first or
    // the last object of the page.
    enum Selection { AsLeft, First, Last };

    void addRow(const char *function, Effect effect, Selection selection = AsLeft)
    {
        QTest::newRow(function) << QString::fromLatin1(function) << int(effect) << int(selection);
    }

    static QRectF placeOf(CVDRootObject *object) { return object ? object->getRotateObjPos() : QRectF(); }

private slots:
    void homePageShortcuts_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("selection");
        addRow("FUNC_OPEN", OpenFileDialog);
        addRow("FUNC_NEW_CANVAS", NewImageDialog);
    }

    void homePageShortcuts()
    {
        QFETCH(QString, function);
        QFETCH(int, effect);
        QSignalSpy open(E2E::window(), &CVDMainWindow::menuFileOpenDocumet);
        ModalAnswer answer([function](QWidget *modal) {
            E2E::shot(QStringLiteral("20-") + function);
            modal->close();
        });
        // The window manager hands the keys back after the row before closed its dialog; a
        // key sent sooner is lost, as a person's would be.
        QTRY_VERIFY(E2E::window()->isActiveWindow());
        press(function);
        if (effect == OpenFileDialog) {
            QTRY_COMPARE(open.count(), 1);
            QTRY_COMPARE(answer.seen().size(), 1);
            QVERIFY2(answer.seen().first().startsWith(QStringLiteral("QFileDialog")), qPrintable(answer.seen().first()));
        } else {
            QTRY_VERIFY(isShown(QStringLiteral("newImagePanel")));
            E2E::shot(QStringLiteral("20-") + function);
            // Enter makes the canvas the editing rows work on.
            E2E::real::key(Qt::Key_Return);
            QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        }
    }

    void editingPageShortcuts_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("selection");
        // In this order: the objects that the first rows make serve the later ones.
        addRow("FUNC_CREATE_BLANK_IMAGE", NewBlankImage);
        addRow("FUNC_SELECT_ALL", AllSelected, Last);
        addRow("FUNC_COPY", NoVisibleChange, Last);
        addRow("FUNC_PASTE", OneMore);
        addRow("FUNC_QUICK_COPY_PASTE", OneMore, Last);
        addRow("FUNC_CUT", OneFewer, Last);
        addRow("FUNC_DELETE", OneFewer, Last);
        addRow("FUNC_UNDO", OneMore);
        addRow("FUNC_REDO_Z", OneFewer);
        addRow("FUNC_HIDE_OBJECT", ObjectHidden, Last);
        addRow("FUNC_FORMAT_LAYER_TOP", ToTop, First);
        addRow("FUNC_FORMAT_LAYER_DOWN", OneDown);
        addRow("FUNC_FORMAT_LAYER_BOTTOM", ToBottom);
        addRow("FUNC_FORMAT_LAYER_UP", OneUp);
        addRow("FUNC_RIGHT_BROWSE_MODE", MovedRight, Last);
        addRow("FUNC_LEFT_BROWSE_MODE", MovedLeft);
        addRow("FUNC_UP_BROWSE_MODE", MovedUp);
        addRow("FUNC_DOWN_BROWSE_MODE", MovedDown);
        // With the select tool Ctrl+D cancels a selection region; the objects stay selected.
        addRow("FUNC_DESELECTED_ALL", NoVisibleChange);
        // An object that is not turned has no rotation to merge.
        addRow("FUNC_MERGE_ROTATION_ATTRIBUTE", NoVisibleChange);
        addRow("FUNC_SETTING_COLOR_LEVEL", ColorLevels, Last);
        addRow("FUNC_ZOOM_PAGE_FULL", WholePage);
        addRow("FUNC_ORIGINAL_SIZE", ActualSize);
        addRow("FUNC_ZOOM_IN", ZoomedIn);
        addRow("FUNC_ZOOM_OUT", ZoomedOut);
        addRow("FUNC_CREATE_GUIDE", GuideMade);
        addRow("FUNC_LOCK_GUIDE", GuidesLocked);
        addRow("FUNC_HIDE_GUIDE", GuidesHidden);
        addRow("FUNC_REMOVE_GUIDE", GuidesRemoved);
        addRow("FUNC_SAVE", SaveDialog);
        addRow("FUNC_SAVE_AS_FILE", SaveDialog);
        addRow("FUNC_SAVE_AS_IMAGE", SaveDialog, Last);
        // The puzzle and picture-browsing pages' single letters; Ctrl+N and Ctrl+O have their
        // check on this page with the tool keys.
        addRow("FUNC_SHARE_PUZZLE_MODE", NotOnThisPage);
        addRow("FUNC_UPLOAD_PUZZLE_MODE", NotOnThisPage);
        addRow("FUNC_ZOOM_IN_PUZZLE_MODE", NotOnThisPage);
        addRow("FUNC_ZOOM_OUT_PUZZLE_MODE", NotOnThisPage);
        addRow("FUNC_PRINT_PUZZLE_MODE", NotOnThisPage);
        addRow("FUNC_SAVE_PUZZLE_MODE", NotOnThisPage);
        // The key handler leaves these two to base handling.
        addRow("FUNC_CUSTOM_MASKS", NoActionInTheParts);
        addRow("FUNC_RULER", NoActionInTheParts);
        // FUNC_PRINT and FUNC_SHARE open the print and share pages, which come with printing
        // and sharing; FUNC_QUIT has its own check below.
    }

    void editingPageShortcuts()
    {
        QFETCH(QString, function);
        QFETCH(int, effect);
        QFETCH(int, selection);
        // The selection a row needs is set up directly; the key is what is under test.
        if (selection != AsLeft) {
            const QList<CVDRootObject *> objects = page()->getObjects();
            QVERIFY(!objects.isEmpty());
            page()->clearSelection();
            page()->selectObject(selection == First ? objects.first() : objects.last());
        }
        const int count = objectCount();
        CVDRootObject *selected = firstSelected();
        const int zIndex = page()->getObjects().indexOf(selected);
        const QRectF place = placeOf(selected);
        const float zoomBefore = zoom();
        const int tool = E2E::window()->framework()->getCurrentTool();
        QSignalSpy open(E2E::window(), &CVDMainWindow::menuFileOpenDocumet);
        ModalAnswer answer([function, effect](QWidget *modal) {
            E2E::shot(QStringLiteral("21-") + function);
            if (effect == GuideMade) {
                if (QLineEdit *position = modal->findChild<QLineEdit *>())
                    position->setText(QStringLiteral("100"));
                ModalAnswer::clickButton(QStringLiteral("Confirm"))(modal);
            } else {
                modal->close();
            }
        });
        QTRY_VERIFY(E2E::window()->isActiveWindow());
        press(function);

        switch (Effect(effect)) {
        case NewBlankImage:
            QTRY_COMPARE(objectCount(), count + 1);
            // Two more to sort and to move.
            press(function);
            press(function);
            QTRY_COMPARE(objectCount(), count + 3);
            break;
        case AllSelected:
            QTRY_COMPARE(page()->getSelectedObjects().size(), count);
            break;
        case OneMore:
            QTRY_COMPARE(objectCount(), count + 1);
            break;
        case OneFewer:
            QTRY_COMPARE(objectCount(), count - 1);
            break;
        case ObjectHidden:
            QVERIFY(selected);
            QTRY_VERIFY(!selected->isShowContent());
            press(function);
            QTRY_VERIFY(selected->isShowContent());
            break;
        case ToTop:
            QTRY_COMPARE(page()->getObjects().indexOf(selected), count - 1);
            break;
        case OneDown:
            QTRY_COMPARE(page()->getObjects().indexOf(selected), zIndex - 1);
            break;
        case ToBottom:
            QTRY_COMPARE(page()->getObjects().indexOf(selected), 0);
            break;
        case OneUp:
            QTRY_COMPARE(page()->getObjects().indexOf(selected), zIndex + 1);
            break;
        case MovedRight:
            QTRY_VERIFY(placeOf(selected).x() > place.x());
            break;
        case MovedLeft:
            QTRY_VERIFY(placeOf(selected).x() < place.x());
            break;
        case MovedUp:
            QTRY_VERIFY(placeOf(selected).y() < place.y());
            break;
        case MovedDown:
            QTRY_VERIFY(placeOf(selected).y() > place.y());
            break;
        case ColorLevels:
            QTRY_VERIFY(isShown(QStringLiteral("colorLevelPage")));
            E2E::shot(QStringLiteral("21-") + function);
            E2E::real::key(Qt::Key_Escape);
            QTRY_VERIFY(!E2E::item(QStringLiteral("colorLevelPage")));
            break;
        case WholePage:
            QTRY_VERIFY(!qFuzzyCompare(zoom(), 1.0f));
            break;
        case ActualSize:
            QTRY_COMPARE(zoom(), 1.0f);
            break;
        case ZoomedIn:
            QTRY_VERIFY(zoom() > zoomBefore);
            break;
        case ZoomedOut:
            QTRY_VERIFY(zoom() < zoomBefore);
            break;
        case GuideMade:
            QTRY_COMPARE(answer.seen().size(), 1);
            QTRY_COMPARE(guides()->guides().size(), 1);
            break;
        case GuidesLocked:
            QTRY_VERIFY(guides()->isAllLocked());
            break;
        case GuidesHidden:
            QTRY_VERIFY(guides()->isAllHidden());
            break;
        case GuidesRemoved:
            QTRY_VERIFY(guides()->guides().isEmpty());
            break;
        case SaveDialog:
            QTRY_COMPARE(answer.seen().size(), 1);
            QVERIFY2(answer.seen().first().startsWith(QStringLiteral("QFileDialog")), qPrintable(answer.seen().first()));
            break;
        case NoVisibleChange:
        case NotOnThisPage:
        case NoActionInTheParts:
            QTest::qWait(300);
            QCOMPARE(objectCount(), count);
            QCOMPARE(E2E::window()->framework()->getCurrentTool(), tool);
            QCOMPARE(zoom(), zoomBefore);
            QCOMPARE(open.count(), 0);
            QVERIFY2(answer.seen().isEmpty(), qPrintable(answer.seen().join(QLatin1Char('\n'))));
            break;
        case NewImageDialog:
        case OpenFileDialog:
            QFAIL("a home page row");
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    void quitAsksForTheChangedDocument()
    {
        BoxAnswerer answer("cancelButton");
        press(QStringLiteral("FUNC_QUIT"));
        QTRY_COMPARE(answer.texts.size(), 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(E2E::window()->isVisible());
    }

    // Ctrl+W asks too; No closes the document without saving and shows the home page.
    void ctrlWClosesTheChangedDocumentAfterTheQuestion()
    {
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(document && document->isModified());
        {
            BoxAnswerer cancel("cancelButton");
            E2E::real::key(Qt::Key_W, Qt::ControlModifier);
            QTRY_COMPARE(cancel.texts.size(), 1);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(E2E::window()->framework()->getCurrentDocument(), document);
        }

        BoxAnswerer no("secondaryButton");
        E2E::real::key(Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(no.texts.size(), 1);
        QTRY_VERIFY(isShown(QStringLiteral("homeNewCanvas")));
        E2E::shot(QStringLiteral("22-ctrl-w-home"));
    }
};

// The text tools and the canvas cutting, with a person's keys and clicks.
class TextTest : public KeyboardTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // By keyboard alone, with or without a window manager.
        newCanvasByKeyboard();
        E2E::real::key(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(E2E::window()->framework()->getViewZoom(), 1.0f);
    }

    void textToolTypesAtTheClick()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolText")));
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Text));
        const QPointF scenePoint = page()->getPageRect().topLeft() + QPointF(200, 150);
        const QPoint at = windowPoint(scenePoint);
        E2E::real::click(at);
        QTRY_VERIFY(firstOfType(ObjectType::Text));
        CVDRootObject *text = firstOfType(ObjectType::Text);
        // Letters that are tool keys elsewhere (W, E, C) go into the text.
        E2E::real::type(TypedWords);
        QTRY_COMPARE(textOf(text), TypedWords);
        QCOMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Text));
        QVERIFY(!page()->isCanvasCutting());
        const QRectF place = text->getRotateObjPos();
        QVERIFY2(qAbs(place.left() - scenePoint.x()) < NearClick && qAbs(place.top() - scenePoint.y()) < NearClick,
                 qPrintable(QStringLiteral("text at %1,%2").arg(place.left()).arg(place.top())));
        E2E::shot(QStringLiteral("30-text-typed"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!page()->getEditingObject());
        QCOMPARE(textOf(text), TypedWords);
        QVERIFY(text->isShowContent());
        QTRY_VERIFY(paintedNear(windowPoint(place.center()), 6));
        E2E::shot(QStringLiteral("31-text-after-escape"));
    }

    void artTextTypesIntoTheNewArtText()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolArtText")));
        QTRY_COMPARE(countOfType(int(ObjectType::ArtText)), 1);
        // A second press keeps the one placeholder.
        QVERIFY(E2E::real::click(QStringLiteral("toolArtText")));
        QTest::qWait(200);
        QCOMPARE(countOfType(int(ObjectType::ArtText)), 1);
        CVDRootObject *art = firstOfType(ObjectType::ArtText);
        E2E::real::type(TypedWords);
        QTRY_COMPARE(textOf(art), TypedWords);
        QVERIFY(!page()->isCanvasCutting());
        E2E::shot(QStringLiteral("32-art-text-typed"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!page()->getEditingObject());
        // After the typing ends, letters are tool keys again: V picks the select tool.
        E2E::real::key(Qt::Key_V);
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        QCOMPARE(textOf(art), TypedWords);
        QVERIFY(art->isShowContent());
        E2E::shot(QStringLiteral("33-art-text-after-escape"));
    }

    void canvasCuttingLeavesWithoutACut_data()
    {
        QTest::addColumn<QString>("enter");
        QTest::addColumn<QString>("leave");
        QTest::newRow("C, then Escape") << "key" << "escape";
        QTest::newRow("button, then Cancel") << "button" << "cancel";
        QTest::newRow("C, then another tool") << "key" << "tool";
    }

    void canvasCuttingLeavesWithoutACut()
    {
        QFETCH(QString, enter);
        QFETCH(QString, leave);
        const QSizeF size = page()->getPageSize();
        const int count = objectCount();
        // The canvas has the keyboard, as after a person's click on an empty corner of it.
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        E2E::real::click(windowPoint(page()->getPageRect().bottomRight() - QPointF(20, 20)));
        if (enter == QLatin1String("key"))
            E2E::real::key(Qt::Key_C);
        else
            QVERIFY(E2E::real::click(QStringLiteral("topCrop")));
        QTRY_VERIFY(page()->isCanvasCutting());
        QVERIFY(E2E::waitForItem(QStringLiteral("cuttingCancel")));
        QVERIFY(E2E::waitForItem(QStringLiteral("cuttingCut")));
        E2E::shot(QStringLiteral("34-cutting-") + enter);
        if (leave == QLatin1String("escape"))
            E2E::real::key(Qt::Key_Escape);
        else if (leave == QLatin1String("cancel"))
            QVERIFY(E2E::real::click(QStringLiteral("cuttingCancel")));
        else
            QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_VERIFY(!page()->isCanvasCutting());
        QTRY_VERIFY(!E2E::item(QStringLiteral("cuttingCancel")));
        QCOMPARE(page()->getPageSize(), size);
        QCOMPARE(objectCount(), count);
        // The tool keys work again.
        E2E::real::key(Qt::Key_V);
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
    }
};

// The tool keys and the tools a person reaches right after painting, by keys and clicks
// through the X server.
class ToolsTest : public KeyboardTest
{
    Q_OBJECT

    static int tool() { return E2E::window()->framework()->getCurrentTool(); }

    static QPoint at(int dx, int dy) { return canvasCentre() + QPoint(dx, dy); }

    // A band across the canvas with the brush, chosen by its key.
    static void paintBand(int dy)
    {
        E2E::real::key(Qt::Key_B);
        QTRY_COMPARE(tool(), int(ToolCode::Brush));
        E2E::real::drag(at(-150, dy), at(150, dy));
        QTRY_VERIFY(paintedNear(at(0, dy), 2));
    }

    // Dark rows across the band at a column of the screen.
    static int bandWidth(const QPoint &middle)
    {
        const QImage screen = E2E::grabScreen();
        int count = 0;
        for (int dy = -80; dy <= 80; ++dy)
            count += qGray(E2E::pixelAt(screen, middle + QPoint(0, dy)).rgb()) < 128;
        return count;
    }

    static QVariant brushSizeShown()
    {
        QQuickItem *slider = E2E::item(QStringLiteral("painterSize"));
        return slider ? QVariant(qRound(slider->property("value").toDouble())) : QVariant();
    }

private slots:
    void initTestCase()
    {
        newCanvasByKeyboard();
        E2E::real::key(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(zoom(), 1.0f);
    }

    // [ and ] step from the size the bar shows; the bar, its readout and the strokes follow.
    void bracketsStepTheShownBrushSize()
    {
        E2E::real::key(Qt::Key_B);
        QTRY_VERIFY(isChecked(QStringLiteral("toolBrush")));
        QVERIFY(E2E::waitForItem(QStringLiteral("painterSize")));
        QTRY_COMPARE(brushSizeShown(), QVariant(75));
        E2E::real::drag(at(-150, -250), at(150, -250));
        QTRY_VERIFY(paintedNear(at(0, -250), 2));
        const int shownSizeWidth = bandWidth(at(0, -250));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!paintedNear(at(0, -250), 2));
        E2E::real::key(Qt::Key_BracketRight);
        QTRY_COMPARE(brushSizeShown(), QVariant(85));
        E2E::real::key(Qt::Key_BracketLeft);
        E2E::real::key(Qt::Key_BracketLeft);
        QTRY_COMPARE(brushSizeShown(), QVariant(65));
        QCOMPARE(E2E::itemText(QStringLiteral("painterSizeValue")), QStringLiteral("65"));
        QCOMPARE(qRound(E2E::window()->getParamForPainter().value(QStringLiteral("radius")).toDouble()), 65);
        E2E::real::drag(at(-150, -250), at(150, -250));
        QTRY_VERIFY(paintedNear(at(0, -250), 2));
        // A little narrower than the band at 75, nowhere near a hairline.
        const int width = bandWidth(at(0, -250));
        QVERIFY2(width < shownSizeWidth && width * 75 >= shownSizeWidth * 65 - 75 * 3,
                 qPrintable(QStringLiteral("%1 at 65, %2 at 75").arg(width).arg(shownSizeWidth)));
        E2E::shot(QStringLiteral("40-brush-size-65"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!paintedNear(at(0, -250), 2));
        // Below 50 the steps are 5 wide.
        for (int i = 0; i < 6; ++i)
            E2E::real::key(Qt::Key_BracketLeft);
        QTRY_COMPARE(brushSizeShown(), QVariant(25));
    }

    // The loupe zooms at a click; the brush chosen next paints and zooms no more.
    void brushAfterTheLoupePaints()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolLoupe")));
        QTRY_VERIFY(isChecked(QStringLiteral("toolLoupe")));
        const float before = zoom();
        E2E::real::click(at(200, 200));
        QTRY_VERIFY(zoom() > before);
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(tool(), int(ToolCode::Brush));
        const float zoomed = zoom();
        QVERIFY(!paintedNear(at(0, 0), 2));
        E2E::real::drag(at(-100, 0), at(100, 0));
        QTRY_VERIFY(paintedNear(at(0, 0), 2));
        QCOMPARE(zoom(), zoomed);
        E2E::shot(QStringLiteral("43-brush-after-loupe"));
        E2E::real::key(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(zoom(), 1.0f);
    }

    // Right after a stroke on the only layer, each tool takes that layer: no box asks for
    // an image, and the key or button chooses the tool.
    void toolsRightAfterPainting_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("engineTool");
        QTest::newRow("E") << int(Qt::Key_E) << "toolEraser" << int(ToolCode::Eraser);
        QTest::newRow("eraser button") << 0 << "toolEraser" << int(ToolCode::Eraser);
        QTest::newRow("G") << int(Qt::Key_G) << "toolBucket" << int(ToolCode::Selection);
        QTest::newRow("bucket button") << 0 << "toolBucket" << int(ToolCode::Selection);
        QTest::newRow("T") << int(Qt::Key_T) << "toolText" << int(ToolCode::Text);
        QTest::newRow("V") << int(Qt::Key_V) << "toolSelect" << int(ToolCode::Select);
        QTest::newRow("Z") << int(Qt::Key_Z) << "toolLoupe" << -1;
        QTest::newRow("B") << int(Qt::Key_B) << "toolBrush" << int(ToolCode::Brush);
        QTest::newRow("magic wand button") << 0 << "tool_lasso" << int(ToolCode::Selection);
        QTest::newRow("AI magic pen button") << 0 << "toolAiMagicPen" << int(ToolCode::AiMagicPen);
        QTest::newRow("W") << int(Qt::Key_W) << "toolAiMagicPen" << int(ToolCode::AiMagicPen);
    }

    void toolsRightAfterPainting()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(int, engineTool);
        static int band = 0;
        paintBand(-200 + 45 * (band++ % 9));
        if (QTest::currentTestFailed())
            return;
        ModalAnswer answer(ModalAnswer::escape());
        if (key)
            E2E::real::key(key);
        else
            QVERIFY(E2E::real::click(button));
        QTRY_VERIFY(isChecked(button));
        if (engineTool >= 0)
            QTRY_COMPARE(tool(), engineTool);
        QTest::qWait(300);
        E2E::shot(QStringLiteral("41-after-painting-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(answer.seen().isEmpty(), qPrintable(answer.seen().join(QLatin1Char('\n'))));
        QVERIFY(isChecked(button));
        // The pen's own bar covers the window until it is closed.
        if (engineTool == ToolCode::AiMagicPen) {
            QVERIFY(E2E::real::click(QStringLiteral("aiMagicPenClose")));
            QTRY_VERIFY(!E2E::item(QStringLiteral("aiMagicPenDialog")));
        }
    }

    void eraserKeyErasesTheLayerJustPainted()
    {
        paintBand(100);
        if (QTest::currentTestFailed())
            return;
        E2E::real::key(Qt::Key_E);
        QTRY_COMPARE(tool(), int(ToolCode::Eraser));
        E2E::real::drag(at(0, 40), at(0, 160));
        QTRY_VERIFY(!paintedNear(at(0, 100), 2));
        QVERIFY(paintedNear(at(-100, 100), 2));
        E2E::shot(QStringLiteral("42-erased-gap"));
    }

    // The button that says "Lasso selection" draws a lasso: a loop round an empty part of
    // the page selects what it encloses.
    void lassoDrawnAroundAnEmptyAreaSelectsItsInside()
    {
        QString lasso;
        for (const char *name : {"tool_selection", "tool_lasso", "tool_polygon"}) {
            QQuickItem *button = E2E::item(QLatin1String(name));
            if (button && button->property("tip").toString() == QLatin1String("Lasso selection"))
                lasso = QLatin1String(name);
        }
        QVERIFY(!lasso.isEmpty());
        QVERIFY(E2E::real::click(lasso));
        QTRY_COMPARE(tool(), int(ToolCode::Selection));
        constexpr int Side = 100;
        const QPoint corner = at(200, -180);
        E2E::real::press(corner);
        for (const QPoint &step : {QPoint(Side / 2, 0), QPoint(Side, 0), QPoint(Side, Side / 2), QPoint(Side, Side),
                                   QPoint(Side / 2, Side), QPoint(0, Side), QPoint(0, Side / 2), QPoint(0, 2)})
            E2E::real::moveTo(corner + step);
        E2E::real::release();
        QTRY_VERIFY(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt() > 0);
        const int pixels = E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt();
        QVERIFY2(pixels <= Side * Side + 4 * Side, qPrintable(QString::number(pixels)));
        QVERIFY2(pixels >= Side * Side / 2, qPrintable(QString::number(pixels)));
        E2E::shot(QStringLiteral("45-lasso"));
        E2E::real::key(Qt::Key_D, Qt::ControlModifier);
    }

    // The bucket chosen while a pen stroke is selected: the stroke keeps its shape and the
    // bucket becomes the tool.
    void bucketWithAPenStrokeSelected()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolPen")));
        QTRY_COMPARE(tool(), int(ToolCode::Pen));
        const int count = objectCount();
        E2E::real::drag(at(180, 60), at(320, 200));
        QTRY_COMPARE(objectCount(), count + 1);
        QTRY_VERIFY(paintedNear(at(250, 130), 2));
        BoxAnswerer answer("primaryButton");
        QVERIFY(E2E::real::click(QStringLiteral("toolBucket")));
        QTRY_VERIFY(isChecked(QStringLiteral("toolBucket")));
        QTRY_COMPARE(tool(), int(ToolCode::Selection));
        QTest::qWait(500);
        E2E::shot(QStringLiteral("46-bucket-on-pen-stroke"));
        // Inside the stroke's frame, away from the stroke, the page stays white.
        QVERIFY(paintedNear(at(250, 130), 2));
        QVERIFY(!paintedNear(at(300, 80), 4));
        QVERIFY(!paintedNear(at(200, 180), 4));
        QVERIFY2(answer.texts.size() <= 1, qPrintable(answer.texts.join(QLatin1Char('\n'))));
    }

    // A stroke the person will not have turned into a picture: the bucket stays the tool and
    // says why the stroke is left unfilled; a click beside it then fills there.
    void bucketOnAStrokeAnsweredNo()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolPen")));
        QTRY_COMPARE(tool(), int(ToolCode::Pen));
        const int count = objectCount();
        E2E::real::drag(at(180, -60), at(320, 20));
        QTRY_COMPARE(objectCount(), count + 1);
        BoxAnswerer answer("secondaryButton");
        QVERIFY(E2E::real::click(QStringLiteral("toolBucket")));
        QTRY_VERIFY(isShown(QStringLiteral("pageTipsText")));
        QCOMPARE(E2E::itemText(QStringLiteral("pageTipsText")),
                 QStringLiteral("The bucket fills pictures only: the selected object was left unfilled."));
        QVERIFY(isChecked(QStringLiteral("toolBucket")));
        QCOMPARE(tool(), int(ToolCode::Selection));
        QVERIFY(E2E::window()->isPaintBucketActive());
        QCOMPARE(answer.texts.size(), 1);
        QCOMPARE(objectCount(), count + 1);
        E2E::shot(QStringLiteral("46b-bucket-refused-on-stroke"));

        // The click fills what lies under it instead of offering the page's colour.
        const QPoint spot = at(250, -120);
        QVERIFY(!paintedNear(spot, 2));
        E2E::real::click(spot);
        QTRY_VERIFY(paintedNear(spot, 0));
        QVERIFY(!E2E::item(QStringLiteral("colorSelectorConfirm")));
        QVERIFY(isChecked(QStringLiteral("toolBucket")));
        E2E::shot(QStringLiteral("46c-bucket-filled-beside-stroke"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!paintedNear(spot, 2));
        QCOMPARE(answer.texts.size(), 1);
        // The stroke is no longer the chosen object in the next case.
        E2E::real::key(Qt::Key_V);
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        E2E::real::click(spot);
        QTRY_VERIFY(firstSelected() && firstSelected()->GetType() == ObjectType::Image);
    }

    // Delete with a selection region clears its pixels, in one undo step; the layer stays.
    void deleteClearsTheSelectedPixels()
    {
        paintBand(230);
        if (QTest::currentTestFailed())
            return;
        const int count = objectCount();
        QVERIFY(E2E::real::click(QStringLiteral("tool_selection")));
        QTRY_COMPARE(tool(), int(ToolCode::Selection));
        E2E::real::drag(at(-40, 190), at(40, 270));
        QTRY_VERIFY(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt() > 0);
        E2E::real::key(Qt::Key_Delete);
        QTRY_VERIFY(!paintedNear(at(0, 230), 2));
        QVERIFY(paintedNear(at(-100, 230), 2));
        QCOMPARE(objectCount(), count);
        E2E::shot(QStringLiteral("44-delete-in-selection"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(paintedNear(at(0, 230), 2));
        QCOMPARE(objectCount(), count);
        E2E::real::key(Qt::Key_D, Qt::ControlModifier);
    }

    // Deform while the art text just typed is shown selected takes it, once it is a picture.
    void deformTakesTheArtTextShownSelected()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolArtText")));
        QTRY_COMPARE(countOfType(int(ObjectType::ArtText)), 1);
        E2E::real::type(QStringLiteral("Art"));
        QTRY_COMPARE(textOf(firstOfType(ObjectType::ArtText)), QStringLiteral("Art"));
        const int pictures = countOfType(ObjectType::Image);
        BoxAnswerer answer("primaryButton");
        QVERIFY(E2E::real::click(QStringLiteral("toolDeform")));
        QTRY_VERIFY(isChecked(QStringLiteral("toolDeform")));
        QTRY_COMPARE(countOfType(ObjectType::Image), pictures + 1);
        QCOMPARE(countOfType(int(ObjectType::ArtText)), 0);
        E2E::shot(QStringLiteral("47-deform-art-text"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(answer.texts.filter(QStringLiteral("Please select an object first.")).isEmpty(),
                 qPrintable(answer.texts.join(QLatin1Char('\n'))));
        QCOMPARE(answer.texts.size(), 1);
        E2E::real::key(Qt::Key_V);
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        E2E::shot(QStringLiteral("47b-after-v"));
    }

    // Ctrl+N and Ctrl+O work while editing as on the home page.
    void ctrlNAndCtrlOOnTheEditingPage()
    {
        E2E::real::key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(isShown(QStringLiteral("newImagePanel")));
        E2E::shot(QStringLiteral("48-ctrl-n-editing"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!E2E::item(QStringLiteral("newImagePanel")));

        QSignalSpy open(E2E::window(), &CVDMainWindow::menuFileOpenDocumet);
        ModalAnswer answer([](QWidget *modal) {
            E2E::shot(QStringLiteral("49-ctrl-o-editing"));
            modal->close();
        });
        E2E::real::key(Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(open.count(), 1);
        QTRY_VERIFY(!answer.seen().filter(QStringLiteral("QFileDialog")).isEmpty());
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // A click on the right panel leaves the keys with the canvas: the tool keys work at once.
    void toolKeysAfterAClickOnTheRightPanel_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("engineTool");
        // Whether a field of the panel had the keys before (the canvas size's width, clicked into).
        QTest::addColumn<bool>("fieldFirst");
        QTest::newRow("Layers tab, B") << "rightTabLayers" << int(Qt::Key_B) << int(ToolCode::Brush) << false;
        QTest::newRow("Layers tab, E") << "rightTabLayers" << int(Qt::Key_E) << int(ToolCode::Eraser) << false;
        QTest::newRow("Properties tab, B") << "rightTabProperties" << int(Qt::Key_B) << int(ToolCode::Brush) << false;
        QTest::newRow("field, Layers tab, B") << "rightTabLayers" << int(Qt::Key_B) << int(ToolCode::Brush) << true;
        QTest::newRow("field, Properties tab, B") << "rightTabProperties" << int(Qt::Key_B) << int(ToolCode::Brush)
                                                  << true;
    }

    void toolKeysAfterAClickOnTheRightPanel()
    {
        QFETCH(QString, target);
        QFETCH(int, key);
        QFETCH(int, engineTool);
        QFETCH(bool, fieldFirst);
        // The stroke the eraser takes, left selected by the brush; for B another tool first.
        paintBand(-200);
        if (QTest::currentTestFailed())
            return;
        if (engineTool == ToolCode::Brush) {
            E2E::real::key(Qt::Key_V);
            QTRY_COMPARE(tool(), int(ToolCode::Select));
        }
        if (fieldFirst) {
            QVERIFY(E2E::real::click(QStringLiteral("topCanvas")));
            QQuickItem *field = E2E::waitForShown(QStringLiteral("canvasWidthField"));
            QVERIFY(field);
            E2E::real::click(E2E::windowRect(field).center());
        }
        QQuickItem *clicked = E2E::waitForShown(target);
        QVERIFY(clicked);
        E2E::real::click(E2E::windowRect(clicked).center());
        QQuickItem *panel = E2E::waitForShown(QStringLiteral("rightPanel"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->property("tab").toString(), target == QLatin1String("rightTabLayers")
                                                            ? QStringLiteral("layers") : QStringLiteral("properties"));
        const QString widthShown = E2E::itemText(QStringLiteral("canvasWidthField"));
        ModalAnswer answer(ModalAnswer::escape());
        E2E::real::key(key);
        QTRY_COMPARE(tool(), engineTool);
        QCOMPARE(E2E::itemText(QStringLiteral("canvasWidthField")), widthShown);
        E2E::shot(QStringLiteral("46-keys-after-panel-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(answer.seen().isEmpty(), qPrintable(answer.seen().join(QLatin1Char('\n'))));
    }

    // Typing a canvas size keeps the keys in its field until Enter applies it; Ctrl+Z then
    // undoes that step, not the field's text.
    void ctrlZAfterEditingTheCanvasSizeUndoesTheStep()
    {
        E2E::real::key(Qt::Key_V);
        QTRY_COMPARE(tool(), int(ToolCode::Select));
        QVERIFY(E2E::real::click(QStringLiteral("topCanvas")));
        QQuickItem *field = E2E::waitForShown(QStringLiteral("canvasWidthField"));
        QVERIFY(field);
        const QSizeF before = page()->getPageSize();
        const int wider = int(before.width()) + 120;
        E2E::real::click(E2E::windowRect(field).center());
        E2E::real::key(Qt::Key_A, Qt::ControlModifier);
        E2E::real::type(QString::number(wider));
        QTRY_COMPARE(field->property("text").toString(), QString::number(wider));
        E2E::real::key(Qt::Key_Return);
        QTRY_COMPARE(int(page()->getPageSize().width()), wider);
        E2E::shot(QStringLiteral("47-canvas-size-typed"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(page()->getPageSize(), before);
        QTRY_COMPARE(field->property("text").toString(), QString::number(int(before.width())));
        E2E::shot(QStringLiteral("48-canvas-size-undone"));
        // The tool keys work again too; the view goes back to 100 %, where the rows measure.
        E2E::real::key(Qt::Key_B);
        QTRY_COMPARE(tool(), int(ToolCode::Brush));
        E2E::real::key(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(zoom(), 1.0f);
    }

    // The bucket chosen on a canvas with no layer offers the page's colour beside it, and the
    // bucket stays the tool. The offer goes as the person moves on: with a click on the page,
    // which the bucket takes, or with the next tool, chosen by its key.
    void bucketWithNoLayerOffersThePageColour()
    {
        newCanvasByKeyboard();
        QTRY_COMPARE(E2E::window()->GetCurrentPage()->getObjects().size(), 0);
        ModalAnswer answer(ModalAnswer::escape());
        const auto pageColour = [] {
            const CPageBgProp *background = E2E::window()->GetCurrentPage()->getBackground();
            return background ? background->color() : QColor();
        };
        QVERIFY(E2E::real::click(QStringLiteral("toolBucket")));
        QTRY_VERIFY(isChecked(QStringLiteral("toolBucket")));
        QTRY_VERIFY(isShown(QStringLiteral("colorSelectorConfirm")));
        QVERIFY(E2E::window()->isPaintBucketActive());
        E2E::shot(QStringLiteral("50-bucket-offers-the-page-colour"));

        QVERIFY(!paintedNear(canvasCentre(), 2));
        E2E::real::click(canvasCentre());
        QTRY_VERIFY(!E2E::item(QStringLiteral("colorSelectorConfirm")));
        QTRY_VERIFY(paintedNear(canvasCentre(), 0));
        QVERIFY(isChecked(QStringLiteral("toolBucket")));
        QVERIFY(E2E::window()->isPaintBucketActive());
        E2E::shot(QStringLiteral("50b-offer-goes-with-a-click-on-the-page"));

        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        const QColor before = pageColour();
        QVERIFY(E2E::real::click(QStringLiteral("toolBucket")));
        QTRY_VERIFY(isShown(QStringLiteral("colorSelectorConfirm")));
        E2E::real::key(Qt::Key_V);
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("colorSelectorConfirm")));
        QCOMPARE(pageColour(), before);
        E2E::shot(QStringLiteral("50c-offer-goes-with-the-next-tool"));
        QVERIFY2(answer.seen().isEmpty(), qPrintable(answer.seen().join(QLatin1Char('\n'))));
    }
};

namespace {

bool runPhase(const QString &phase)
{
    const E2E::PhaseEnd end = E2E::runInPhase(PhaseVariable, phase, -1);
    if (!end.succeeded()) {
        qCritical("keyboard end-to-end: the %s start failed (exit code %d)", qPrintable(phase), end.exitCode);
        return false;
    }
    return true;
}

// The log ends as a shutdown ends: "CApplication exit" once the workers stopped, the
// window's own closing lines, then "CApplication finish".
bool logEnded()
{
    QFile log(applicationLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    if (lines.isEmpty() || !lines.last().endsWith(">>CApplication finish"))
        return false;
    for (int i = lines.size() - 2; i >= 0; --i) {
        if (lines.at(i).endsWith(">>CApplication exit"))
            return true;
        if (lines.at(i).contains("CPeMaterialManage") || lines.at(i).contains("CApplication"))
            return false;
    }
    return false;
}

// Runs the starts one after the other; every start must end with exit code 0 and a log
// that ends as an ordinary shutdown ends.
int runPhases(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool kiosk = qEnvironmentVariable(SessionVariable) == KioskSession;
    const QStringList phases = kiosk ? QStringList{LoginPhase} : QStringList{LoginPhase, RestartPhase, TablePhase};
    if (kiosk ? E2E::real::windowManagerRunning() : !E2E::real::waitForWindowManager(E2E::StepTimeoutMs)) {
        qCritical("keyboard end-to-end: the session has the wrong window manager state");
        return 1;
    }
    for (const QString &phase : phases) {
        if (!runPhase(phase))
            return 1;
        if (!logEnded()) {
            qCritical("keyboard end-to-end: the %s start's log does not end with \"CApplication exit\", \"CApplication finish\"",
                      qPrintable(phase));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString phase = QString::fromLocal8Bit(qgetenv(PhaseVariable));
    if (phase.isEmpty())
        return runPhases(argc, argv);
    E2E::keepLoginPage(phase == LoginPhase);
    const bool kiosk = qEnvironmentVariable(SessionVariable) == KioskSession;
    // Checks that need no fresh start follow others in theirs: the recording and the kiosk's
    // text tools the login page's, the text and tool checks the table, which ends on the home
    // page as a start begins.
    if (phase == LoginPhase)
        return E2E::runInOrder(argc, argv,
                               {[] { return static_cast<QObject *>(new LoginTest); },
                                [kiosk]() -> QObject * {
                                    if (kiosk)
                                        return new TextTest;
                                    return new RecordTest;
                                }});
    if (phase == TablePhase)
        return E2E::runInOrder(argc, argv,
                               {[] { return static_cast<QObject *>(new TableTest); },
                                [] { return static_cast<QObject *>(new TextTest); },
                                [] { return static_cast<QObject *>(new ToolsTest); }});
    return E2E::run(argc, argv, [] { return new PersonTest; });
}

#include "tst_keyboard.moc"
