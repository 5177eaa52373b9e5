// New documents from the new-image dialog, the header's document rows, switching between
// documents and closing them, and the colour settings with the profiles they give
// documents, in the running application.
#include "../support/IccFixtures.h"
#include "BoxCloser.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "FileDialogs.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDTranslator.h"
#include "CVdColorspaceManager.h"
#include "CVdColorspaceUIControl.h"
#include "DialogPages.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The grey expected beside a page. It is compared as an exact colour value, so a change of the
// canvas background has to be made here too.
const QColor OffPage(47, 47, 47);
// The page colour of the second document, the same value as the "#3366CC" typed into the dialog,
// and the fill of the PNG pictures made later. A pixel that differs from it on those pages counts
// as painted.
const QColor SecondColour(0x33, 0x66, 0xCC);

// Replaces a dialog field's text the way a user does: click, select all, type.
void typeInto(const QString &objectName, const QString &text)
{
    // Keys go to the active window, as a user's do.
    E2E::window()->activateWindow();
    // The QtTest macros return from the function they stand in. A failure here ends this helper
    // and marks the case as failed, but the caller goes on with its next line.
    QTRY_VERIFY(E2E::window()->isActiveWindow());
    QVERIFY(E2E::click(objectName));
    // Selecting everything first lets the typed text replace the field's old value instead of
    // being added to it.
    E2E::key(Qt::Key_A, Qt::ControlModifier);
    // For digits and Latin letters Qt's key codes equal the upper-case character codes, so "c" is
    // sent as 0x43, which is Qt::Key_C, and "8" as 0x38, Qt::Key_8. The number sign needs its own
    // branch because it is sent with Shift.
    for (const QChar c : text) {
        if (c == QLatin1Char('#'))
            E2E::key(Qt::Key_NumberSign, Qt::ShiftModifier);
        else
            E2E::key(c.toUpper().unicode());
    }
}

// An item that does not exist and one that exists but is hidden give the same false, so callers
// can wait for either way of closing a panel. QQuickItem::isVisible also takes hidden parents into
// account.
bool shown(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    return item && item->isVisible();
}

// Counts the document rows on show by asking for headerDocument0 to headerDocument19. Rows beyond
// 20, or not on show at the moment, are left out, so this suits cases with few documents; the tab
// strip case reads the strip's own count instead.
int openViews()
{
    int count = 0;
    for (int i = 0; i < 20; ++i)
        count += shown(QStringLiteral("headerDocument%1").arg(i)) ? 1 : 0;
    return count;
}

// The base name of a document made without a name, taken from the application's translations so
// that the caption checks hold in whatever language runs. The second argument is the text to fall
// back on.
QString unnamed()
{
    return CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_USER_NULL_IMAGENAME"), QStringLiteral("unnamed"));
}

// Measured afresh at each call, in the window coordinates that the mouse and pixel helpers are
// given. The item has to exist by then.
QRect canvasRect()
{
    return E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
}

// The colour channels a JPEG declares in its frame header; 0 when there is none.
int jpegChannels(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    // Starts at 2 to step over the two-byte start-of-image marker, then goes from segment to
    // segment. The bound keeps the furthest byte read below, at + 9, inside the data, so a
    // truncated file ends the loop and gives 0.
    for (int at = 2; at + 9 < bytes.size();) {
        // A segment has to begin with 0xFF. Anything else means the walk is no longer on a segment
        // boundary, and reading on would give a chance number.
        if (uchar(bytes[at]) != 0xFF)
            return 0;
        const uchar marker = uchar(bytes[at + 1]);
        // C0 to C2 are the baseline, extended and progressive frame headers. After the marker come
        // two bytes of length, one of precision, two of height and two of width, which puts the
        // channel count at offset 9: 3 for the usual colour JPEG, 4 for CMYK.
        if (marker >= 0xC0 && marker <= 0xC2)
            return uchar(bytes[at + 9]);
        // The big-endian length counts its own two bytes but not the two marker bytes, hence the
        // extra 2. A segment at offset 2 with length bytes 00 10 is 16 long, so the next one
        // starts at 2 + 2 + 16 = 20.
        at += 2 + (uchar(bytes[at + 2]) << 8 | uchar(bytes[at + 3]));
    }
    return 0;
}

// The zoom a readout names, in percent; -1 for a named zoom ("Fit on screen").
double zoomPercent(const QString &text)
{
    bool ok = false;
    // Works on a copy because QString::remove changes the string in place. "150%" becomes "150"
    // and gives 150.
    const double value = QString(text).remove(QLatin1Char('%')).toDouble(&ok);
    // Both conditions are needed: a bare "150" parses but has no percent sign, and a name has
    // neither, so each gives -1. No real zoom is negative, so -1 cannot be mistaken for one.
    return text.endsWith(QLatin1Char('%')) && ok ? value : -1.0;
}

// Whether the keyboard is with the item or something inside it.
bool keyboardIn(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    // An item that is not in a window has no focus item to ask for, so that case ends as a null
    // pointer and false.
    QQuickItem *focused = item && item->window() ? item->window()->activeFocusItem() : nullptr;
    // A control often hands the keyboard to a child, such as the text input inside a field, so a
    // focused descendant counts as well as the item itself.
    return focused && (focused == item || item->isAncestorOf(focused));
}

// Tab, as a person presses it, until the item has the keyboard; false when it never does.
bool tabTo(const QString &objectName)
{
    // Bounds the search: 16 presses with up to 500 ms each make about 8 seconds before the item is
    // reported as unreachable.
    constexpr int MostTabs = 16;
    constexpr int KeyWaitMs = 500;
    for (int i = 0; i < MostTabs; ++i) {
        E2E::real::key(Qt::Key_Tab);
        // Waits after each press before sending the next, since a second Tab sent too early would
        // carry the focus past the item. At least one Tab is pressed even if the item has the
        // keyboard already.
        if (QTest::qWaitFor([&objectName] { return keyboardIn(objectName); }, KeyWaitMs))
            return true;
    }
    return false;
}

