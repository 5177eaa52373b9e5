// The puzzle page in the running application: three pictures from the folder column
// joined side by side and saved, a creative template from the fake service with its
// background, cells and overlay, and printing the saved collage.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CObjectListModel.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "CVDMsgBox.h"
#include "FakeCloudService.h"
#include "FileDialogs.h"
#include "MaterialListModels.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Milliseconds allowed for slow steps such as loading pictures, fetching templates and writing
// files.
constexpr int Wait = 15000;
const QColor BackgroundColour(250, 230, 160);
const QColor OverlayColour(200, 0, 200);

// Depth-first search through visual children, starting with the root itself. It follows childItems
// rather than QObject children, because items made by views and repeaters hang in the visual tree.
// The first match wins, and a null root gives null, so a page that is not open needs no check by
// the caller.
QQuickItem *findUnder(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findUnder(child, objectName))
            return found;
    }
    return nullptr;
}

// An item of the puzzle page (the folder column's cells share their names with the
// right panel's).
QQuickItem *puzzleItem(const QString &objectName)
{
    return findUnder(E2E::item(QStringLiteral("puzzleMain")), objectName);
}

// Waits for the item to be created, with qWait keeping the event loop running meanwhile. True
// means that the item was found and a click sent to its centre, not that the click had an effect,
// so callers check the result themselves.
bool clickPuzzleItem(const QString &objectName)
{
    QQuickItem *found = nullptr;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!(found = puzzleItem(objectName)) && elapsed.elapsed() < Wait)
        QTest::qWait(50);
    if (!found)
        return false;
    E2E::real::click(E2E::windowRect(found).center());
    return true;
}

// Cells whose picture has arrived.
int readyCells()
{
    // Looks at cell names 0 to 15 and skips those that do not exist. A cell counts once it is no
    // longer busy and has a file, so a collage of more than 16 cells would be undercounted.
    int ready = 0;
    for (int i = 0; i < 16; ++i) {
        QQuickItem *cell = puzzleItem(QStringLiteral("puzzleImg_%1").arg(i));
        if (cell && !cell->property("busy").toBool() && !cell->property("imgFile").toString().isEmpty())
            ++ready;
    }
    return ready;
}

// Encodes the picture in memory, to serve as the body of a reply from the fake service.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Whether the hosted view showing the item of that objectName is on screen.
bool barShown(const QString &objectName)
{
    // A missing item, an item without a view and a hidden view all count as not shown, so a
    // negative result does not tell them apart.
    QQuickItem *bar = E2E::item(objectName);
    QQuickWidget *view = bar ? E2E::viewOf(bar) : nullptr;
    return view && view->isVisible();
}

bool near(const QColor &a, const QColor &b)
{
    // Each channel may be off by up to 8, which leaves room for scaling and JPEG loss: 220 against
    // 213 passes, 220 against 211 does not.
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

void answerSave(const QString &path)
{
    // Stands in for the file dialog and answers with this path. It has to be set before the click
    // that saves, and it stays in force until it is replaced or cleanup removes it.
    FileDialogs::setAnswerer([path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, QString()}; });
}

} // namespace

// The tests share one window and one puzzle page and build on each other in declaration order: the
// print test uses the collage left by the joint test, and escapeAsksForAnUnsavedCollage starts on
// the page that editingBarsStayOffThePuzzlePage leaves open.
class TestPuzzleE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Kept apart from m_dir, which the folder column lists. Saved collages there could turn up
    // among the pictures and shift the numbers of the localPic cells.
    QTemporaryDir m_out;
    FakeCloudService m_fake;
    // File name to fill colour, filled in initTestCase and read by colourOfCell.
    QMap<QString, QColor> m_colours;

    // Finds the expected colour through the file the cell really shows, so the tests need not
    // assume the folder's sort order or which cell a click fills. An unknown cell or file gives an
    // invalid colour.
    QColor colourOfCell(int index)
    {
        QQuickItem *cell = puzzleItem(QStringLiteral("puzzleImg_%1").arg(index));
        return cell ? m_colours.value(QFileInfo(cell->property("source").toString()).fileName()) : QColor();
    }

