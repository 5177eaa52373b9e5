// The frameless web dialogs' frame, dragging and closing, without loading any page, and
// what files dropped on a web page do.
#include "CVDAppSetting.h"
#include "CVDWebDlg.h"
#include "CVDWebOrrerySystemDlg.h"
#include "RecordingBridgeHost.h"
#include "WebViewDrops.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Lets the enum be stored in a QVariant, which the test table of droppedFiles needs for its column
// and for QFETCH.
Q_DECLARE_METATYPE(WebViewDrops::Outcome)

namespace {

// Answers the frame's view rectangle without the web engine.
template <class Dialog>
struct Frame : Dialog {
    using Dialog::Dialog;
    // Calls the dialog's own calculation with the outer size less 5 scaled units each way: 720 by
    // 600 at scale 1 gives 715 by 595. The this-> is required because the base class is a template
    // parameter.
    QRect view() const { return this->viewGeometry(int(this->width() - 5 * s()), int(this->height() - 5 * s()), s()); }
    static double s() { return CVDAppSetting::GetInstance()->getObjectWidthRatio(); }
};

QWidget *background(QWidget *dialog)
{
    return dialog->findChild<QWidget *>(QStringLiteral("webDialogBackground"));
}

} // namespace

class TestWebDialogs : public QObject
{
    Q_OBJECT

private slots:
    void frameFollowsItsRow_data()
    {
        // The partner column picks the dialog class, growth is what that class adds to the
        // background's width and height, and viewHeightLess is taken off the inner height of 595.
        QTest::addColumn<bool>("partner");
        QTest::addColumn<int>("growth");
        QTest::addColumn<QPoint>("viewAt");
        QTest::addColumn<int>("viewHeightLess");
        QTest::newRow("plain") << false << 0 << QPoint(2, 48) << 50;
        QTest::newRow("partner") << true << 2 << QPoint(3, 48) << 48;
    }