// The home page, from wherever the case before left the window; false when it never shows.
bool showHome()
{
    // The header's Home is clicked only when the tile is not on show yet. A failed click ends here
    // rather than in a wait that cannot succeed.
    if (!shown(QStringLiteral("homeNewImage")) && !E2E::real::click(QStringLiteral("headerHome")))
        return false;
    // Being visible is not enough for the callers, which go on to click the tile or tab to it, so
    // this waits until it can be clicked.
    return E2E::waitForClickableItem(QStringLiteral("homeNewImage")) != nullptr;
}

// The new-image dialog from the home page by keyboard alone: Tab frames the tile, Return
// opens it.
void openNewImageByKeyboard()
{
    // Leaves the dialog open on success. homeTilesTakeTheKeyboard ends in that state and
    // newImageByKeyboardAlone picks it up there.
    QVERIFY(showHome());
    QVERIFY2(tabTo(QStringLiteral("homeNewImage")), "Tab never reached the New… tile");
    E2E::shot(QStringLiteral("17-home-tab-focus"));
    E2E::real::key(Qt::Key_Return);
    QTRY_VERIFY(shown(QStringLiteral("newImagePanel")));
}

QByteArray shippedProfile(const QString &name)
{
    // Profiles are read from share/colorspace beside the executable. A missing or unreadable file
    // gives an empty array, not an error, so a caller has to check for content where two empty
    // values would compare as equal.
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/share/colorspace/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the file through the header's or the home page's Open, the dialog answered with it.
bool openFile(const QString &path)
{
    // The answer has to be in place before the click, because the click is what brings up the file
    // dialog that asks for it. The path is captured by value, so the answerer does not depend on
    // this call's arguments.
    FileDialogs::setAnswerer([path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, QString()}; });
    // Takes the answerer away on each way out, including the early return, so that a later dialog
    // is not answered with this path.
    const auto noAnswers = qScopeGuard([] { FileDialogs::setAnswerer({}); });
    if (!E2E::real::click(shown(QStringLiteral("headerOpen")) ? QStringLiteral("headerOpen") : QStringLiteral("homeOpen")))
        return false;
    constexpr int OpenWaitMs = 20000;
    return QTest::qWaitFor(
        [path] {
            // Opening counts as done when the document in front has the requested path and its
            // canvas is visible. The path test keeps the document that was in front before from
            // passing as the new one.
            IDocument *document = E2E::window()->framework()->getCurrentDocument();
            return document && document->getFilePath() == path && E2E::window()->getCurrentCanvasView()->isVisible();
        },
        OpenWaitMs);
}

int frontDocument()
{
    // The index the header marks as current. It is the number used in the names headerDocument%1
    // and headerDocumentClose%1, and it can change when a tab before it is closed.
    return E2E::item(QStringLiteral("headerBar"))->property("currentDocument").toInt();
}

} // namespace

// Drives one running application through a chain of cases. QtTest runs the private slots in the
// order they are declared, and the window, its documents and its settings carry over from one to
// the next: the first two make the white and the blue page that the next three switch between and
// close, and a setting turned on in one case is needed by the next. Moving, removing or running a
// case alone can therefore break those after it. Files that outlast a case go into m_dir, which
// lives as long as the test object.
class TestNewDocs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Home, "New…", the values, Confirm.
    void newImage(const QString &shotName, const QString &width, const QString &height, const QString &colour)
    {
        // The home page has to be in front already; this helper does not go there itself. It is
        // declared outside the slots, so QtTest does not run it as a case.
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewImage")));
        QVERIFY(E2E::click(QStringLiteral("homeNewImage")));
        QVERIFY(E2E::waitForItem(QStringLiteral("newImagePanel")));
        typeInto(QStringLiteral("newImageWidth"), width);
        typeInto(QStringLiteral("newImageHeight"), height);
        // An empty colour stands for the white background choice. Any other text is typed into the
        // colour field, as in "#3366CC".
        if (colour.isEmpty()) {
            QVERIFY(E2E::click(QStringLiteral("newImageBgWhite")));
        } else {
            QVERIFY(E2E::click(QStringLiteral("newImageBgColor")));
            // The value field is waited for after the colour choice is clicked, since typing into
            // it needs it to be there.
            QVERIFY(E2E::waitForItem(QStringLiteral("newImageColorValue")));
            typeInto(QStringLiteral("newImageColorValue"), colour);
        }
        E2E::shot(shotName);
        QVERIFY(E2E::click(QStringLiteral("newImageConfirm")));
        // Returning once the panel is gone lets callers look at the canvas without the dialog over
        // it. The document itself may still need a moment, so they wait for its effects.
        QTRY_VERIFY(!shown(QStringLiteral("newImagePanel")));
    }

