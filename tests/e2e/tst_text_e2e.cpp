// Text on the page in the running application: typing a new text, restyling it from the
// text tool bar, editing it again with a double click, undo, and a gradient page fill.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "CPageBgProp.h"

#include <QGraphicsItem>
#include <QQuickItem>
#include <QTextCursor>
#include <QTextDocument>
#include <QGraphicsTextItem>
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
        E2E::real::click(windowPoint(sheet.topLeft() + QPointF(300, 300)));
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

    void canvasPanelFillsThePageWithAGradient()
    {
        QVERIFY(E2E::click(QStringLiteral("topCanvas")));
        QVERIFY(E2E::waitForItem(QStringLiteral("canvasFillKind2")));
        QVERIFY(E2E::click(QStringLiteral("canvasFillKind2")));
        // The fill section is at the end of the canvas panel: scrolled into view as a user would.
        for (QQuickItem *up = E2E::item(QStringLiteral("canvasFill")); up; up = up->parentItem()) {
            if (up->inherits("QQuickFlickable")) {
                up->setProperty("contentY", qMax(0.0, up->property("contentHeight").toReal() - up->height()));
                break;
            }
        }
        QVERIFY(E2E::waitForItem(QStringLiteral("canvasFillApply")));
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
