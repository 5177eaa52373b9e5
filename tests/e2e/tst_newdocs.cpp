// New documents from the new-image dialog, the header's document rows, switching between
// documents and closing them, in the running application.
#include "E2EDriver.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDTranslator.h"

#include <QApplication>
#include <QQuickItem>
#include <QtTest>

namespace {

const QColor OffPage(47, 47, 47);
const QColor SecondColour(0x33, 0x66, 0xCC);

QString itemText(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    return item ? item->property("text").toString() : QString();
}

// Replaces a dialog field's text the way a user does: click, select all, type.
void typeInto(const QString &objectName, const QString &text)
{
    // Keys go to the active window, as a user's do.
    E2E::window()->activateWindow();
    QTRY_VERIFY(E2E::window()->isActiveWindow());
    QVERIFY(E2E::click(objectName));
    E2E::key(Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        if (c == QLatin1Char('#'))
            E2E::key(Qt::Key_NumberSign, Qt::ShiftModifier);
        else
            E2E::key(c.toUpper().unicode());
    }
}

bool shown(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    return item && item->isVisible();
}

int openViews()
{
    int count = 0;
    for (int i = 0; i < 20; ++i)
        count += shown(QStringLiteral("headerDocument%1").arg(i)) ? 1 : 0;
    return count;
}

QString unnamed()
{
    return CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_USER_NULL_IMAGENAME"), QStringLiteral("unnamed"));
}

QRect canvasRect()
{
    return E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
}

} // namespace

class TestNewDocs : public QObject
{
    Q_OBJECT

    // Home, "New…", the values, Confirm.
    void newImage(const QString &shotName, const QString &width, const QString &height, const QString &colour)
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewImage")));
        QVERIFY(E2E::click(QStringLiteral("homeNewImage")));
        QVERIFY(E2E::waitForItem(QStringLiteral("newImagePanel")));
        typeInto(QStringLiteral("newImageWidth"), width);
        typeInto(QStringLiteral("newImageHeight"), height);
        if (colour.isEmpty()) {
            QVERIFY(E2E::click(QStringLiteral("newImageBgWhite")));
        } else {
            QVERIFY(E2E::click(QStringLiteral("newImageBgColor")));
            QVERIFY(E2E::waitForItem(QStringLiteral("newImageColorValue")));
            typeInto(QStringLiteral("newImageColorValue"), colour);
        }
        E2E::shot(shotName);
        QVERIFY(E2E::click(QStringLiteral("newImageConfirm")));
        QTRY_VERIFY(!shown(QStringLiteral("newImagePanel")));
    }

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void firstNewImageIsFittedAndListed()
    {
        newImage(QStringLiteral("00-dialog"), QStringLiteral("800"), QStringLiteral("600"), QString());
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
        QCOMPARE(window->getDocInfo().value(QStringLiteral("docWidth")).toInt(), 800);
        QCOMPARE(window->getDocInfo().value(QStringLiteral("docHeight")).toInt(), 600);
        QTRY_COMPARE(itemText(QStringLiteral("headerDocumentCaption0")), unnamed());
        const QRect canvas = canvasRect();
        QVERIFY2(E2E::waitForPixel(QStringLiteral("01-first"), canvas.center(), Qt::white), "page centre");
        QVERIFY2(E2E::waitForPixel(QStringLiteral("01-first"), canvas.bottomRight() - QPoint(24, 24), OffPage),
                 "off the page");
        E2E::shot(QStringLiteral("01-first"));
    }

    void secondNewImageIsListedAndShown()
    {
        QVERIFY(E2E::click(QStringLiteral("headerHome")));
        newImage(QStringLiteral("02-dialog"), QStringLiteral("400"), QStringLiteral("300"), QStringLiteral("#3366CC"));
        QTRY_COMPARE(itemText(QStringLiteral("headerDocumentCaption1")), unnamed() + QStringLiteral(" 1"));
        QCOMPARE(openViews(), 2);
        QVERIFY2(E2E::waitForPixel(QStringLiteral("02-second"), canvasRect().center(), SecondColour), "second page");
        E2E::shot(QStringLiteral("02-second"));
    }

    void clickingARowShowsItsDocument()
    {
        QVERIFY(E2E::click(QStringLiteral("headerDocument0")));
        QVERIFY2(E2E::waitForPixel(QStringLiteral("03-switched"), canvasRect().center(), Qt::white), "first page");
        QCOMPARE(E2E::window()->getDocInfo().value(QStringLiteral("docWidth")).toInt(), 800);
        E2E::shot(QStringLiteral("03-switched"));
    }

    void closingBothReturnsHome()
    {
        QVERIFY(E2E::click(QStringLiteral("headerDocumentClose0")));
        QTRY_COMPARE(openViews(), 1);
        QTRY_COMPARE(itemText(QStringLiteral("headerDocumentCaption0")), unnamed() + QStringLiteral(" 1"));
        QVERIFY2(E2E::waitForPixel(QStringLiteral("04-one-left"), canvasRect().center(), SecondColour), "second page");
        QVERIFY(E2E::click(QStringLiteral("headerDocumentClose0")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewImage")));
        QTRY_VERIFY(!E2E::window()->getCurrentCanvasView()->isVisible());
        QVERIFY(!shown(QStringLiteral("homeContinue")));
        E2E::shot(QStringLiteral("05-home"));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestNewDocs; });
}

#include "tst_newdocs.moc"
