// Native saves: the save dialogs and their rules, Save and Save As, closing, the folders
// and the editing page's save roads.
#include "SaveExportFixture.h"

namespace SaveExportTest {

// Drives the main window's and the editing page's save commands with scripted replies, then checks
// the files on disk, the document's path and modified flag, and the texts shown. A test sets the
// dialog's reply with answer() and the boxes' reply with boxAnswer or boxRule before it runs a
// save road, because dialogs and boxes are answered inside that call. Afterwards it reads what was
// recorded in m_requests, boxes and messages. Slots ending in _data supply the rows for the test
// of the same name, and Qt Test runs init() and cleanup() around each row.
class TestSaving : public SaveExportFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of the first test. The list holds test function names as
    // text, so a renamed test has to be renamed here too. rememberedSaveFolder expects the
    // Pictures folder as its first answer, which a save made earlier in the same window could have
    // changed.
    void initTestCase()
    {
        SaveExportFixture::initTestCase();
        // Its first state is what is read: the remembered folder before any save.
        m_freshWindowFor = {"rememberedSaveFolder"};
    }
    void init() { SaveExportFixture::init(); }
    void cleanup() { SaveExportFixture::cleanup(); }

    // ---- Rules shared by the dialogs ------------------------------------------------------

    void filterExtensionRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // A type the dialog cannot write is asked about; an extension only added is not.
        QTest::addColumn<bool>("asked");
        // The filter's first pattern is the one added, so the bare name gets .tif and not .tiff.
        // Nothing the person typed is lost, hence no question.
        QTest::newRow("none added") << "/d/sketch" << "TIFF File(*.tif *.tiff)" << "/d/sketch.tif" << false;
        // JPEG matches the filter's *.jpeg without regard to case, so the name comes back
        // untouched instead of being turned into .jpg or lower case.
        QTest::newRow("case kept") << "/d/sketch.JPEG" << "JPEG File(*.jpg *.jpeg *.jfif)" << "/d/sketch.JPEG" << false;
        // The typed .png is in no pattern of the BMP filter, so it gives way to .bmp rather than
        // growing into sketch.png.bmp. A typed type was changed, which is what makes asked true.
        QTest::newRow("replaced") << "/d/sketch.png" << "BMP File(*.bmp)" << "/d/sketch.bmp" << true;
        // Only the last part of the path counts. Cutting the whole text at its last dot would turn
        // /d/v1.2/x into /d/v1.png, a file in another folder.
        QTest::newRow("dot in folder") << "/d/v1.2/x" << "PNG File(*.png)" << "/d/v1.2/x.png" << false;
        // This filter has no *.jfif, unlike the JPEG filter of the row "case kept", so the same
        // extension is replaced here and would be kept there.
        QTest::newRow("jfif for export") << "/d/a.jfif" << "JPEG File(*.jpg *.jpeg)" << "/d/a.jpg" << true;
        QTest::newRow("webp for export") << "/d/pic.webp" << "PNG File(*.png)" << "/d/pic.png" << true;
        // Without a filter there is no pattern to take an extension from, so the name passes
        // through as typed and nothing is asked.
        QTest::newRow("no filter") << "/d/a" << "" << "/d/a" << false;
    }

    void filterExtensionRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QFETCH(bool, asked);
        QCOMPARE(SaveFileRules::applyFilterExtension(typed, filter), expected);
        // typeReplaced gets the row's expected name, not the result of applyFilterExtension, so
        // each of the two rules is checked against the table and not against the other.
        QCOMPARE(SaveFileRules::typeReplaced(typed, expected), asked);
    }

    // A name typed with a type the dialog cannot write is asked about before anything is
    // written under another name: No writes nothing, Yes writes the name the rule gives.
    void aTypeTheDialogCannotWriteIsAsked_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("written");
        const int yes = CVDMsgBox::ResultYes;
        const int no = CVDMsgBox::ResultNo;
        // Export writes every type Save As writes.
        QTest::newRow("export webp, as typed") << "export" << "pic.webp" << yes << "pic.webp" << true;
        QTest::newRow("export gif, yes") << "export" << "pic.gif" << yes << "pic.png" << true;
        // The name in given counts even though nothing is written: the question has to offer
        // pic.pvd before the person can refuse it. With written false the folder must then be
        // empty.
        QTest::newRow("save as gif, no") << "save as" << "pic.gif" << no << "pic.pvd" << false;
        QTest::newRow("save as gif, yes") << "save as" << "pic.gif" << yes << "pic.pvd" << true;
        QTest::newRow("save as webp, as typed") << "save as" << "pic.webp" << yes << "pic.webp" << true;
    }

    // Runs one road with one typed name and compares the question and the folder with the row.
    // When given equals typed, no question about the type may appear, and the row's reply goes to
    // any other box the road might raise.
    void aTypeTheDialogCannotWriteIsAsked()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        QFETCH(int, reply);
        QFETCH(QString, given);
        QFETCH(bool, written);
        newCanvas(64, 48);
        addPicture(QSize(20, 10));
        window()->boxAnswer = reply;
        answer(tmp(typed));
        if (road == QLatin1String("export"))
            window()->doMenuSaveCanvasAsImageFile();
        else
            window()->doSaveAsDocument();
        // Filtering by this phrase keeps other boxes out of the count, so the check speaks only
        // about the question on the type.
        const QStringList asked = window()->boxes.filter(QStringLiteral("is not a type"));
        if (given == typed) {
            QVERIFY(asked.isEmpty());
        } else {
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first(), QStringLiteral("\"%1\" is not a type this can write. Save it as \"%2\"?").arg(typed, given));
        }
        // The whole folder is listed, so a file under the typed name, or a piece left by a probe,
        // fails the test just as an absent file does. Each row relies on starting with an empty
        // folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), written ? QStringList{given} : QStringList());
    }

    void typedExtensionDecides_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        // The filter that has to be selected after the call. It can differ from the one selected
        // before, because the typed extension may move the selection.
        QTest::addColumn<QString>("followed");
        const QString native = "Picture(*.pvd)";
        const QString psd = "PSD File(*.psd)";
        // The typed .pvd beats the remembered PSD filter. The selection has to move along with it,
        // or the name would say one type and the filter another.
        QTest::newRow("native typed, PSD remembered") << "/d/name.pvd" << psd << "/d/name.pvd" << native;
        QTest::newRow("case of the typed one") << "/d/NAME.PSD" << native << "/d/NAME.PSD" << psd;
        // With nothing typed the selected filter decides, so the remembered PSD filter gives
        // name.psd and stays selected.
        QTest::newRow("none typed") << "/d/name" << psd << "/d/name.psd" << psd;
        // No filter lists .gif, so the selected one decides again. The extension is replaced and
        // not added to: name.pvd, not name.gif.pvd.
        QTest::newRow("one no filter lists") << "/d/name.gif" << native << "/d/name.pvd" << native;
        // The .psd belongs to the folder v1.psd. Taking it for a typed type would select the PSD
        // filter and leave the file x without an extension.
        QTest::newRow("dot in folder only") << "/d/v1.psd/x" << native << "/d/v1.psd/x.pvd" << native;
    }

    void typedExtensionDecides()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        QFETCH(QString, followed);
        // selected goes in as the dialog's current filter and is passed by address, so the call
        // can change it. Both outcomes, the path returned and the filter left in selected, are
        // compared.
        QCOMPARE(SaveFileRules::applyTypedExtension(typed, "Picture(*.pvd);;PSD File(*.psd)", &selected), expected);
        QCOMPARE(selected, followed);
    }

    void sizeTextRoundsToTheNearestKilobyte_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("kilobytes");
        // The rows sit on both sides of each half kilobyte of 1024 bytes. 511 is just under a half
        // and gives 0, 512 is exactly a half and rounds up to 1; in the same way 1535 / 1024 is
        // about 1.499 and gives 1, while 1536 / 1024 is 1.5 and gives 2.
        QTest::newRow("511") << qint64(511) << 0;
        QTest::newRow("512") << qint64(512) << 1;
        QTest::newRow("1535") << qint64(1535) << 1;
        QTest::newRow("1536") << qint64(1536) << 2;
    }

    void sizeTextRoundsToTheNearestKilobyte()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, kilobytes);
        QCOMPARE(SaveFileRules::kilobytesShown(bytes), kilobytes);
    }

    // Compares the filters by pattern and order. Only the third argument differs between the two
    // calls: true gives the five kinds listed, without png, bmp and webp, and false gives the
    // longer list.
    void cmykDocumentsAreOfferedOnlyKindsThatHoldCmyk()
    {
        const QStringList filters = SaveFileRules::documentFilters(false, true, true).split(QStringLiteral(";;"));
        QStringList patterns;
        // Keeps what follows the first bracket, so "PSD File(*.psd)" becomes "*.psd)" and the
        // wording of the label does not matter. The closing bracket stays, which is why the
        // expected texts end in one.
        for (const QString &filter : filters)
            patterns << filter.section(QLatin1Char('('), 1);
        QCOMPARE(patterns, QStringList({"*.pvd)", "*.pvt)", "*.jpg *.jpeg *.jfif)", "*.tif *.tiff)", "*.psd)"}));
        // Seven separators stand between eight filters, so a kind added to the full list changes
        // this number.
        QCOMPARE(SaveFileRules::documentFilters(false, true, false).count(QStringLiteral(";;")), 7);
    }

    // ---- Save-as dialog -------------------------------------------------------------------

    void saveAsProposesTheNameInTheRememberedFolder_data()
    {
        QTest::addColumn<QString>("docName");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("cut at the first dot") << "vacation.2024.final" << "" << "vacation";
        // Cutting .hidden at its first dot would leave an empty name to propose, so a dot at the
        // very start does not count as the cut.
        QTest::newRow("leading dot") << ".hidden" << "" << ".hidden";
        // With no docName the file's name is used, and it loses only its last extension:
        // holiday.2024.png gives holiday.2024. A docName is cut at the first dot instead, as the
        // first row shows.
        QTest::newRow("from the file") << "" << "/x/holiday.2024.png" << "holiday.2024";
    }

    void saveAsProposesTheNameInTheRememberedFolder()
    {
        QFETCH(QString, docName);
        QFETCH(QString, filePath);
        QFETCH(QString, proposed);
        IDocument *document = newCanvas();
        document->setValue(QStringLiteral("docName"), docName);
        document->setFilePath(filePath);
        QString path;
        // No reply was set, so the dialog ends as cancelled and the call returns false. The
        // request is recorded all the same, and that is what the checks below read.
        QVERIFY(!window()->getSaveAsFileName(true, true, path));
        QCOMPARE(m_requests.size(), 1);
        // The folder handed to the dialog carries the proposed name as its last part, so one
        // comparison covers both the remembered folder and the name.
        QCOMPARE(m_requests.first().folder, m_home.path() + QStringLiteral("/Pictures/") + proposed);
        QCOMPARE(m_requests.first().title, QStringLiteral("Save as"));
    }

    // Opens the dialog three times: answered with the TIFF filter, cancelled in the same mode, and
    // cancelled in save mode. Only the second of them may open on the filter the first one chose.
    void saveAsReopensOnTheFilterChosenLast()
    {
        newCanvas();
        answer(tmp(QStringLiteral("a")), QStringLiteral("*.tif"));
        QString path;
        QVERIFY(window()->getSaveAsFileName(true, true, path));
        QCOMPARE(path, tmp(QStringLiteral("a.tif")));
        QVERIFY(!QFileInfo::exists(path)); // the probe leaves nothing behind
        // No reply is left, so this dialog is cancelled. It is opened only for its request, which
        // shows the filter it started on.
        QVERIFY(!window()->getSaveAsFileName(true, true, path));
        QVERIFY(m_requests.last().selectedFilter.contains(QStringLiteral("*.tif")));
        // In save mode nothing is remembered or offered from memory.
        QVERIFY(!window()->getSaveAsFileName(true, false, path));
        QVERIFY(m_requests.last().selectedFilter.isEmpty());
    }

    void anUnopenablePathWarnsAndWritesNothing()
    {
        newCanvas();
        // A plain file stands where the path needs a folder. Nothing can be created below it, not
        // even by root, so the failure does not hang on permission bits.
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        answer(tmp(QStringLiteral("regular/x.pvd")));
        QVERIFY(!window()->doSaveAsDocument());
        QCOMPARE(lastWarning(), folderWarning(tmp(QStringLiteral("regular/x.pvd"))));
    }

    // Every save road, each kind of answer: the file written is the one named whenever its
    // type can be written, else the name the rule gives it; the dialog asks nothing itself,
    // and one question comes before an existing file is replaced, about the file written.
    // A folder, answered or made by the rule, is no target: nothing is written and the
    // person is told why. One window serves every row: a window costs seconds.
    void theFileWrittenIsTheFileNamed()
    {
        // One row of the table below. The own extension is expected whenever the typed name has
        // none or an unknown one, so it has to match the filter that the road's reply selects.
        struct Road
        {
            const char *road;
            const char *own;   // the extension of the filter the dialog opens on
            const char *other; // another kind the road writes
        };
        const Road roads[] = {{"save new", ".pvd", ".psd"}, {"save opened psd", ".pvd", ".psd"},
                              {"save as", ".pvd", ".psd"},  {"menu save as", ".pvd", ".psd"},
                              {"export", ".png", ".bmp"},   {"ai picture", ".png", ".jpg"},
                              {"page dialog", ".jpg", ".png"}};
        // The typed names, for a road whose own extension is .pvd: mid.pvd, mid.psd, mid.xyz, mid,
        // then pics beside an existing folder pics.pvd, and last the existing folder w itself.
        enum Answer { Own, Other, Unknown, Bare, RuleMakesAFolder, AFolder };
        // Content that no writer produces, so a file that still reads the same was not written to.
        const QByteArray mine("a file of the person's own");
        // A ready picture on disk, needed by the "ai picture" road, which is given the path of a
        // file instead of drawing the page.
        const QString source = tmp(QStringLiteral("result.png"));
        QVERIFY(solidPicture(QSize(6, 4), Qt::green).save(source));
        newCanvas(64, 48);
        addPicture(QSize(20, 10));
        int folderNumber = 0;
        for (const Road &r : roads) {
            const QString road = QLatin1String(r.road);
            const QString own = QLatin1String(r.own);
            for (const Answer kind : {Own, Other, Unknown, Bare, RuleMakesAFolder, AFolder}) {
                // Each pairing of road and answer gets a folder of its own, seven roads by six
                // answers making 42, so no file of one case can satisfy or disturb another.
                const QString folder = tmp(QString::number(++folderNumber));
                QVERIFY(QDir().mkpath(folder + QStringLiteral("/w")));
                // Bare and both folder answers get no suffix. For the folder answers the value
                // goes unused, since their typed path is built without it below.
                const QString typedSuffix = kind == Own ? own
                    : kind == Other                    ? QLatin1String(r.other)
                    : kind == Unknown                  ? QStringLiteral(".xyz")
                                                       : QString();
                const QString typed = kind == AFolder ? folder + QStringLiteral("/w")
                    : kind == RuleMakesAFolder        ? folder + QStringLiteral("/pics")
                                                      : folder + QStringLiteral("/mid") + typedSuffix;
                // For mid.xyz and for mid alone the rule gives mid plus the road's own extension.
                // In the folder cases this names a neighbouring file that must keep its bytes.
                const QString written = kind == Own || kind == Other ? typed : folder + QStringLiteral("/mid") + own;
                if (kind == RuleMakesAFolder)
                    QVERIFY(QDir().mkpath(typed + own));
                // Fills every file the save could touch with the person's bytes, skipping the
                // folders. In some cases two of the three paths are equal; the second opening
                // truncates the file and writes the same bytes again.
                for (const QString &path : {typed, written, folder + QStringLiteral("/mid") + own}) {
                    QFile file(path);
                    if (!QFileInfo(path).isDir())
                        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(mine) == mine.size());
                }
                const QString where = QStringLiteral("%1, answered %2").arg(road, QFileInfo(typed).fileName());
                QString returned;
                // Runs the road once and tells whether exactly one dialog opened, with its own
                // overwrite question turned off. It runs twice per case, so it clears the requests
                // and sets the reply again. The two Save roads also reset the path, or an earlier
                // successful save would let the next one write in place with no dialog.
                const auto save = [&] {
                    m_requests.clear();
                    answer(typed, QLatin1Char('*') + own);
                    current()->setValue(QStringLiteral("isOnline"), false);
                    if (road == QLatin1String("save new")) {
                        current()->setFilePath(QString());
                        window()->doSaveDocument();
                    } else if (road == QLatin1String("save opened psd")) {
                        // A document opened from a PSD also goes to the dialog on Save, which
                        // save() confirms by counting one request. The file itself need not exist;
                        // the path is enough.
                        current()->setFilePath(tmp(QStringLiteral("opened.psd")));
                        window()->doSaveDocument();
                    } else if (road == QLatin1String("save as")) {
                        window()->doSaveAsDocument();
                    } else if (road == QLatin1String("menu save as")) {
                        window()->saveAsDocument();
                    } else if (road == QLatin1String("export")) {
                        window()->doMenuSaveCanvasAsImageFile();
                    } else if (road == QLatin1String("ai picture")) {
                        window()->onNotitfySaveContent(source);
                    } else {
                        returned = window()->getFileNameOrDirForQml(QStringLiteral("puzzle"));
                    }
                    return m_requests.size() == 1 && !m_requests.first().confirmOverwrite;
                };
                // The page's own dialog writes nothing itself: the page writes the path it answers.
                const auto wasWritten = [&](const QString &path) {
                    // Bytes that differ from the person's are not enough: a file cut to nothing
                    // differs too, so the size must be above zero. The page dialog is judged by
                    // the path it returned.
                    return road == QLatin1String("page dialog") ? returned == path
                                                                : readAll(path) != mine && QFileInfo(path).size() > 0;
                };
                window()->boxes.clear();
                MessageBoxes::dismissAll();
                // No comes first while all files still hold the person's bytes. The same files
                // then serve the run with Yes, so this order cannot be turned round.
                window()->boxAnswer = CVDMsgBox::ResultNo;
                QVERIFY2(save(), qPrintable(where + QStringLiteral(": one dialog, which asks nothing itself")));
                if (kind == AFolder || kind == RuleMakesAFolder) {
                    // The folder that stands in the way: the answer itself, such as w, or the name
                    // the rule makes of it, such as pics.pvd.
                    const QString target = kind == AFolder ? typed : typed + own;
                    // The folder's notice is the only box: nothing is asked about.
                    QVERIFY2(window()->boxes.size() == 1 && window()->boxes.first() == lastWarning(),
                             qPrintable(where + QLatin1Char(' ') + window()->boxes.join('|')));
                    QVERIFY2(lastWarning().contains(QStringLiteral("\"%1\" is a folder, so nothing was saved").arg(target)),
                             qPrintable(where + QStringLiteral(": ") + lastWarning()));
                    QVERIFY2(QFileInfo(target).isDir() && returned.isEmpty(), qPrintable(where));
                    // The save may not get round the folder by adding the extension once more,
                    // which would leave pics.pvd.pvd in one case or w.pvd in the other.
                    QVERIFY2(!QFileInfo::exists(typed + own + own) && !QFileInfo::exists(folder + QStringLiteral("/w") + own),
                             qPrintable(where + QStringLiteral(": a file named after the folder")));
                    QVERIFY2(readAll(folder + QStringLiteral("/mid") + own) == mine, qPrintable(where));
                    continue;
                }
                // One question, about the file that would be written; No leaves every file.
                const QString asked = written == typed
                    ? QStringLiteral("\"%1\" already exists.").arg(QFileInfo(written).fileName())
                    : QStringLiteral("saved as \"%1\", which already exists").arg(QFileInfo(written).fileName());
                QVERIFY2(window()->boxes.size() == 1 && window()->boxes.first().contains(asked),
                         qPrintable(where + QLatin1Char(' ') + window()->boxes.join('|')));
                // After No both the file that would be written and the typed one keep their bytes,
                // and the page's dialog hands back no path, so the page has nothing to write to.
                QVERIFY2(readAll(written) == mine && readAll(typed) == mine && returned.isEmpty(), qPrintable(where));
                // Yes: that file is written, and no other.
                window()->boxes.clear();
                window()->boxAnswer = CVDMsgBox::ResultYes;
                QVERIFY2(save(), qPrintable(where));
                QVERIFY2(window()->boxes.size() == 1, qPrintable(where + QLatin1Char(' ') + window()->boxes.join('|')));
                QVERIFY2(wasWritten(written), qPrintable(where));
                // When the rule changed the name, the typed file, such as mid.xyz, exists too. It
                // was not the one the question was about and must keep its bytes even after Yes.
                if (written != typed)
                    QVERIFY2(readAll(typed) == mine, qPrintable(where + QStringLiteral(": the typed file written")));
                if (road == QLatin1String("export"))
                    QCOMPARE(m_requests.first().title, QStringLiteral("Export the page as a picture"));
            }
        }
    }

    // Ctrl+S leaves the person's tool, and so the panel they look at: the brush's layer stays
    // the one painted on, and no mode opens the canvas's properties. A first save through
    // the dialog and a save in place alike.
    void aSaveLeavesTheBrushAndThePanel()
    {
        newCanvas(64, 48);
        QVERIFY(window()->doSelectBrush(false));
        QVERIFY(window()->createPainterObject(true));
        CVDRootObject *layer = window()->d->m_graphicsView->getPainterObject();
        QVERIFY(layer);
        // The spy is set before the first save and not cleared between rounds, so the loop over
        // modes in the second round checks the signals of both.
        QSignalSpy modes(window(), &CVDMainWindow::objectSelectionChanged);
        const QString path = tmp(QStringLiteral("painted.pvd"));
        answer(path);
        // In the first round the document has no path and the dialog names painted.pvd. In the
        // second it has both a path and a file, so the same call writes in place and needs no
        // reply.
        for (const char *road : {"first save", "in place"}) {
            QVERIFY2(window()->doSaveDocument(), road);
            QVERIFY2(QFileInfo(path).size() > 0, road);
            QCOMPARE(current()->getFilePath(), path);
            QCOMPARE(window()->d->m_graphicsView->getPainterObject(), layer);
            QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Brush));
            for (const QList<QVariant> &mode : qAsConst(modes))
                QVERIFY2(mode.first().toString() != QLatin1String("adjustcanvas"), road);
        }
        // One request over both rounds shows that the save in place opened no dialog.
        QCOMPARE(m_requests.size(), 1);
    }

    // Every road out of the window into a folder that takes no files (below a file, whoever
    // runs the program, or a folder that is gone) names the folder instead of "open failed".
    // One window serves every road, each with a path of its own: a window costs seconds
    // under the sanitizer.
    void anUnwritableFolderIsNamed()
    {
        // One road with its target. The filter is unused for the PDF rows, because doPrint gets
        // the target in its job and opens no save dialog here.
        struct Road
        {
            const char *road;
            const char *name;
            const char *filter;
        };
        const Road roads[] = {
            {"save as", "regular/x.pvd", "*.pvd"}, {"save as", "gone/x.pvd", "*.pvd"},
            {"save as", "regular/x.psd", "*.psd"}, {"save as", "regular/x.png", "*.png"},
            {"export", "regular/y.png", "*.png"},  {"export", "regular/y.jpg", "*.jpg"},
            {"export", "gone/x.bmp", "*.bmp"},     {"pdf", "regular/x.pdf", ""},
            {"pdf", "gone/x.pdf", ""},
            // A system folder that makes no files reads 0 bytes free: it is named, not the disk.
            {"save as", "/proc/x.pvd", "*.pvd"},   {"export", "/proc/y.png", "*.png"},
        };
        newCanvas(64, 48);
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        for (const Road &r : roads) {
            const QString road = QLatin1String(r.road);
            // A name that begins with a slash is taken as it stands, for the system folder rows.
            // The others lie in the test's folder, where "regular" is a plain file and "gone" is
            // never created.
            const QString target = r.name[0] == '/' ? QString::fromLatin1(r.name) : tmp(QLatin1String(r.name));
            const QString where = road + QLatin1Char(' ') + QLatin1String(r.name);
            if (road == QLatin1String("pdf")) {
                QVERIFY2(!window()->doPrint(pdfJob(target), false), qPrintable(where));
            } else {
                answer(target, QLatin1String(r.filter));
                if (road == QLatin1String("export")) {
                    // Its dialog's probe refuses the folder before a picture is made.
                    window()->doMenuSaveCanvasAsImageFile();
                } else {
                    QVERIFY2(!window()->doSaveAsDocument(), qPrintable(where));
                }
            }
            // Every road has to end in the same text for the same target, so the expectation is
            // built from the target alone. The export road is judged only by this warning and by
            // the absent file.
            QVERIFY2(lastWarning() == folderWarning(target), qPrintable(where + QStringLiteral(": ") + lastWarning()));
            QVERIFY2(!QFileInfo::exists(target), qPrintable(where));
        }
    }

    // The folder takes files and only the target is read-only, so the program's advice about the
    // file is expected here and not the warning that names a folder. The save is refused before a
    // byte of the target changes.
    void aReadOnlyTargetStaysByteIdentical()
    {
        if (geteuid() == 0)
            QSKIP("root may write read-only files");
        newCanvas();
        const QString target = tmp(QStringLiteral("keep.png"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old bytes");
        file.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner);
        answer(target, QStringLiteral("*.png"));
        QVERIFY(!window()->doSaveAsDocument());
        QCOMPARE(readAll(target), QByteArray("old bytes"));
        QCOMPARE(lastWarning(), text("IDS_FILE_WRITEABLE_INFO",
                                     "The file is not writable. Please change the file properties and try again")
                                    + QLatin1Char('!'));
    }

    // A name that is not valid UTF-8 is written under its own bytes, native and PSD alike.
    void saveAsKeepsANameThatIsNotUtf8_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("suffix");
        QTest::newRow("native") << QStringLiteral("*.pvd") << QByteArray(".pvd");
        QTest::newRow("psd") << QStringLiteral("*.psd") << QByteArray(".psd");
        QTest::newRow("png") << QStringLiteral("*.png") << QByteArray(".png");
    }

    void saveAsKeepsANameThatIsNotUtf8()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, suffix);
        // Comes before the names are built, since they pass through QFile::decodeName and
        // encodeName. Those two have to give the same bytes back, or the raw name and the answered
        // one would be different files.
        FileNameCodec::install();
        newCanvas(64, 48);
        addPicture(QSize(20, 10));
        // The byte FC cannot stand in valid UTF-8. The literal is split because b and e are
        // hexadecimal digits, and the compiler would otherwise read them as part of the escape.
        const QByteArray raw = QFile::encodeName(m_dir->path()) + "/\xFC" "ber" + suffix;
        answer(QFile::decodeName(raw), filter);
        QVERIFY(window()->doSaveAsDocument());
        // access() takes the bytes as they are, so the check does not depend on the same Qt name
        // conversion that is being tested.
        QVERIFY(::access(raw.constData(), F_OK) == 0);
        QCOMPARE(QFile::encodeName(current()->getFilePath()), raw);
        // A single entry rules out a second file written under a converted form of the name.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QFileInfo(QFile::decodeName(raw)).fileName()});
    }

    // Runs the same save twice, first cancelling the options page and then confirming it. The save
    // call does not return while the page is open, so each reply is planned beforehand with a
    // timer that fires in the page's event loop.
    void theJpegFilterOpensTheOptionsAndWritesOnlyOnConfirm()
    {
        newCanvas();
        addPicture();
        const QString target = tmp(QStringLiteral("photo.jpg"));
        answer(tmp(QStringLiteral("photo")), QStringLiteral("*.jpg"));
        QString shownPath;
        // Starts as true so that the test fails if the timer's function never ran. Only a look at
        // the disk while the page is open can turn it false.
        bool existedWhileOpen = true;
        QTimer::singleShot(0, window(), [&] {
            QQuickWidget *view = window()->getQuickDialogMap().value(JpgPage);
            QVERIFY(view && view->rootObject());
            shownPath = view->rootObject()->property("filePath").toString();
            existedWhileOpen = QFileInfo::exists(target);
            window()->closeDialog(JpgPage, {{"modal_result", "cancel"}});
        });
        QVERIFY(!window()->doSaveAsDocument());
        QCOMPARE(shownPath, target);
        QVERIFY(!existedWhileOpen);
        QVERIFY(!QFileInfo::exists(target));

        // The cancelled save used up the first reply, so the dialog needs a new one.
        answer(tmp(QStringLiteral("photo")), QStringLiteral("*.jpg"));
        QTimer::singleShot(0, window(), [&] {
            QQuickWidget *view = window()->getQuickDialogMap().value(JpgPage);
            QVERIFY(view && view->rootObject());
            // Raises the button's clicked signal directly, so the test depends on the button's
            // object name but not on where it is drawn.
            QMetaObject::invokeMethod(view->rootObject()->findChild<QObject *>(QStringLiteral("jpgOptionConfirm")),
                                      "clicked");
        });
        QVERIFY(window()->doSaveAsDocument());
        QCOMPARE(QImageReader(target).format(), QByteArray("jpeg"));
        // After a confirmed save the document takes the picture's path, and its docName becomes
        // the file name with the extension.
        QCOMPARE(current()->getFilePath(), target);
        QCOMPARE(current()->getValue(QStringLiteral("docName")).toString(), QStringLiteral("photo.jpg"));
    }

    void aScaledDownWriteWarnsOnceAndCountsAsSaved()
    {
        // WEBP holds at most 16383 pixels a side: the engine writes the page scaled down.
        IDocument *document = newCanvas(20000, 10);
        answer(tmp(QStringLiteral("wide")), QStringLiteral("*.webp"));
        QVERIFY(window()->doSaveAsDocument());
        // The warning waits its turn in the queue of boxes, so it may come once the save is done.
        QTRY_COMPARE(window()->boxes.count(text("IDS_IMAGE_RESOLUTION_TOO_BIG", "Image resolution is too big!")), 1);
        // The page is 20000 wide, so the width comes down to the limit. The height would scale to
        // about 8.2 pixels (10 × 16383 / 20000), where rounding decides, so only the width is
        // compared.
        QCOMPARE(QImageReader(tmp(QStringLiteral("wide.webp"))).size().width(), 16383);
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("wide.webp")));
    }

    // The question before a save of one page of many asks for exactly the kinds that leave
    // pages out: the native kinds, in any case, keep every page.
    void theOnePageQuestionFollowsTheKind_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("asked");
        // The last two entries repeat native kinds in other letter cases. A comparison that minds
        // the case would take PND for a picture and ask needlessly.
        for (const char *native : {"pvd", "pvt", "pnd", "pnt", "pvg", "aid", "ait", "PND", "Pvd"})
            QTest::newRow(native) << QString::fromLatin1(native) << false;
        // A PSD belongs here although it keeps layers, because it holds one page and leaves the
        // others out.
        for (const char *picture : {"png", "jpg", "tif", "bmp", "webp", "psd", "PNG"})
            QTest::newRow(picture) << QString::fromLatin1(picture) << true;
    }

    void theOnePageQuestionFollowsTheKind()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, asked);
        const QString path = tmp(QStringLiteral("kind.") + suffix);
        IDocument *document = newCanvas(64, 48);
        window()->boxes.clear();
        window()->boxAnswer = CVDMsgBox::ResultNo;
        // A document of one page is all in any file.
        QVERIFY(window()->confirmOnePageOfMany(document, path));
        QVERIFY(window()->boxes.isEmpty());
        window()->insertPage(-1);
        QCOMPARE(document->getPageCount(), 2);
        // Boxes are answered No, so the call returns false exactly when it asked, and true when it
        // had nothing to ask.
        QCOMPARE(window()->confirmOnePageOfMany(document, path), !asked);
        QCOMPARE(window()->boxes.filter(QStringLiteral("will hold only page")).size(), asked ? 1 : 0);
        // Puts the usual Yes back, so the No chosen here does not answer later boxes.
        window()->boxAnswer = CVDMsgBox::ResultYes;
    }

    // Every save road into every picture kind, of a document of one page and of five with
    // page 3 in view: the file holds the page in view, as asked. Only a file that gives the
    // whole document back names it and marks it saved; a picture of one page of several is
    // announced first (Cancel writes nothing) and leaves the name and the star, so closing
    // still asks, and a close that saved so does not close. The editing page's save by a
    // format text names its own file in the production folder and asks alike.
    void aPictureOfOnePageOfManyLeavesTheDocumentUnsaved_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("reply");
        // Two page counts, six kinds and three roads give 36 rows. The format text road adds four,
        // and three more cover a refused question.
        for (const int pages : {1, 5}) {
            for (const char *suffix : {"png", "jpg", "tif", "bmp", "webp", "psd"}) {
                for (const char *road : {"ctrl+s", "save as", "close"})
                    QTest::addRow("%d page(s), %s, %s", pages, suffix, road)
                        << pages << QString::fromLatin1(suffix) << QString::fromLatin1(road) << int(CVDMsgBox::ResultYes);
            }
        }
        for (const int pages : {1, 5}) {
            for (const char *suffix : {"png", "jpg"})
                QTest::addRow("%d page(s), %s, format text", pages, suffix)
                    << pages << QString::fromLatin1(suffix) << "format text" << int(CVDMsgBox::ResultYes);
        }
        QTest::newRow("5 pages, png, save as, cancelled") << 5 << "png" << "save as" << int(CVDMsgBox::ResultNo);
        QTest::newRow("5 pages, png, format text, cancelled") << 5 << "png" << "format text" << int(CVDMsgBox::ResultNo);
        QTest::newRow("5 pages, jpg, close, cancelled") << 5 << "jpg" << "close" << int(CVDMsgBox::ResultNo);
    }

    // Saves by the row's road, checks the question, the file and the document, and finally closes
    // the document to see whether it still counts as changed. A picture of one page from five is
    // written as asked, yet the save returns false and the document keeps its old name.
    void aPictureOfOnePageOfManyLeavesTheDocumentUnsaved()
    {
        QFETCH(int, pages);
        QFETCH(QString, suffix);
        QFETCH(QString, road);
        QFETCH(int, reply);
        const QSize size(64, 48);
        IDocument *document = newCanvas(size.width(), size.height());
        for (int i = 1; i < pages; ++i)
            window()->insertPage(-1);
        // The index counts from zero: five pages give 2, which is page 3 in the question, and one
        // page gives 0.
        const int shown = qMin(2, pages - 1);
        window()->setCurrentPageIndex(shown);
        QCOMPARE(document->getCurrentPageIndex(), shown);
        // Only the page in view has a picture on its white.
        QVERIFY(addPicture(QSize(20, 10), Qt::darkCyan));
        document->setModified(true);
        const int row = window()->currentDocumentIndex();
        const QString nameBefore = documentList()->get(row).value(QStringLiteral("name")).toString();
        const int openBefore = documentList()->length();
        const bool formatText = road == QLatin1String("format text");
        QString path = tmp(QStringLiteral("x2.") + suffix);
        // Named by the second it is written in: one of an earlier row may have the same name.
        for (const QString &name : productionFiles(suffix))
            QVERIFY(!formatText || QFile::remove(pad()->getProductionPath() + name));
        const bool whole = pages == 1;
        // The expected start of the question. A PSD is not flattened, so its sentence ends after
        // the count, while the other kinds add the word flattened.
        QString onePage = QStringLiteral("\"x2.%1\" will hold only page 3 of 5%2")
                              .arg(suffix, suffix == QLatin1String("psd") ? "." : ", flattened.");

        // Set for every row, though the format text road opens no dialog and leaves it unused. The
        // close road needs it, since the document has no path and its save asks for a name.
        answer(path, QStringLiteral("*.") + suffix);
        // The JPEG options are confirmed as soon as they show for this file.
        QTimer confirmJpeg;
        // Looks for the options page again and again, because it opens inside the save call below.
        // The filePath check keeps it from confirming a page that still shows another file. path
        // is captured by value, so the later change of path does not reach it.
        connect(&confirmJpeg, &QTimer::timeout, window(), [this, &confirmJpeg, path] {
            QQuickWidget *view = window()->getQuickDialogMap().value(JpgPage);
            QQuickItem *root = view ? view->rootObject() : nullptr;
            QObject *confirm = root ? root->findChild<QObject *>(QStringLiteral("jpgOptionConfirm")) : nullptr;
            if (confirm && root->property("filePath").toString() == path) {
                confirmJpeg.stop();
                QMetaObject::invokeMethod(confirm, "clicked");
            }
        });
        confirmJpeg.start(10);
        window()->boxes.clear();
        // The close question is answered Yes; the one about the pages, reply.
        window()->boxRule = [reply](const QString &text) {
            return text.contains(QStringLiteral("will hold only page")) ? reply : int(CVDMsgBox::ResultYes);
        };
        // For five pages a save that wrote its file still returns false here and for Save As, as
        // the document is not all in that file. The format text road instead returns whether the
        // question was answered Yes.
        if (road == QLatin1String("ctrl+s"))
            QCOMPARE(window()->doSaveDocument(), whole);
        else if (road == QLatin1String("save as"))
            QCOMPARE(window()->doSaveAsDocument(), whole);
        else if (formatText)
            QCOMPARE(pad()->doMenuSaveFileWithType(suffix.toUpper()), reply == CVDMsgBox::ResultYes);
        else
            QVERIFY(window()->closeDocument(row, false));
        const QString where = window()->boxes.join(QLatin1Char('|'));
        if (formatText) {
            // No dialog: the file is the production folder's new one.
            const QStringList produced = productionFiles(suffix);
            // At most one file of this kind is allowed; none is right when the question was
            // refused.
            QVERIFY(produced.size() <= 1);
            path = produced.isEmpty() ? QString() : pad()->getProductionPath() + produced.first();
            // After a refusal there is no file to learn the name from, and the name holds the
            // time, so only its fixed beginning can be compared.
            onePage = path.isEmpty()
                ? QStringLiteral("\"lumaroo-")
                : QStringLiteral("\"%1\" will hold only page 3 of 5, flattened.").arg(QFileInfo(path).fileName());
        }
        QCOMPARE(m_requests.size(), formatText ? 0 : 1);
        QCOMPARE(window()->boxes.filter(QStringLiteral("will hold only page")).size(), whole ? 0 : 1);
        if (!whole) {
            const QString asked = window()->boxes.filter(QStringLiteral("will hold only page")).first();
            QVERIFY2(asked.startsWith(onePage), qPrintable(where));
            // A PSD keeps the page's layers, and the question says what is written.
            QVERIFY2(asked.endsWith(suffix == QLatin1String("psd") ? QStringLiteral("Write this page with its layers?")
                                                                   : QStringLiteral("Write the picture?")),
                     qPrintable(asked));
        }

        // What the file holds: the page in view, as asked, or nothing when cancelled.
        const bool written = reply == CVDMsgBox::ResultYes;
        QCOMPARE(!path.isEmpty() && QFileInfo::exists(path), written);
        if (written && suffix == QLatin1String("psd")) {
            // 8BPS is the signature every PSD file begins with. Its pixels are not compared here.
            QVERIFY(readAll(path).startsWith("8BPS"));
        } else if (written) {
            const QImage picture(path);
            QCOMPARE(picture.size(), size);
            // The point (50, 45) lies in the dark cyan picture and (5, 5) on the white of the
            // page. The tolerance of 12 leaves room for the lossy kinds.
            QVERIFY2(closeColours(picture.pixel(50, 45), QColor(Qt::darkCyan).rgb(), 12), qPrintable(suffix));
            QVERIFY(closeColours(picture.pixel(5, 5), qRgb(255, 255, 255), 12));
        }

        // A save through the close question closes only a document that is all in its file.
        if (road == QLatin1String("close") && whole) {
            QCOMPARE(documentList()->length(), openBefore - 1);
            // The document was closed along with its tab. Everything below reads that document, so
            // the test has to end here.
            return;
        }
        QCOMPARE(documentList()->length(), openBefore);
        QCOMPARE(current(), document);
        QCOMPARE(document->getPageCount(), pages);
        // A whole document ends unmodified, with the file's path and name and no star. One page of
        // five leaves all of these as they were before the save, even though a file was written.
        QCOMPARE(document->isModified(), !whole);
        QCOMPARE(document->getFilePath(), whole ? path : QString());
        const QVariantMap tab = documentList()->get(row);
        QCOMPARE(tab.value(QStringLiteral("name")).toString(), whole ? QFileInfo(path).fileName() : nameBefore);
        QCOMPARE(tab.value(QStringLiteral("modify")).toString(), whole ? QString() : QStringLiteral("*"));

        // Closing asks about the changes left, and Cancel keeps the document.
        window()->boxes.clear();
        // Without a rule boxAnswer decides again. The rule would have answered the close question
        // with Yes and saved once more.
        window()->boxRule = {};
        window()->boxAnswer = CVDMsgBox::ResultCancel;
        // closeDocument returns true even when Cancel keeps the document, so only the length of
        // the list tells whether it closed.
        QVERIFY(window()->closeDocument(row, false));
        QCOMPARE(window()->boxes.size(), whole ? 0 : 1);
        QCOMPARE(documentList()->length(), whole ? openBefore - 1 : openBefore);
        if (!whole)
            QVERIFY2(window()->boxes.first().contains(QStringLiteral("has changes that are not saved")), qPrintable(where));
    }

    // ---- Save command ---------------------------------------------------------------------

    void saveTypeOfTheCurrentDocument_data()
    {
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<bool>("online");
        // In these rows 0 comes with an emptied path, 2 with a native file that exists on disk,
        // and 3 with the path kept for the other kinds. The value -1, for no document at all, is
        // checked in the test itself.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("pathAfter");
        QTest::newRow("online") << "/d/a.pvd" << true << 0 << "";
        QTest::newRow("never saved") << "" << false << 0 << "";
        // A .png path is emptied while the .gif further down keeps its own, so being a picture is
        // not what decides; the extension is.
        QTest::newRow("png emptied") << "/d/a.png" << false << 0 << "";
        QTest::newRow("psd") << "/d/a.psd" << false << 3 << "/d/a.psd";
        QTest::newRow("eps") << "/d/a.eps" << false << 3 << "/d/a.eps";
        QTest::newRow("pnd") << "/d/a.pnd" << false << 3 << "/d/a.pnd";
        QTest::newRow("gif") << "/d/a.GIF" << false << 3 << "/d/a.GIF";
        // "@" stands for the test's folder, where the file is written first.
        QTest::newRow("pvd") << "@a.pvd" << false << 2 << "@a.pvd";
        QTest::newRow("pvt") << "@a.PVT" << false << 2 << "@a.PVT";
        QTest::newRow("pvd never written (a PDF's page)") << "/d/a_1.pvd" << false << 0 << "";
    }

    void saveTypeOfTheCurrentDocument()
    {
        QFETCH(QString, filePath);
        QFETCH(bool, online);
        QFETCH(int, code);
        QFETCH(QString, pathAfter);
        QString path = QStringLiteral("untouched");
        // Has to run before newCanvas(), while there is no current document. The path must come
        // back unchanged in that case, which the marker text shows.
        QCOMPARE(window()->checkSaveFileType(path), -1);
        QCOMPARE(path, QStringLiteral("untouched"));
        IDocument *document = newCanvas();
        if (filePath.startsWith(QLatin1Char('@'))) {
            filePath = tmp(filePath.mid(1));
            pathAfter = tmp(pathAfter.mid(1));
            // Opening it for writing creates an empty file, and that is enough: the check asks
            // whether the native file exists, not what it holds.
            QFile saved(filePath);
            QVERIFY(saved.open(QIODevice::WriteOnly));
        }
        document->setFilePath(filePath);
        document->setValue(QStringLiteral("isOnline"), online);
        // Cleared so that the marker text from the first check cannot be taken for an answer of
        // this call.
        path.clear();
        QCOMPARE(window()->checkSaveFileType(path), code);
        QCOMPARE(path, pathAfter);
    }

    void aNativeDocumentIsWrittenInPlace()
    {
        IDocument *document = newCanvas();
        addPicture();
        const QString target = tmp(QStringLiteral("work.pvd"));
        // The file has to exist, because a native path with nothing behind it counts as never
        // saved and would open the dialog. It starts empty, so a size above zero later proves the
        // write.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        document->setFilePath(target);
        document->setModified(true);
        window()->setFileModified(true);
        QVERIFY(window()->doSaveDocument());
        QVERIFY(m_requests.isEmpty());
        QVERIFY(QFileInfo(target).size() > 0);
        QCOMPARE(window()->messages, QStringList{text("IDS_SAVE_FILE_SUCCESS")});
        QVERIFY(!document->isModified());
        // A save in place also makes its folder the remembered one, though no dialog was involved.
        QCOMPARE(window()->getSaveDirectory(), m_dir->path());
    }

    // The question before a changed document closes: Yes saves (a document without a
    // native file on disk asks for a name first, a PDF's page name included), No drops the
    // changes, Cancel keeps everything; only a save that wrote lets the close go on, and
    // it needs no confirmation of its own.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<QString>("written");
        const int yes = CVDMsgBox::ResultYes;
        QTest::newRow("cancel") << int(CVDMsgBox::ResultCancel) << "kept.pvd" << QString() << false << QString();
        // No lets the close go on with nothing written, so the file saved earlier has to keep its
        // old content.
        QTest::newRow("no") << int(CVDMsgBox::ResultNo) << "kept.pvd" << QString() << true << QString();
        QTest::newRow("yes, named") << yes << "kept.pvd" << QString() << true << "kept.pvd";
        QTest::newRow("yes, new, named in the dialog") << yes << QString() << "asked.pvd" << true << "asked.pvd";
        QTest::newRow("yes, new, dialog cancelled") << yes << QString() << QString() << false << QString();
        QTest::newRow("yes, a PDF's page name, named in the dialog")
            << yes << "~two-pages_1.pvd" << "chosen.pvd" << true << "chosen.pvd";
        QTest::newRow("yes, a PDF's page name, dialog cancelled")
            << yes << "~two-pages_1.pvd" << QString() << false << QString();
    }

    void closeQuestion()
    {
        QFETCH(int, reply);
        QFETCH(QString, named);
        QFETCH(QString, typedName);
        QFETCH(bool, mayClose);
        QFETCH(QString, written);
        IDocument *document = newCanvas();
        addPicture();
        // "~" marks a name with no file behind it; the others are files saved before.
        const bool onDisk = !named.startsWith(QLatin1Char('~'));
        // The mark is cut off before the path is built: "~two-pages_1.pvd" becomes two-pages_1.pvd
        // in the test's folder, with no file there.
        const QString namedPath = named.isEmpty() ? QString() : tmp(named.mid(onDisk ? 0 : 1));
        if (!namedPath.isEmpty())
            QFile::remove(namedPath);
        if (onDisk && !namedPath.isEmpty()) {
            QFile earlier(namedPath);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            // One byte makes the outcome readable from the size alone: still 1 means untouched,
            // more than 1 means the save wrote. The block closes the file, and so puts the byte on
            // disk, before the save runs.
            earlier.write("x");
        }
        document->setFilePath(namedPath);
        if (!typedName.isEmpty()) {
            QFile::remove(tmp(typedName));
            answer(tmp(typedName));
        }
        document->setModified(true);
        window()->boxAnswer = reply;
        window()->boxes.clear();
        window()->messages.clear();
        // Neither true nor false as a number, so a callback that was never called fails the
        // comparison. The check follows directly, so the answer has to arrive before
        // askToSaveBeforeClose returns.
        int answered = -1;
        window()->askToSaveBeforeClose(document, [&answered](bool may) { answered = may; });
        QCOMPARE(answered, int(mayClose));
        window()->boxAnswer = CVDMsgBox::ResultYes;
        // The close question is the only box, so the save behind it adds no notice of its own.
        QCOMPARE(window()->boxes.size(), 1);
        // A dialog is due only after Yes, and then only for a document with no name or with a name
        // that has no file behind it.
        const bool asked = reply == CVDMsgBox::ResultYes && (named.isEmpty() || !onDisk);
        QCOMPARE(!m_requests.isEmpty(), asked);
        if (!written.isEmpty())
            QVERIFY(QFileInfo(tmp(written)).size() > 1);
        // The page name of a PDF is never written without being asked for.
        if (!onDisk)
            QVERIFY(!QFileInfo::exists(namedPath));
        if (onDisk && !namedPath.isEmpty() && written.isEmpty())
            QCOMPARE(QFileInfo(namedPath).size(), 1);
        // The flag is cleared only by a save that wrote. After No the document may close, yet it
        // still counts as modified.
        QCOMPARE(document->isModified(), written.isEmpty());
        QVERIFY2(window()->messages.isEmpty(), qPrintable(window()->messages.join(QLatin1Char('\n'))));
    }

    void aNewDocumentIsSavedWhereTheUserSays()
    {
        IDocument *document = newCanvas();
        addPicture();
        window()->setFileModified(true);
        // The star in the tab is checked before the save, so its absence afterwards shows that the
        // save removed it.
        QCOMPARE(documentList()->get(0).value(QStringLiteral("modify")).toString(), QStringLiteral("*"));
        answer(tmp(QStringLiteral("art.pvd")));
        QVERIFY(window()->doSaveDocument());
        // Save on a new document uses the same kind of dialog as Save As but titles it "Save".
        QCOMPARE(m_requests.first().title, QStringLiteral("Save"));
        QVERIFY(QFileInfo::exists(tmp(QStringLiteral("art.pvd"))));
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("art.pvd")));
        QCOMPARE(document->getValue(QStringLiteral("docName")).toString(), QStringLiteral("art.pvd"));
        const QVariantMap tab = documentList()->get(0);
        QCOMPARE(tab.value(QStringLiteral("name")).toString(), QStringLiteral("art.pvd"));
        QCOMPARE(tab.value(QStringLiteral("modify")).toString(), QString());
        QCOMPARE(window()->messages, QStringList{text("IDS_SAVE_FILE_SUCCESS")});
        QVERIFY(!document->getValue(QStringLiteral("isOnline")).toBool());
    }

    // The read-only file is already the document's own, so the refusal has to come from Ctrl+S
    // itself. One box gives the advice and the old bytes stay.
    void anUnwritableFileIsNotWritten()
    {
        if (geteuid() == 0)
            QSKIP("root may write read-only files");
        IDocument *document = newCanvas();
        const QString target = tmp(QStringLiteral("locked.pvd"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner);
        document->setFilePath(target);
        QVERIFY(!window()->doSaveDocument());
        QCOMPARE(window()->boxes.size(), 1);
        QVERIFY(window()->boxes.first().endsWith(QStringLiteral("try again!")));
        QCOMPARE(readAll(target), QByteArray("old"));
    }

    // Ctrl+S and Save As of a file that cannot be written agree on why: a place that takes
    // no files (a read-only mount) names the folder on both roads; a file refused on its own
    // gets the save command's text on both. Made immutable for root, who writes past mode bits.
    void aFileThatCannotBeWrittenIsToldAlikeOnBothRoads_data()
    {
        QTest::addColumn<bool>("folderRefuses");
        QTest::addColumn<QString>("road");
        QTest::newRow("read-only file, ctrl+s") << false << "ctrl+s";
        QTest::newRow("read-only file, save as") << false << "save as";
        QTest::newRow("read-only place, ctrl+s") << true << "ctrl+s";
        QTest::newRow("read-only place, save as") << true << "save as";
    }

    void aFileThatCannotBeWrittenIsToldAlikeOnBothRoads()
    {
        QFETCH(bool, folderRefuses);
        QFETCH(QString, road);
        IDocument *document = newCanvas();
        const QString folder = tmp(QStringLiteral("place"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/locked.pvd");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
        file.close();
        const bool root = geteuid() == 0;
        // For a place that refuses, both the file and its folder are locked; for a file refused on
        // its own, the folder stays writable. That difference is what decides between the two
        // warnings.
        const QStringList locked = folderRefuses ? QStringList{target, folder} : QStringList{target};
        // Root gets the immutable flag through chattr and others get permission bits. The execute
        // bit stays set in both states, because without it no path inside the folder could be
        // reached. False means that chattr failed, and the test is skipped.
        const auto lock = [&](bool on) {
            if (root)
                return QProcess::execute(QStringLiteral("chattr"), QStringList{on ? "+i" : "-i"} + locked) == 0;
            for (const QString &path : locked)
                QFile::setPermissions(path, on ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return true;
        };
        if (!lock(true))
            QSKIP("no immutable files here");
        // QVERIFY and QCOMPARE leave the function when they fail, so the lock is undone by a
        // guard. A folder left locked could not be emptied when the test's files are removed.
        auto unlock = qScopeGuard([&] { lock(false); });
        document->setFilePath(target);
        document->setModified(true);
        if (road == QLatin1String("ctrl+s")) {
            QVERIFY(!window()->doSaveDocument());
            QVERIFY(m_requests.isEmpty());
        } else {
            answer(target);
            QVERIFY(!window()->doSaveAsDocument());
        }
        if (folderRefuses)
            QCOMPARE(lastWarning(), folderWarning(target));
        else
            QCOMPARE(lastWarning(), text("IDS_FILE_WRITEABLE_INFO",
                                         "The file is not writable. Please change the file properties and try again")
                                        + QLatin1Char('!'));
        QCOMPARE(readAll(target), QByteArray("old"));
        // A refused save may not clear the flag, or closing would no longer ask about the changes.
        QVERIFY(document->isModified());
    }

    void inPlaceOrDialogByLayers_data()
    {
        QTest::addColumn<int>("layers");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("layered asks") << 2 << true;
        QTest::newRow("one layer in place") << 1 << false;
    }

    // Two layers would be lost in a flat picture, so Save offers a native file instead. A single
    // layer loses nothing and goes straight back into the picture's own path.
    void inPlaceOrDialogByLayers()
    {
        QFETCH(int, layers);
        QFETCH(bool, dialog);
        IDocument *document = newCanvas();
        addPicture();
        // This file is never created beforehand, so its presence or absence afterwards shows which
        // way the save went.
        const QString source = tmp(QStringLiteral("photo.png"));
        document->setFilePath(source);
        setLayerRows(layers);
        const bool saved = window()->saveCurrentDocument(true);
        QCOMPARE(saved, !dialog);
        QCOMPARE(m_requests.size(), dialog ? 1 : 0);
        if (dialog) {
            // Native and template only, titled "Save".
            QCOMPARE(m_requests.first().filters.count(QStringLiteral(";;")), 1);
            QCOMPARE(m_requests.first().title, QStringLiteral("Save"));
            QVERIFY(!QFileInfo::exists(source));
        } else {
            QCOMPARE(QImageReader(source).format(), QByteArray("png"));
        }
    }

    void aFailedInPlaceWriteIsReported()
    {
        IDocument *document = newCanvas();
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        document->setFilePath(tmp(QStringLiteral("regular/photo.png")));
        setLayerRows(1);
        // The log line has to be announced before the save. Qt Test then also demands it: an
        // announced message that never comes fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: cannot write")));
        QVERIFY(!window()->saveCurrentDocument(true));
        QCOMPARE(lastWarning(), folderWarning(tmp(QStringLiteral("regular/photo.png"))));
    }

    void savingAPortraitEditKeepsThePath()
    {
        IDocument *document = newCanvas();
        document->setFilePath(tmp(QStringLiteral("portrait.png")));
        document->setModified(true);
        // Outside this mode a .png path is emptied and the save asks for a name, as the row "png
        // emptied" shows. During a portrait edit the save succeeds with no dialog and leaves the
        // path alone.
        window()->setIsVPEditing(true);
        QVERIFY(window()->doSaveDocument());
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("portrait.png")));
        QVERIFY(!document->isModified());
        QVERIFY(m_requests.isEmpty());
        // Switched off again, since a window can serve more than one test.
        window()->setIsVPEditing(false);
    }

    // ---- JPEG options ---------------------------------------------------------------------

    void jpegWriterEntry()
    {
        // With the last argument false an empty path is accepted and the call returns true. With
        // it true, both a path and a page are needed, which the next two lines check before a
        // canvas exists.
        QVERIFY(window()->saveToJpgFile(QString(), 80, false, false, false));
        QVERIFY(!window()->saveToJpgFile(QString(), 80, false, false, true));
        QVERIFY(!window()->saveToJpgFile(tmp(QStringLiteral("a.jpg")), 80, false, false, true)); // no page
        newCanvas();
        addPicture();
        QSignalSpy size(window(), &CVDMainWindow::updateJpegFileSize);
        // With the last argument true the size is announced through updateJpegFileSize and no file
        // appears under the name given.
        QVERIFY(window()->saveToJpgFile(tmp(QStringLiteral("a.jpg")), 80, false, false, true));
        QCOMPARE(size.count(), 1);
        QVERIFY(size.first().first().toInt() > 0);
        QVERIFY(!QFileInfo::exists(tmp(QStringLiteral("a.jpg"))));
    }

    // ---- Folders --------------------------------------------------------------------------

    void rememberedSaveFolder()
    {
        // getAppSaveDir ends in a slash and getSaveDirectory does not, in this test throughout.
        // Code that joins a file name has to know which one it holds.
        QCOMPARE(window()->getAppSaveDir(), m_home.path() + QStringLiteral("/Pictures/"));
        QSignalSpy changed(window(), &CVDMainWindow::updateSaveFolderInfo);
        // The path of a file is passed in and only its folder is kept, both in the window and in
        // the user record under dirparam and savedir. The folder does not have to exist.
        window()->setAppSaveDir(QStringLiteral("/home/u/work/a.pvd"));
        QCOMPARE(window()->getSaveDirectory(), QStringLiteral("/home/u/work"));
        QCOMPARE(window()->getUserOperRecord().value("dirparam").toMap().value("savedir").toString(),
                 QStringLiteral("/home/u/work"));
        QCOMPARE(window()->getAppSaveDir(), QStringLiteral("/home/u/work/"));
        QCOMPARE(changed.count(), 1);
        // A path that ends in lumaroo.main is not remembered: the folder stays as it was and no
        // second signal is sent.
        window()->setAppSaveDir(QStringLiteral("/elsewhere/lumaroo.main"));
        QCOMPARE(window()->getSaveDirectory(), QStringLiteral("/home/u/work"));
        QCOMPARE(changed.count(), 1);
    }

    // The order is the folder set last, then Pictures, then the home folder. Each step is reached
    // by taking away the one before it.
    void browseFolderFallsBack()
    {
        window()->setCurDirectory(m_dir->path());
        QCOMPARE(window()->getCurrentFolder(), m_dir->path());
        window()->setCurDirectory(QString());
        QCOMPARE(window()->getCurrentFolder(), m_home.path() + QStringLiteral("/Pictures"));
        // rmdir removes only an empty folder. The folder is made again at the end, since the home
        // folder and its Pictures are used by other tests too.
        QDir(m_home.path()).rmdir(QStringLiteral("Pictures"));
        window()->setCurDirectory(tmp(QStringLiteral("missing")));
        QCOMPARE(window()->getCurrentFolder(), m_home.path());
        QDir(m_home.path()).mkpath(QStringLiteral("Pictures"));
    }

    // ---- Editing page's save roads ---------------------------------------------------------

    void padSavesANewDocumentInTheProductionFolder()
    {
        IDocument *document = newCanvas();
        addPicture();
        QVERIFY(pad()->doSaveDocument(false));
        const QStringList saved = productionFiles(QStringLiteral("pvd"));
        QCOMPARE(saved.size(), 1);
        // The name is made of the date and time down to the second, eight digits and six, so two
        // saves within one second would ask for the same name.
        QVERIFY(QRegularExpression(QStringLiteral("^lumaroo-\\d{8}_\\d{6}\\.pvd$")).match(saved.first()).hasMatch());
        QCOMPARE(document->getFilePath(), pad()->getProductionPath() + saved.first());
        QVERIFY(pad()->getProductionPath().endsWith(QStringLiteral("/production/0/")));
    }

    void padSavesByFormatText()
    {
        newCanvas();
        // The format text is matched in capitals. With "jpg" the call returns true and yet no JPEG
        // file appears, while "JPG" writes one, so the return value alone does not prove a file.
        QVERIFY(pad()->doMenuSaveFileWithType(QStringLiteral("jpg")));
        QVERIFY(productionFiles(QStringLiteral("jpg")).isEmpty());
        QVERIFY(pad()->doMenuSaveFileWithType(QStringLiteral("JPG")));
        QCOMPARE(productionFiles(QStringLiteral("jpg")).size(), 1);
    }

    // The path is handed over directly, without a dialog, and the editing page still ends in the
    // same folder warning as the main window.
    void aFailedPadSaveAnswersFalse()
    {
        newCanvas();
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^native: cannot write")));
        QVERIFY(!pad()->doMenuSaveFileWithFilePath(tmp(QStringLiteral("regular/x.pvd"))));
        QCOMPARE(lastWarning(), folderWarning(tmp(QStringLiteral("regular/x.pvd"))));
    }

    void padPlainSaveKeepsAForeignSourceFile()
    {
        IDocument *document = newCanvas();
        const QString source = tmp(QStringLiteral("scan.psd"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This text is not a real PSD, so any attempt to write the document back to its source
        // would show. The plain save puts a new .pvd in the production folder instead.
        file.write("layered source");
        file.close();
        document->setFilePath(source);
        document->setModified(true);
        QVERIFY(pad()->doMenuSaveDocument());
        QCOMPARE(readAll(source), QByteArray("layered source"));
        QCOMPARE(productionFiles(QStringLiteral("pvd")).size(), 1);
    }

    void aPictureIsSavedAsTemplateBesideItOrInProduction()
    {
        IDocument *document = newCanvas();
        document->setFilePath(tmp(QStringLiteral("photo.JPG")));
        document->setModified(true);
        // No photo.pvt beside it yet: the production folder takes it.
        QVERIFY(pad()->doSaveDocument(false));
        QCOMPARE(document->getFilePath(), pad()->getProductionPath() + QStringLiteral("photo.pvt"));
        // An empty template beside the picture is what turns the second save to this folder. Its
        // size above zero at the end shows that the save filled it.
        QFile beside(tmp(QStringLiteral("photo.pvt")));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.close();
        // The first save gave the document the path of the new template, so the picture's path has
        // to be set again to ask the same question.
        document->setFilePath(tmp(QStringLiteral("photo.JPG")));
        QVERIFY(pad()->doSaveDocument(false));
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("photo.pvt")));
        QVERIFY(QFileInfo(tmp(QStringLiteral("photo.pvt"))).size() > 0);
    }

    // A changed document closed by index comes into view and gets the close question, named:
    // Cancel keeps it, No closes it, and nothing is written behind the person's back.
    void closingAChangedDocumentAsksAboutItInView()
    {
        IDocument *closing = newCanvas();
        addPicture();
        closing->setFilePath(tmp(QStringLiteral("photo.png")));
        closing->setValue(QStringLiteral("docName"), QStringLiteral("holiday"));
        closing->setModified(true);
        // Made second so that it is the current document; the one to be closed is then out of view
        // at the start.
        IDocument *other = newCanvas();
        QCOMPARE(current(), other);
        const int views = window()->d->m_viewList.size();
        // Counted from the end, because documents of earlier tests may still be open. The next
        // check confirms that the index means the right one.
        const int index = views - 2;
        QCOMPARE(window()->d->m_viewList.at(index)->getDocument(), closing);
        // The folder may already hold files from other tests, so it is compared with itself before
        // and after and not with an empty list.
        const QStringList before = productionFiles(QStringLiteral("pvt")) + productionFiles(QStringLiteral("pvd"));

        window()->boxes.clear();
        window()->boxAnswer = CVDMsgBox::ResultCancel;
        QVERIFY(window()->closeDocument(index, false));
        QCOMPARE(window()->boxes.size(), 1);
        QVERIFY2(window()->boxes.first().contains(QLatin1String("holiday")), qPrintable(window()->boxes.first()));
        QCOMPARE(window()->d->m_viewList.size(), views);
        QCOMPARE(window()->getCurrentCanvasView()->getDocument(), closing);
        QVERIFY(closing->isModified());

        window()->boxAnswer = CVDMsgBox::ResultNo;
        QVERIFY(window()->closeDocument(index, false));
        window()->boxAnswer = CVDMsgBox::ResultYes;
        // The boxes are not cleared between the two closes, so two means one question for each.
        QCOMPARE(window()->boxes.size(), 2);
        QCOMPARE(window()->d->m_viewList.size(), views - 1);
        // Once the closed document is gone, the one that was current before comes back into view.
        QCOMPARE(current(), other);
        QCOMPARE(productionFiles(QStringLiteral("pvt")) + productionFiles(QStringLiteral("pvd")), before);
        QVERIFY(!QFileInfo::exists(tmp(QStringLiteral("photo.png"))));
    }

    // A write that fails part way (the file size limit stops it, as a full disk does) keeps
    // the old file whole, leaves no piece beside it and names the file in its warning.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        // What the writer logs of its failure.
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<bool>("cmyk");
        const QString encoding = QStringLiteral("^image: encoding failed .*keep");
        QTest::newRow("native") << "keep.pvd" << "*.pvd" << QStringList{"^native: could not write .*keep.pvd"} << false;
        QTest::newRow("psd") << "keep.psd" << "*.psd" << QStringList{} << false;
        QTest::newRow("png") << "keep.png" << "*.png" << QStringList{encoding} << false;
        QTest::newRow("bmp") << "keep.bmp" << "*.bmp" << QStringList{encoding} << false;
        QTest::newRow("webp") << "keep.webp" << "*.webp" << QStringList{encoding} << false;
        QTest::newRow("tiff") << "keep.tif" << "*.tif *.tiff" << QStringList{} << false;
        // A CMYK document goes through the engine's own CMYK writer.
        QTest::newRow("tiff, CMYK") << "keep.tiff" << "*.tif *.tiff" << QStringList{encoding} << true;
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QStringList, warnings);
        QFETCH(bool, cmyk);
        constexpr qint64 RoomLeft = 4096;
        newCanvas(640, 480);
        // Noise hardly compresses. These 400 by 300 pixels are 480000 bytes in memory, so each
        // writer runs into the limit of 4096 bytes after it has begun, which is the failure meant
        // here.
        placePicture(window()->GetCurrentPage(), TestHelpers::noise(400, 300, QImage::Format_ARGB32), QPointF(40, 40));
        if (cmyk)
            current()->setColorSpace(1);
        const QString target = tmp(name);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
        old.close();
        current()->setModified(true);
        answer(target, filter);
        for (const QString &warning : warnings)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        bool saved = true;
        {
            // The block ends the limit as soon as the save returns, so the checks below run
            // without it. isActive() guards against a run where the limit could not be set and the
            // save would simply succeed.
            const FileSizeLimit full(RoomLeft);
            QVERIFY(full.isActive());
            saved = window()->doSaveAsDocument();
        }
        QVERIFY(!saved);
        QCOMPARE(readAll(target), QByteArray("old bytes"));
        // The pattern keep.* would also match a temporary piece named after the target, so a
        // single entry shows that nothing was left behind.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("keep.*")}, QDir::Files), QStringList{name});
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_ERRORWRITE", target));
        QVERIFY(current()->isModified());
    }

    // An autosave that found no room names its document in the window.
    void aFailedAutosaveNamesTheDocument()
    {
        newCanvas(64, 64);
        current()->setValue(QStringLiteral("docName"), QStringLiteral("harbour sketch"));
        current()->setModified(true);
        // Static because the callback captures nothing and can only reach a variable of static
        // storage. It is assigned on a line of its own so that each run gets its current folder.
        static QString root;
        root = tmp(QStringLiteral("recovery"));
        GetFramework()->setPathCallback([](int) { return root; });
        // Takes the callback away on every way out, including a failed check, so that no later
        // test is sent to this test's folder.
        auto restore = qScopeGuard([] { GetFramework()->setPathCallback(nullptr); });
        const QRegularExpression failed(
            QStringLiteral("^(native: (cannot|could not) (write|commit)|recovery: autosave failed)"));
        // Each call covers a single message, and the failed autosave logs two, so the same pattern
        // is announced twice.
        QTest::ignoreMessage(QtWarningMsg, failed);
        QTest::ignoreMessage(QtWarningMsg, failed);
        {
            const FileSizeLimit full(16);
            QVERIFY(full.isActive());
            QVERIFY(!CRecoveryManager::autosave(static_cast<CDocument *>(current())));
        }
        QCOMPARE(lastWarning(), text("IDS_AUTOSAVE_FAILED", "The recovery copy of this document was not written:")
                                    + QStringLiteral(" harbour sketch\n")
                                    + text("IDS_FILE_OPERATE_ERROR"));
        // The next interval succeeds and ends the streak.
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(current())));
    }

    // A signal ended the earlier run on a full disk: the next start says whose changes were lost.
    void changesTheEarlierEndLostAreSaidAtTheNextStart()
    {
        newCanvas(64, 64);
        current()->setValue(QStringLiteral("docName"), QStringLiteral("harbour sketch"));
        current()->setModified(true);
        static QString root;
        root = tmp(QStringLiteral("recovery"));
        GetFramework()->setPathCallback([](int) { return root; });
        auto restore = qScopeGuard([] { GetFramework()->setPathCallback(nullptr); });
        const QRegularExpression failed(QStringLiteral(
            "^(native: (cannot|could not) (write|commit)|recovery: autosave failed|recovery: the changes of)"));
        // Three messages are expected, all covered by one pattern: the failed native write, the
        // failed autosave and the changes given up.
        for (int i = 0; i < 3; ++i)
            QTest::ignoreMessage(QtWarningMsg, failed);
        {
            const FileSizeLimit full(16);
            QVERIFY(full.isActive());
            CRecoveryManager::instance()->keepUnsavedWork();
        }
        window()->boxes.clear();
        // Plays the next start within the same process: the flag marks recovery as still to do,
        // and processArguments with no files then brings the notice.
        window()->d->m_recoveryPending = true;
        window()->processArguments({});
        // The notice waits its turn in the queue of boxes.
        QTRY_COMPARE(window()->boxes,
                 QStringList{text("IDS_RECOVERY_CHANGES_LOST",
                                  "When the program was last ended, the latest changes to \"%1\" could not be written "
                                  "to its recovery copy, and are lost. Any earlier recovery copy of it is offered again.")
                                 .arg(QStringLiteral("harbour sketch"))});
    }

    // What the person clicked while a save held the window's thread is dropped when it is
    // delivered; other queued work waits for the event loop, and later clicks land again.
    // A box the save raises takes the person's clicks meanwhile.
    void inputDuringASaveGoesNowhere()
    {
        newCanvas(200, 150);
        window()->show();
        // The clicks are aimed through the window system with real window positions, so the window
        // has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        constexpr qreal DoubleClickAway = 40;
        QWidget *canvas = window()->getCurrentCanvasView()->viewport();
        QVERIFY(canvas->isVisible());
        SaveClickProbe presses;
        canvas->installEventFilter(&presses);
        // Queued in the window system, as a click reaches a busy window.
        const auto click = [](QWidget *widget, QPointF at) {
            // Window system events belong to the top level window, so the point is moved from the
            // widget's coordinates to that window's and then to the screen's.
            QWindow *handle = widget->window()->windowHandle();
            const QPointF local = widget->mapTo(widget->window(), at.toPoint());
            const QPoint global = handle->mapToGlobal(local.toPoint());
            QWindowSystemInterface::handleMouseEvent(handle, local, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
            QWindowSystemInterface::handleMouseEvent(handle, local, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
        };
        const QPointF centre = canvas->rect().center();
        bool queuedRan = false;
        {
            // The guard covers only the queueing. No event loop runs inside the block, so the
            // click and the queued call are both still undelivered when the guard ends.
            SaveInputGuard busy;
            click(canvas, centre);
            QMetaObject::invokeMethod(canvas, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
        }
        // The end of the guard may not run other queued work by itself; that has to wait for the
        // event loop started by the next line.
        QVERIFY(!queuedRan);
        // Waits for the queued call and for an empty window system queue. Only then does a count
        // of zero mean that the click was dropped and not that it is still on its way.
        QTRY_VERIFY(queuedRan && QWindowSystemInterface::windowSystemEventsQueued() == 0);
        QCOMPARE(presses.count, 0);
        // Away from the first, so that the two make no double click.
        click(canvas, centre + QPointF(DoubleClickAway, DoubleClickAway));
        QTRY_COMPARE(presses.count, 1);

        SaveClickProbe answers;
        {
            // This time the event loop runs while the guard is alive. The click on the box has to
            // arrive within the block, and the box, declared later, is destroyed before the guard.
            SaveInputGuard busy;
            QDialog box(window());
            // Modal but opened with show(), because exec() would not return and the test could not
            // send its click.
            box.setModal(true);
            box.resize(200, 100);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            box.installEventFilter(&answers);
            click(&box, box.rect().center());
            QTRY_COMPARE(answers.count, 1);
        }
    }

    // A write that found the disk full says so, in place of checking the file.
    void aFullDiskIsNamedInTheWarning()
    {
        // On Linux /dev/full refuses every write as a full disk does. Without a buffer the error
        // appears in write() itself and not only at a later flush.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full here");
        QCOMPARE(full.write("bytes"), qint64(-1));
        const QString target = tmp(QStringLiteral("art.psd"));
        // The failure is noted together with its path, so the warning for art.psd can give the
        // advice about the disk, while the warning for other.psd below does not.
        WriteFailure::note(target, full);
        window()->showFileWarning("IDS_MSGBOX_ERRORWRITE", target);
        const QString advice = text("IDS_DISK_FULL", "The disk is full: make room on it or save somewhere else.");
        QCOMPARE(lastWarning(), text("IDS_MSGBOX_ERRORWRITE") + QStringLiteral(" %1\n%2").arg(target, advice));
        // Another file's failure keeps the usual advice.
        window()->showFileWarning("IDS_MSGBOX_ERRORWRITE", tmp(QStringLiteral("other.psd")));
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_ERRORWRITE", tmp(QStringLiteral("other.psd"))));
    }

    // ---- The editing-page controller's frame ---------------------------------------------------

    void padControllerFrame()
    {
        QStringList signalNames;
        const QMetaObject &meta = CPadController::staticMetaObject;
        // Starting at methodOffset leaves out the signals inherited from the base classes, so only
        // those the controller declares itself are compared.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            // A default argument adds a shorter clone of the same signal.
            if (method.methodType() == QMetaMethod::Signal && !(method.attributes() & QMetaMethod::Cloned))
                signalNames << QString::fromLatin1(method.name());
        }
        // Order counts as well as names. Moving a signal in the class, or adding one, needs the
        // same change in this list.
        QCOMPARE(signalNames,
                 QStringList({"documentPickerResultSignal", "goLastEditedPage", "goThirdPullUpLogin",
                              "inputDialogResultSignal", "alertDialogResultSignal", "replyAIGCImgGenerateImgByTurbo",
                              "notifyXfRecognizerResult", "notifyXfRecognizerEnd",
                              "notifyCommunityPhotoUploadComplete", "aigcModeChanged", "aigcSelectedStyleChanged",
                              "aigcStyleClosed", "notifyFailedUserShare", "notifySuccessUserSharePoster",
                              "notifyAIInkVaneAvailable", "notifyCacheSizeChanged", "notifyShareAIPainting",
                              "notifyReplyGetRemoteImage", "multiScreenModeChanged", "safeAreaInsetsMapChanged",
                              "cuteThemeChanged", "notifyEnterTextInsertingMode", "notifyExitTextInsertingMode",
                              "notifyShowObjBackgroundColorSelectorDialog", "notifyUpImageMatrix4x4",
                              "notifyInitImagePos", "notifyCloseDocumentAsyncComplete", "notifyClearCanvasComplete",
                              "aigcStyleSelectedPosChanged", "aigcStyleSelectedTypePosChanged",
                              "notifyAlertDialogHandler", "notifyQiNiuUpload", "notifyQiNiuCancellationSignal",
                              "notifyOpenCloudSpaceData"}));

        CPadController *controller = pad();
        QSignalSpy position(controller, &CPadController::aigcStyleSelectedPosChanged);
        QSignalSpy typePosition(controller, &CPadController::aigcStyleSelectedTypePosChanged);
        // The same value is set twice on purpose: the signal comes on every set, without a check
        // for a change, so two are expected.
        QVERIFY(controller->setProperty("aigcStyleSelectedPos", 3));
        QVERIFY(controller->setProperty("aigcStyleSelectedPos", 3));
        QVERIFY(controller->setProperty("aigcStyleSelectedTypePos", 0));
        QCOMPARE(position.size(), 2);
        QCOMPARE(typePosition.size(), 1);
        QCOMPARE(controller->property("aigcStyleSelectedPos").toInt(), 3);

        QSignalSpy insets(controller, &CPadController::safeAreaInsetsMapChanged);
        const QVariantMap zero{{"bottom", 0}, {"left", 0}, {"right", 0}, {"top", 0}};
        QCOMPARE(controller->property("safeAreaInsetsMap").toMap(), zero);
        // Writing this property has no effect: the map keeps its four zeros and no signal is sent.
        controller->setProperty("safeAreaInsetsMap", QVariantMap{{"top", 44}});
        QCOMPARE(controller->property("safeAreaInsetsMap").toMap(), zero);
        QCOMPARE(insets.size(), 0);

        controller->setDataForUploadToCloudSpace(QStringLiteral("/a/b.png"));
        QCOMPARE(controller->getDataForUploadToCloudSpace(), QStringLiteral("/a/b.png"));

        CVDAppSetting::GetInstance()->setChannelCode(QStringLiteral("123"));
        // Constructing a controller sets the channel code to "000", whatever it was before. The
        // "123" set just above makes that visible.
        CPadController another;
        QCOMPARE(CVDAppSetting::GetInstance()->getChannelCode(), QStringLiteral("000"));
    }

    void closeDocumentAsyncAnswersWhenDone()
    {
        QSignalSpy done(pad(), &CPadController::notifyCloseDocumentAsyncComplete);
        // The call returns before the work is done. The signal may come only from the event loop,
        // so the spy is still empty right after the call and gets exactly one entry later.
        pad()->closeDocumentAsync(0, true, true);
        QVERIFY(done.isEmpty());
        QTRY_COMPARE(done.count(), 1);
    }
};

} // namespace SaveExportTest

using SaveExportTest::TestSaving;
// The class is named here without its namespace, hence the using line above. The moc output is
// included last because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSaving)
#include "tst_saveexport.moc"
