// Text on the page over the real engine: the text and art-text records, editing a text
// with preview, confirm and cancel, inserting text and art text, the gradient, texture
// and picture kinds of fills, and the editing page's text input dialog.
#include "BoxCloser.h"
#include "CVDMainWindow_p.h"
#include "EngineCodes.h"
#include "MainWindowFixture.h"

#include "CPadController.h"
#include "CPageBgProp.h"
#include "CUndoRedo.h"
#include "CVdCallback.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PageString.h"
#include "ZipUtil.h"

#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Drives one real main window through text and art-text work and checks each result in up to four
// places: the object's attributes, the window's attribute records, the signals sent and the undo
// stack. TextWindow makes the private d public, so cases can seed m_userRecordMap before an
// insertion and read the records back afterwards. Most cases put an object on the page, select it,
// call a setter with an action of startview, preview, confirm or cancel, and then compare. Objects
// are told apart by type number, 7 for a text and 10211 for an art text.
class TextWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
};

// The keys a fresh text record holds, sixteen in all. The case that uses them sorts both lists
// first, so the order here does not matter, but a key added to the record's defaults must be added
// here too.
const QStringList kTextDefaults{"defaultword",   "font_family",     "font_bold",        "font_italic",
                                "font_pointsize", "font_letterspacing", "font_rowspacing", "pen_width",
                                "pen_color",     "fill_color",      "shadow_enable",    "shadow_color",
                                "shadow_offsetX", "shadow_offsetY", "textalignment",    "text_horizontal"};

// One window serves all the cases, while init() gives each case, and each row of a data-driven
// case, its own page and emptied records. The undo stack is a shared singleton that is not reset
// here, so cases compare its count with one taken just before the step under test and never with a
// fixed number.
class TestTextEditing : public QObject
{
    Q_OBJECT

    CVdCallback m_objectKinds;
    // Made in initTestCase() and released in cleanupTestCase(). window() and page() dereference it
    // unchecked, so they are valid only between those two.
    std::unique_ptr<BasicWindowSession<TextWindow>> m_session;
    TextWindow *window() const { return m_session->window.get(); }
    // Asked afresh on each call because init() replaces the document. It is null when no document
    // is open, which is what ends the loop in cleanup().
    IVdPage *page() const { return window()->GetCurrentPage(); }
    CUndoRedo *undoStack() const { return CUndoRedo::GetInstance(); }

    // Puts a text at (50, 50) with a named font, so its look does not hang on the translated
    // default family. With select left on, the text becomes the whole selection, and the selection
    // is what setTextParam() edits. A second addText() therefore moves later edits to the new
    // text.
    CVDRootObject *addText(const QString &text, bool select = true)
    {
        CVDRootObject *obj = GetFramework()->createObject(7, 0, true, page());
        page()->addObject(obj, QPointF(50, 50), false, false);
        obj->setAllAttributes({{"text", text}, {"font_family", "DejaVu Sans"}}, false);
        if (select)
            page()->setSelection({obj});
        return obj;
    }

    // Selects a 40 by 30 picture, for the cases that need a selection which cannot take words.
    CVDRootObject *addImage()
    {
        CVDRootObject *obj = placePicture(page(), solidPicture(QSize(40, 30), Qt::darkCyan), QPointF(10, 10));
        page()->setSelection({obj});
        return obj;
    }

    // Keeps the order of getObjects() and may return an empty list. Cases that call first() on the
    // result without a size check rely on the insertion just before it having worked.
    QList<CVDRootObject *> objectsOfType(int type) const
    {
        QList<CVDRootObject *> found;
        for (CVDRootObject *obj : page()->getObjects())
            if (obj->GetType() == type)
                found.append(obj);
        return found;
    }

