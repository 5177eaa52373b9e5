/*
 * Exercises the text and art text objects: reading a layer payload, previews and typing and the
 * undo steps they leave, the moments when editing must end, the text tool's clicks and drags, and
 * whether saved or pasted text draws alike. Most tests make a text with newText or through the
 * tool, fill it by payload or attributes, and then compare its stored JSON, the undo count or the
 * pixels it draws. Notices to the window are collected as strings in one log that init empties, so
 * their order can be checked as well. Pointer input goes through the page's CPageInteraction,
 * without a real mouse.
 */
#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CArtTextObject.h"
#include "CDocument.h"
#include "CPageInteraction.h"
#include "CPageBgProp.h"
#include "CImageKindsCallback.h"
#include "CTextObject.h"
#include "CUndoRedo.h"
#include "Framework.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

namespace {

// Turns each notice into a short string in order of arrival, so a test can compare a whole
// sequence at once. Which object sent it and the selection's offsets are dropped.
class EventLog : public IFrameworkNotify
{
public:
    void onTextEditingChanged(CVDRootObject *, bool editing) override
    {
        events.append(editing ? "editing:on" : "editing:off");
    }
    void onTextEditFinished(CVDRootObject *) override { events.append("editFinished"); }
    void onTextSelectionChanged(CVDRootObject *, int, int) override { events.append("selection"); }
    void onTextHover(CVDRootObject *, bool entered, bool horizontal) override
    {
        events.append(QString(entered ? "hover:in" : "hover:out") + (horizontal ? ":horizontal" : ":vertical"));
    }
    QStringList events;
};

// Builds document data with one block and one list of runs for it, each run a text and its bold
// flag. The key private_key is there to show that keys the object does not know survive.
QByteArray runsJson(const QList<QPair<QString, bool>> &runs)
{
    QJsonArray fragment;
    for (const auto &run : runs)
        fragment.append(QJsonObject{{"content", run.first},
                                    {"font_bold", run.second},
                                    {"font_pointsize", 12},
                                    {"pen_color", "#ff0000"},
                                    {"font_family", "DejaVu Sans"},
                                    {"private_key", 7}});
    // The list of runs must sit inside another array. The QJsonValue wrapper makes that nesting
    // explicit, since a bare array in braces may be taken as a copy.
    QJsonObject root{{"block", QJsonArray{QJsonObject{{"textalignment", 0}}}},
                     {"fragment", QJsonArray{QJsonValue(fragment)}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The layer payload as the layered-file import writes it.
QByteArray payload(const QByteArray &json, bool box, qint32 orientation, QSizeF boxSize = {})
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The numbers are written with a decimal point so that they go out as eight-byte doubles. A
    // plain 40 would be a four-byte int and shift everything after it. The 5.0 and 6.0 come back
    // as the text's position.
    out << json << box << orientation << 40.0 << 20.0 << 5.0 << 6.0;
    out << 1.5 << 0.0 << 0.0 << 2.0 << 0.0 << 0.0;
    out << qint32(3) << qint32(1) << 0.25 << 0.5 << 40.0; // style, orientation, horizontal, vertical, bend
    // A box text has eight more doubles at the end, the last two being its size. A reader has to
    // use the box flag to know whether they follow.
    if (box)
        out << 0.0 << 0.0 << 1.0 << 1.0 << 0.0 << 0.0 << boxSize.width() << boxSize.height();
    return bytes;
}

bool send108(CTextObject *text, const QByteArray &bytes)
{
    // QBuffer needs an array it may write to, so the caller's bytes are copied and stay as they
    // were.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    return text->SetSpecialProperty(CTextObject::LayerPayload, stream, false);
}

// Question and answer share one buffer: the kind is written, and the answer is then read from the
// start, where the object must have put it. False may mean "no" or that the property was refused,
// so a check for false does not tell these apart.
bool ask101(CTextObject *text, qint32 kind)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    stream << kind;
    bool answer = false;
    if (!text->GetSpecialProperty(CTextObject::EditStart, stream))
        return false;
    buffer.seek(0);
    stream >> answer;
    return answer;
}

class TestTextObjects : public QObject
{
    Q_OBJECT

    CImageKindsCallback m_callback;
    EventLog m_log;
    IFramework *m_framework = nullptr;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    QTemporaryDir m_dir;

    // Null if the factory makes another type; otherwise the text is already on the page at its
    // origin.
    CTextObject *newText()
    {
        auto *text = dynamic_cast<CTextObject *>(m_framework->createObject(7, 0, true, m_page));
        if (text)
            m_page->addObject(text, QPointF(0, 0), false, false);
        return text;
    }
    // Counts the steps of this document's own stack. Tests compare against a count taken after
    // their setup, as adding objects may push steps too.
    int undoCount() const { return static_cast<CDocument *>(m_document)->undoStack()->count(); }

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        m_framework->registerNotify(&m_log);
        // The log lives as long as the test class, so the notices of the previous test have to go
        // before the next one compares.
        m_log.events.clear();
    }
    void cleanup() { ReleaseFramework(); }

    void layerPayload_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("box");
        QTest::addColumn<bool>("horizontal");
        const QByteArray runs = runsJson({{"ab", true}, {"c", false}});
        QTest::newRow("point") << payload(runs, false, 1) << true << false << true;
        QTest::newRow("box") << payload(runs, true, 1, {300, 150}) << true << true << true;
        QTest::newRow("vertical") << payload(runs, false, 2) << true << false << false;
        // A byte array is streamed as a four-byte length and its content, so the first 40 bytes
        // end 36 bytes into the JSON.
        QTest::newRow("truncated") << payload(runs, false, 1).left(40) << false << false << true;
        QTest::newRow("not json") << payload("{oops", false, 1) << false << false << true;
        // The JSON is well formed here, but its one run is empty; a payload without any text is
        // refused as well.
        QTest::newRow("no content") << payload(runsJson({{"", false}}), false, 1) << false << false << true;
        QByteArray huge = payload(runs, false, 1);
        // Opening the array for writing does not empty it, so the patch overwrites the first four
        // bytes, the length of the JSON, and leaves the rest. The payload then claims about 2 GB.
        QDataStream patch(&huge, QIODevice::WriteOnly);
        patch << quint32(0x7ffffff0); // a length past the bytes
        QTest::newRow("length past end") << huge << false << false << true;
    }
    void layerPayload()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QFETCH(bool, box);
        QFETCH(bool, horizontal);
        CTextObject *text = newText();
        QVERIFY(text);
        // Kept to show that a refused payload changes nothing, even where part of it could be
        // read.
        const QVariantMap before = text->getOtherParams();
        QCOMPARE(send108(text, bytes), accepted);
        if (!accepted) {
            QCOMPARE(text->getOtherParams(), before);
            return;
        }
        QCOMPARE(text->getOtherParams("text").toString(), QStringLiteral("abc"));
        const QJsonObject doc = QJsonDocument::fromJson(text->getOtherParams("document_data").toString().toUtf8()).object();
        QCOMPARE(doc.value("block").toArray().size(), 1);
        const QJsonArray runs = doc.value("fragment").toArray().at(0).toArray();
        // The runs differ in their bold flag and must stay separate, while the plain text joins
        // them to "abc".
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs.at(0).toObject().value("content").toString(), QStringLiteral("ab"));
        QVERIFY(runs.at(0).toObject().value("font_bold").toBool());
        QCOMPARE(runs.at(1).toObject().value("private_key").toInt(), 7); // unknown keys stay
        QCOMPARE(doc.value("warp_oriention").toInt(), 1);
        // The payload sends the style ahead of the orientation. Their values differ, 3 and 1, so
        // reading them in the wrong order would show here.
        QCOMPARE(doc.value("warp_style").toInt(), 3);
        QCOMPARE(doc.value("warp_horizontal_value").toDouble(), 0.25);
        QCOMPARE(doc.value("warp_vertical_value").toDouble(), 0.5);
        QCOMPARE(doc.value("warp_value").toDouble(), 40.0);
        QCOMPARE(ask101(text, CTextObject::IsBox), box);
        QCOMPARE(ask101(text, CTextObject::IsHorizontal), horizontal);
        QCOMPARE(text->getPos(), QPointF(5, 6));
        // A box text takes its size from the payload. A point text is measured from its letters,
        // which depends on the fonts installed, so it gets only a lower bound.
        if (box)
            QCOMPARE(text->getSize(), QSizeF(300, 150));
        else
            QVERIFY(text->getSize().width() > 10 && text->getSize().height() > 10);

        QByteArray answer;
        QBuffer buffer(&answer);
        buffer.open(QIODevice::ReadWrite);
        QDataStream stream(&buffer);
        QVERIFY(text->GetSpecialProperty(CTextObject::Transform, stream));
        buffer.seek(0);
        qint32 orientation = 0;
        double xx = 0, yy = 0;
        // The answer is laid out differently from the payload: the two scales follow the
        // orientation directly, without the zeros the payload has between them.
        stream >> orientation >> xx >> yy;
        QCOMPARE(orientation, horizontal ? 1 : 2);
        QCOMPARE(xx, 1.5);
        QCOMPARE(yy, 2.0);
    }

    void previewSnapshotMakesOneStepOrNone()
    {
        CTextObject *text = newText();
        QVERIFY(send108(text, payload(runsJson({{"hello", false}}), false, 1)));
        const int base = undoCount();
        const QString original = text->getOtherParams("document_data").toString();

        // The snapshot taken here is what the cancel returns to. Both changes in between pass
        // false, so they show on the text but leave no step.
        QVERIFY(text->SetSpecialProperty(CTextObject::PreviewStart, QByteArray(), false));
        QVERIFY(text->setAllAttributes({{"font_pointsize", 30}}, false));
        QVERIFY(text->setAllAttributes({{"font_pointsize", 40}}, false));
        QVERIFY(text->SetSpecialProperty(CTextObject::PreviewCancel, QByteArray(), false));
        QCOMPARE(text->getOtherParams("document_data").toString(), original);
        QCOMPARE(undoCount(), base);

        // The second round ends in a confirmed change instead of a cancel. It must make one step
        // that leads back to the snapshot, not to the last previewed state.
        QVERIFY(text->SetSpecialProperty(CTextObject::PreviewStart, QByteArray(), false));
        QVERIFY(text->setAllAttributes({{"font_pointsize", 30}}, false));
        QVERIFY(text->setAllAttributes({{"font_pointsize", 30}, {"font_italic", true}}, true));
        QCOMPARE(undoCount(), base + 1);
        QCOMPARE(text->getAllAttributes().value("font_pointsize").toInt(), 30);
        // Without a snapshot a confirmed change is the caller's step.
        QVERIFY(text->setAllAttributes({{"font_bold", true}}, true));
        // The confirm above used up the snapshot, so this later change has nothing to start a step
        // from and the count stays.
        QCOMPARE(undoCount(), base + 1);
        m_framework->undo();
        // The payload set 12 points, so a 30 left in the data after the undo would mean that the
        // step began at a previewed state.
        QCOMPARE(text->getOtherParams("document_data").toString().contains("\"font_pointsize\":30"), false);
        // A map without a single text attribute is refused rather than accepted with no effect.
        QVERIFY(!text->setAllAttributes({{"not_a_text_key", 1}}, false));
    }

    void typingBetweenStartAndFinishIsOneStep()
    {
        CTextObject *text = newText();
        QVERIFY(send108(text, payload(runsJson({{"ab", false}}), false, 1)));
        const int base = undoCount();
        // Key presses reach the text through a view's viewport, so the scene needs a shown and
        // active window; waiting for exposure keeps the keys from arriving too early.
        QGraphicsView view(m_page->getScene());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        // Cleared once the window is up, so the sequence compared below begins with the start of
        // editing.
        m_log.events.clear();

        QVERIFY(text->SetSpecialProperty(CTextObject::EditStart, QByteArray(), false));
        QVERIFY(ask101(text, CTextObject::IsEditing));
        QTextCursor cursor = text->textCursor();
        // Puts the cursor behind "ab", so that the typed letters are appended and the result does
        // not depend on where editing starts.
        cursor.movePosition(QTextCursor::End);
        text->setTextCursor(cursor);
        QTest::keyClicks(view.viewport(), "xyz");
        QCOMPARE(text->plainText(), QStringLiteral("abxyz"));
        // Typing adds no step while editing lasts; finishing adds a single one, and one undo then
        // removes all three letters together.
        QCOMPARE(undoCount(), base);
        QVERIFY(text->SetSpecialProperty(CTextObject::EditFinish, QByteArray(), false));
        QCOMPARE(text->getOtherParams("text").toString(), QStringLiteral("abxyz"));
        QCOMPARE(undoCount(), base + 1);
        QCOMPARE(m_log.events, QStringList({"editing:on", "selection", "selection", "selection", "editing:off",
                                            "editFinished"}));
        m_framework->undo();
        QCOMPARE(text->plainText(), QStringLiteral("ab"));
    }

    // The pointer over the text being edited shows a typing cursor: the window is told when it
    // enters and when it leaves, and once more when editing ends under it.
    void hoverWhileEditing()
    {
        CTextObject *text = newText();
        QVERIFY(send108(text, payload(runsJson({{"ab", false}}), false, 2)));
        // Sends the event straight to the text, so no window or real pointer is needed. The
        // payload's orientation 2 makes the text vertical, which the logged names show.
        const auto hover = [&](QEvent::Type type) {
            QGraphicsSceneHoverEvent event(type);
            m_page->getScene()->sendEvent(text, &event);
        };
        // Outside editing, entering and leaving are not reported at all.
        hover(QEvent::GraphicsSceneHoverEnter);
        hover(QEvent::GraphicsSceneHoverLeave);
        QVERIFY(m_log.events.isEmpty());
        QVERIFY(text->SetSpecialProperty(CTextObject::EditStart, QByteArray(), false));
        m_log.events.clear();
        hover(QEvent::GraphicsSceneHoverEnter);
        hover(QEvent::GraphicsSceneHoverLeave);
        // A second leave in a row must stay silent: the text reports changes of state, not each
        // event. The list below has one "out" for the two leaves.
        hover(QEvent::GraphicsSceneHoverLeave);
        hover(QEvent::GraphicsSceneHoverEnter);
        // The pointer is still over the text, so finishing reports it as gone before it reports
        // the end of editing; the window would otherwise keep the typing cursor.
        QVERIFY(text->SetSpecialProperty(CTextObject::EditFinish, QByteArray(), false));
        QCOMPARE(m_log.events, QStringList({"hover:in:vertical", "hover:out:vertical", "hover:in:vertical",
                                            "hover:out:vertical", "editing:off", "editFinished"}));
    }

    void editingEndsBeforePageChanges_data()
    {
        // The numbers pick the branch of the switch in editingEndsBeforePageChanges and have to
        // match it; 4 takes the default branch.
        QTest::addColumn<int>("how");
        QTest::newRow("tool change") << 0;
        QTest::newRow("file dialog") << 1;
        QTest::newRow("page closing") << 2;
        QTest::newRow("text removed") << 3;
        QTest::newRow("another text edited") << 4;
    }
    void editingEndsBeforePageChanges()
    {
        QFETCH(int, how);
        CTextObject *text = newText();
        QVERIFY(send108(text, payload(runsJson({{"ab", false}}), false, 1)));
        // Some of these ways may destroy the text, so it is watched and asked about its state only
        // if it still exists.
        QPointer<CTextObject> guard(text);
        QVERIFY(text->SetSpecialProperty(CTextObject::EditStart, QByteArray(), false));
        QCOMPARE(m_page->getEditingObject(), static_cast<CVDRootObject *>(text));
        m_log.events.clear();
        switch (how) {
        case 0: m_framework->setCurrentTool(ToolCode::Text, true); break;
        case 1: m_framework->prepareForFileDialog(); break;
        case 2: m_page->onClosing(); break;
        case 3: QVERIFY(m_page->deleteObject(text, false)); break;
        default: newText()->startEditing(); break;
        }
        // Only the first two notices are compared, since starting on another text adds its own
        // after them. The first text must have ended before that.
        QCOMPARE(m_log.events.mid(0, 2), QStringList({"editing:off", "editFinished"}));
        if (guard)
            QVERIFY(!guard->isEditing());
        // With another text being edited, the page rightly has an editing object, but a different
        // one.
        if (how != 4)
            QVERIFY(!m_page->getEditingObject());
    }

    // The text tool: a click places a text, a drag a box text of the frame drawn and never a
    // stroke; on a text, a click types into it.
    void textToolClickPlacesTextAndDragFramesOne()
    {
        m_framework->setCurrentTool(ToolCode::Text, true);
        CPageInteraction *interaction = CPageInteraction::forPage(m_page);
        // The pointer moves by 2 and 1 units between press and release, which still counts as a
        // click. The text goes to the press point, not to the release.
        QVERIFY(interaction->press(QPointF(50, 40)));
        QVERIFY(interaction->release(QPointF(52, 41)));
        QCOMPARE(m_page->getObjects().size(), 1);
        auto *text = dynamic_cast<CTextObject *>(m_page->getObjects().first());
        QVERIFY(text);
        QCOMPARE(text->getPos(), QPointF(50, 40));
        QVERIFY(!text->isBoxText());
        QVERIFY(m_page->getSelectedObjects().contains(text));
        QVERIFY(m_framework->canUndo());
        const int steps = undoCount();

        // Dragged up and to the left: the frame is the rectangle between press and release.
        QVERIFY(interaction->press(QPointF(180, 90)));
        QVERIFY(interaction->move(QPointF(140, 70)));
        // Halfway through, the band is already a proper rectangle with its corner at the top left,
        // although the drag runs up and to the left.
        QCOMPARE(interaction->rubberBand(), QRectF(QPointF(140, 70), QPointF(180, 90)));
        // From (180, 90) to (100, 60) the frame is 80 by 30 with its corner at (100, 60). The
        // width is kept exactly; the height may grow to hold a line, so it gets only a lower
        // bound.
        QVERIFY(interaction->release(QPointF(100, 60)));
        QVERIFY(interaction->rubberBand().isEmpty());
        QCOMPARE(m_page->getObjects().size(), 2);
        auto *box = dynamic_cast<CTextObject *>(m_page->getObjects().last());
        QVERIFY(box);
        QVERIFY(box->isBoxText());
        QCOMPARE(box->getPos(), QPointF(100, 60));
        QCOMPARE(box->getSize().width(), 80.0);
        QVERIFY(box->getSize().height() >= 30.0);
        QCOMPARE(undoCount(), steps + 1);

        // A click on a text types into it: no other text, no step.
        text->setAllAttributes({{"text", "abc"}}, false);
        // Taken after the words are set, since the text's frame changes with them and the click
        // has to fall inside it.
        const QPointF onText = text->sceneBoundingRect().center();
        QVERIFY(interaction->press(onText));
        QVERIFY(interaction->release(onText));
        QCOMPARE(m_page->getObjects().size(), 2);
        QVERIFY(text->isEditing());
        QCOMPARE(m_page->getEditingObject(), static_cast<CVDRootObject *>(text));
        QCOMPARE(m_page->getSelectedObjects(), QList<CVDRootObject *>{text});
        QCOMPARE(undoCount(), steps + 1);
        // From one text a click on another types into that one.
        box->setAllAttributes({{"text", "box"}}, false);
        const QPointF onBox = box->sceneBoundingRect().center();
        interaction->press(onBox);
        interaction->release(onBox);
        QVERIFY(!text->isEditing());
        QVERIFY(box->isEditing());
        // Ended here so that the clicks beside the page start with no text being edited; otherwise
        // the first of them could be spent on ending it.
        box->finishEditing();

        // Beside the page neither a click nor a drag places anything.
        const QRectF page = m_page->getPageRect();
        // One point lies right of the page, the other just above and left of it. From the second,
        // the drag by 40 ends 35 units inside the page and still places nothing: the press
        // decides.
        for (const QPointF &beside : {page.topRight() + QPointF(30, 20), page.topLeft() - QPointF(5, 5)}) {
            interaction->press(beside);
            interaction->release(beside);
            interaction->press(beside);
            interaction->release(beside + QPointF(40, 40));
        }
        QCOMPARE(m_page->getObjects().size(), 2);

        // Presses in the edited text's frame are its own; one outside ends editing.
        text->startEditing();
        const QPointF inside = text->sceneBoundingRect().center();
        QVERIFY(interaction->press(inside));
        QVERIFY(interaction->release(inside));
        QVERIFY(text->isEditing());
        QCOMPARE(m_page->getObjects().size(), 2);
        // This point is on the page and off both texts, yet places no third one: the click that
        // ends editing is used up by that.
        interaction->press(QPointF(190, 95));
        interaction->release(QPointF(190, 95));
        QVERIFY(!text->isEditing());
        QCOMPARE(m_page->getObjects().size(), 2);
    }

    // A new art text waiting for its words goes where the next press lands, framed by the drag,
    // and the object under that press stays where it was; the press after that is the tool's.
    void artTextWaitingForItsPlaceTakesTheNextPress()
    {
        QImage picture(60, 40, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        // The picture spans x 100 to 160 and y 40 to 80, so the press at (120, 50) falls on it.
        // With the select tool that press would normally start moving the picture.
        CVDRootObject *shape = addImageObject(m_framework, m_page, picture, QPointF(100, 40));
        QVERIFY(shape);
        auto *art = dynamic_cast<CArtTextObject *>(m_framework->createObject(10211, 0, true, m_page));
        QVERIFY(art);
        m_page->addObject(art, QPointF(0, 0), true, true);
        const int steps = undoCount();
        m_framework->setCurrentTool(ToolCode::Select, true);
        art->startEditing();
        CPageInteraction *interaction = CPageInteraction::forPage(m_page);
        interaction->placeOnNextPress(art);

        // The waiting art text takes the whole drag: from (120, 50) to (170, 80) it gets that
        // corner and a size of 50 by 30. Placing it belongs to its creation, so no further step is
        // made.
        QVERIFY(interaction->press(QPointF(120, 50)));
        QVERIFY(interaction->move(QPointF(150, 70)));
        QVERIFY(interaction->release(QPointF(170, 80)));
        QCOMPARE(art->getPos(), QPointF(120, 50));
        QCOMPARE(art->getSize(), QSizeF(50, 30));
        QCOMPARE(shape->getPos(), QPointF(100, 40));
        QVERIFY(art->isEditing());
        QCOMPARE(undoCount(), steps);

        // Typed first, it stays put: a press on the picture ends the typing and moves the picture.
        art->finishEditing();
        interaction->placeOnNextPress(art);
        art->startEditing();
        // Having words ends the wait for a place, so the next press goes to the select tool. It
        // lies outside the art text, on the picture, and the drag of 5 units moves the picture
        // from x = 100 to 105.
        art->setAllAttributes({{"text", "A"}}, false);
        interaction->press(QPointF(105, 45));
        interaction->move(QPointF(110, 45));
        interaction->release(QPointF(110, 45));
        QCOMPARE(art->getPos(), QPointF(120, 50));
        QVERIFY(!art->isEditing());
        QCOMPARE(shape->getPos(), QPointF(105, 40));
    }

    // A text placed by a click and left without a word goes with the step that placed it, however
    // its editing ends; the click that leaves a text places no other. Typed into, it stays.
    void untypedTextGoesWithItsStep_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("a click beside it") << 0;
        QTest::newRow("its editing finished") << 1;
        QTest::newRow("another tool") << 2;
    }
    void untypedTextGoesWithItsStep()
    {
        QFETCH(int, how);
        m_framework->setCurrentTool(ToolCode::Text, true);
        CPageInteraction *interaction = CPageInteraction::forPage(m_page);
        const int steps = undoCount();
        // Clicks with the text tool, takes the newest object and starts editing it. The result is
        // a guarded pointer because the text is expected to vanish later, and a plain one would
        // then dangle.
        const auto place = [&](QPointF at) -> QPointer<CTextObject> {
            interaction->press(at);
            interaction->release(at);
            auto *text = m_page->getObjects().isEmpty()
                ? nullptr : dynamic_cast<CTextObject *>(m_page->getObjects().last());
            if (text)
                text->startEditing();
            return text;
        };
        // The ways to leave a text, chosen by the row. The last one switches back to the text tool
        // so that place can be used a second time.
        const auto leave = [&](CTextObject *text) {
            if (how == 0) {
                interaction->press(QPointF(150, 90));
                interaction->release(QPointF(150, 90));
            } else if (how == 1) {
                text->finishEditing();
            } else {
                m_framework->setCurrentTool(ToolCode::Select, true);
                m_framework->setCurrentTool(ToolCode::Text, true);
            }
        };
        QPointer<CTextObject> untouched = place(QPointF(50, 40));
        QVERIFY(untouched);
        QCOMPARE(undoCount(), steps + 1);
        leave(untouched);
        // The text may be removed after the call that ended its editing has returned, so the check
        // runs the event loop until the guard turns null.
        QTRY_VERIFY(!untouched);
        QVERIFY(m_page->getObjects().isEmpty());
        // Its placing step goes along with it, so undo cannot bring back an empty text, and the
        // document counts as unchanged again.
        QCOMPARE(undoCount(), steps);
        QVERIFY(!m_document->isModified());

        QPointer<CTextObject> typed = place(QPointF(50, 40));
        QVERIFY(typed);
        typed->setAllAttributes({{"text", "abc"}}, false);
        leave(typed);
        // Gives a queued removal the chance to run; without it, the check that a typed text stays
        // could pass too early.
        QCoreApplication::processEvents();
        QVERIFY(typed);
        QCOMPARE(m_page->getObjects().size(), 1);
        // Not an exact count, as the words may add a step to the one that placed the text.
        QVERIFY(undoCount() > steps);
    }

    void saveLoadAndPasteDrawAlike_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("default resolution") << 300;
        QTest::newRow("screen resolution") << 72;
    }
    void saveLoadAndPasteDrawAlike()
    {
        QFETCH(int, dpi);
        // Set before the texts are made, so they are laid out at this resolution from the start;
        // the loaded file must then draw them at the same one.
        m_document->setValue(QStringLiteral("docDpi"), dpi);
        CTextObject *horizontal = newText();
        QVERIFY(send108(horizontal, payload(runsJson({{"Ab", true}, {"c", false}}), false, 1)));
        CTextObject *vertical = newText();
        QVERIFY(send108(vertical, payload(runsJson({{"xy", false}}), false, 2)));
        // Taken before saving, as the reference for the loaded and the pasted texts. The shape
        // checks below make sure that the two really run in different directions.
        const QImage h = horizontal->getImage(), v = vertical->getImage();
        QVERIFY(h.size().width() > h.size().height()); // a row
        QVERIFY(v.size().height() > v.size().width()); // a column

        const QString path = m_dir.filePath("text.pvd");
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        const auto objects = loaded->getCurrentPage()->getObjects();
        QCOMPARE(objects.size(), 2);
        auto *h2 = dynamic_cast<CTextObject *>(objects.at(0));
        auto *v2 = dynamic_cast<CTextObject *>(objects.at(1));
        QVERIFY(h2 && v2);
        QCOMPARE(QImage(h2->getImage()), QImage(h));
        QCOMPARE(QImage(v2->getImage()), QImage(v));
        QVERIFY(!v2->isHorizontal());

        QList<CVDRootObject *> pasted;
        // Copies the loaded text, not the first one, so the picture compared at the end has been
        // through both the file and the clipboard.
        m_framework->copy({h2});
        QVERIFY(m_framework->pasteObjects(loaded->getCurrentPage(), QPoint(50, 25), pasted));
        auto *copy = dynamic_cast<CTextObject *>(pasted.value(0));
        QVERIFY(copy);
        QCOMPARE(QImage(copy->getImage()), QImage(h));
    }

    void artTextReadsBackAndDraws()
    {
        auto *art = dynamic_cast<CArtTextObject *>(m_framework->createObject(10211, 0, true, m_page));
        QVERIFY(art);
        m_page->addObject(art, QPointF(0, 0), false, false);
        // Mixes strings, numbers, switches and colours in the forms an editor may send. The
        // eight-digit pen colour begins with its alpha, so the outline is opaque blue.
        const QVariantMap map{{"shape", 0},           {"text", "HI"},           {"transparent", 100},
                              {"font_letterspacing", 100}, {"font_rowspacing", 0}, {"font_bold", true},
                              {"font_italic", false}, {"font_somehow", false},  {"defaultword", "please input text"},
                              {"font_family", "DejaVu Sans"}, {"pen_color", "#ff0000ff"}, {"pen_width", 4},
                              {"color", QColor(255, 0, 0)}, {"fillcolor", QColor(255, 0, 0)}, {"textalignment", 1}};
        QVERIFY(art->setAllAttributes(map, true));
        const QVariantMap back = art->getAllAttributes();
        // Each value must read back as it was given, even for font_somehow, so a panel can fill
        // itself from the same map.
        for (auto it = map.begin(); it != map.end(); ++it)
            QCOMPARE(back.value(it.key()), it.value());
        QVERIFY(back.contains("fill_data"));
        QVERIFY(!art->setAllAttributes({{"unrelated", 1}}, true));
        art->setSize(QSizeF(200, 60), false, true);

        // Counts pixels that pass a test. The colour tests for fill, outline and shadow want an
        // exact match, so blended edge pixels do not count and the limits can be low.
        const auto count = [](const QImage &image, auto test) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += test(image.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        QImage plain = art->getImage();
        QCOMPARE(plain.size(), QSize(200, 60));
        QVERIFY(count(plain, [](QColor c) { return c == QColor(255, 0, 0); }) > 200); // the fill
        QVERIFY(count(plain, [](QColor c) { return c == QColor(0, 0, 255); }) > 50);  // the outline

        art->setOtherParams({{"shadow_enable", true}, {"shadow_color", "#ff00ff00"}, {"shadow_offsetX", 8},
                             {"shadow_offsetY", 8}}, false);
        QVERIFY(count(art->getImage(), [](QColor c) { return c == QColor(0, 255, 0); }) > 50);

        CPageBgProp gradient;
        gradient.setFillType(CPageBgProp::FillGradient);
        gradient.setFillEnable(true);
        // Runs from opaque yellow on the left to opaque cyan on the right. Green stays full
        // throughout, so no pixel of the fill can be the old pure red.
        gradient.setGradientStops({QVariantMap{{"position", 0.0}, {"color", "#ffffff00"}},
                                   QVariantMap{{"position", 1.0}, {"color", "#ff00ffff"}}});
        gradient.setGradientStart(QPointF(0, 0));
        gradient.setGradientEnd(QPointF(1, 0));
        art->setFillPropEx(&gradient, QStringLiteral("init"));
        const QImage shaded = art->getImage();
        QCOMPARE(count(shaded, [](QColor c) { return c == QColor(255, 0, 0); }), 0);
        // Red above 200 and blue below 60 hold in about the first fifth of the gradient, so this
        // finds its yellow end and shows that it runs from the left.
        QVERIFY(count(shaded, [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 60; }) > 20);

        // A short line sits by the alignment beside the widest.
        const auto firstInk = [](const QImage &image) {
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height() / 3; ++y)
                    if (image.pixelColor(x, y).alpha() > 0)
                        return x;
            return -1;
        };
        // The shadow is turned off because its ink would count too.
        art->setAllAttributes({{"text", "I\nWWWWWW"}, {"textalignment", 1}, {"shadow_enable", false}}, false);
        const int left = firstInk(art->getImage());
        art->setAllAttributes({{"textalignment", 2}}, false);
        const int right = firstInk(art->getImage());
        // In a picture 200 wide, the single letter must move by more than 100 pixels when the
        // alignment changes from 1 to 2.
        QVERIFY2(left >= 0 && right > left + 100, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        // Brings back the words, alignment and shadow that the picture in shaded was drawn with,
        // since the copy made from the saved form is compared with it.
        art->setAllAttributes({{"text", "HI"}, {"textalignment", 1}}, false);
        art->setOtherParams({{"shadow_enable", true}}, false);

        // The attributes live in the saved form.
        QJsonObject json;
        QVERIFY(art->saveJson(json));
        auto *copy = dynamic_cast<CArtTextObject *>(m_framework->createObject(10211, 0, true, m_page));
        QVERIFY(copy->loadJson(json));
        // Equal pixels mean that the size, the gradient, the shadow and the attributes came
        // through the JSON.
        QCOMPARE(QImage(copy->getImage()), shaded);
        delete copy;
    }

    // The frame holds the last letter whole at any size, leaning or set tight: the picture
    // reaches as far right as the letters drawn without a frame.
    void frameHoldsTheLastLetter_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("spacing");
        // Gives twelve rows, with names such as "8pt-italic-spacing50".
        for (int points : {8, 20, 72})
            for (bool italic : {false, true})
                for (int spacing : {100, 50})
                    QTest::addRow("%dpt%s-spacing%d", points, italic ? "-italic" : "", spacing)
                        << points << italic << spacing;
    }
    void frameHoldsTheLastLetter()
    {
        QFETCH(int, points);
        QFETCH(bool, italic);
        QFETCH(int, spacing);
        CTextObject *text = newText();
        text->setAllAttributes({{"text", "closing C"}}, false);
        // Set in a second call, after the words, so the frame has to be measured again; the next
        // check makes sure that the words did not change with it.
        text->setAllAttributes({{"font_pointsize", points}, {"font_italic", italic}, {"font_letterspacing", spacing}},
                               false);
        QCOMPARE(text->plainText(), QStringLiteral("closing C"));
        // Finds the last column with ink, however faint, or -1 for an empty picture.
        const auto rightmostInk = [](const QImage &image) {
            for (int x = image.width() - 1; x >= 0; --x)
                for (int y = 0; y < image.height(); ++y)
                    if (qAlpha(image.pixel(x, y)) > 0)
                        return x;
            return -1;
        };
        const QImage framed = text->getImage();
        // More than twice the frame's width, so letters that reach past the frame still land on
        // the canvas.
        QImage free(framed.width() * 2 + 200, framed.height() + 200, QImage::Format_ARGB32_Premultiplied);
        free.fill(Qt::transparent);
        QPainter painter(&free);
        painter.setRenderHint(QPainter::Antialiasing);
        // Draws the layout directly, past the object's own drawing, so nothing is cut off at its
        // frame.
        text->document()->documentLayout()->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
        painter.end();
        // An empty reference would give -1, and the comparison below would then pass without
        // showing anything.
        QVERIFY(rightmostInk(free) > 0);
        QVERIFY2(rightmostInk(framed) >= rightmostInk(free),
                 qPrintable(QStringLiteral("frame %1 wide, letters reach %2").arg(framed.width()).arg(rightmostInk(free) + 1)));
    }

    void damagedDocumentKeepsPlainText()
    {
        CTextObject *text = newText();
        // The JSON lacks its closing brace, so it cannot be parsed at all. The plain text is
        // stored beside it under its own key and is what loading falls back on.
        text->setOtherParams(QStringLiteral("document_data"), QStringLiteral("{\"fragment\": 3"));
        text->setOtherParams(QStringLiteral("text"), QStringLiteral("kept"));
        QJsonObject json;
        QVERIFY(text->saveJson(json));
        auto *back = dynamic_cast<CTextObject *>(m_framework->createObject(7, 0, true, m_page));
        // Besides keeping the warning out of the log, this requires it: QtTest fails the test if
        // the message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("damaged document"));
        // A damaged form still loads: the plain text survives.
        back->loadJson(json);
        QCOMPARE(back->plainText(), QStringLiteral("kept"));
        delete back;
    }
};

} // namespace

QTEST_MAIN(TestTextObjects)
#include "tst_text_objects.moc"