private slots:
    void initTestCase()
    {
        // Started before the puzzle page opens, so that its requests find the service listening.
        QVERIFY2(m_fake.start(CloudPort), "the shipped cloud address 127.0.0.1:8610 is taken");
        const QList<QPair<QString, QColor>> pictures{
            {"a_red.png", QColor(220, 30, 30)}, {"b_green.png", QColor(30, 200, 60)}, {"c_blue.png", QColor(40, 60, 220)}};
        for (const auto &picture : pictures) {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(picture.second);
            QVERIFY(image.save(m_dir.filePath(picture.first)));
            m_colours.insert(picture.first, picture.second);
        }
        // Set before the page opens, so that the folder column lists these three pictures.
        E2E::window()->setCurDirectory(m_dir.path());
        QVERIFY(E2E::waitForItem(QStringLiteral("homePuzzle")));
        QVERIFY(E2E::real::click(QStringLiteral("homePuzzle")));
        QVERIFY(E2E::waitForItem(QStringLiteral("puzzleMain")));
        QCOMPARE(E2E::window()->getPageIndex(), 2);
    }

    void cleanupTestCase() { FileDialogs::setAnswerer({}); }

    void cleanup()
    {
        // Removed before the warnings are checked, because a failing QVERIFY2 returns at once and
        // would leave the answer in place for the next test.
        FileDialogs::setAnswerer({});
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void jointPicturesSideBySideAreSaved()
    {
        for (int row = 1; row <= 3; ++row)
            QVERIFY(clickPuzzleItem(QStringLiteral("localPic_%1").arg(row)));
        // Saving before the pictures have arrived could leave cells empty in the file, so all
        // three have to be ready first.
        QTRY_COMPARE_WITH_TIMEOUT(readyCells(), 3, Wait);
        E2E::shot(QStringLiteral("01-joint-three-pictures"));

        const QString path = m_out.filePath(QStringLiteral("collage.png"));
        answerSave(path);
        QVERIFY(E2E::real::click(QStringLiteral("puzzleSave")));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), Wait);
        const QImage saved(path);
        QVERIFY(!saved.isNull());
        // Three cells of equal width side by side: their centres hold the pictures' colours.
        for (int cell = 0; cell < 3; ++cell) {
            // The centre of cell c is at (2c + 1) / 6 of the width: for a width of 900, that is
            // 150, 450 and 750.
            const QColor got = saved.pixelColor(saved.width() * (2 * cell + 1) / 6, saved.height() / 2);
            QVERIFY2(near(got, colourOfCell(cell)), qPrintable(got.name() + " " + colourOfCell(cell).name()));
        }
        E2E::shot(QStringLiteral("02-joint-saved"));
    }

    void printShowsTheSavedCollage()
    {
        QVERIFY(E2E::real::click(QStringLiteral("puzzlePrint")));
        QQuickItem *print = E2E::waitForItem(QStringLiteral("printDialog"));
        QVERIFY(print);
        QCOMPARE(print->property("docType").toString(), QStringLiteral("puzzleImg"));
        // The dialog does not print the file saved by the person but a temporary copy in the
        // application's data folder, which has to exist by the time its path is set.
        const QString expected = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/puzzleFile.png");
        QTRY_COMPARE_WITH_TIMEOUT(print->property("puzzleFile").toString(), expected, Wait);
        QVERIFY(QFileInfo::exists(expected));
        E2E::shot(QStringLiteral("03-print-dialog"));
        // An open dialog would lie over the page that the next test clicks on.
        E2E::window()->closeDialog(QStringLiteral("VdPrint.qml"));
    }

    void smartBarResizesTheCellsOnItsSides()
    {
        QVERIFY(E2E::real::click(QStringLiteral("puzzleKind_smart")));
        CObjectListModel *templates = E2E::window()->materialModels()->itemModel(QStringLiteral("puzzle_smart"));
        QVERIFY(templates);
        // Two cells side by side on a grid of 12 units: each is 6 of 12 wide, so 600 of the 1200
        // pixels, and the full 12 high. Cell b names a as its left neighbour, and the split lists
        // a on its left side and b on its right.
        const QVariantMap params{
            {"width", 1200},
            {"height", 800},
            {"maxSize", 12},
            {"imgs", QVariantList{QVariantMap{{"id", "a"}, {"width", 6}, {"height", 12}, {"leftObj", ""}, {"topObj", ""}},
                                  QVariantMap{{"id", "b"}, {"width", 6}, {"height", 12}, {"leftObj", "a"}, {"topObj", ""}}}},
            {"splits", QVariantList{QVariantMap{{"id", "s1"}, {"lImgList", QStringList{"a"}}, {"rImgList", QStringList{"b"}}}}}};
        templates->append(QVariantMap{{"id", "e2e-smart"}, {"label", "Two"}, {"url", ""}, {"puzzleParams", params}});
        // The template was appended, so it is the last row of the list.
        QVERIFY(clickPuzzleItem(QStringLiteral("puzzleTemplate_%1").arg(templates->length() - 1)));
        for (int picture = 1; picture <= 2; ++picture)
            QVERIFY(clickPuzzleItem(QStringLiteral("localPic_%1").arg(picture)));
        QTRY_COMPARE_WITH_TIMEOUT(readyCells(), 2, Wait);
        QQuickItem *left = puzzleItem(QStringLiteral("puzzleImg_0"));
        QQuickItem *right = puzzleItem(QStringLiteral("puzzleImg_1"));
        QVERIFY(left && right);
        // The equal start matters: the later checks compare both cells with this one width.
        QCOMPARE(left->width(), right->width());
        const qreal before = left->width();

        const QRect bar = E2E::windowRect(puzzleItem(QStringLiteral("puzzleSplit_0")));
        QVERIFY(!bar.isEmpty());
        // The distance follows the bar's height, so it scales with the window. If the bar is as
        // tall as the 800 pixel canvas, a quarter is 200 pixels of the saved picture, and the edge
        // moves from 600 to about 800. That puts x = 660 in the left cell and leaves 1100 in the
        // right one.
        E2E::real::drag(bar.center(), bar.center() + QPoint(bar.height() / 4, 0));
        QTRY_VERIFY(left->width() > before);
        QVERIFY(right->width() < before);
        E2E::shot(QStringLiteral("04-smart-bar-moved"));

        const QString path = m_out.filePath(QStringLiteral("smart.jpg"));
        answerSave(path);
        QVERIFY(E2E::real::click(QStringLiteral("puzzleSave")));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), Wait);
        const QImage saved(path);
        // The file has the template's size, whatever size the canvas has on screen.
        QCOMPARE(saved.size(), QSize(1200, 800));
        // The left cell now reaches past the middle.
        QVERIFY(near(saved.pixelColor(660, 400), colourOfCell(0)));
        QVERIFY(near(saved.pixelColor(1100, 400), colourOfCell(1)));
    }

    void creativeTemplateShowsAndSavesItsBackground()
    {
        QImage background(1000, 800, QImage::Format_RGB32);
        background.fill(BackgroundColour);
        // The format needs an alpha channel: an opaque overlay would cover the cells and the
        // background.
        QImage overlay(1000, 800, QImage::Format_ARGB32);
        overlay.fill(Qt::transparent);
        // The unnamed painter ends with this statement, so the overlay is finished before it is
        // encoded. The square covers 900 to 979 across and 700 to 779 down, clear of both cells.
        QPainter(&overlay).fillRect(900, 700, 80, 80, OverlayColour);
        // The replies have to be in place before doPuzzle below makes the application ask for
        // them.
        m_fake.setReply(QStringLiteral("/puzzle/e2e/bg.png"), FakeReply::file(png(background)));
        m_fake.setReply(QStringLiteral("/puzzle/e2e/over.png"), FakeReply::file(png(overlay)));

        QVERIFY(E2E::real::click(QStringLiteral("puzzleKind_creative")));
        CObjectListModel *templates = E2E::window()->materialModels()->itemModel(QStringLiteral("puzzle_creative"));
        QVERIFY(templates);
        const QString base = m_fake.baseUrl();
        // Each cell is given twice, as a rectangle and as a path, and the two must agree: x 100, y
        // 100, w 300 and h 300 is the outline from 100,100 to 400,400.
        const QVariantMap params{
            {"width", 1000},
            {"height", 800},
            {"bgImg", base + "/puzzle/e2e/bg.png"},
            {"attachImg", base + "/puzzle/e2e/over.png"},
            {"imgs", QVariantList{QVariantMap{{"id", "a"},
                                              {"color", "#ffffff"},
                                              {"rect", QVariantMap{{"x", 100}, {"y", 100}, {"w", 300}, {"h", 300}}},
                                              {"path", QStringList{"M100,100 L400,100 L400,400 L100,400 Z"}}},
                                  QVariantMap{{"id", "b"},
                                              {"color", "#ffffff"},
                                              {"rect", QVariantMap{{"x", 550}, {"y", 200}, {"w", 300}, {"h", 400}}},
                                              {"path", QStringList{"M550,200 L850,200 L850,600 L550,600 Z"}}}}}};
        templates->append(QVariantMap{{"id", "e2e"}, {"label", "E2E"}, {"url", ""}, {"puzzleParams", params}});
        const int row = templates->length() - 1;

        // Opening the page fetches the template's pictures from the service.
        E2E::window()->doPuzzle();
        const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + "puzzle_creative/template/";
        // Both files have to be in the template folder before the template is chosen, so that the
        // page can show them.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + "bg.png") && QFileInfo::exists(folder + "over.png"), Wait);

        QVERIFY(clickPuzzleItem(QStringLiteral("puzzleTemplate_%1").arg(row)));
        for (int picture = 1; picture <= 2; ++picture)
            QVERIFY(clickPuzzleItem(QStringLiteral("localPic_%1").arg(picture)));
        QTRY_COMPARE_WITH_TIMEOUT(readyCells(), 2, Wait);
        E2E::shot(QStringLiteral("05-creative-template"));

        const QString path = m_out.filePath(QStringLiteral("creative.png"));
        answerSave(path);
        QVERIFY(E2E::real::click(QStringLiteral("puzzleSave")));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), Wait);
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(1000, 800));
        // One sample for each layer: 40,40 lies outside both cells, 250,250 and 700,400 are the
        // centres of cells a and b, and 940,740 is inside the overlay's square.
        QVERIFY(near(saved.pixelColor(40, 40), BackgroundColour));
        QVERIFY(near(saved.pixelColor(250, 250), colourOfCell(0)));
        QVERIFY(near(saved.pixelColor(700, 400), colourOfCell(1)));
        QVERIFY(near(saved.pixelColor(940, 740), OverlayColour));
    }

    // With a document open, the puzzle page opened from the home page has the window to
    // itself: the editing page's tool bars and AI button stay off its picture list.
    void editingBarsStayOffThePuzzlePage()
    {
        const QStringList bars{QStringLiteral("leftToolBar"), QStringLiteral("topToolBar"),
                               QStringLiteral("aigcConductButton")};
        QVERIFY(clickPuzzleItem(QStringLiteral("puzzleBack")));
        // The page may be taken down or merely hidden, and both count as left.
        QTRY_VERIFY_WITH_TIMEOUT(!puzzleItem(QStringLiteral("puzzleBack")) || !puzzleItem(QStringLiteral("puzzleBack"))->isVisible(), Wait);
        E2E::shot(QStringLiteral("06-after-puzzle"));
        QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
        // Shows that barShown does recognise a bar on the editing page. Otherwise the negative
        // checks at the end would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(barShown(QStringLiteral("leftToolBar")), Wait);
        QVERIFY(E2E::real::click(QStringLiteral("headerHome")));
        QTRY_VERIFY(!barShown(QStringLiteral("leftToolBar")));
        QVERIFY(E2E::real::click(QStringLiteral("homePuzzle")));
        QVERIFY(E2E::waitForItem(QStringLiteral("puzzleMain")));
        QTRY_COMPARE(E2E::window()->getPageIndex(), 2);
        // Waits until the picture list is on screen, so that the bars are checked once the page is
        // up and not during the change.
        QTRY_VERIFY(puzzleItem(QStringLiteral("localPic_1")) && puzzleItem(QStringLiteral("localPic_1"))->isVisible());
        E2E::shot(QStringLiteral("07-puzzle-over-a-document"));
        for (const QString &bar : bars)
            QVERIFY2(!barShown(bar), qPrintable(bar));
    }

    // Escape over a collage with unsaved changes asks, as a changed document does: Cancel
    // stays, Yes saves where the person says and leaves, No leaves without saving.
    void escapeAsksForAnUnsavedCollage()
    {
        // Chooses the kind explicitly, so the test does not depend on the kind used last. One
        // added picture is enough to make the collage unsaved.
        QVERIFY(E2E::real::click(QStringLiteral("puzzleKind_joint")));
        QVERIFY(clickPuzzleItem(QStringLiteral("localPic_1")));
        QTRY_COMPARE_WITH_TIMEOUT(readyCells(), 1, Wait);
        {
            // The answerer has to exist before Escape is pressed, because the question may hold up
            // the key press until it is answered. The block ends its life before the next one is
            // made, so two never compete for a box.
            BoxAnswerer cancel("cancelButton", QStringLiteral("06a-question-cancel"));
            E2E::real::key(Qt::Key_Escape);
            QTRY_COMPARE(cancel.shown, 1);
            QVERIFY2(cancel.text.contains(QStringLiteral("not saved")), qPrintable(cancel.text));
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Cancel must leave everything as it was: the page, its index and the one picture already
        // placed.
        QVERIFY(puzzleItem(QStringLiteral("puzzleCanvasArea")));
        QCOMPARE(E2E::window()->getPageIndex(), 2);
        QCOMPARE(readyCells(), 1);

        const QString path = m_out.filePath(QStringLiteral("left.png"));
        // Yes leads on to the file dialog, so its answer is prepared before the question comes up.
        answerSave(path);
        {
            BoxAnswerer yes("primaryButton", QStringLiteral("06b-question-yes"));
            E2E::real::key(Qt::Key_Escape);
            QTRY_COMPARE(yes.shown, 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("puzzleMain")), Wait);
        // The size of a missing file is 0, so this checks that the file exists and that something
        // was written.
        QVERIFY(QFileInfo(path).size() > 0);
        E2E::shot(QStringLiteral("07-left-after-save"));

        QVERIFY(E2E::real::click(QStringLiteral("homePuzzle")));
        QVERIFY(E2E::waitForItem(QStringLiteral("puzzleMain")));
        // The page comes back as it was first opened: the same kind and a listed picture.
        QVERIFY(E2E::real::click(QStringLiteral("puzzleKind_joint")));
        QTRY_VERIFY_WITH_TIMEOUT(puzzleItem(QStringLiteral("localPic_2"))
                                     && puzzleItem(QStringLiteral("localPic_2"))->isVisible(), Wait);
        QVERIFY(clickPuzzleItem(QStringLiteral("localPic_2")));
        // A count of 1 also shows that the picture from before the save did not come back with the
        // page, since that would make 2.
        QTRY_COMPARE_WITH_TIMEOUT(readyCells(), 1, Wait);
        {
            BoxAnswerer no("secondaryButton", QStringLiteral("06c-question-no"));
            E2E::real::key(Qt::Key_Escape);
            QTRY_COMPARE(no.shown, 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("puzzleMain")), Wait);
        // Index 0 is the home page, where leaving the puzzle page ends up.
        QCOMPARE(E2E::window()->getPageIndex(), 0);
    }
};

INKVANE_E2E_CLASS(puzzle_e2e, TestPuzzleE2E)

#include "tst_puzzle_e2e.moc"