    // The page size travels through setDocInfo(), since doNewDocument() is not given it. The order
    // of the two calls must stay, or the new page would not get this width and height.
    void newPage(int width, int height)
    {
        window()->setDocInfo({{"docWidth", width}, {"docHeight", height}, {"docRatio", 72}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<TextWindow>>(true);
        // The framework gets a bare pointer to a member of this object, so cleanupTestCase() takes
        // it back before the session ends.
        GetFramework()->setCallback(&m_objectKinds);
        window()->resize(1280, 800);
    }

    // Runs before each test function and each data row.
    void init()
    {
        newPage(1200, 600);
        QVERIFY(page());
        // Cleared after the page is open, so anything that opening it wrote into the records is
        // dropped as well. The next read of a record then starts from the defaults.
        window()->d->m_textAttribute.clear();
        window()->d->m_arttextAttribute.clear();
        window()->d->m_shadowAttribute.clear();
        // These remembered entries style newly made texts and art texts: a case that inserts
        // font_bold here gets a bold text. Left in place, they would leak into the cases that
        // follow.
        window()->d->m_userRecordMap.remove(QStringLiteral("textparam"));
        window()->d->m_userRecordMap.remove(QStringLiteral("arttextparam"));
        window()->d->m_userRecordMap.remove(QStringLiteral("shadowparam"));
        window()->setBoolAiText(false);
    }

    // Each case opens one page; the window limits how many stay open.
    void cleanup()
    {
        // The count bounds the loop, so a document that does not close cannot hang the run. With
        // no page open the body is not entered, which lets a case call cleanup() itself.
        for (int i = 0; i < 50 && page(); ++i) {
            // Each case changes its page, so the flag is taken off first to leave no unsaved
            // changes at the moment of closing.
            GetFramework()->getCurrentDocument()->setModified(false);
            window()->closeDocument(0, false);
        }
    }

    void cleanupTestCase()
    {
        GetFramework()->setCallback(nullptr);
        // The window is destroyed here, while the application object still exists.
        m_session.reset();
    }

    // ---- Records ------------------------------------------------------------------------

    void freshRecordsHoldTheDefaults()
    {
        // The spy is in place before the first read, because that read is what fills the record.
        // The zero count further down shows that filling in defaults is not announced as a change.
        QSignalSpy changed(window(), &CVDMainWindow::updateTextAttribute);
        const QVariantMap text = window()->getTextParam();
        QStringList keys = text.keys();
        QStringList expected = kTextDefaults;
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(text.value("font_pointsize").toInt(), 20);
        QCOMPARE(text.value("font_rowspacing").toInt(), 100);
        QCOMPARE(text.value("pen_color").toString(), QString("#00000000"));
        QCOMPARE(text.value("textalignment").toInt(), 1);
        // The family comes from the translated strings, so the expected value is looked up the
        // same way instead of being written out.
        QCOMPARE(text.value("font_family").toString(),
                 CVDTranslator::GetInstance()->getString("IDS_TEXT_DEFAULT_FONT1", QString()));
        QCOMPARE(changed.count(), 0);

        const QVariantMap art = window()->getArttextParam();
        // Two fewer than the sixteen keys of a text record, with neither a point size nor a
        // direction among them.
        QCOMPARE(art.size(), 14);
        QVERIFY(!art.contains("font_pointsize"));
        QVERIFY(!art.contains("text_horizontal"));
    }

    void writersMerge()
    {
        // Fills the record with its defaults first. Without it there would be no font_pointsize of
        // 20 to show that a write merges and does not replace.
        window()->getTextParam();
        QSignalSpy textChanged(window(), &CVDMainWindow::updateTextAttribute);
        QSignalSpy shadowChanged(window(), &CVDMainWindow::updateShadowAttribute);
        // Known and unknown keys are both taken into the record, and this writer sends no signal,
        // unlike the shadow writer below.
        window()->setProperty("textAttribute", QVariantMap{{"font_bold", true}, {"extra", 3}});
        QCOMPARE(window()->d->m_textAttribute.value("font_bold").toBool(), true);
        QCOMPARE(window()->d->m_textAttribute.value("extra").toInt(), 3);
        QCOMPARE(window()->d->m_textAttribute.value("font_pointsize").toInt(), 20);
        QCOMPARE(textChanged.count(), 0);

        window()->setProperty("shadowAttribute", QVariantMap{{"shadow_enable", true}});
        // The second write names only the offset, yet the record ends with two entries, so the
        // earlier shadow_enable was kept. Each of the two writes is announced once.
        window()->setProperty("shadowAttribute", QVariantMap{{"shadow_offsetX", 4}});
        QCOMPARE(shadowChanged.count(), 2);
        QCOMPARE(window()->d->m_shadowAttribute.size(), 2);
        // An empty map is no change: nothing is sent and the two entries stay.
        window()->setProperty("shadowAttribute", QVariantMap());
        QCOMPARE(shadowChanged.count(), 2);
        QCOMPARE(window()->d->m_shadowAttribute.size(), 2);
    }

    // syncShadowAttribute() copies an object's shadow values into the window's record and reports
    // through objectSwitched whether a shadow is on. A record of exactly one entry counts as off,
    // even when that entry says shadow_enable is true.
    void oneEntryShadowSwitchesOff()
    {
        CVDRootObject *art = GetFramework()->createObject(10211, 0, true, page());
        page()->addObject(art, QPointF(10, 10), false, false);
        const QVariantMap before = art->getOtherParams();
        // Writes an invalid value over each parameter to strip the art text as far as it allows.
        // The keys come from the copy in before, so the loop is not disturbed by the changes it
        // makes.
        for (const QString &key : before.keys())
            art->setOtherParams(key, QVariant());
        art->setOtherParams({{"shadow_enable", true}}, false);
        QSignalSpy switched(window(), &CVDMainWindow::objectSwitched);
        window()->syncShadowAttribute(art);
        QCOMPARE(switched.count(), 1);
        // How many entries are left is up to the object, so the expected answer follows the size
        // actually found: one entry means false, any other number means true.
        if (window()->d->m_shadowAttribute.size() == 1)
            QCOMPARE(switched.first().first().toBool(), false);
        else
            QCOMPARE(switched.first().first().toBool(), true);
    }

    void textScaleValue()
    {
        // With nothing selected the answer is the neutral one: horizontal, scale 1 both ways. Once
        // a vertical text is selected, bHorizontal follows that text.
        QVariantMap scale = window()->getTextScaleValue();
        QCOMPARE(scale.value("bHorizontal").toBool(), true);
        QCOMPARE(scale.value("transform_xx").toDouble(), 1.0);
        QCOMPARE(scale.value("transform_yy").toDouble(), 1.0);
        CVDRootObject *text = addText("abc");
        text->setAllAttributes({{"text_horizontal", false}}, false);
        scale = window()->getTextScaleValue();
        QCOMPARE(scale.value("bHorizontal").toBool(), false);
    }

    void fontHelpers()
    {
        const QStringList families = window()->getFontFamilies();
        QVERIFY(!families.contains(QString()));
        QCOMPARE(window()->getFontFamilyIndex(QString()), -1);
        // The index must point into the same list that getFontFamilies() returns, and an empty
        // name gives -1. The case needs DejaVu Sans to be installed.
        const int index = window()->getFontFamilyIndex("DejaVu Sans");
        QVERIFY(index >= 0);
        QCOMPARE(families.at(index), QString("DejaVu Sans"));
        QVERIFY(!window()->getFontStyles("DejaVu Sans").isEmpty());
    }

    // ---- Editing ------------------------------------------------------------------------

    void cancelGivesTheSnapshotBack()
    {
        // The new text has the default size of 20, and that is the value cancel must bring back.
        CVDRootObject *text = addText("abc");
        QSignalSpy changed(window(), &CVDMainWindow::updateTextAttribute);
        // Takes the snapshot. The selected text does not change, so no signal is sent yet.
        window()->setTextParam(QVariantMap{{"action", "startview"}});
        QCOMPARE(changed.count(), 0);
        window()->setTextParam(QVariantMap{{"action", "preview"}, {"font_pointsize", 40}});
        QCOMPARE(text->getAllAttributes().value("font_pointsize").toInt(), 40);
        // A second preview must not renew the snapshot. If it did, cancel would give back 40
        // instead of 20.
        window()->setTextParam(QVariantMap{{"action", "preview"}, {"font_pointsize", 50}});
        window()->setTextParam(QVariantMap{{"action", "cancel"}});
        // Two previews and one cancel make three. The record is announced on cancel too, so a text
        // bar bound to it goes back along with the object.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(text->getAllAttributes().value("font_pointsize").toInt(), 20);
        QCOMPARE(window()->d->m_textAttribute.value("font_pointsize").toInt(), 20);
        QCOMPARE(window()->d->m_textAttribute.value("text").toString(), QString("abc"));
    }

    void confirmIsOneUndoStep()
    {
        CVDRootObject *text = addText("abc");
        window()->setTextParam(QVariantMap{{"action", "startview"}});
        window()->setTextParam(QVariantMap{{"action", "preview"}, {"font_pointsize", 40}});
        // Counted after the preview, so the single step measured next belongs to confirm alone.
        const int steps = undoStack()->count();
        // The text already shows 40 from the preview, yet confirm must still record a step. The
        // undo below has to lead to 20, the size at startview, and not to the previewed 40.
        window()->setTextParam(QVariantMap{{"action", "confirm"}, {"font_pointsize", 40}});
        QCOMPARE(undoStack()->count(), steps + 1);
        QCOMPARE(text->getAllAttributes().value("font_pointsize").toInt(), 40);
        undoStack()->undo();
        QCOMPARE(text->getAllAttributes().value("font_pointsize").toInt(), 20);
    }

    // The snapshot belongs to the text that was selected at startview. When another text is
    // confirmed, its undo state must be its own, "bbb" at 30; using the stale snapshot would turn
    // it into "aaa" at 20.
    void confirmOnAnotherTextUndoesToItsOwnState()
    {
        addText("aaa");
        window()->setTextParam(QVariantMap{{"action", "startview"}});
        CVDRootObject *second = addText("bbb");
        second->setAllAttributes({{"font_pointsize", 30}}, false);
        window()->setTextParam(QVariantMap{{"action", "confirm"}, {"font_pointsize", 45}});
        QCOMPARE(second->getAllAttributes().value("font_pointsize").toInt(), 45);
        undoStack()->undo();
        QCOMPARE(second->getAllAttributes().value("text").toString(), QString("bbb"));
        QCOMPARE(second->getAllAttributes().value("font_pointsize").toInt(), 30);
    }

    void barEditsReachTheSelectedCharacters()
    {
        CVDRootObject *text = addText("abcdef");
        // Editing must have started for the item's cursor to count as a selection of characters
        // that the bar can style.
        window()->StartEditObject(nullptr, text);
        auto *item = dynamic_cast<QGraphicsTextItem *>(text->GetGraphicsItemPtr());
        QVERIFY(item);
        QTextCursor cursor(item->document());
        cursor.setPosition(0);
        // Moving with KeepAnchor from 0 to 2 selects "ab" and leaves "cdef" outside. The cursor is
        // a separate object, so it has to be handed to the item to take effect.
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        item->setTextCursor(cursor);
        // Here the action is the second argument, not an "action" entry in the map; both forms are
        // used in these cases.
        window()->setTextParam(QVariantMap{{"font_bold", true}}, QStringLiteral("confirm"));
        QTextCursor probe(item->document());
        // charFormat() describes the character before the cursor. Position 1 therefore reads "a",
        // which must be bold, and position 4 reads "d", which must not.
        probe.setPosition(1);
        QVERIFY(probe.charFormat().fontWeight() >= QFont::Bold);
        probe.setPosition(4);
        QVERIFY(probe.charFormat().fontWeight() < QFont::Bold);
        // After the edit the view should have the focus, so typing can go on. No focus widget at
        // all also passes, as Qt reports none while the application has no active window.
        QVERIFY(window()->d->m_graphicsView->hasFocus() || QApplication::focusWidget() == nullptr
                || QApplication::focusWidget() == window()->d->m_graphicsView);
    }

    void artTextStartviewPreviews()
    {
        window()->doInsertArtText(QStringLiteral("art"));
        QList<CVDRootObject *> arts = objectsOfType(10211);
        QCOMPARE(arts.size(), 1);
        page()->setSelection({arts.first()});
        const int steps = undoStack()->count();
        // For an art text, startview may carry values and shows them at once, without an undo
        // step.
        window()->setArtTextParam({{"action", "startview"}, {"font_bold", true}});
        QCOMPARE(arts.first()->getAllAttributes().value("font_bold").toBool(), true);
        QCOMPARE(undoStack()->count(), steps);
        // With no action given, the change is applied for good and makes one undo step.
        window()->setArtTextParam({{"font_italic", true}});
        QCOMPARE(undoStack()->count(), steps + 1);
        undoStack()->undo();
        QCOMPARE(arts.first()->getAllAttributes().value("font_italic").toBool(), false);
    }

    // ---- Insertion ----------------------------------------------------------------------

    void verticalTextToolCursor()
    {
        // A remembered vertical direction decides both the cursor name and the new text record.
        // The tool itself is the same Text tool, announced once under the name "text".
        window()->d->m_userRecordMap.insert("textparam", QVariantMap{{"text_horizontal", false}});
        QSignalSpy tool(window(), &CVDMainWindow::currentToolChanged);
        window()->doInsertTextV2();
        QCOMPARE(window()->d->m_cursorName, QString("text-vertical"));
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        QCOMPARE(tool.count(), 1);
        QCOMPARE(tool.first().first().toString(), QString("text"));
        QCOMPARE(window()->d->m_textAttribute.value("text_horizontal").toBool(), false);
    }

    void insertTextTakesTheRecord()
    {
        window()->d->m_userRecordMap.insert("textparam", QVariantMap{{"font_bold", true}, {"textalignment", 4}});
        // Makes the text at once, without a drag or click on the page, and styles it from the
        // remembered record.
        window()->doInsertText();
        const QList<CVDRootObject *> texts = objectsOfType(7);
        QCOMPARE(texts.size(), 1);
        const QVariantMap attributes = texts.first()->getAllAttributes();
        QCOMPARE(attributes.value("font_bold").toBool(), true);
        QCOMPARE(attributes.value("textalignment").toInt(), 4);
    }

    // A selected text takes the words; a selected picture keeps none, so a new art text does.
    void writingMaterialGoesIntoASelectedText()
    {
        CVDRootObject *text = addText("keep");
        // The words replace the old text rather than being added to it: "keep" becomes "x". No art
        // text may appear beside it.
        window()->doInsertWritingMaterial(QStringLiteral("x"));
        QCOMPARE(text->getAllAttributes().value("text").toString(), QString("x"));
        QVERIFY(objectsOfType(10211).isEmpty());
    }

    void writingMaterialBesideAPictureBecomesArtText()
    {
        CVDRootObject *image = addImage();
        window()->doInsertWritingMaterial(QStringLiteral("x"));
        // The picture must survive: the words go beside it, not in its place.
        QVERIFY(page()->getObjects().contains(image));
        const QList<CVDRootObject *> arts = objectsOfType(10211);
        QCOMPARE(arts.size(), 1);
        QCOMPARE(arts.first()->getAllAttributes().value("text").toString(), QString("x"));
    }

    void aiWritingMaterialBecomesArtText()
    {
        CVDRootObject *text = addText("keep");
        // The flag outranks the selection. The selected text keeps its words and a new art text
        // takes the material. It holds for one insertion only, as the last check shows, so the
        // next material would go into a selected text again.
        window()->setBoolAiText(true);
        window()->doInsertWritingMaterial(QStringLiteral("abc"));
        QCOMPARE(text->getAllAttributes().value("text").toString(), QString("keep"));
        const QList<CVDRootObject *> arts = objectsOfType(10211);
        QCOMPARE(arts.size(), 1);
        QCOMPARE(arts.first()->getAllAttributes().value("text").toString(), QString("abc"));
        QVERIFY(!window()->getBoolAiText());
    }

    void endingTheEdit()
    {
        QVERIFY(!window()->isTextObjectMainSelected());
        CVDRootObject *text = addText("abc");
        window()->StartEditObject(nullptr, text);
        // text_editflag among the attributes tells whether a text is being edited. The case starts
        // the editing twice to check that both ways of ending it clear the flag.
        QVERIFY(text->getAllAttributes().value("text_editflag").toBool());
        window()->doTextEndEdit();
        QVERIFY(!text->getAllAttributes().value("text_editflag").toBool());
        window()->StartEditObject(nullptr, text);
        window()->setTextObjectEndEdit();
        QVERIFY(!text->getAllAttributes().value("text_editflag").toBool());
        // The text is still selected after its editing ended, so emptying the material clears its
        // words but leaves the object.
        window()->emptyWritingMaterial();
        QCOMPARE(text->getAllAttributes().value("text").toString(), QString());
    }

    // The text keeps no undo of its own: Ctrl+Z while typing ends the editing and takes the
    // typed step back; Shift+Ctrl+Z while editing again brings it back.
    void undoKeysWhileEditing()
    {
        window()->show();
        window()->activateWindow();
        // The keys below go through the view to the item being edited, so the window has to be
        // really active and the view focused before typing starts.
        QVERIFY(QTest::qWaitForWindowActive(window()));
        // Page 1 is shown only for this case; index 0 is put back at the end.
        window()->setPageIndex(1);
        QWidget *view = window()->d->m_graphicsView;
        view->setFocus();
        CVDRootObject *text = addText("Hello");
        window()->StartEditObject(nullptr, text);
        auto *item = dynamic_cast<QGraphicsTextItem *>(text->GetGraphicsItemPtr());
        QVERIFY(item);
        // textCursor() returns a copy, so the moved cursor must be set back. At the end of "Hello"
        // the typed letters are appended.
        QTextCursor cursor = item->textCursor();
        cursor.movePosition(QTextCursor::End);
        item->setTextCursor(cursor);
        QTest::keyClicks(view, " world");
        QCOMPARE(item->toPlainText(), QString("Hello world"));

        // One press takes back all six typed characters together, since the typing forms a single
        // step when the editing ends.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!text->getAllAttributes().value("text_editflag").toBool());
        QCOMPARE(text->getAllAttributes().value("text").toString(), QString("Hello"));

        // Editing starts again without typing, so no new step replaces the one waiting to be
        // redone.
        window()->StartEditObject(nullptr, text);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!text->getAllAttributes().value("text_editflag").toBool());
        QCOMPARE(text->getAllAttributes().value("text").toString(), QString("Hello world"));
        window()->setPageIndex(0);
        window()->hide();
    }

    void textLayerQuestionAnsweredNo()
    {
        // Starts from 0 so that the 1 below can only come from this call. The handshake is set
        // even when the question is answered with no, and the option stays off.
        window()->d->m_loadHandshake = 0;
        // Made before the question is asked, so that it is there to close the box; shown counts
        // the boxes it met.
        BoxCloser closer;
        window()->textLayerOption();
        QCOMPARE(closer.shown, 1);
        QVERIFY(!window()->d->m_textLayerOption);
        QCOMPARE(window()->d->m_loadHandshake.load(), 1);
    }

    void verticalArtText()
    {
        // With font_somehow set in the record, the new art text is 80 wide and 500 high. Without
        // it the measures are the other way round, as artTextSwitchTwiceRestores() shows.
        window()->d->m_userRecordMap.insert("arttextparam", QVariantMap{{"font_somehow", true}});
        window()->doInsertArtText();
        const QList<CVDRootObject *> arts = objectsOfType(10211);
        QCOMPARE(arts.size(), 1);
        QCOMPARE(arts.first()->getSize(), QSizeF(80, 500));
        QCOMPARE(arts.first()->getOtherParams().value("shadow_enable").toBool(), false);
        QCOMPARE(window()->d->m_arttextAttribute.value("defaultword").toString(), QString("please input text"));
    }

    // The new art text takes the words typed next, as a text made with the text tool does;
    // a second press while it still waits for them stacks no other placeholder.
    void artTextTakesTheTypedWords()
    {
        window()->doInsertArtText();
        window()->doInsertArtText();
        const QList<CVDRootObject *> arts = objectsOfType(10211);
        QCOMPARE(arts.size(), 1);
        CVDRootObject *art = arts.first();
        QCOMPARE(page()->getEditingObject(), art);
        QGraphicsItem *item = art->GetGraphicsItemPtr();
        // Sends the key straight to the item through its scene, past the view and the window's
        // shortcuts. The result says whether the item took the key or let it pass.
        const auto key = [item](int code, const QString &text) {
            QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
            item->scene()->sendEvent(item, &event);
            return event.isAccepted();
        };
        const auto words = [art] { return art->getAllAttributes().value("text").toString(); };
        // Tool letters elsewhere, words here.
        QVERIFY(key(Qt::Key_W, "W"));
        QVERIFY(key(Qt::Key_E, "e"));
        QVERIFY(key(Qt::Key_C, "c"));
        // W, e, c and then Backspace leave "We", so both adding and removing go into the text
        // attribute while typing.
        QVERIFY(key(Qt::Key_Backspace, QString()));
        QCOMPARE(words(), QString("We"));
        // Counted after the typing and before Escape. The four keys are recorded as one step when
        // the editing ends.
        const int steps = undoStack()->count();
        QVERIFY(key(Qt::Key_Escape, QString()));
        QVERIFY(!page()->getEditingObject());
        QCOMPARE(undoStack()->count(), steps + 1);
        // Ended, the art text lets the keys go on to the window.
        QVERIFY(!key(Qt::Key_C, "c"));
        QCOMPARE(words(), QString("We"));
        // Undo leads back to an empty text, so the placeholder was never part of the text
        // attribute.
        undoStack()->undo();
        QCOMPARE(words(), QString());
    }

    void aiTextBreaksLines()
    {
        // The text is "a", a full-width comma, "b" and an ideographic full stop. Each of the two
        // marks is replaced by a line break, which gives "a\nb\n".
        window()->doInsertAIText(QString::fromUtf8("a\uFF0Cb\u3002"));
        const QList<CVDRootObject *> arts = objectsOfType(10211);
        QCOMPARE(arts.size(), 1);
        CVDRootObject *art = arts.first();
        const QVariantMap attributes = art->getAllAttributes();
        QCOMPARE(attributes.value("text").toString(), QString("a\nb\n"));
        QCOMPARE(attributes.value("textalignment").toInt(), 0);
        QCOMPARE(art->getSize(), QSizeF(200, 120));
        QCOMPARE(art->GetGraphicsItemPtr()->pos(), QPointF(60, 60));
        QCOMPARE(page()->getSelectedObjects(), QList<CVDRootObject *>{art});

        const int objects = page()->getObjects().size();
        // Sets a tool that an insertion would be seen to change. An empty text must add no object
        // and leave the tool alone.
        GetFramework()->setCurrentTool(ToolCode::Text, false, nullptr);
        window()->doInsertAIText(QString());
        QCOMPARE(page()->getObjects().size(), objects);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
    }

    void clearArtTextHasNoFill()
    {
        // A remembered transparent of 0 gives the art text a stored fill of type 0 whose colour
        // has alpha 0.
        window()->d->m_userRecordMap.insert("arttextparam", QVariantMap{{"transparent", 0}});
        window()->doInsertArtText(QStringLiteral("clear"));
        const QList<CVDRootObject *> arts = objectsOfType(10211);
        QCOMPARE(arts.size(), 1);
        CPageBgProp fill;
        // fill_data is the fill in serialized form, so it has to be read back through CPageBgProp
        // before its type and colour can be checked.
        QVERIFY(fill.fromBytes(arts.first()->getAllAttributes().value("fill_data").toByteArray()));
        QCOMPARE(fill.fillType(), 0);
        QCOMPARE(fill.color().alpha(), 0);
    }

    void artTextGradientPreviewCancelAndConfirm()
    {
        window()->doInsertArtText(QStringLiteral("grad"));
        CVDRootObject *art = objectsOfType(10211).first();
        page()->setSelection({art});
        // Kept as bytes, so that cancel has to restore the fill exactly and not just one of the
        // same type.
        const QByteArray before = art->getAllAttributes().value("fill_data").toByteArray();
        const QString stops = R"([{"position":0,"color":"#0000FF"},{"position":1,"color":"#FFFFFF"}])";
        window()->setFillProperty(false, 2, {{"stops", stops}, {"action", "preview"}});
        window()->setFillProperty(false, 2, {{"stops", stops}, {"action", "cancel"}});
        QCOMPARE(art->getAllAttributes().value("fill_data").toByteArray(), before);
        // Counted after the cancelled round. The second preview and confirm together must add one
        // step.
        const int steps = undoStack()->count();
        window()->setFillProperty(false, 2, {{"stops", stops}, {"action", "preview"}});
        window()->setFillProperty(false, 2, {{"stops", stops}, {"action", "confirm"}});
        QCOMPARE(undoStack()->count(), steps + 1);
        CPageBgProp fill;
        QVERIFY(fill.fromBytes(art->getAllAttributes().value("fill_data").toByteArray()));
        QCOMPARE(fill.fillType(), 2);
        // The window's art-text record must learn the confirmed stops too, not only the object.
        QCOMPARE(window()->getArttextParam().value("fill_stops").toList().size(), 2);
    }

    // Properties' Fill reads the fill as drawn: an art text without a fill of its own by its
    // colour, a confirmed gradient by its stops, the page by its background.
    void fillReadsAsDrawn_data()
    {
        // Each row gives the fill to set and the entries to read back. The first row sets type 0,
        // no fill, and still expects type 1 in blue, because the glyphs are then drawn in the art
        // text's own colour.
        QTest::addColumn<bool>("isPage");
        QTest::addColumn<int>("fillType");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QVariantMap>("expected");
        const QString stops = R"([{"position":0,"color":"#0000FF"},{"position":1,"color":"#FFFFFF"}])";
        QTest::newRow("blue art text without a fill") << false << 0 << QVariantMap{{"action", "confirm"}}
                                                       << QVariantMap{{"fill_type", 1}, {"color", "#0000FF"}};
        QTest::newRow("art text with a colour fill") << false << 1 << QVariantMap{{"color", "#00FF00"}, {"action", "confirm"}}
                                                     << QVariantMap{{"fill_type", 1}, {"color", "#00FF00"}};
        QTest::newRow("art text with a gradient")
            << false << 2 << QVariantMap{{"stops", stops}, {"type", 1}, {"action", "confirm"}}
            << QVariantMap{{"fill_type", 2}, {"startColor", "#0000FF"}, {"endColor", "#FFFFFF"}, {"type", 1}};
        QTest::newRow("green page") << true << 1 << QVariantMap{{"color", "#00FF00"}, {"action", "confirm"}}
                                    << QVariantMap{{"fill_type", 1}, {"color", "#00FF00"}};
    }
    void fillReadsAsDrawn()
    {
        QFETCH(bool, isPage);
        QFETCH(int, fillType);
        QFETCH(QVariantMap, params);
        QFETCH(QVariantMap, expected);
        window()->doInsertArtText(QStringLiteral("blue"));
        CVDRootObject *art = objectsOfType(10211).first();
        page()->setSelection({art});
        // Eight-digit colours start with alpha, so #FF0000FF is opaque blue and is read back as
        // #0000FF. It is set in every row, so the rows with a fill also show that the fill wins
        // over this colour.
        window()->setArtTextParam({{"color", "#FF0000FF"}, {"fillcolor", "#FF0000FF"}, {"action", "confirm"}}, false);
        window()->setFillProperty(isPage, fillType, params);
        const QVariantMap fill = window()->getFillProperty(isPage);
        // The colour read is the colour drawn.
        if (!isPage && expected.contains("color")) {
            const QImage drawn = art->getImage().convertToFormat(QImage::Format_ARGB32);
            // rgb() carries full alpha, so only fully opaque pixels of the exact colour count and
            // blended glyph edges do not. One such pixel is enough. The gradient row has no single
            // colour to look for and skips the scan.
            const QRgb wanted = QColor(expected.value("color").toString()).rgb();
            bool found = false;
            for (int y = 0; y < drawn.height() && !found; ++y) {
                for (int x = 0; x < drawn.width() && !found; ++x)
                    found = drawn.pixel(x, y) == wanted;
            }
            QVERIFY(found);
        }
        // Only the expected entries are compared, as strings, so a row need not list everything
        // getFillProperty() returns.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(fill.value(it.key()).toString(), it.value().toString());
    }

    // A text's Properties › Fill and the text bar show one colour, whichever of them set it:
    // Fill's colour is the glyphs' colour, previewed and taken back as the bar does, one undo
    // step on confirm. What Fill reads is what the page draws.
    void textFillIsTheGlyphColour_data()
    {
        // undoSteps counts what Fill adds after the text bar's own confirm. The first row leaves
        // Fill alone and is the baseline. The row with two previews shows that a repeated preview
        // neither adds a step nor spoils the way back to blue.
        QTest::addColumn<QStringList>("fillActions");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<int>("undoSteps");
        QTest::newRow("blue from the text bar") << QStringList() << "#0000FF" << 0;
        QTest::newRow("green from Fill") << QStringList{"confirm"} << "#00FF00" << 1;
        QTest::newRow("green previewed then applied") << QStringList{"preview", "preview", "confirm"} << "#00FF00" << 1;
        QTest::newRow("green previewed then cancelled") << QStringList{"preview", "cancel"} << "#0000FF" << 0;
        QTest::newRow("green previewed") << QStringList{"preview"} << "#00FF00" << 0;
    }
    void textFillIsTheGlyphColour()
    {
        QFETCH(QStringList, fillActions);
        QFETCH(QString, drawn);
        QFETCH(int, undoSteps);
        CVDRootObject *text = addText("Blue");
        // The text bar's colour: its own snapshot, confirmed.
        window()->setTextParam(QVariantMap{{"action", "startview"}});
        window()->setTextParam(QVariantMap{{"action", "confirm"}, {"pen_color", "#FF0000FF"}});
        // Spy and count start after the bar's edit, so they measure only what Fill does.
        QSignalSpy barRecord(window(), &CVDMainWindow::updateTextAttribute);
        const int steps = undoStack()->count();
        for (const QString &action : fillActions)
            window()->setFillProperty(false, 1, {{"fill_type", 1}, {"color", "#00FF00"}, {"action", action}});
        QCOMPARE(undoStack()->count(), steps + undoSteps);
        QCOMPARE(window()->getFillProperty(false).value("fill_type").toInt(), 1);
        QCOMPARE(window()->getFillProperty(false).value("color").toString(), drawn);
        // Compared as colours, since the bar may hold #FF0000FF where Fill reads #0000FF; both are
        // the same opaque blue.
        QCOMPARE(QColor(window()->getTextParam().value("pen_color").toString()), QColor(drawn));
        QCOMPARE(QColor(window()->d->m_textAttribute.value("pen_color").toString()), QColor(drawn));
        if (!fillActions.isEmpty())
            QVERIFY(barRecord.count() > 0);
        // The page draws the glyphs in that colour.
        const QImage page = this->page()->renderPageImage(true, false).convertToFormat(QImage::Format_RGB32);
        // Scene units are used as image pixels here. The intersection with the image keeps
        // pixelColor() inside its range if the text reaches past the page.
        const QRect glyphs = text->GetGraphicsItemPtr()->sceneBoundingRect().toAlignedRect() & page.rect();
        int inColour = 0;
        for (int y = glyphs.top(); y <= glyphs.bottom(); ++y) {
            for (int x = glyphs.left(); x <= glyphs.right(); ++x)
                inColour += page.pixelColor(x, y) == QColor(drawn) ? 1 : 0;
        }
        QVERIFY2(inColour > 0, qPrintable(drawn));
        if (undoSteps > 0) {
            // Must give the bar's blue, also after two previews, so the state to undo to comes
            // from before the first one.
            undoStack()->undo();
            QCOMPARE(window()->getFillProperty(false).value("color").toString(), QStringLiteral("#0000FF"));
        }
    }

    void artTextSwitchTwiceRestores()
    {
        window()->doInsertArtText(QStringLiteral("v"));
        CVDRootObject *art = objectsOfType(10211).first();
        page()->setSelection({art});
        window()->doArtTextSwitch();
        // Switching direction swaps the sides, 500 by 80 to 80 by 500, and a second switch brings
        // the first size back.
        QCOMPARE(art->getSize(), QSizeF(80, 500));
        window()->doArtTextSwitch();
        QCOMPARE(art->getSize(), QSizeF(500, 80));
    }

    // ---- Fills --------------------------------------------------------------------------

    void gradientFill_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("built");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        const QString stops = R"([{"position":0,"color":"#0000FF"},{"position":1,"color":"#FFFFFF"}])";
        // A point needs two comma-separated parts. "0.5" has one, so the start stays at (0, 0).
        // With no endPos given, a gradient that is built ends at (1, 1).
        QTest::newRow("one-part start") << QVariantMap{{"stops", stops}, {"beginPos", "0.5"}} << true << QPointF(0, 0)
                                        << QPointF(1, 1);
        QTest::newRow("end point") << QVariantMap{{"stops", stops}, {"endPos", "0.25,1"}, {"type", 1}} << true
                                   << QPointF(0, 0) << QPointF(0.25, 1);
        // The stops must be a JSON array. An object, or no stops at all, leaves the whole fill
        // unbuilt, so the valid endPos is not taken either and the end stays at (1, 0), as in a
        // fresh CPageBgProp.
        QTest::newRow("stops object") << QVariantMap{{"stops", R"({"position":0})"}, {"endPos", "0.25,1"}} << false
                                      << QPointF(0, 0) << QPointF(1, 0);
        QTest::newRow("stops missing") << QVariantMap{{"endPos", "0.25,1"}} << false << QPointF(0, 0) << QPointF(1, 0);
    }

