// Text on the page in the running application: typing a new text, restyling it from the
// text tool bar, editing it again with a double click, undo, a colour code for chosen
// letters, a tightly set text's last letter inside its frame, the sizes Properties show,
// and a gradient page fill.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "BoxCloser.h"

#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "CPageBgProp.h"

#include <QGlyphRun>
#include <QGraphicsItem>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QGraphicsTextItem>
#include <QtMath>
#include <QtTest>

namespace {


QString textOf(CVDRootObject *object)
{
    return object ? object->getAllAttributes().value(QStringLiteral("text")).toString() : QString();
}

} // namespace

class TestTextE2E : public QObject
{
    Q_OBJECT

    CVDRootObject *m_text = nullptr;
    CVDRootObject *m_closing = nullptr;

    IVdPage *page() const { return E2E::window()->GetCurrentPage(); }

    QPoint windowPoint(const QPointF &scenePoint) const
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        return view->mapTo(E2E::window(), view->mapFromScene(scenePoint));
    }

    CVDRootObject *firstText() const
    {
        for (CVDRootObject *object : page()->getObjects())
            if (object->GetType() == ObjectType::Text)
                return object;
        return nullptr;
    }

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void clickAndTypeMakesAText()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        QVERIFY(E2E::click(QStringLiteral("toolText")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        E2E::clickAt(windowPoint(page()->getPageRect().topLeft() + QPointF(120, 120)));
        QTRY_VERIFY(firstText());
        m_text = firstText();
        E2E::typeText(QStringLiteral("Hello"));
        QTRY_COMPARE(textOf(m_text), QStringLiteral("Hello"));
        E2E::shot(QStringLiteral("01-hello-typed"));
    }

    void textBarRestylesTheText()
    {
        QVERIFY(m_text);
        QQuickItem *family = E2E::waitForItem(QStringLiteral("textFontFamily"));
        QVERIFY(family);
        const int serif = E2E::window()->getFontFamilyIndex(QStringLiteral("DejaVu Serif"));
        QVERIFY(serif >= 0);
        // The combo box's list is a popup of its own; choosing a row is its activated signal.
        QMetaObject::invokeMethod(family, "activated", Q_ARG(int, serif));
        QTRY_COMPARE(m_text->getAllAttributes().value("font_family").toString(), QStringLiteral("DejaVu Serif"));

        QQuickItem *size = E2E::item(QStringLiteral("textFontSize"));
        QVERIFY(size);
        QQuickItem *sizeInput = size->property("contentItem").value<QQuickItem *>();
        QVERIFY(sizeInput);
        E2E::clickAt(E2E::windowRect(sizeInput).center());
        E2E::key(Qt::Key_A, Qt::ControlModifier);
        E2E::typeText(QStringLiteral("48"));
        E2E::key(Qt::Key_Return);
        QTRY_COMPARE(m_text->getAllAttributes().value("font_pointsize").toInt(), 48);

        QVERIFY(E2E::click(QStringLiteral("textColorSelect")));
        QVERIFY(E2E::waitForItem(QStringLiteral("preset_ff0000")));
        QVERIFY(E2E::click(QStringLiteral("preset_ff0000")));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorConfirm")));
        QTRY_COMPARE(QColor(m_text->getAllAttributes().value("pen_color").toString()), QColor(Qt::red));
        E2E::shot(QStringLiteral("02-serif-48-red"));

        // The Properties tab shows the text's outline, shadow and fill.
        emit E2E::window()->objectSelectionChanged(QStringLiteral("text"));
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForItem(QStringLiteral("textBorderSetting")));
        QVERIFY(E2E::waitForItem(QStringLiteral("textFill")));
        // One column: once laid out, the text's sections stack above the position fields.
        QQuickItem *textSections = E2E::item(QStringLiteral("textProperties"));
        QQuickItem *position = E2E::item(QStringLiteral("attrPosX"));
        QVERIFY(textSections && position);
        QTRY_VERIFY(E2E::windowRect(textSections).bottom() < E2E::windowRect(position).top());
        E2E::shot(QStringLiteral("02b-text-properties"));

        // Properties › Fill and the text bar show one colour: the red the bar gave the text.
        QQuickItem *fillColour = E2E::waitForShown(QStringLiteral("textFillColor"));
        QQuickItem *apply = E2E::waitForShown(QStringLiteral("textFillApply"));
        QVERIFY(fillColour && apply);
        QTRY_COMPARE(fillColour->property("text").toString(), QStringLiteral("#FF0000"));
        QQuickItem *column = E2E::item(QStringLiteral("rightPanelAttributeSet"));
        QVERIFY(column);
        for (int turn = 0; turn < 20 && !E2E::windowRect(column).contains(E2E::windowRect(apply)); ++turn) {
            const QRect before = E2E::windowRect(apply);
            E2E::real::wheel(E2E::windowRect(column).center(), -1);
            if (!QTest::qWaitFor([&] { return E2E::windowRect(apply) != before; }, 1000))
                break;
        }
        QVERIFY(E2E::windowRect(column).contains(E2E::windowRect(apply)));
        // A blue typed into Fill shows on the glyphs; Apply keeps it, and the bar reads it.
        E2E::real::click(E2E::windowRect(fillColour).center());
        E2E::real::key(Qt::Key_A, Qt::ControlModifier);
        E2E::real::type(QStringLiteral("#0000FF"));
        E2E::real::key(Qt::Key_Return);
        QTRY_COMPARE(QColor(m_text->getAllAttributes().value("pen_color").toString()), QColor(Qt::blue));
        E2E::real::click(E2E::windowRect(apply).center());
        QTRY_COMPARE(E2E::item(QStringLiteral("textColor"))->property("text").toString(), QStringLiteral("#FF0000FF"));
        QCOMPARE(fillColour->property("text").toString(), QStringLiteral("#0000FF"));
        E2E::shot(QStringLiteral("02c-text-fill-blue"));
        // Ctrl+Z gives the red back to both.
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(QColor(m_text->getAllAttributes().value("pen_color").toString()), QColor(Qt::red));
        QTRY_COMPARE(fillColour->property("text").toString(), QStringLiteral("#FF0000"));
    }

    void doubleClickEditsAgainAndUndoTakesTheLastChangeBack()
    {
        QVERIFY(m_text);
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
        const QPoint at = windowPoint(m_text->GetGraphicsItemPtr()->sceneBoundingRect().center());
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->viewport()->mapFrom(E2E::window(), at));
        E2E::key(Qt::Key_End);
        E2E::typeText(QStringLiteral(" world"));
        QTRY_COMPARE(textOf(m_text), QStringLiteral("Hello world"));
        E2E::shot(QStringLiteral("03-hello-world"));

        // Ctrl+Z while typing ends the editing and takes the typed words back.
        E2E::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(textOf(m_text), QStringLiteral("Hello"));
        QVERIFY(!m_text->getAllAttributes().value("text_editflag").toBool());
        E2E::shot(QStringLiteral("04-undone"));
    }

    void inputDialogFillsANewTextBox()
    {
        const int before = page()->getObjects().size();
        CVDAppInstance::GetInstance()->getPadController()->insertTextObject();
        QVERIFY(E2E::waitForItem(QStringLiteral("textInputField")));
        QTRY_COMPARE(page()->getObjects().size(), before + 1);
        CVDRootObject *box = page()->getObjects().last();
        QVERIFY(E2E::click(QStringLiteral("textInputField")));
        E2E::typeText(QStringLiteral("Typed"));
        QTRY_COMPARE(textOf(box), QStringLiteral("Typed"));
        E2E::shot(QStringLiteral("05-input-dialog"));
        QVERIFY(E2E::click(QStringLiteral("textInputConfirm")));
        QTRY_VERIFY(!E2E::window()->getQmlDialogMap().contains(QStringLiteral("./pad/VdMeTextInputDialog.qml")));
        QCOMPARE(textOf(box), QStringLiteral("Typed"));
    }

    // A text click beside the page places nothing there; on the page it places a text.
    void textClickBesideThePagePlacesNothing()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolText")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        const int before = page()->getObjects().size();
        const QRectF sheet = page()->getPageRect();
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        // Below the page, else beside it on the right: clear of the left tool bar.
        const QRect shown(view->mapTo(E2E::window(), QPoint()), view->size() - QSize(20, 20));
        QPoint beside = windowPoint(QPointF(sheet.center().x(), sheet.bottom() + 30));
        if (!shown.contains(beside))
            beside = windowPoint(QPointF(sheet.right() + 30, sheet.center().y()));
        QVERIFY2(shown.contains(beside), "no canvas beside the page");
        E2E::real::click(beside);
        QTest::qWait(500);
        QCOMPARE(page()->getObjects().size(), before);
        E2E::shot(QStringLiteral("06a-text-click-beside-the-page"));
        // Clear of the texts so far: a click on one types into it.
        E2E::real::click(windowPoint(sheet.topLeft() + QPointF(500, 660)));
        QTRY_COMPARE(page()->getObjects().size(), before + 1);
        CVDRootObject *placed = page()->getObjects().last();
        QCOMPARE(placed->GetType(), int(ObjectType::Text));
        QTRY_VERIFY(page()->getSelectedObjects().contains(placed));
        // Properties shows the new text, not the one selected before.
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QQuickItem *x = E2E::waitForShown(QStringLiteral("attrPosX"));
        QVERIFY(x);
        // Its frame, give or take the text's padding.
        QTRY_VERIFY2(qAbs(x->property("value").toInt() - placed->getPos().x()) <= 2,
                     qPrintable(x->property("value").toString()));
        E2E::shot(QStringLiteral("06b-text-on-the-page"));
        // Back to the select tool, where the next case starts.
        E2E::real::key(Qt::Key_Escape);
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
    }

    // A new text's last letters chosen with the keyboard take a colour code typed in the
    // text bar; the others keep theirs.
    void colourCodeRecoloursTheSelectedLetters()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolText")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        const int before = page()->getObjects().size();
        E2E::real::click(windowPoint(page()->getPageRect().topLeft() + QPointF(100, 480)));
        QTRY_COMPARE(page()->getObjects().size(), before + 1);
        m_closing = page()->getObjects().last();
        QCOMPARE(m_closing->GetType(), int(ObjectType::Text));
        E2E::real::type(QStringLiteral("closing C"));
        QTRY_COMPARE(textOf(m_closing), QStringLiteral("closing C"));
        auto *item = dynamic_cast<QGraphicsTextItem *>(m_closing->GetGraphicsItemPtr());
        QVERIFY(item);
        for (int i = 0; i < 3; ++i)
            E2E::real::key(Qt::Key_Left, Qt::ShiftModifier);
        QTRY_COMPARE(item->textCursor().selectedText(), QStringLiteral("g C"));
        const auto colourOf = [item](int index) {
            QTextCursor at(item->document());
            at.setPosition(index + 1);
            return at.charFormat().foreground().color();
        };
        const QColor kept = colourOf(5);
        QVERIFY(kept != QColor(Qt::blue));
        // A double click in the field picks the code's digits, not its "#".
        QQuickItem *field = E2E::waitForItem(QStringLiteral("textColor"));
        QVERIFY(field);
        QVERIFY(E2E::real::doubleClick(E2E::windowRect(field).center()));
        QTRY_VERIFY(!field->property("selectedText").toString().isEmpty());
        E2E::real::type(QStringLiteral("#0000FF"));
        E2E::real::key(Qt::Key_Return);
        QTRY_COMPARE(colourOf(8), QColor(Qt::blue));
        QCOMPARE(colourOf(6), QColor(Qt::blue));
        QCOMPARE(colourOf(5), kept);
        QCOMPARE(colourOf(0), kept);
        E2E::shot(QStringLiteral("08-selected-letters-blue"));
    }

    // While a text is typed, Properties show its size as it grows.
    void propertiesShowTheTextBeingTyped()
    {
        QVERIFY(m_closing);
        QVERIFY(m_closing->getAllAttributes().value("text_editflag").toBool());
        // The tab the earlier case opened; the typing keeps the keyboard.
        QQuickItem *width = E2E::waitForShown(QStringLiteral("attrWidthInput"));
        QQuickItem *height = E2E::waitForShown(QStringLiteral("attrHeightInput"));
        QVERIFY(width && height);
        QVERIFY(m_closing->getSize().width() > 100);
        QTRY_COMPARE(width->property("text").toString(), QString::number(int(m_closing->getSize().width())));
        QCOMPARE(height->property("text").toString(), QString::number(int(m_closing->getSize().height())));
        E2E::shot(QStringLiteral("08b-typed-text-size"));
    }

    // Letters set tighter than their width: the last one still lies whole inside the frame.
    void lastLetterStaysInsideTheFrame()
    {
        QVERIFY(m_closing);
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!m_closing->getAllAttributes().value("text_editflag").toBool());
        QQuickItem *spacing = E2E::waitForItem(QStringLiteral("textLetterSpacing"));
        QVERIFY(spacing);
        QQuickItem *spacingInput = spacing->property("contentItem").value<QQuickItem *>();
        QVERIFY(spacingInput);
        E2E::real::click(E2E::windowRect(spacingInput).center());
        E2E::real::key(Qt::Key_A, Qt::ControlModifier);
        E2E::real::type(QStringLiteral("50"));
        E2E::real::key(Qt::Key_Return);
        QTRY_COMPARE(m_closing->getAllAttributes().value("font_letterspacing").toInt(), 50);
        page()->clearSelection();
        E2E::shot(QStringLiteral("09-closing-c-tight"));

        // Where the letters' ink ends, from their own shapes, and the frame, on the screen.
        auto *item = dynamic_cast<QGraphicsTextItem *>(m_closing->GetGraphicsItemPtr());
        QVERIFY(item);
        double ink = 0.0;
        for (QTextBlock block = item->document()->begin(); block.isValid(); block = block.next())
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                for (const QGlyphRun &run : block.layout()->lineAt(i).glyphRuns())
                    for (int g = 0; g < run.glyphIndexes().size(); ++g)
                        ink = qMax(ink, block.layout()->position().x() + run.positions().at(g).x()
                                            + run.rawFont().boundingRect(run.glyphIndexes().at(g)).right());
        const QRectF client = m_closing->getClientRect();
        const QPoint inkEnd = windowPoint(item->mapToScene(QPointF(client.left() + ink, client.center().y())));
        const QRect frame(windowPoint(item->mapToScene(client.topLeft())),
                          windowPoint(item->mapToScene(client.bottomRight())));
        int rightmost = -1;
        const auto lettersEnd = [&frame] {
            const QImage screen = E2E::grabScreen();
            int x = -1;
            for (int at = frame.left(); at < frame.right() + frame.width(); ++at)
                for (int y = frame.top(); y <= frame.bottom(); ++y)
                    if (qGray(E2E::pixelAt(screen, QPoint(at, y)).rgb()) < 128)
                        x = at;
            return x;
        };
        // Zoomed in, the view shows the page's own pixels enlarged: the last glyph's edge may
        // end one page pixel early where that pixel is lighter than half.
        const int pagePixel = qCeil(E2E::window()->getCurrentCanvasView()->transform().m11());
        // A busy machine paints the tighter letters some time after the text has them.
        QTRY_VERIFY2((rightmost = lettersEnd()) >= inkEnd.x() - 2 - pagePixel && rightmost <= frame.right() + 1,
                     qPrintable(QStringLiteral("letters end at %1 on the screen, ink at %2, frame at %3")
                                    .arg(rightmost).arg(inkEnd.x()).arg(frame.right())));
    }

    // A click beside every object leaves the document's properties without an object's values.
    void propertiesShowNothingWithoutASelection()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
        E2E::real::click(windowPoint(page()->getPageRect().topLeft() + QPointF(1200, 650)));
        QTRY_VERIFY(page()->getSelectedObjects().isEmpty());
        QQuickItem *document = E2E::waitForItem(QStringLiteral("documentProperties"));
        QVERIFY(document);
        QTRY_VERIFY2(document->property("objectGeometry").toMap().isEmpty(),
                     qPrintable(E2E::itemText(QStringLiteral("propertyObject"))));
        E2E::shot(QStringLiteral("10-nothing-selected"));
    }

    // With the text tool, a click on a text types into it, also after another document's tab
    // was in front: no letter acts as a tool key, and Ctrl+Z takes the typing back as one step.
    void textToolTypesIntoATextAfterATabSwitch()
    {
        QVERIFY(m_text);
        CVDMainWindow *window = E2E::window();
        IDocument *first = window->framework()->getCurrentDocument();
        QVERIFY(E2E::real::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(window->framework()->getCurrentDocument() != first);
        QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
        QVERIFY(E2E::real::click(QStringLiteral("headerDocument0")));
        QTRY_COMPARE(window->framework()->getCurrentDocument(), first);
        QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
        QVERIFY(E2E::real::click(QStringLiteral("toolText")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        const int objects = page()->getObjects().size();
        const QString before = textOf(m_text);
        const QRectF frame = m_text->GetGraphicsItemPtr()->sceneBoundingRect();
        E2E::real::click(windowPoint(QPointF(frame.right() - 3, frame.center().y())));
        QTRY_COMPARE(page()->getEditingObject(), m_text);
        E2E::real::key(Qt::Key_End);
        // T, B, X and A are tool keys while nothing is typed into.
        E2E::real::type(QStringLiteral("TABTXT"));
        QTRY_COMPARE(textOf(m_text), before + QStringLiteral("TABTXT"));
        // Keys that reach another part of the window meanwhile (the tabs and bars of the main
        // view) go to the text too: W would choose the AI magic pen.
        window->quickWidget()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window->quickWidget()->hasFocus());
        E2E::real::type(QStringLiteral("WE"));
        QTRY_COMPARE(textOf(m_text), before + QStringLiteral("TABTXTWE"));
        QCOMPARE(page()->getObjects().size(), objects);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        QCOMPARE(window->getAction(), int(CVDMainWindow::TEXT));
        QVERIFY(!page()->isCanvasCutting());
        E2E::shot(QStringLiteral("10b-typed-after-a-tab-switch"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!page()->getEditingObject());
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(textOf(m_text), before);
        QCOMPARE(page()->getObjects().size(), objects);
    }

    // A text an undo left without words takes the words of a text-tool click on it, in a step
    // of their own.
    void textLeftEmptyByAnUndoTakesTheTyping()
    {
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        const int objects = page()->getObjects().size();
        E2E::real::click(windowPoint(page()->getPageRect().topLeft() + QPointF(800, 60)));
        QTRY_COMPARE(page()->getObjects().size(), objects + 1);
        CVDRootObject *text = page()->getObjects().last();
        QCOMPARE(text->GetType(), int(ObjectType::Text));
        E2E::real::type(QStringLiteral("abc"));
        QTRY_COMPARE(textOf(text), QStringLiteral("abc"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!page()->getEditingObject());
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(textOf(text), QString());
        QCOMPARE(page()->getObjects().size(), objects + 1);

        E2E::real::click(windowPoint(text->GetGraphicsItemPtr()->sceneBoundingRect().center()));
        QTRY_COMPARE(page()->getEditingObject(), text);
        E2E::real::type(QStringLiteral("TXT"));
        QTRY_COMPARE(textOf(text), QStringLiteral("TXT"));
        QCOMPARE(page()->getObjects().size(), objects + 1);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        E2E::shot(QStringLiteral("10c-typed-into-an-emptied-text"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!page()->getEditingObject());
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(textOf(text), QString());
        E2E::real::key(Qt::Key_Y, Qt::ControlModifier);
        QTRY_COMPARE(textOf(text), QStringLiteral("TXT"));
    }

    // A drag of the text tool frames a text to type in: no stroke, and no other tool's notice
    // for the letters typed.
    void textToolDragFramesATextToTypeIn()
    {
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        const int objects = page()->getObjects().size();
        BoxCloser boxes;
        const QPointF from = page()->getPageRect().topLeft() + QPointF(700, 520);
        const QPointF to = from + QPointF(300, 90);
        E2E::real::drag(windowPoint(from), windowPoint(to));
        QTRY_COMPARE(page()->getObjects().size(), objects + 1);
        CVDRootObject *box = page()->getObjects().last();
        QCOMPARE(box->GetType(), int(ObjectType::Text));
        QTRY_COMPARE(page()->getEditingObject(), box);
        QVERIFY(box->getOtherParams(QStringLiteral("text_box")).toBool());
        // Where the drag began and as wide as it went, to a pixel of the screen.
        const double pixel = 1.0 / E2E::window()->getCurrentCanvasView()->transform().m11();
        QVERIFY2((box->getPos() - from).manhattanLength() <= 4 * pixel,
                 qPrintable(QStringLiteral("at %1,%2").arg(box->getPos().x()).arg(box->getPos().y())));
        QVERIFY2(qAbs(box->getSize().width() - 300) <= 4 * pixel, qPrintable(QString::number(box->getSize().width())));
        QVERIFY(box->getSize().height() >= 90 - 4 * pixel);
        E2E::real::type(QStringLiteral("Hello"));
        QTRY_COMPARE(textOf(box), QStringLiteral("Hello"));
        QCOMPARE(boxes.shown, 0);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        E2E::shot(QStringLiteral("10d-text-framed-by-a-drag"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!page()->getEditingObject());
        QCOMPARE(page()->getObjects().size(), objects + 1);
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
    }

    // Letters typed right after choosing the art-text tool are its words, not tool keys (G the
    // bucket, E the eraser, C the canvas cut); T then a click on the page opens a text frame.
    void artTextTakesTheKeysAndTOpensATextFrame()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
        const int before = page()->getObjects().size();
        QVERIFY(E2E::real::click(QStringLiteral("toolArtText")));
        QTRY_COMPARE(page()->getObjects().size(), before + 1);
        CVDRootObject *art = page()->getObjects().last();
        QCOMPARE(art->GetType(), int(ObjectType::ArtText));
        E2E::real::type(QStringLiteral("gec"));
        QTRY_COMPARE(textOf(art), QStringLiteral("gec"));
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
        QVERIFY(!page()->isCanvasCutting());
        E2E::shot(QStringLiteral("11-art-text-typed"));

        E2E::real::click(windowPoint(page()->getPageRect().topLeft() + QPointF(1200, 650)));
        QTRY_VERIFY(page()->getSelectedObjects().isEmpty());
        E2E::real::key(Qt::Key_T);
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        const int withArt = page()->getObjects().size();
        E2E::real::click(windowPoint(page()->getPageRect().topLeft() + QPointF(1100, 150)));
        QTRY_COMPARE(page()->getObjects().size(), withArt + 1);
        CVDRootObject *frame = page()->getObjects().last();
        QCOMPARE(frame->GetType(), int(ObjectType::Text));
        E2E::real::type(QStringLiteral("key"));
        QTRY_COMPARE(textOf(frame), QStringLiteral("key"));
        E2E::shot(QStringLiteral("12-t-key-text-frame"));
        E2E::real::key(Qt::Key_Escape);
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
    }

    // The left bar's art text goes where the next drag frames it, also when that drag starts
    // on a shape: the shape stays where it is and the words typed go into the art text.
    void artTextDragOnAShapeFramesTheArtText()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolVectorShapes")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Shape));
        const QPointF corner = page()->getPageRect().topLeft();
        const int before = page()->getObjects().size();
        E2E::real::drag(windowPoint(corner + QPointF(1050, 520)), windowPoint(corner + QPointF(1250, 700)));
        QTRY_COMPARE(page()->getObjects().size(), before + 1);
        CVDRootObject *shape = page()->getObjects().last();
        const QPointF shapeAt = shape->getPos();

        QVERIFY(E2E::real::click(QStringLiteral("toolArtText")));
        QTRY_COMPARE(page()->getObjects().size(), before + 2);
        CVDRootObject *art = page()->getObjects().last();
        QCOMPARE(art->GetType(), int(ObjectType::ArtText));
        QTRY_COMPARE(page()->getEditingObject(), art);
        const QPointF from = corner + QPointF(1070, 540);
        E2E::real::drag(windowPoint(from), windowPoint(from + QPointF(160, 100)));
        const double pixel = 1.0 / E2E::window()->getCurrentCanvasView()->transform().m11();
        QTRY_VERIFY2((art->getPos() - from).manhattanLength() <= 4 * pixel,
                     qPrintable(QStringLiteral("at %1,%2").arg(art->getPos().x()).arg(art->getPos().y())));
        QVERIFY2(qAbs(art->getSize().width() - 160) <= 4 * pixel, qPrintable(QString::number(art->getSize().width())));
        QCOMPARE(shape->getPos(), shapeAt);
        QCOMPARE(page()->getObjects().size(), before + 2);
        QCOMPARE(page()->getEditingObject(), art);
        E2E::real::type(QStringLiteral("ART"));
        QTRY_COMPARE(textOf(art), QStringLiteral("ART"));
        QCOMPARE(shape->getPos(), shapeAt);
        E2E::shot(QStringLiteral("12b-art-text-framed-over-a-shape"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!page()->getEditingObject());
        // The next drag on the shape is the select tool's again.
        E2E::real::drag(windowPoint(corner + QPointF(1240, 688)), windowPoint(corner + QPointF(1245, 693)));
        QTRY_VERIFY(shape->getPos() != shapeAt);
        QCOMPARE(textOf(art), QStringLiteral("ART"));
    }

    void canvasPanelFillsThePageWithAGradient()
    {
        QVERIFY(E2E::click(QStringLiteral("topCanvas")));
        QVERIFY(E2E::waitForItem(QStringLiteral("canvasFillKind2")));
        QVERIFY(E2E::click(QStringLiteral("canvasFillKind2")));
        // The document speaks while the person chooses (a step done in the background): the
        // kind picked and not yet applied stays picked.
        QVERIFY(QMetaObject::invokeMethod(E2E::window(), "undoredoStatusChanged", Q_ARG(bool, true), Q_ARG(bool, false)));
        // The fill section is at the end of the canvas panel: scrolled until its Apply shows whole,
        // as a person scrolls; the gradient's rows may still be growing the panel.
        QQuickItem *flick = E2E::item(QStringLiteral("canvasFill"));
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        QVERIFY(flick);
        QVERIFY(E2E::waitForItem(QStringLiteral("canvasFillApply")));
        // Whole in the list, where it stood at the last look too: rows laid out after a look
        // move it, and the press must land where it stays.
        QRect last;
        const auto applySettled = [flick, &last] {
            flick->setProperty("contentY", qMax(0.0, flick->property("contentHeight").toReal() - flick->height()));
            QQuickItem *apply = E2E::item(QStringLiteral("canvasFillApply"));
            const QRectF shown = apply->mapRectToItem(flick, QRectF(0, 0, apply->width(), apply->height()));
            const QRect now = E2E::windowRect(apply);
            const bool settled = now == last;
            last = now;
            return QRectF(0, 0, flick->width(), flick->height()).contains(shown) && settled;
        };
        QTRY_VERIFY(applySettled());
        E2E::shot(QStringLiteral("06-gradient-chosen"));
        QVERIFY(E2E::click(QStringLiteral("canvasFillApply")));
        QTRY_COMPARE(page()->getBackground() ? page()->getBackground()->fillType() : -1, 2);
        E2E::shot(QStringLiteral("07-gradient-page"));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestTextE2E; });
}

#include "tst_text_e2e.moc"