private slots:
    // QtTest calls this after each case, failed or not.
    void cleanup()
    {
        // A case stopped half way may leave the new-image dialog over the page the next
        // case starts from.
        if (QTest::currentTestFailed() && E2E::window()->checkQmlDialogExists(DialogPages::NewImage))
            E2E::window()->closeDialog(DialogPages::NewImage);
        // QML warnings, such as a binding error, fail a case even when its own checks have passed.
        // The joined texts become the failure message.
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void firstNewImageIsFittedAndListed()
    {
        newImage(QStringLiteral("00-dialog"), QStringLiteral("800"), QStringLiteral("600"), QString());
        CVDMainWindow *window = E2E::window();
        // The canvas has to be visible before its rectangle is measured and its pixels are
        // compared below.
        QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
        QCOMPARE(window->getDocInfo().value(QStringLiteral("docWidth")).toInt(), 800);
        QCOMPARE(window->getDocInfo().value(QStringLiteral("docHeight")).toInt(), 600);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption0")), unnamed());
        const QRect canvas = canvasRect();
        QVERIFY2(E2E::waitForPixel(QStringLiteral("01-first"), canvas.center(), Qt::white), "page centre");
        // A point 24 pixels in from the canvas corner has to show the surround. With white in the
        // centre, this shows that the page was fitted with room around it rather than filling the
        // canvas.
        QVERIFY2(E2E::waitForPixel(QStringLiteral("01-first"), canvas.bottomRight() - QPoint(24, 24), OffPage),
                 "off the page");
    }

    void secondNewImageIsListedAndShown()
    {
        // newImage starts from the home page's tile, and the case before ended on the canvas.
        QVERIFY(E2E::click(QStringLiteral("headerHome")));
        newImage(QStringLiteral("02-dialog"), QStringLiteral("400"), QStringLiteral("300"), QStringLiteral("#3366CC"));
        // The first document holds the plain name, so the second gets the same name with " 1"
        // after it. Its row comes after the first one's, at index 1.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption1")), unnamed() + QStringLiteral(" 1"));
        QCOMPARE(openViews(), 2);
        QVERIFY2(E2E::waitForPixel(QStringLiteral("02-second"), canvasRect().center(), SecondColour), "second page");
    }

    void clickingARowShowsItsDocument()
    {
        QVERIFY(E2E::click(QStringLiteral("headerDocument0")));
        // The two pages have different colours and widths, so white in the centre together with a
        // width of 800 can only be the first document, on the canvas as well as in the window's
        // information.
        QVERIFY2(E2E::waitForPixel(QStringLiteral("03-switched"), canvasRect().center(), Qt::white), "first page");
        QCOMPARE(E2E::window()->getDocInfo().value(QStringLiteral("docWidth")).toInt(), 800);
    }

    // Each document keeps the zoom it was left at; the status line names the zoom and the
    // selection of the document in front.
    void statusLineFollowsTheDocumentInFront()
    {
        // Lives for the whole case, so that the check of its count at the end covers everything
        // done in between: no message box may have come up.
        BoxCloser boxes;
        const auto front = [] { return E2E::item(QStringLiteral("headerBar"))->property("currentDocument").toInt(); };
        const auto zoom = [] { return zoomPercent(E2E::itemText(QStringLiteral("statusZoom"))); };
        // The readout names the zoom the view shows.
        const auto truthful = [&zoom] {
            // m11 is the view's horizontal scale, so 1.5 has to read as 150%. A named zoom reads
            // as -1 and cannot match, which makes the waits below go on until a number is shown.
            return qAbs(E2E::window()->getCurrentCanvasView()->transform().m11() * 100.0 - zoom()) < 0.05;
        };
        const auto bringForward = [&front](int index) {
            QVERIFY(E2E::real::click(QStringLiteral("headerDocument%1").arg(index)));
            QTRY_COMPARE(front(), index);
        };
        // The case before left the first document in front, and the zoom read below has to be that
        // document's.
        QTRY_COMPARE(front(), 0);
        QTRY_VERIFY2(truthful(), qPrintable(E2E::itemText(QStringLiteral("statusZoom"))));
        const double large = zoom();

        bringForward(1);
        QTRY_VERIFY2(truthful(), qPrintable(E2E::itemText(QStringLiteral("statusZoom"))));
        // The 800 by 600 and the 400 by 300 page fit at different zooms. Were they equal, the
        // later checks could not tell a zoom kept per document from one shared by both.
        QVERIFY(qAbs(zoom() - large) > 0.05);
        const double fitted = zoom();
        E2E::real::click(canvasRect().center());
        E2E::real::key(Qt::Key_Equal, Qt::ControlModifier);
        // The readout is truthful before a busy machine takes the key too: the zoom must change.
        QTRY_VERIFY(truthful() && zoom() > 0 && qAbs(zoom() - fitted) > 0.05);
        const double zoomed = zoom();
        // A stroke to select in, clear of the page's centre.
        const QPoint centre = canvasRect().center() + QPoint(0, 40);
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        // A horizontal stroke 120 pixels long. The selection drag below is 60 by 40 around the
        // same point, so it crosses the stroke and has painted pixels to pick up.
        E2E::real::drag(centre - QPoint(60, 0), centre + QPoint(60, 0));
        QVERIFY(E2E::real::click(QStringLiteral("tool_selection")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECTION));
        E2E::real::drag(centre - QPoint(30, 20), centre + QPoint(30, 20));
        QTRY_VERIFY(E2E::window()->getSelectionInfo().value(QStringLiteral("pixels")).toInt() > 0);
        // The exact text is kept so that it can be compared when this document comes back. The
        // check after it rules out a readout that has not followed the selection yet.
        const QString selected = E2E::itemText(QStringLiteral("statusSelection"));
        QVERIFY2(selected.endsWith(QLatin1String(" px")) && selected != QLatin1String("0 px"), qPrintable(selected));
        E2E::shot(QStringLiteral("03b-small-zoomed-and-selected"));

        bringForward(0);
        // The first document has nothing selected, so the count has to fall to zero although the
        // other document keeps its selection.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusSelection")), QStringLiteral("0 px"));
        QTRY_VERIFY2(qAbs(zoom() - large) < 0.05, qPrintable(E2E::itemText(QStringLiteral("statusZoom"))));
        QVERIFY(truthful());
        E2E::shot(QStringLiteral("03c-large-again"));

        bringForward(1);
        // The same text as before the switch shows that the selection survived in its document and
        // is reported again.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusSelection")), selected);
        QTRY_VERIFY2(qAbs(zoom() - zoomed) < 0.05, qPrintable(E2E::itemText(QStringLiteral("statusZoom"))));
        QVERIFY(truthful());
        E2E::shot(QStringLiteral("03d-small-again"));
        QVERIFY2(boxes.shown == 0, qPrintable(boxes.texts()));
        // The stroke was only something to select in: the next cases see the page as it was.
        E2E::real::key(Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusSelection")), QStringLiteral("0 px"));
        // Looks at the middle of the stroke. Any colour but the page's own means that the paint is
        // still there.
        const auto strokeShown = [&centre] { return E2E::pixelAt(E2E::grabScreen(), centre) != SecondColour; };
        // The selection's own steps may come first.
        constexpr int UndoWaitMs = 1000;
        // Undoes at most three steps and stops as soon as the stroke is gone, so that nothing done
        // before it is undone as well. Each press gets a second to show its effect before the
        // pixel is judged again.
        for (int undo = 0; undo < 3 && strokeShown(); ++undo) {
            E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
            (void)QTest::qWaitFor([&strokeShown] { return !strokeShown(); }, UndoWaitMs);
        }
        QVERIFY(E2E::waitForPixel(QStringLiteral("03e-undone"), centre, SecondColour));
        // closingBothReturnsHome closes this document with a plain click and has nothing in place
        // to answer a question about unsaved changes.
        E2E::window()->getCurrentDocument()->setModified(false);
        bringForward(0);
    }

    // A document left with a tool, a zoom and a scroll position comes back with all three
    // when its tab is clicked again.
    void toolZoomAndScrollComeBackWithTheDocument()
    {
        BoxCloser boxes;
        const auto front = [] { return E2E::item(QStringLiteral("headerBar"))->property("currentDocument").toInt(); };
        const auto bringForward = [&front](int index) {
            QVERIFY(E2E::real::click(QStringLiteral("headerDocument%1").arg(index)));
            QTRY_COMPARE(front(), index);
        };
        CVDMainWindow *window = E2E::window();
        // Relies on the case before having brought the first document forward as its last step.
        QTRY_COMPARE(front(), 0);
        E2E::real::click(canvasRect().center());
        for (int i = 0; i < 4; ++i)
            E2E::real::key(Qt::Key_Equal, Qt::ControlModifier);
        CVDGraphicsView *view = window->getCurrentCanvasView();
        // Without a range to scroll in, both bars would stay at one value and the comparison at
        // the end would hold for a lost position too.
        QTRY_VERIFY(view->horizontalScrollBar()->maximum() > 0 && view->verticalScrollBar()->maximum() > 0);
        // Near the page's top left corner, away from the centre a fit or a new zoom would bring.
        view->centerOn(window->GetCurrentPage()->getPageRect().topLeft() + QPointF(40, 30));
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Brush));
        // Scroll and zoom are read after the brush is chosen, just before leaving, so they
        // describe the state in which the document is really left.
        const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        const double zoom = view->transform().m11();
        E2E::shot(QStringLiteral("05a-left-with-brush-zoomed-scrolled"));

        bringForward(1);
        // Choosing another tool on the second document makes the test meaningful: the brush seen
        // after switching back must have come from the first document and not from whatever tool
        // was used last.
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Select));
        bringForward(0);
        // The same view object has to come back for the document. The checks below go on using
        // this pointer for the zoom and the scroll bars.
        QTRY_COMPARE(window->getCurrentCanvasView(), view);
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Brush));
        QTRY_VERIFY(E2E::item(QStringLiteral("toolBrush"))->property("checked").toBool());
        // The tolerance covers floating-point noise only, so a page fitted again to a similar size
        // does not pass.
        QTRY_VERIFY(qAbs(view->transform().m11() - zoom) < 1e-6);
        QTRY_COMPARE(QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()), scroll);
        E2E::shot(QStringLiteral("05b-back-with-brush-zoomed-scrolled"));
        // The other document kept its own tool.
        bringForward(1);
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Select));
        bringForward(0);
        QVERIFY2(boxes.shown == 0, qPrintable(boxes.texts()));
    }

    void closingBothReturnsHome()
    {
        // Closing row 0 moves the second document up to that index. It keeps the caption it was
        // given, so row 0 now reads with the " 1", and the next close can use the same item name.
        QVERIFY(E2E::click(QStringLiteral("headerDocumentClose0")));
        QTRY_COMPARE(openViews(), 1);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption0")), unnamed() + QStringLiteral(" 1"));
        QVERIFY2(E2E::waitForPixel(QStringLiteral("04-one-left"), canvasRect().center(), SecondColour), "second page");
        QVERIFY(E2E::click(QStringLiteral("headerDocumentClose0")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewImage")));
        QTRY_VERIFY(!E2E::window()->getCurrentCanvasView()->isVisible());
        // With both documents closed, the home page must not offer to continue one.
        QVERIFY(!shown(QStringLiteral("homeContinue")));
        E2E::shot(QStringLiteral("05-home"));
    }

    void newCmykDocumentExportsACmykJpeg()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewImage")));
        QVERIFY(E2E::click(QStringLiteral("homeNewImage")));
        QVERIFY(E2E::waitForItem(QStringLiteral("newImagePanel")));
        QVERIFY(E2E::click(QStringLiteral("newImageCmyk")));
        QQuickItem *profiles = E2E::item(QStringLiteral("newImageProfile"));
        QVERIFY(profiles);
        // The list in the dialog names profiles by their embedded description, not by file name,
        // so the description is read from the shipped file itself.
        const QString shippedCmyk = CVdColorspaceManager::getProfileDescription(shippedProfile(QStringLiteral("default_cmyk.icc")));
        // The list is waited for because the index is looked up in it next; before the entry is
        // there, indexOf would give -1 and select nothing.
        QTRY_VERIFY(profiles->property("model").toStringList().contains(shippedCmyk));
        // Sets the index on the control directly instead of opening its list and clicking an
        // entry.
        profiles->setProperty("currentIndex", profiles->property("model").toStringList().indexOf(shippedCmyk));
        E2E::shot(QStringLiteral("06-new-cmyk"));
        QVERIFY(E2E::click(QStringLiteral("newImageConfirm")));
        QTRY_VERIFY(!shown(QStringLiteral("newImagePanel")));
        CVDMainWindow *window = E2E::window();
        // Waits for the colour space rather than for a document alone, as the panel may disappear
        // before the new document is in front. The value 1 is the one a CMYK document reports
        // here.
        QTRY_VERIFY(window->getCurrentDocument() && window->getCurrentDocument()->getColorSpace() == 1);
        // Compares the whole profile byte for byte, so another CMYK profile with the same
        // description would not pass.
        QCOMPARE(window->getCurrentDocument()->getIccProfile(), shippedProfile(QStringLiteral("default_cmyk.icc")));
        QTemporaryDir dir;
        const QString jpeg = dir.filePath(QStringLiteral("cmyk.jpg"));
        QVERIFY(window->executeSaveDocument(jpeg, false));
        // Four channels in the written file show that the export kept CMYK. A picture turned into
        // RGB on the way would have three.
        QCOMPARE(jpegChannels(jpeg), 4);
        E2E::shot(QStringLiteral("07-cmyk-document"));
    }

    void colourSettingsShowTheWorkingSpaces()
    {
        QVERIFY(E2E::click(QStringLiteral("headerSettings")));
        // The settings page may show its sections one at a time.
        if (E2E::waitForItem(QStringLiteral("setupSectionColor"), 500))
            QVERIFY(E2E::click(QStringLiteral("setupSectionColor")));
        QVERIFY(E2E::waitForItem(QStringLiteral("setupRgbSpace")));
        // The displayed entry is compared with the manager's own default name, so the check
        // follows the application's default instead of a name written here.
        QTRY_COMPARE(E2E::item(QStringLiteral("setupRgbSpace"))->property("currentText").toString(),
                     CVdColorspaceManager::defaultRgbName());
        const QString shippedCmyk = CVdColorspaceManager::getProfileDescription(shippedProfile(QStringLiteral("default_cmyk.icc")));
        // A profile that could not be read would give no useful name to look for, so this is
        // settled before the list is searched.
        QVERIFY(!shippedCmyk.isEmpty());
        QVERIFY(E2E::item(QStringLiteral("setupCmykSpace"))->property("model").toStringList().contains(shippedCmyk));
        QVERIFY(E2E::click(QStringLiteral("setupAskOpen")));
        QTRY_VERIFY(E2E::item(QStringLiteral("setupAskOpen"))->property("checked").toBool());
        // Asks the colour control as well as the check box, to see that the click reached the
        // setting and not just the page. The setting stays on, and mismatchDialogOnOpen depends on
        // being asked.
        QVERIFY(E2E::window()->colorspaceControl()->getOpenAskState());
        E2E::shot(QStringLiteral("08-colour-settings"));
        QVERIFY(E2E::click(QStringLiteral("setupClose")));
        // Waits for the item itself to be gone, not merely hidden: closing the settings has to
        // remove the page.
        QTRY_VERIFY(!E2E::item(QStringLiteral("setupRgbSpace")));
    }

    void mismatchDialogOnOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("summer_vacation_at_the_lake_2024.pvd"));
        IFramework *framework = GetFramework();
        {
            // The file is made through the framework, without the window, and the document is
            // closed again so that the open below reads it from disk.
            IDocument *document = framework->createDocument(0, QStringLiteral("generated"), false);
            QVERIFY(document);
            document->setDocumentSize(64, 48);
            // Gives the document an embedded profile with a description unlike the working
            // space's, which is what the dialog has to ask about and name.
            document->setIccProfile(IccFixtures::srgb(QStringLiteral("Wide RGB")));
            QVERIFY(document->saveToFile(path, 0, 0, false, false) > 0);
            framework->closeDocument(document);
        }
        CVDMainWindow *window = E2E::window();
        // The open waits for the dialog: what answers it is armed first.
        QStringList texts;
        // Stays false unless the timer found the dialog and saw its choice checked, so a dialog
        // that does not come up fails the case.
        bool chosen = false;
        QTimer answer;
        // Runs inside the blocked open call, each time the dialog's wait lets timer events
        // through. Captures by reference are fine because the timer is a local of this case and
        // ends with it.
        connect(&answer, &QTimer::timeout, this, [&] {
            QQuickItem *confirm = E2E::item(QStringLiteral("mismatchConfirm"));
            // Until the dialog is on show and has its texts, the timer simply tries again at its
            // next tick, 20 ms later.
            if (!confirm || !confirm->isVisible() || E2E::itemText(QStringLiteral("mismatchSource")).isEmpty())
                return;
            // Stopped before anything is clicked, so that a tick arriving while the clicks below
            // are handled cannot answer the dialog a second time.
            answer.stop();
            for (const char *name : {"mismatchFileName", "mismatchSource", "mismatchWorking"})
                texts << E2E::itemText(QLatin1String(name));
            E2E::click(QStringLiteral("mismatchChoice1"));
            chosen = E2E::item(QStringLiteral("mismatchChoice1"))->property("checked").toBool();
            E2E::shot(QStringLiteral("09-mismatch"));
            E2E::click(QStringLiteral("mismatchConfirm"));
        });
        answer.start(20);
        // Does not return until the dialog has been answered. The timer has to be running by now.
        QVERIFY(window->openNativeDocument(path));
        // Three texts mean that the dialog was really answered. The check also has to come before
        // the at() calls below, which need those entries to exist.
        QCOMPARE(texts.size(), 3);
        // The dialog shows a long file name in shortened form, so the expected text goes through
        // the same shortening function.
        QVERIFY2(texts.at(0).contains(CVdColorspaceUIControl::shortFileName(path)), qPrintable(texts.at(0)));
        QVERIFY2(texts.at(1).contains(QStringLiteral("Wide RGB")), qPrintable(texts.at(1)));
        QVERIFY2(texts.at(2).contains(CVdColorspaceManager::defaultRgbName()), qPrintable(texts.at(2)));
        QVERIFY(chosen);
        IDocument *document = window->getCurrentDocument();
        QVERIFY(document);
        // After the second choice the document carries the shipped sRGB profile and no longer the
        // "Wide RGB" one it was saved with.
        QCOMPARE(document->getIccProfile(), shippedProfile(QStringLiteral("sRGB.icc")));
        E2E::shot(QStringLiteral("10-opened"));
    }

    // The resolution a preset puts in the dialog is the new document's, not the default's.
    void presetResolutionIsTheDocumentsResolution()
    {
        QVERIFY(showHome());
        QVERIFY(E2E::real::click(QStringLiteral("homeNewImage")));
        QVERIFY(E2E::waitForItem(QStringLiteral("newImagePreset_0")));
        // Read before a preset is clicked, as the value that the chosen preset has to differ from.
        const QString defaultResolution = E2E::itemText(QStringLiteral("newImageResolution"));
        QString resolution = defaultResolution;
        // Goes through the presets in order until one changes the resolution. If none does, the
        // first missing preset item ends the loop and the check after it fails, since equal values
        // would prove nothing.
        for (int i = 0; resolution == defaultResolution && E2E::item(QStringLiteral("newImagePreset_%1").arg(i)); ++i) {
            QVERIFY(E2E::real::click(QStringLiteral("newImagePreset_%1").arg(i)));
            // Waits until the dialog has taken the preset. Read any earlier, the field could still
            // show the resolution of the preset before.
            QTRY_COMPARE(E2E::item(QStringLiteral("newImage"))->property("presetIndex").toInt(), i);
            resolution = E2E::itemText(QStringLiteral("newImageResolution"));
        }
        QVERIFY2(resolution != defaultResolution, qPrintable(resolution));
        E2E::shot(QStringLiteral("11-preset"));
        QVERIFY(E2E::real::click(QStringLiteral("newImageConfirm")));
        QTRY_VERIFY(!shown(QStringLiteral("newImagePanel")));
        QTRY_COMPARE(E2E::window()->getCurrentDocument()->getDpi(), resolution.toInt());
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusDpi")), resolution + QStringLiteral(" dpi"));
        E2E::shot(QStringLiteral("12-preset-document"));
    }

    // The home page by keyboard alone: Tab frames a tile, Return opens it.
    void homeTilesTakeTheKeyboard()
    {
        openNewImageByKeyboard();
    }

    // The new-image dialog by keyboard alone: Tab walks width, height and resolution, each
    // typed over, and Return in a field makes one document of those values.
    void newImageByKeyboardAlone()
    {
        QQuickItem *strip = E2E::item(QStringLiteral("headerDocuments"));
        // The documents themselves: the editing page's strip may lag behind on the home page.
        const int documents = E2E::window()->framework()->getDocuments().size();
        // Where the case before left it, unless that case failed.
        if (!shown(QStringLiteral("newImagePanel")))
            openNewImageByKeyboard();
        QVERIFY(shown(QStringLiteral("newImagePanel")));
        const QStringList fields{QStringLiteral("newImageWidth"), QStringLiteral("newImageHeight"),
                                 QStringLiteral("newImageResolution")};
        const QStringList values{QStringLiteral("640"), QStringLiteral("480"), QStringLiteral("96")};
        // The fields have to be reached in this order, one Tab apart. No select-all is sent, so
        // the old text has to be replaced by typing alone: were "640" added to what stood there,
        // the width check below would fail.
        for (int i = 0; i < fields.size(); ++i) {
            E2E::real::key(Qt::Key_Tab);
            QTRY_VERIFY2(keyboardIn(fields.at(i)), qPrintable(fields.at(i) + QStringLiteral(" skipped")));
            E2E::real::type(values.at(i));
        }
        E2E::shot(QStringLiteral("18-new-image-typed"));
        E2E::real::key(Qt::Key_Return);
        // Waits for the panel to be removed, not just hidden, so that Return is known to have been
        // dealt with.
        QTRY_VERIFY(!E2E::item(QStringLiteral("newImagePanel")));
        QTRY_COMPARE(strip->property("count").toInt(), documents + 1);
        const QVariantMap info = E2E::window()->getDocInfo();
        // Each typed value is different, so two fields filled in the wrong order would show up
        // here.
        QCOMPARE(info.value(QStringLiteral("docWidth")).toInt(), 640);
        QCOMPARE(info.value(QStringLiteral("docHeight")).toInt(), 480);
        QCOMPARE(info.value(QStringLiteral("docRatio")).toInt(), 96);
        QCOMPARE(E2E::window()->framework()->getCurrentDocument()->getDocumentSize(), QSizeF(640, 480));
        // A second confirm of the same Return would have opened its document by now.
        QCoreApplication::processEvents();
        // The same count as above, looked at once more after pending events have run.
        QCOMPARE(strip->property("count").toInt(), documents + 1);
        E2E::shot(QStringLiteral("19-one-new-document"));
    }

    // More documents than the strip holds: the wheel and the arrows run along it, the
    // document in front keeps its tab in view, and a close brings the neighbour forward.
    void tabStripScrollsAndFollowsTheDocumentInFront()
    {
        QQuickItem *strip = E2E::item(QStringLiteral("headerDocuments"));
        QVERIFY(strip);
        // Asks the strip at each call, since the number changes while the case runs. Unlike
        // openViews it has no upper limit of 20.
        const auto count = [strip] { return strip->property("count").toInt(); };
        const auto front = [] { return E2E::item(QStringLiteral("headerBar"))->property("currentDocument").toInt(); };
        // A tab that has not been created yet counts as out of view, like one scrolled away. The
        // strip is widened by one pixel on the left and right, so a tab whose edge is rounded to
        // just outside still counts as inside.
        const auto inView = [strip](int index) {
            QQuickItem *tab = E2E::item(QStringLiteral("headerDocument%1").arg(index));
            return tab && tab->isVisible() && E2E::windowRect(strip).adjusted(-1, 0, 1, 0).contains(E2E::windowRect(tab));
        };
        constexpr int MostDocuments = 30;
        // Adds documents until the forward arrow appears, then one more: the counter drops from 2
        // to 1 with the document that brings the arrow, and to 0 with the next. The cap ends the
        // loop if the arrow does not appear.
        for (int more = 2; more > 0 && count() < MostDocuments;) {
            const int before = count();
            QVERIFY(showHome());
            QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
            QTRY_COMPARE(count(), before + 1);
            // Indexes start at 0, so the count before the addition is the index of the new
            // document, which has to be in front.
            QTRY_COMPARE(front(), before);
            if (shown(QStringLiteral("headerDocumentsForward")))
                --more;
        }
        const int last = count() - 1;
        QVERIFY(shown(QStringLiteral("headerDocumentsBack")));
        // The newest document's tab shows though it lies beyond the strip's first stretch.
        QTRY_VERIFY(inView(last));
        // The first tab being out of view confirms that the tabs do not fit together, without
        // which the scrolling below would show nothing.
        QVERIFY(!inView(0));
        E2E::shot(QStringLiteral("13-newest-tab-shown"));

        const QPoint middle = E2E::windowRect(strip).center();
        // Positive steps run towards the first tab and negative ones towards the last. Twenty are
        // meant to reach the end of the strip from anywhere in it.
        E2E::real::wheel(middle, 20);
        QTRY_VERIFY(inView(0));
        QVERIFY(!inView(last));
        E2E::shot(QStringLiteral("14-wheel-to-the-start"));
        E2E::real::wheel(middle, -20);
        QTRY_VERIFY(inView(last));

        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentsBack")));
        // One press of the arrow has to move the strip far enough to push the last tab out, which
        // gives the forward arrow something to do.
        QTRY_VERIFY(!inView(last));
        // The strip's length is an estimate until it has made the tabs it scrolls to: at its
        // end the arrow may go grey before the last tab shows, and light again as it learns more.
        QQuickItem *forward = E2E::item(QStringLiteral("headerDocumentsForward"));
        QVERIFY(forward);
        // Presses the forward arrow until the last tab is in view. The bound stops a strip that
        // does not get there, and the check after the loop reports it.
        for (int i = 0; i < MostDocuments && !inView(last); ++i) {
            QTRY_VERIFY(inView(last) || forward->isEnabled());
            if (!inView(last))
                E2E::real::click(E2E::windowRect(forward).center());
        }
        QTRY_VERIFY(inView(last));
        E2E::shot(QStringLiteral("15-arrows"));

        // Closing the last tab brings its left neighbour forward, in view.
        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose%1").arg(last)));
        // The last index equals the count after one close: with 9 tabs the last is 8, then 8
        // remain and the one in front is 7.
        QTRY_COMPARE(count(), last);
        QTRY_COMPARE(front(), last - 1);
        QTRY_VERIFY(inView(last - 1));
        E2E::shot(QStringLiteral("16-closed-the-last-tab"));
    }

    // With the loupe as the last tool an opened picture comes up with the brush, shown and
    // acting: a drag paints and zooms nothing. The first document comes back at its own zoom.
    void anOpenedPictureActsWithTheToolShownAndEachKeepsItsZoom()
    {
        CVDMainWindow *window = E2E::window();
        // Housekeeping after the strip's many documents: one stays, its tab in view.
        for (IDocument *open : window->framework()->getDocuments())
            open->setModified(false);
        // Closes the first document again and again, so the one that stays is the last in the
        // list. The modified marks were cleared above, and a close that fails ends the loop
        // instead of repeating it for ever.
        while (window->framework()->getDocuments().size() > 1 && window->closeDocument(0, false)) {
        }
        QTRY_COMPARE(openViews(), 1);
        BoxCloser boxes;
        const QString small = m_dir.filePath(QStringLiteral("small.png"));
        const QString large = m_dir.filePath(QStringLiteral("large.png"));
        // Both pictures are 4:3 and of one colour, but differ in size: 200 by 150 has to be
        // enlarged to fit, while 1600 by 1200 is eight times as large. That gives the two
        // documents clearly different zooms.
        for (const auto &[path, size] : {std::pair{small, QSize(200, 150)}, std::pair{large, QSize(1600, 1200)}}) {
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(SecondColour);
            QVERIFY(picture.save(path, "png"));
        }
        QVERIFY(openFile(small));
        CVDGraphicsView *first = window->getCurrentCanvasView();
        // Remembered now, because opening the large picture puts another tab in front.
        const int firstTab = frontDocument();
        // The small picture is fitted far beyond 100 %.
        QTRY_VERIFY(first->transform().m11() > 1.2);
        const double firstZoom = first->transform().m11();
        const QString firstReadout = E2E::itemText(QStringLiteral("statusZoom"));
        E2E::shot(QStringLiteral("20-small-fitted"));

        // Left on the loupe on purpose: if the next document took over this tool, the drag below
        // would zoom instead of paint.
        QVERIFY(E2E::real::click(QStringLiteral("toolLoupe")));
        QTRY_COMPARE(window->getAction(), int(CVDMainWindow::LOUPE));
        QVERIFY(openFile(large));
        IDocument *document = window->framework()->getCurrentDocument();
        CVDGraphicsView *second = window->getCurrentCanvasView();
        QVERIFY(second != first);
        QTRY_VERIFY(E2E::item(QStringLiteral("toolBrush"))->property("checked").toBool());
        // Checked along with the brush, so that a bar showing both tools as chosen would fail.
        QVERIFY(!E2E::item(QStringLiteral("toolLoupe"))->property("checked").toBool());
        const double secondZoom = second->transform().m11();
        const QPoint centre = canvasRect().center();
        E2E::real::drag(centre - QPoint(80, 0), centre + QPoint(80, 0));
        // Waiting for the modified mark first makes sure that the drag has been handled. Only then
        // does an unchanged zoom on the next line say anything.
        QTRY_VERIFY(document->isModified());
        // The transform is compared as it was before the drag, because a drag that paints has no
        // reason to touch the scale.
        QCOMPARE(second->transform().m11(), secondZoom);
        QTRY_VERIFY2(E2E::pixelAt(E2E::grabScreen(), centre) != SecondColour, "the stroke shows");
        E2E::shot(QStringLiteral("21-painted-after-the-loupe"));

        QVERIFY(E2E::real::click(QStringLiteral("headerDocument%1").arg(firstTab)));
        QTRY_COMPARE(frontDocument(), firstTab);
        QTRY_COMPARE(window->getCurrentCanvasView(), first);
        QTRY_VERIFY2(qAbs(first->transform().m11() - firstZoom) < 1e-6, qPrintable(E2E::itemText(QStringLiteral("statusZoom"))));
        // Compares the numbers in the two readouts, with the small tolerance used for the status
        // line elsewhere, while the line above holds the view itself to its earlier scale.
        QTRY_VERIFY2(qAbs(zoomPercent(E2E::itemText(QStringLiteral("statusZoom"))) - zoomPercent(firstReadout)) < 0.05,
                     qPrintable(E2E::itemText(QStringLiteral("statusZoom"))));
        E2E::shot(QStringLiteral("22-small-at-its-zoom"));
        // The stroke is not meant to be saved, and the last case closes this document with a
        // click.
        document->setModified(false);
        QVERIFY2(boxes.shown == 0, qPrintable(boxes.texts()));
    }

    // A saved document copied to another name opens under the copy's name.
    void aCopiedDocumentOpensUnderItsOwnName()
    {
        BoxCloser boxes;
        CVDMainWindow *window = E2E::window();
        const QString saved = m_dir.filePath(QStringLiteral("rt1.pvd"));
        const QString copy = m_dir.filePath(QStringLiteral("copy-of-rt1.pvd"));
        {
            // The save dialog that Ctrl+Shift+S opens gets its path from here. The block ends the
            // answerer's life before openFile sets one of its own.
            FileDialogs::setAnswerer([saved](const FileDialogs::Request &) { return FileDialogs::Answer{{saved}, QString()}; });
            const auto noAnswers = qScopeGuard([] { FileDialogs::setAnswerer({}); });
            E2E::real::key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            // A new QFileInfo is made at each try, as one kept object would go on reporting the
            // size it had cached. A size above zero tells that writing has begun, and the path
            // check after it that the document has taken the new name.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(saved).size() > 0, 20000);
            QTRY_COMPARE(window->framework()->getCurrentDocument()->getFilePath(), saved);
        }
        // A modal window left from the save would keep the click on Open from reaching the main
        // window.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // QFile::copy does not overwrite an existing file, which is fine in a temporary directory
        // made anew for the run.
        QVERIFY(QFile::copy(saved, copy));
        QVERIFY(openFile(copy));
        // The content was saved under rt1.pvd, so a name stored in the file and used for the
        // caption would show here.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(frontDocument())),
                     QStringLiteral("copy-of-rt1.pvd"));
        E2E::shot(QStringLiteral("23-copy-named"));
    }

    // The magic pen's panel goes with the document it was opened on.
    void theMagicPenPanelClosesWithItsDocument()
    {
        BoxCloser boxes;
        CVDMainWindow *window = E2E::window();
        IDocument *document = window->framework()->getCurrentDocument();
        IVdPage *page = window->GetCurrentPage();
        // The copy opened by the case before is in front and has to hold an object, since the
        // click below needs something to select.
        QVERIFY(document && page && !page->getObjects().isEmpty());
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(window->getAction(), int(CVDMainWindow::SELECT));
        E2E::real::click(canvasRect().center());
        QTRY_COMPARE(page->getSelectedObjects().size(), 1);
        QVERIFY(E2E::real::click(QStringLiteral("toolAiMagicPen")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aiMagicPenDialog")));
        QTRY_VERIFY(shown(QStringLiteral("aiMagicPenDialog")));
        E2E::shot(QStringLiteral("24-magic-pen-open"));
        document->setModified(false);
        const int closing = frontDocument();
        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose%1").arg(closing)));
        // The pointer is only looked up in the list, not followed, because the document behind it
        // may be gone once it is closed.
        QTRY_VERIFY(!window->framework()->getDocuments().contains(document));
        QTRY_VERIFY(!shown(QStringLiteral("aiMagicPenDialog")));
        // Checks the framework's tool and the button separately, so that a panel closed with the
        // pen still active is noticed.
        QVERIFY(window->framework()->getCurrentTool() != int(ToolCode::AiMagicPen));
        QVERIFY(!E2E::item(QStringLiteral("toolAiMagicPen"))->property("checked").toBool());
        E2E::shot(QStringLiteral("25-closed-without-the-pen"));

        // Liquefy on the picture in front, then its document closed: the neighbour's left
        // bar shows the neighbour's own tool, the deform list shut.
        IDocument *liquefied = window->framework()->getCurrentDocument();
        IVdPage *picturePage = window->GetCurrentPage();
        QVERIFY(liquefied && picturePage && !picturePage->getObjects().isEmpty());
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(window->getAction(), int(CVDMainWindow::SELECT));
        // Clicks 120 pixels below the centre because an earlier case painted its stroke across the
        // centre of the large picture; here the click meets the picture itself.
        E2E::real::click(canvasRect().center() + QPoint(0, 120));
        QTRY_COMPARE(picturePage->getSelectedObjects().size(), 1);
        E2E::shot(QStringLiteral("26a-picture-selected"));
        QVERIFY(E2E::real::click(QStringLiteral("toolDeform")));
        QVERIFY(E2E::waitForItem(QStringLiteral("deformType_liquefy")));
        QTRY_VERIFY(shown(QStringLiteral("deformType_liquefy")));
        E2E::shot(QStringLiteral("26b-deform-list"));
        QVERIFY(E2E::real::click(QStringLiteral("deformType_liquefy")));
        // The deformation has to be active and its list open before the document is closed, or
        // their absence afterwards would prove nothing.
        QTRY_VERIFY(E2E::item(QStringLiteral("deformType_liquefy"))->property("checked").toBool());
        QTRY_VERIFY(shown(QStringLiteral("deformTypes")));
        E2E::shot(QStringLiteral("26-liquefy-on"));
        liquefied->setModified(false);
        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose%1").arg(frontDocument())));
        QTRY_VERIFY(!window->framework()->getDocuments().contains(liquefied));
        QTRY_VERIFY(!shown(QStringLiteral("deformTypes")));
        // The action, the button and the list are checked one by one, since the deform tool can
        // linger in any of them.
        QVERIFY(window->getAction() != int(CVDMainWindow::DEFORM));
        QVERIFY(!E2E::item(QStringLiteral("toolDeform"))->property("checked").toBool());
        E2E::shot(QStringLiteral("27-closed-after-liquefy"));
        for (IDocument *open : window->framework()->getDocuments())
            open->setModified(false);
        // Row 0 is closed repeatedly, as the remaining documents move up to it. The loop ends when
        // that row is no longer on show.
        while (shown(QStringLiteral("headerDocumentClose0"))) {
            const int before = openViews();
            QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose0")));
            // Waits until the close has taken effect, so that the next click does not fall on the
            // row being removed. The second condition covers the last document, when the row
            // disappears with the return to the home page.
            QTRY_VERIFY(openViews() < before || !shown(QStringLiteral("headerDocumentClose0")));
        }
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewImage")));
        QVERIFY2(boxes.shown == 0, qPrintable(boxes.texts()));
    }
};

int main(int argc, char **argv)
{
    // Passes a function that makes the test object instead of the object itself, which leaves it
    // to E2E::run when the object, and with it the temporary directory, comes into being.
    return E2E::run(argc, argv, [] { return new TestNewDocs; });
}

#include "tst_newdocs.moc"