    void unknownFillType()
    {
        CPageBgProp prop;
        QVERIFY(!window()->buildFillProperty(&prop, 6, {{"color", "#FF0000"}}));
        // The unknown type is stored although the call fails, so fillType() alone does not tell
        // that a fill is usable; isFillEnable() does.
        QCOMPARE(prop.fillType(), 6);
        QVERIFY(!prop.isFillEnable());
    }

    void gradientFill()
    {
        QFETCH(QVariantMap, params);
        QFETCH(bool, built);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        CPageBgProp prop;
        prop.setFillType(CPageBgProp::FillGradient);
        // Returns true even for the rows whose stops are refused. Whether a gradient was really
        // built shows only in isFillEnable() and in the number of stops.
        QVERIFY(window()->buildFillProperty(&prop, CPageBgProp::FillGradient, params));
        QCOMPARE(prop.isFillEnable(), built);
        QCOMPARE(prop.gradientStart(), start);
        QCOMPARE(prop.gradientEnd(), end);
        QCOMPARE(prop.gradientStops().size(), built ? 2 : 0);
        if (built) {
            // A row without a type gives 0 here, which is also the kind expected of the fill.
            QCOMPARE(prop.gradientKind(), params.value("type").toInt());
            QCOMPARE(prop.gradientStops().last().toMap().value("color").toString(), QString("#FFFFFF"));
        }
    }