    void frameFollowsItsRow()
    {
        QFETCH(bool, partner);
        QFETCH(int, growth);
        QFETCH(QPoint, viewAt);
        QFETCH(int, viewHeightLess);
        const double s = Frame<CVDWebDlg>::s();
        if (!qFuzzyCompare(s, 1.0))
            QSKIP("the table is for a scale of 1");
        std::unique_ptr<QDialog> dialog;
        // Has to be read while the concrete type is known, since the QDialog pointer that both
        // branches end in has no view method.
        QRect view;
        if (partner) {
            auto *d = new Frame<CVDWebOrrerySystemDlg>(720, 600, QStringLiteral("x"), false);
            view = d->view();
            dialog.reset(d);
        } else {
            auto *d = new Frame<CVDWebDlg>(720, 600, QStringLiteral("x"), false);
            view = d->view();
            dialog.reset(d);
        }
        // The plain dialog gives 715 by 595 and the partner one 717 by 597, while the title below
        // keeps its width of 715 in both.
        QCOMPARE(background(dialog.get())->geometry(), QRect(0, 0, 715 + growth, 595 + growth));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("webDialogTitle"))->geometry(), QRect(0, 0, 715, 48));
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("webDialogClose"));
        // The button keeps 12 pixels on three sides: 679 + 24 + 12 is the title's width of 715,
        // and 12 + 24 + 12 its height of 48.
        QCOMPARE(close->geometry(), QRect(679, 12, 24, 24));
        // A style sheet that names a missing picture still applies, so the file's existence is
        // checked separately.
        QVERIFY(close->styleSheet().contains(CVDAppSetting::GetInstance()->getSkinPath(false) + QStringLiteral("icon/close.svg")));
        QVERIFY(QFile::exists(CVDAppSetting::GetInstance()->getSkinPath(false) + QStringLiteral("icon/close.svg")));
        // The plain view ends at 2 + 711 = 713 and 48 + 545 = 593, 2 pixels inside its background.
        // The partner view keeps 3 pixels at the sides and 2 at the bottom.
        QCOMPARE(view, QRect(viewAt, QSize(711, 595 - viewHeightLess)));
    }

    void dragging_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QPoint>("expected");
        // The dialog's position before each drag, and so the expected result wherever the drag has
        // to be ignored.
        const QPoint start(100, 100);
        QTest::newRow("title band") << true << QPoint(50, 20) << int(Qt::LeftButton) << QPoint(30, 40) << QPoint(130, 140);
        QTest::newRow("below the band") << true << QPoint(50, 60) << int(Qt::LeftButton) << QPoint(30, 40) << start;
        QTest::newRow("right button") << true << QPoint(50, 20) << int(Qt::RightButton) << QPoint(30, 40) << start;
        QTest::newRow("dragging off") << false << QPoint(50, 20) << int(Qt::LeftButton) << QPoint(30, 40) << start;
        // The dialog must stay inside its owner of 1000 by 800. At 300 by 200 its top-left corner
        // can go no further than 700, 600, and in the other direction no further than 0, 0.
        QTest::newRow("stops at the far edges") << true << QPoint(50, 20) << int(Qt::LeftButton) << QPoint(5000, 5000)
                                                << QPoint(1000 - 300, 800 - 200);
        QTest::newRow("stops at the near edges") << true << QPoint(50, 20) << int(Qt::LeftButton) << QPoint(-500, -500)
                                                 << QPoint(0, 0);
    }

    void dragging()
    {
        QFETCH(bool, enabled);
        QFETCH(QPoint, press);
        QFETCH(int, button);
        QFETCH(QPoint, by);
        QFETCH(QPoint, expected);
        CVDWebOrrerySystemDlg dialog(300, 200, QStringLiteral("x"), enabled);
        // These are the bounds that the drag is clamped to; the move that follows sets the start
        // the table assumes.
        dialog.setParentGeometry(0, 0, 1000, 800);
        dialog.move(100, 100);
        drag(&dialog, press, Qt::MouseButton(button), by);
        QCOMPARE(dialog.pos(), expected);
    }

    void aWiderDialogStaysAtTheOwnersLeftEdge()
    {
        // The dialog is wider than its owner, so the two limits cross: the right one would be 50 +
        // 400 - 600 = -150, the left one is 50. The drag asks for 140 and the left limit wins.
        CVDWebDlg dialog(600, 200, QStringLiteral("x"), true);
        dialog.setParentGeometry(50, 0, 400, 800);
        dialog.move(60, 100);
        drag(&dialog, QPoint(50, 20), Qt::LeftButton, QPoint(80, 0));
        QCOMPARE(dialog.pos().x(), 50);
    }

    void escLeavesThePartnerDialogOpen()
    {
        CVDWebOrrerySystemDlg *partner = CVDWebOrrerySystemDlg::getInstance(300, 200, QStringLiteral("p"), true);
        partner->show();
        // A plain QDialog closes on Escape, so the partner dialog has to stop the key itself.
        QTest::keyClick(partner, Qt::Key_Escape);
        QVERIFY(partner->isVisible());

        // Closing another partner-style dialog (cloud space, cloud print) leaves it alive.
        std::unique_ptr<CVDWebOrrerySystemDlg> other(CVDWebOrrerySystemDlg::create(300, 200, QString(), true));
        other->show();
        QTest::mouseClick(other->findChild<QPushButton *>(QStringLiteral("webDialogClose")), Qt::LeftButton);
        // Carries out any deletion the click may have posted. If closing deleted the dialog, the
        // next line and the unique_ptr would work on a dead object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!other->isVisible());
        // The size and title are ignored once the shared dialog exists; getting the same pointer
        // shows that closing the other one did not drop it.
        QCOMPARE(CVDWebOrrerySystemDlg::getInstance(1, 1, QString(), false), partner);
        // The shared dialog is not owned by this test's unique_ptr and has to be released
        // explicitly.
        CVDWebOrrerySystemDlg::releaseInstance();
    }

    void droppedFiles_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("others");
        QTest::addColumn<int>("opened");
        QTest::addColumn<WebViewDrops::Outcome>("outcome");
        using O = WebViewDrops::Outcome;
        const int bound = WebViewDrops::MaxOpenedFiles;
        QTest::newRow("one") << 1 << 0 << 1 << O::Opened;
        QTest::newRow("at the bound") << bound << 0 << bound << O::Opened;
        // One file too many refuses the whole drop; it is not cut down to the bound, so nothing is
        // opened.
        QTest::newRow("past the bound") << bound + 1 << 0 << 0 << O::TooMany;
        // The unsupported one goes to the opener too, which has its own word for it.
        QTest::newRow("with an unsupported one") << 1 << 1 << 2 << O::Opened;
        QTest::newRow("none supported") << 0 << 2 << 0 << O::NoneSupported;
        QTest::newRow("a folder only") << 0 << 0 << 0 << O::Nothing;
    }

    void droppedFiles()
    {
        QFETCH(int, pictures);
        QFETCH(int, others);
        QFETCH(int, opened);
        QFETCH(WebViewDrops::Outcome, outcome);
        QTemporaryDir dir;
        // Each drop begins with a folder and a web address, which must both be passed over. The
        // first real file therefore sits at index 2, which the check of the first opening relies
        // on.
        QList<QUrl> urls{QUrl::fromLocalFile(dir.path()), QUrl(QStringLiteral("https://example.org/a.png"))};
        // The files are left empty, so a picture can be told from an unsupported file by its name
        // alone.
        const auto touch = [&dir, &urls](const QString &name) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            urls << QUrl::fromLocalFile(file.fileName());
        };
        for (int i = 0; i < pictures; ++i)
            touch(QStringLiteral("p%1.png").arg(i));
        for (int i = 0; i < others; ++i)
            touch(QStringLiteral("o%1.xyz").arg(i));
        // A drag of a folder alone is refused at the door.
        QCOMPARE(WebViewDrops::carriesFile(urls), pictures + others > 0);

        RecordingBridgeHost host;
        QCOMPARE(WebViewDrops::open(WebViewDrops::droppedFiles(urls), &host), outcome);
        const QStringList opens = host.calls.filter(QStringLiteral("openExternal("));
        QCOMPARE(opens.size(), opened);
        if (opened > 0)
            QCOMPARE(opens.first(), QStringLiteral("openExternal(%1)").arg(urls.at(2).toLocalFile()));
        // Refusals are told in a box; an opening or a drop of nothing is not.
        const bool told = outcome == WebViewDrops::Outcome::TooMany || outcome == WebViewDrops::Outcome::NoneSupported;
        // However many files were refused, there is one box for the whole drop.
        QCOMPARE(host.calls.filter(QStringLiteral("info(")).size(), told ? 1 : 0);
    }

private:
    // Sends the events straight to the dialog, so it need not be shown. The global start is taken
    // once, before the dialog moves, which keeps the path fixed on the screen. During the move no
    // button changes but one is held, hence NoButton followed by the button.
    static void drag(QWidget *dialog, const QPoint &press, Qt::MouseButton button, const QPoint &by)
    {
        const QPoint global = dialog->mapToGlobal(press);
        QMouseEvent down(QEvent::MouseButtonPress, press, global, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &down);
        QMouseEvent move(QEvent::MouseMove, press + by, global + by, Qt::NoButton, button, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, press + by, global + by, button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &up);
    }
};

QTEST_MAIN(TestWebDialogs)
#include "tst_webdialogs.moc"