    // The limit is on the number of pixels, 1024 * 1024 = 1048576, not on a side. 4000 by 200 is
    // 800000 and passes although it is long; 2000 by 600 is 1200000 and fails. The exact limit
    // passes, while 1025 by 1024 is 1049600 and fails.
    void textureGuard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("too many pixels") << QSize(2000, 600) << false;
        QTest::newRow("long and thin") << QSize(4000, 200) << true;
        QTest::newRow("exactly the limit") << QSize(1024, 1024) << true;
        QTest::newRow("one column more") << QSize(1025, 1024) << false;
    }

    void textureGuard()
    {
        QFETCH(QSize, size);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath("texture.png");
        QImage texture(size, QImage::Format_RGB32);
        texture.fill(Qt::green);
        QVERIFY(texture.save(path));
        // init() does not clear this entry, so without the removal a refused row could find the
        // record of an accepted one.
        window()->d->m_userRecordMap.remove("signparam");
        MessageBoxes::forget();
        // The check also remembers an accepted picture in signparam. A refused one leaves no
        // record and raises a warning that names the limit.
        QCOMPARE(window()->checkFillPicture(CPageBgProp::FillTexture, {{"image", path}}), accepted);
        const QVariantMap sign = window()->d->m_userRecordMap.value("signparam").toMap();
        if (accepted) {
            QCOMPARE(sign.value("fill_type").toInt(), 3);
            QCOMPARE(sign.value("image").toString(), path);
            QVERIFY(MessageBoxes::lastAsked().text.isEmpty());
        } else {
            QVERIFY(sign.isEmpty());
            QCOMPARE(MessageBoxes::lastRaised().icon, int(CVDMsgBox::IconWarning));
            QVERIFY(MessageBoxes::lastRaised().text.contains("1024*1024"));
            // Closes the warning so that it does not stay open into the next row.
            MessageBoxes::dismissAll();
        }
    }

    void textureFillOnAnArtText()
    {
        QTemporaryDir dir;
        const QString large = dir.filePath("large.png");
        const QString thin = dir.filePath("thin.png");
        QImage picture(2000, 600, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(large));
        // scaled() ignores the aspect ratio by default, so this is exactly 4000 by 200, under the
        // limit, while the 2000 by 600 original is over it.
        QVERIFY(picture.scaled(4000, 200).save(thin));
        window()->doInsertArtText(QStringLiteral("tex"));
        CVDRootObject *art = objectsOfType(10211).first();
        page()->setSelection({art});
        const QByteArray before = art->getAllAttributes().value("fill_data").toByteArray();

        // A refused picture must leave the fill byte for byte as it was, with the warning as the
        // only effect.
        window()->setFillProperty(false, 3, {{"image", large}});
        QCOMPARE(art->getAllAttributes().value("fill_data").toByteArray(), before);
        MessageBoxes::dismissAll();

        // No action is given, so the fill is applied at once. The picture is kept inside the fill
        // data at full size, not scaled to the art text.
        window()->setFillProperty(false, 3, {{"image", thin}});
        CPageBgProp fill;
        QVERIFY(fill.fromBytes(art->getAllAttributes().value("fill_data").toByteArray()));
        QCOMPARE(fill.fillType(), 3);
        QCOMPARE(fill.picture().size(), QSize(4000, 200));
        const QVariantMap sign = window()->d->m_userRecordMap.value("signparam").toMap();
        QCOMPARE(sign.value("fill_type").toInt(), 3);
        QCOMPARE(sign.value("image").toString(), thin);
    }

    void pictureFills()
    {
        QTemporaryDir dir;
        QImage preview(30, 20, QImage::Format_RGB32);
        preview.fill(Qt::magenta);
        QVERIFY(preview.save(dir.filePath("preview_01.png")));
        const QString container = dir.filePath("doc.pvd");
        QFile png(dir.filePath("preview_01.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        // A .pvd container is built here as a zip archive with one entry, preview_01.png. The 30
        // by 20 size read back shows that the fill took the picture from inside the container.
        QVERIFY(zipCreate(container, {{"preview_01.png", png.readAll()}}));

        CPageBgProp prop;
        window()->buildPictureFill(&prop, {{"image", container}});
        QVERIFY(prop.isFillEnable());
        QCOMPARE(prop.picture().size(), QSize(30, 20));

        CPageBgProp missing;
        window()->buildPictureFill(&missing, {{"image", dir.filePath("none.png")}});
        // A file that is not there still gives an enabled fill, only with a null picture. Code
        // that draws the fill must check the picture and not rely on isFillEnable().
        QVERIFY(missing.isFillEnable());
        QVERIFY(missing.picture().isNull());
    }

    // ---- Text input dialog --------------------------------------------------------------

    void insertTextObjectOpensTheDialog()
    {
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        QVERIFY(pad);
        QSignalSpy entered(pad, &CPadController::notifyEnterTextInsertingMode);
        QSignalSpy pages(window(), &CVDMainWindow::settingPageChanged);
        // One call makes the text in the middle of the page, reports the inserting mode and opens
        // the input dialog for it.
        pad->insertTextObject();
        QCOMPARE(entered.count(), 1);
        const QList<CVDRootObject *> texts = objectsOfType(7);
        QCOMPARE(texts.size(), 1);
        // Built from position and size, so it is the object's own frame whose centre must match
        // the page's, not the item's bounding rectangle.
        const QRectF bounds(texts.first()->GetGraphicsItemPtr()->pos(), texts.first()->getSize());
        QCOMPARE(bounds.center(), page()->getPageRect().center());
        QWidget *dialog = window()->d->m_dialogMap.value(QStringLiteral("./pad/VdMeTextInputDialog.qml"));
        QVERIFY(dialog);
        QCOMPARE(pages.count(), 1);
        // The page string carries the dialog's QML path and the object type, 7, which comes back
        // as the first argument of inputDialogResultSignal.
        QCOMPARE(pages.first().first().toString(), QString("pageName=./pad/VdMeTextInputDialog.qml&objType=7"));
        QCOMPARE(dialog->geometry(), QRect(QPoint(0, 0), window()->size()));
        // insertTextWithoutAPageOnlySelectsTheTool() expects this key to be absent from
        // m_dialogMap, so the dialog must not be left open.
        window()->closeDialog(QStringLiteral("./pad/VdMeTextInputDialog.qml"));
    }

    void pageDataIsEncoded()
    {
        CVDRootObject *text = addText("a&b=c%");
        QCOMPARE(text->getAllAttributes().value("text").toString(), QString("a&b=c%"));
        // Unencoded, the & would start a new entry and the = and % would be misread. The round
        // trip through QUrlQuery shows that the default text survives all three.
        const QString data = encodePageString({{"objType", "7"}, {"defaultText", "a&b=c%"}});
        QUrlQuery query(data);
        QCOMPARE(query.queryItemValue("defaultText", QUrl::FullyDecoded), QString("a&b=c%"));
    }

    void dialogResultsReachTheWindow()
    {
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        CVDRootObject *text = addText("abc");
        QSignalSpy fileName(window(), &CVDMainWindow::userInputFileName);
        QSignalSpy input(window(), &CVDMainWindow::userInputText);
        // The dialog's results carry only preview, cancel or confirm, so the snapshot that cancel
        // gives back has to be taken here first.
        window()->setTextParam(QVariantMap(), QStringLiteral("startview"));
        // The first argument routes the result: 7 to the selected text, 10211 to the selected art
        // text, 90001 to userInputFileName and 90002 to userInputText.
        emit pad->inputDialogResultSignal(7, QStringLiteral("typed"), QStringLiteral("preview"));
        QCOMPARE(text->getAllAttributes().value("text").toString(), QString("typed"));
        emit pad->inputDialogResultSignal(7, QStringLiteral("typed"), QStringLiteral("cancel"));
        QCOMPARE(text->getAllAttributes().value("text").toString(), QString("abc"));
        emit pad->inputDialogResultSignal(90001, QStringLiteral("name"));
        QCOMPARE(fileName.count(), 1);
        QCOMPARE(fileName.first().at(1).toInt(), 90001);
        emit pad->inputDialogResultSignal(90002, QStringLiteral("free"), QStringLiteral("preview"));
        QCOMPARE(input.count(), 1);
        QCOMPARE(input.first().at(1).toString(), QString("preview"));
        const int steps = undoStack()->count();
        // A type that nobody handles must change nothing; the undo count stands for that.
        emit pad->inputDialogResultSignal(3, QStringLiteral("x"));
        QCOMPARE(undoStack()->count(), steps);

        window()->doInsertArtText(QStringLiteral("old"));
        CVDRootObject *art = objectsOfType(10211).first();
        page()->setSelection({art});
        emit pad->inputDialogResultSignal(10211, QStringLiteral("new"), QStringLiteral("confirm"));
        QCOMPARE(art->getAllAttributes().value("text").toString(), QString("new"));
    }

    void insertTextWithoutAPageOnlySelectsTheTool()
    {
        // Closes the page that init() opened. QtTest calls cleanup() again after the case, and
        // with no page left that second call does nothing.
        cleanup();
        QVERIFY(!page());
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        // Without a page no text can be made, so the call stops at choosing the tool and no dialog
        // opens.
        pad->insertTextObject();
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Text));
        QVERIFY(!window()->d->m_dialogMap.contains(QStringLiteral("./pad/VdMeTextInputDialog.qml")));
    }
};

} // namespace

// Supplies main() with an application object. The moc file is included below it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTextEditing)
#include "tst_text_editing.moc"
