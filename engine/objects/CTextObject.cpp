/*
 * A page object that shows, edits and stores formatted text. The live QTextDocument and its JSON
 * copy in m_otherParams are kept in step: onContentsChanged() writes the copy after a change,
 * restoreFromParams() rebuilds the document from it, and m_syncing stops the second from setting
 * off the first midway. relayout() then derives size and frame, with Qt laying out horizontal text
 * and verticalGlyphs() the vertical. Undo steps are pairs of stateMap() results, taken around a
 * stretch of typing or from the start of a preview to its commit.
 */
#include "CTextObject.h"

#include "CNotifyDispatcher.h"
#include "CTextDocumentModel.h"
#include "CUndoRedo.h"
#include "IDocument.h"
#include "IVdPage.h"
#include "KindHelpers.h"
#include "commands/CAttrCmd.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtMath>

#include <cmath>

namespace {

constexpr int kDefaultDpi = 300;
// Metres in one inch: 300 / 0.0254 gives 11811 dots per metre for 300 dpi.
constexpr double kInchesPerMeter = 0.0254;
constexpr double kMaxCoordinate = 1e7;
constexpr double kMinExtent = 1.0;
constexpr double kFallbackPointSize = 20.0;
// Glyphs of a run whose size came from outside stay drawable.
constexpr double kMaxGlyphPixels = 8192.0;
const QString kDocumentData = QStringLiteral("document_data");
const QString kHorizontal = QStringLiteral("text_horizontal");
const QString kBox = QStringLiteral("text_box");
const QString kDefaultWord = QStringLiteral("defaultword");

// Keys of the text panel's record the object keeps as plain values.
const QStringList &plainKeys()
{
    // A key added here can be set through setAllAttributes() and becomes part of the undo state,
    // as both go through this list.
    static const QStringList keys{"defaultword", "pen_width", "fill_color", "shadow_enable", "shadow_color",
                                  "shadow_offsetX", "shadow_offsetY", "shape", "text_init_flag"};
    return keys;
}

// Also turns down NaN and infinity, which doubles read from a stream can hold.
bool inRange(double v) { return qIsFinite(v) && qAbs(v) <= kMaxCoordinate; }

// How far right the glyphs' ink reaches: past the lines' advance where a glyph leans (italic)
// or the letters are set tighter than their advance.
double inkRight(const QTextDocument *doc)
{
    double right = 0.0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        // Glyph positions are relative to the paragraph's layout. With the layout at 0, a glyph at
        // 90 whose ink ends 14 right of its origin reaches 104.
        const double x = layout->position().x();
        for (int i = 0; i < layout->lineCount(); ++i) {
            for (const QGlyphRun &run : layout->lineAt(i).glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QVector<quint32> glyphs = run.glyphIndexes();
                const QVector<QPointF> at = run.positions();
                for (int g = 0; g < glyphs.size() && g < at.size(); ++g)
                    right = qMax(right, x + at.at(g).x() + font.boundingRect(glyphs.at(g)).right());
            }
        }
    }
    return right;
}

// Undo and redo as the platform names them and as the window's default shortcuts do.
} // namespace

// One character of vertical text with all that is needed to paint it; text holds two code units
// for a surrogate pair.
struct CTextObject::Glyph
{
    QString text;
    QFont font;
    QColor color;
    QPointF pos; // baseline origin
};

// Sets the defaults and the layout resolution before connecting to contentsChanged, then calls the
// slot once by hand, so the first stored form comes from a finished setup. The document is a child
// of this object and is deleted with it.
CTextObject::CTextObject(IVdPage *page) : CBaseObject(kType, true, nullptr, page), m_doc(new QTextDocument(this))
{
    setCreateInfo(kType, 0);
    // Qt's default margin would push the text away from the frame's corner.
    m_doc->setDocumentMargin(0);
    m_doc->setUndoRedoEnabled(false);
    m_otherParams.insert(kHorizontal, true);
    m_otherParams.insert(kBox, false);
    m_otherParams.insert(kDefaultWord, QStringLiteral("please input text"));
    setDocument(m_doc);
    setDocumentDpi(page && page->getDocument() ? page->getDocument()->getDpi() : kDefaultDpi);
    connect(m_doc, &QTextDocument::contentsChanged, this, &CTextObject::onContentsChanged);
    onContentsChanged();
}

CTextObject::~CTextObject() = default;

// Lays the text out for another resolution. Point sizes stay and pixels follow: 20 pt takes 83 px
// at 300 dpi and 42 px at 150. Zero or less counts as 300, and nothing is rebuilt when the
// resolution stays the same.
void CTextObject::setDocumentDpi(int dpi)
{
    if (dpi <= 0)
        dpi = kDefaultDpi;
    const int dotsPerMeter = qRound(dpi / kInchesPerMeter);
    if (!m_layoutDevice.isNull() && m_layoutDevice.dotsPerMeterY() == dotsPerMeter)
        return;
    // Laid out on a fixed device, so the page sees the same text on every screen.
    m_layoutDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    m_layoutDevice.setDotsPerMeterX(dotsPerMeter);
    m_layoutDevice.setDotsPerMeterY(dotsPerMeter);
    // CTextDocumentModel takes its pixels per point from this device, so it has to be in place
    // before the stored form is read again.
    m_doc->documentLayout()->setPaintDevice(&m_layoutDevice);
    // The formats carry points; their pixels follow the new resolution.
    const QString stored = m_otherParams.value(kDocumentData).toString();
    // Nothing is stored yet when the constructor gets here.
    if (!stored.isEmpty())
        restoreFromParams();
    relayout();
}

void CTextObject::setBelongPage(IVdPage *page)
{
    CBaseObject::setBelongPage(page);
    if (page && page->getDocument())
        setDocumentDpi(page->getDocument()->getDpi());
}

QString CTextObject::plainText() const { return m_doc->toPlainText(); }
bool CTextObject::isHorizontal() const { return m_otherParams.value(kHorizontal, true).toBool(); }
bool CTextObject::isBoxText() const { return m_otherParams.value(kBox).toBool(); }
bool CTextObject::isEmpty() const { return m_doc->isEmpty(); }

QString CTextObject::storedForm() const
{
    return QString::fromUtf8(
        QJsonDocument(CTextDocumentModel::write(m_doc, m_topLevel)).toJson(QJsonDocument::Compact));
}

// Carries the document over to the parameters and lays it out again. While m_syncing is set it
// does nothing, because a half-filled document would overwrite both the stored form and the plain
// text kept as its fallback.
void CTextObject::onContentsChanged()
{
    if (m_syncing)
        return;
    m_otherParams.insert(kDocumentData, storedForm());
    m_otherParams.insert(QStringLiteral("text"), plainText());
    relayout();
}

// Rebuilds the document from the stored JSON. A failed read leaves the document alone, so its
// content is then replaced with the "text" parameter, and false tells the caller.
bool CTextObject::restoreFromParams()
{
    const QByteArray stored = m_otherParams.value(kDocumentData).toString().toUtf8();
    m_syncing = true;
    QJsonObject top;
    const bool ok = CTextDocumentModel::read(stored, m_doc, &top);
    if (ok)
        m_topLevel = top;
    m_syncing = false;
    if (!ok) {
        qWarning("text %d: damaged document, kept its plain text", m_objId);
        setPlainTextKeepingFormat(m_otherParams.value(QStringLiteral("text")).toString());
    }
    // Runs after a failed read as well, so document_data matches the document again.
    onContentsChanged();
    return ok;
}

// The new text takes a single format, that of the document's first character, which has to be read
// before the old text is replaced. Line breaks in the text start new paragraphs.
void CTextObject::setPlainTextKeepingFormat(const QString &text)
{
    QTextCursor cursor(m_doc);
    const QTextCharFormat fmt = cursor.charFormat();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, fmt);
}

void CTextObject::takeFormatAtCaret()
{
    // What is typed next carries the size and keys the document holds there, those set on
    // an empty text included; the caret's own format would draw it in the default font and
    // store it without them.
    QTextCursor caret = textCursor();
    // With a selection, setCharFormat() would restyle the selected text instead of setting the
    // format for typing.
    if (caret.hasSelection())
        return;
    // A fresh cursor has no typing format of its own, so it reads what the document holds.
    // characterCount() includes the final paragraph end: an empty document counts 1, which holds
    // the position at 0.
    QTextCursor at(m_doc);
    at.setPosition(qBound(0, caret.position(), m_doc->characterCount() - 1));
    caret.setCharFormat(at.charFormat());
    setTextCursor(caret);
}

// Works in two passes. The first stacks each column from the top and finds its width; the second
// assigns x, which needs the widths of all columns because the first one stands at the right.
// relayout() takes the size from here and drawContent() the glyphs, so frame and drawing agree.
QList<CTextObject::Glyph> CTextObject::verticalGlyphs(QSizeF *size) const
{
    // One column per paragraph, right to left; each character under the one before.
    QList<Glyph> glyphs;
    QList<double> columnWidths;
    double height = 0.0;
    QList<QList<Glyph>> columns;
    const double pointPx = CTextDocumentModel::pointPixels(m_doc);
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        QList<Glyph> column;
        double y = 0.0, width = 0.0;
        // Puts one character at y, its baseline one ascent below, and moves y down by the font's
        // height. x stays 0 until the column widths are known.
        const auto place = [&](const QString &ch, const QTextCharFormat &fmt) {
            QFont font = fmt.font();
            const double points = fmt.fontPointSize() > 0 ? fmt.fontPointSize() : kFallbackPointSize;
            // Whole pixels from 1 to 8192: 1296 pt at 600 dpi would be 10800 px and is held at
            // 8192.
            font.setPixelSize(qRound(qBound(1.0, points * pointPx, kMaxGlyphPixels)));
            const QFontMetricsF metrics(font);
            column.append({ch, font, fmt.foreground().color(), QPointF(0, y + metrics.ascent())});
            y += metrics.height();
            width = qMax(width, metrics.height());
        };
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            for (int i = 0; i < text.size(); ++i) {
                // A surrogate pair is one character and must stay together; i then skips its
                // second half.
                const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                place(text.mid(i, len), fragment.charFormat());
                i += len - 1;
            }
        }
        // An empty paragraph leaves a blank column, as wide as its font is high.
        if (column.isEmpty())
            width = QFontMetricsF(block.charFormat().font()).height();
        columns.append(column);
        columnWidths.append(width);
        height = qMax(height, y);
    }
    double total = 0.0;
    for (double w : columnWidths)
        total += w;
    // Columns 40 and 30 wide make a total of 70: the first spans 30 to 70, the second 0 to 30. A
    // character 20 wide in the first starts at 30 + (40 - 20) / 2 = 40.
    double right = total;
    for (int c = 0; c < columns.size(); ++c) {
        const double x = right - columnWidths.at(c);
        for (Glyph g : columns.at(c)) {
            const double advance = QFontMetricsF(g.font).horizontalAdvance(g.text);
            g.pos.setX(x + (columnWidths.at(c) - advance) / 2.0);
            glyphs.append(g);
        }
        right = x;
    }
    if (size)
        *size = QSizeF(total, height);
    return glyphs;
}

// Brings size and frame in line with the content. Free text takes the size of its content, at
// least 1 by 1; box text keeps its frame and, when horizontal, wraps at the frame's width.
void CTextObject::relayout()
{
    QSizeF content;
    if (isHorizontal()) {
        m_doc->setTextWidth(isBoxText() ? m_size.width() : -1);
        content = m_doc->size();
        // drawContent() clips to the client rectangle, so a slanted last letter would lose its
        // edge if only the advance counted.
        content.setWidth(qMax(content.width(), std::ceil(inkRight(m_doc))));
    } else {
        m_doc->setTextWidth(-1);
        verticalGlyphs(&content);
    }
    const QSizeF was = m_size;
    if (!isBoxText())
        m_size = QSizeF(qMax(kMinExtent, content.width()), qMax(kMinExtent, content.height()));
    // Needed for an unchanged size too: readLayerPayload() sets m_pos directly and relies on this
    // call to take it over.
    applyGeometry();
    update();
    // A text typed into or restyled grows: the window shows its size while it is the one at work.
    if (m_size != was && (m_editing || isSelectedOnPage()))
        CNotifyDispatcher::objectStateChanged(this, ObjectState::Moved);
}

void CTextObject::applyGeometry()
{
    CBaseObject::applyGeometry();
    // The frame's edges, kept current for the layered-file export.
    const QRectF frame(m_pos, m_size);
    // Position (100, 50) with size 200 by 80 gives left 100, top 50, right 300 and bottom 130.
    m_otherParams.insert(QStringLiteral("boundingBox_left"), frame.left());
    m_otherParams.insert(QStringLiteral("boundingBox_top"), frame.top());
    m_otherParams.insert(QStringLiteral("boundingBox_right"), frame.right());
    m_otherParams.insert(QStringLiteral("boundingBox_bottom"), frame.bottom());
    if (isBoxText()) {
        m_otherParams.insert(QStringLiteral("boxBounds_left"), frame.left());
        m_otherParams.insert(QStringLiteral("boxBounds_top"), frame.top());
        m_otherParams.insert(QStringLiteral("boxBounds_right"), frame.right());
        m_otherParams.insert(QStringLiteral("boxBounds_bottom"), frame.bottom());
    }
}

// The box flag has to be set before relayout(), which would otherwise put the size back to that of
// the content. Being given the size it already has does not turn free text into box text.
void CTextObject::setSize(QSizeF size, bool withUndo, bool scaleContent)
{
    // A frame the user sizes holds box text.
    if (!withUndo && size.isValid() && size != m_size)
        m_otherParams.insert(kBox, true);
    CBaseObject::setSize(size, withUndo, scaleContent);
    if (!withUndo)
        relayout();
}

// Drawing

void CTextObject::drawContent(QPainter *painter, bool onView)
{
    painter->save();
    painter->setClipRect(m_clientRect, Qt::IntersectClip);
    painter->setCompositionMode(blendMode());
    // The hint is for views only: getImage() passes false, so an empty text gives no hint in a
    // picture. It also goes away once editing starts.
    if (m_doc->isEmpty() && onView && !m_editing) {
        QFont font = m_doc->defaultFont();
        font.setPixelSize(qMax(1, qRound(20 * CTextDocumentModel::pointPixels(m_doc))));
        painter->setFont(font);
        painter->setPen(Qt::gray);
        painter->drawText(m_clientRect, Qt::AlignLeft | Qt::AlignTop, m_otherParams.value(kDefaultWord).toString());
    } else if (isHorizontal()) {
        // A fresh context has no cursor position and no selections, so the text is painted without
        // caret or highlight.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = m_clientRect;
        m_doc->documentLayout()->draw(painter, context);
    } else {
        for (const Glyph &g : verticalGlyphs(nullptr)) {
            painter->setFont(g.font);
            painter->setPen(g.color);
            painter->drawText(g.pos, g.text);
        }
    }
    painter->restore();
}

void CTextObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (m_editing && isHorizontal() && widget) {
        // The item's own painting draws the caret and the selection.
        QStyleOptionGraphicsItem plain = option ? *option : QStyleOptionGraphicsItem();
        // Qt draws a dashed frame around a selected or focused text item; clearing the two flags
        // keeps it away.
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QGraphicsTextItem::paint(painter, &plain, widget);
        return;
    }
    drawContent(painter, widget != nullptr);
}

void CTextObject::drawOverPicture(QPainter *painter, QWidget *widget)
{
    // An empty text still shows its hint.
    if (m_doc->isEmpty())
        drawContent(painter, widget != nullptr);
}

QImageEx CTextObject::getImage()
{
    return KindHelpers::drawnPicture(m_size, m_clientRect.topLeft(), [this](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        drawContent(&painter, false);
    });
}

// Editing

void CTextObject::startEditing()
{
    // A repeated call must not reset m_editBase, or the typing so far would drop out of its undo
    // step.
    if (m_editing)
        return;
    // One text is edited at a time on a page.
    if (m_page)
        m_page->setEditingObject(this, true);
    m_editing = true;
    m_editBase = stateMap();
    // No real selection equals (-1, -1), so the first notifySelection() reports in any case.
    m_lastSelection = qMakePair(-1, -1);
    setAcceptHoverEvents(true);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    takeFormatAtCaret();
    setFocus();
    CNotifyDispatcher::textEditingChanged(this, true);
}

void CTextObject::finishEditing()
{
    if (!m_editing)
        return;
    // Has to come before m_editing is cleared, as commitTypingStep() does nothing outside editing.
    commitTypingStep();
    m_editing = false;
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
    setTextInteractionFlags(Qt::NoTextInteraction);
    clearFocus();
    // Another text may already have become the page's edited object; that entry must stay.
    if (m_page && m_page->getEditingObject() == this)
        m_page->setEditingObject(nullptr, false);
    update();
    // The mouse may still rest on the text, with no leave event to come, so the typing cursor is
    // taken back here.
    endHoverCursor();
    CNotifyDispatcher::textEditingChanged(this, false);
    CNotifyDispatcher::textEditFinished(this);
}

// The part of the object that text steps compare and restore; position, size and opacity are not
// in it. Its keys are ones setAllAttributes() understands, so a saved map can be handed straight
// back, as PreviewCancel does.
QVariantMap CTextObject::stateMap() const
{
    QVariantMap state;
    state.insert(kDocumentData, m_otherParams.value(kDocumentData));
    state.insert(kHorizontal, isHorizontal());
    state.insert(kBox, isBoxText());
    for (const QString &key : plainKeys())
        if (m_otherParams.contains(key))
            state.insert(key, m_otherParams.value(key));
    return state;
}

// Puts one step on the undo stack, from before to the present state. Equal states or a missing
// stack give no step; the change itself stands either way.
void CTextObject::pushStep(const QVariantMap &before)
{
    const QVariantMap after = stateMap();
    if (before == after)
        return;
    CUndoRedo *stack = undoStack();
    if (!stack)
        return;
    // Pushing applies the new state once more; that must not start another step.
    m_pushing = true;
    stack->push(new CAttrCmd(this, CAttrCmd::Attributes, before, after, QStringLiteral("IDS_TEXT_EDIT")));
    m_pushing = false;
}

// Turns the typing since m_editBase into one step and makes the present state the new base, so the
// next step starts where this one ends.
void CTextObject::commitTypingStep()
{
    if (!m_editing)
        return;
    pushStep(m_editBase);
    m_editBase = stateMap();
}

void CTextObject::keyPressEvent(QKeyEvent *event)
{
    if (!m_editing) {
        event->ignore();
        return;
    }
    // The document keeps no history of its own: the typing is one step on the page's stack.
    // Undo and redo end the editing, which commits that step, and go on to the window.
    if (KindHelpers::isHistoryKey(event)) {
        finishEditing();
        event->ignore();
        return;
    }
    // The keypad flag is tolerated; with Ctrl, Shift or Alt held, Escape goes on to the text item.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        finishEditing();
        event->accept();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
    notifySelection();
}

void CTextObject::notifySelection()
{
    const QTextCursor cursor = textCursor();
    const QPair<int, int> range(cursor.selectionStart(), cursor.selectionEnd());
    if (range == m_lastSelection)
        return;
    m_lastSelection = range;
    CNotifyDispatcher::textSelectionChanged(this, range.first, range.second);
}

// While the text is edited, the window shows a typing cursor over it.
void CTextObject::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    // m_hoverCursor pairs the notifications: one start is followed by one end, however many hover
    // events arrive.
    if (m_editing && !m_hoverCursor) {
        m_hoverCursor = true;
        CNotifyDispatcher::textHover(this, true, isHorizontal());
    }
    CBaseObject::hoverEnterEvent(event);
}

void CTextObject::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    endHoverCursor();
    CBaseObject::hoverLeaveEvent(event);
}

void CTextObject::endHoverCursor()
{
    if (!m_hoverCursor)
        return;
    m_hoverCursor = false;
    CNotifyDispatcher::textHover(this, false, isHorizontal());
}

// While editing, the mouse places the caret and selects text, so the event goes past CBaseObject
// straight to the Qt text item. The move and release handlers must keep the same split, or one
// class would see a press without its release.
void CTextObject::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_editing) {
        QGraphicsTextItem::mousePressEvent(event);
        return;
    }
    CBaseObject::mousePressEvent(event);
}

void CTextObject::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_editing) {
        QGraphicsTextItem::mouseMoveEvent(event);
        return;
    }
    CBaseObject::mouseMoveEvent(event);
}

void CTextObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_editing) {
        QGraphicsTextItem::mouseReleaseEvent(event);
        // Moves report nothing, so a drag across the text gives one notification at its end.
        notifySelection();
        return;
    }
    CBaseObject::mouseReleaseEvent(event);
}

// Attributes

bool CTextObject::getAllAttributes(QVariantMap &attributes)
{
    return mergeAttributes(attributes, getAllAttributes());
}

// Starts from defaults and lets the stored keys of the run and paragraph at the caret replace
// them: font_pointsize is 20 unless the run stores, say, 36. The format describes one place, not
// the whole of a mixed selection.
QVariantMap CTextObject::getAllAttributes()
{
    QVariantMap map{{"defaultword", m_otherParams.value(kDefaultWord)},
                    {"font_family", m_doc->defaultFont().family()},
                    {"font_bold", false},
                    {"font_italic", false},
                    {"font_pointsize", 20},
                    {"font_letterspacing", 100},
                    {"font_rowspacing", 0},
                    {"pen_width", m_otherParams.value("pen_width", 1)},
                    {"pen_color", "#FF000000"},
                    {"fill_color", m_otherParams.value("fill_color", "#FFFF0000")},
                    {"shadow_enable", m_otherParams.value("shadow_enable", false)},
                    {"shadow_color", m_otherParams.value("shadow_color", "#80000000")},
                    {"shadow_offsetX", m_otherParams.value("shadow_offsetX", 0)},
                    {"shadow_offsetY", m_otherParams.value("shadow_offsetY", 0)},
                    {"textalignment", 0},
                    {"text_horizontal", isHorizontal()},
                    {"text", plainText()},
                    {"transparent", m_opacity},
                    {"shape", m_otherParams.value("shape", 0)},
                    {"fill_data", m_fill.toBytes()},
                    {"text_editflag", m_editing}};
    QTextCursor cursor = m_editing ? textCursor() : QTextCursor(m_doc);
    map.insert(QStringLiteral("textcursor_start"), m_editing ? cursor.selectionStart() : 0);
    map.insert(QStringLiteral("textcursor_end"), m_editing ? cursor.selectionEnd() : 0);
    // The run at the caret (the first run when not editing).
    QTextCursor at = cursor;
    // charFormat() describes the character before the cursor, so the cursor first steps over one.
    // In an empty document it cannot move and gives the format held at 0.
    if (!m_editing)
        at.movePosition(QTextCursor::NextCharacter);
    const QVariantMap run = CTextDocumentModel::runKeys(at.charFormat());
    for (auto it = run.begin(); it != run.end(); ++it)
        map.insert(it.key(), it.value());
    const QVariantMap paragraph = CTextDocumentModel::paragraphKeys(at.blockFormat());
    for (auto it = paragraph.begin(); it != paragraph.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Applies the known keys in a fixed order, with run and paragraph keys last so that they land on
// the new text; false means no key was known. During a preview, calls without commit change the
// object and the committing one records a single step: a size dragged from 20 over 24 to 36 goes
// back to 20 in one undo.
bool CTextObject::setAllAttributes(const QVariantMap &attributes, bool commit)
{
    const QVariantMap before = m_snapshot ? *m_snapshot : stateMap();
    // Earlier typing becomes a step of its own, so undoing the attribute change does not take the
    // typing with it.
    if (m_editing && !m_pushing)
        commitTypingStep();
    bool handled = false;
    bool layout = false;
    const QString stored = attributes.value(kDocumentData).toString();
    if (attributes.contains(kDocumentData) && stored != m_otherParams.value(kDocumentData).toString()) {
        m_otherParams.insert(kDocumentData, stored);
        restoreFromParams();
        handled = true;
    }
    for (const QString &key : {kHorizontal, kBox}) {
        if (attributes.contains(key)) {
            m_otherParams.insert(key, attributes.value(key).toBool());
            handled = layout = true;
        }
    }
    for (const QString &key : plainKeys()) {
        if (attributes.contains(key)) {
            m_otherParams.insert(key, attributes.value(key));
            handled = true;
        }
    }
    if (attributes.contains(QStringLiteral("transparent"))) {
        setOpacity(attributes.value(QStringLiteral("transparent")).toInt());
        handled = true;
    }
    // document_data brings its own text, so a text key beside it is ignored.
    if (attributes.contains(QStringLiteral("text")) && !attributes.contains(kDocumentData)) {
        if (attributes.value(QStringLiteral("text")).toString() != plainText())
            setPlainTextKeepingFormat(attributes.value(QStringLiteral("text")).toString());
        handled = true;
    }
    QVariantMap formatKeys;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (CTextDocumentModel::isRunKey(it.key()) || CTextDocumentModel::isParagraphKey(it.key()))
            formatKeys.insert(it.key(), it.value());
    if (!formatKeys.isEmpty()) {
        // Outside editing the cursor has no selection, which applyToCursor() takes as the whole
        // document.
        QTextCursor cursor = m_editing ? textCursor() : QTextCursor(m_doc);
        CTextDocumentModel::applyToCursor(formatKeys, cursor);
        if (m_editing)
            takeFormatAtCaret();
        handled = true;
    }
    if (layout)
        relayout();
    if (handled)
        onContentsChanged();
    // Without a snapshot from PreviewStart no step is pushed here. before is a copy, so it
    // outlives the snapshot freed below.
    if (commit && m_snapshot && !m_pushing) {
        m_snapshot.reset();
        pushStep(before);
    }
    // The change is now part of the base, so the end of editing does not record it again as
    // typing.
    if (m_editing)
        m_editBase = stateMap();
    return handled;
}

// Codes

bool CTextObject::readLayerPayload(QDataStream &stream)
{
    // The payload has no field names: the order of the reads is its format, and the eight box
    // values follow only when the box flag is set. Stream status, ranges and JSON are checked
    // before the object is touched, so false leaves it as it was.
    if (QIODevice *device = stream.device())
        device->seek(0);
    QByteArray json;
    bool box = false;
    qint32 orientation = 0, warpStyle = 0, warpOrientation = 0;
    double width = 0, height = 0, left = 0, top = 0, warpValue = 0, warpH = 0, warpV = 0;
    double t[6] = {};
    stream >> json >> box >> orientation >> width >> height >> left >> top;
    for (double &v : t)
        stream >> v;
    stream >> warpStyle >> warpOrientation >> warpH >> warpV >> warpValue;
    double boxes[8] = {};
    if (box)
        for (double &v : boxes)
            stream >> v;
    if (stream.status() != QDataStream::Ok)
        return false;
    for (double v : {width, height, left, top, t[0], t[1], t[2], t[3], t[4], t[5], boxes[0], boxes[1], boxes[2],
                     boxes[3], boxes[4], boxes[5], boxes[6], boxes[7]})
        if (!inRange(v))
            return false;

    // Read into a scratch document first: a payload without text changes nothing.
    QTextDocument scratch;
    QJsonObject root;
    if (!CTextDocumentModel::read(json, &scratch, &root) || scratch.toPlainText().trimmed().isEmpty())
        return false;

    // The warp values go into the JSON root, where write() keeps them through later edits.
    m_topLevel = root;
    m_topLevel.insert(QStringLiteral("warp_style"), warpStyle);
    m_topLevel.insert(QStringLiteral("warp_oriention"), warpOrientation);
    m_topLevel.insert(QStringLiteral("warp_value"), warpValue);
    m_topLevel.insert(QStringLiteral("warp_horizontal_value"), warpH);
    m_topLevel.insert(QStringLiteral("warp_vertical_value"), warpV);
    const char *names[] = {"transform_xx", "transform_xy", "transform_yx", "transform_yy", "transform_tx",
                           "transform_ty"};
    for (int i = 0; i < 6; ++i)
        m_otherParams.insert(QString::fromLatin1(names[i]), t[i]);
    // 2 means vertical, any other value horizontal. Both flags must be set before
    // restoreFromParams(), whose layout depends on them.
    m_otherParams.insert(kHorizontal, orientation != 2);
    m_otherParams.insert(kBox, box);
    m_otherParams.insert(kDocumentData, QString::fromUtf8(QJsonDocument(m_topLevel).toJson(QJsonDocument::Compact)));
    restoreFromParams();
    m_pos = QPointF(left, top);
    if (box) {
        // The box from the four box values; the corner rectangle when those are empty.
        const QRectF second = QRectF(QPointF(boxes[4], boxes[5]), QPointF(boxes[6], boxes[7])).normalized();
        const QRectF first = QRectF(QPointF(boxes[0], boxes[1]), QPointF(boxes[2], boxes[3])).normalized();
        // Normalizing allows corners in any order: (300, 120) and (100, 20) give 200 by 100. Only
        // the size is used; the position stays at left and top.
        QSizeF size = !second.isEmpty() ? second.size() : !first.isEmpty() ? first.size() : QSizeF(width, height);
        m_size = size.expandedTo(QSizeF(kMinExtent, kMinExtent));
    }
    // The frame's width is known only now, so box text has to be wrapped again.
    relayout();
    onContentsChanged();
    return true;
}

bool CTextObject::SetSpecialProperty(int code, QDataStream &stream, bool flag)
{
    switch (code) {
    case EditStart:
        startEditing();
        return true;
    case EditFinish:
        finishEditing();
        return true;
    case SetText: {
        if (QIODevice *device = stream.device())
            device->seek(0);
        QString text;
        stream >> text;
        if (stream.status() != QDataStream::Ok)
            return false;
        setAllAttributes({{QStringLiteral("text"), text}}, false);
        return true;
    }
    case LayerPayload:
        return readLayerPayload(stream);
    case PreviewStart:
        m_snapshot = std::make_unique<QVariantMap>(stateMap());
        return true;
    case PreviewCancel:
        if (m_snapshot) {
            // Copied because reset() frees the map. A cancel without a start changes nothing and
            // still returns true.
            const QVariantMap saved = *m_snapshot;
            m_snapshot.reset();
            setAllAttributes(saved, false);
        }
        return true;
    default:
        return CBaseObject::SetSpecialProperty(code, stream, flag);
    }
}

// Question and answer share one device: for EditStart the kind is read from its start and the
// answer written over it, false for an unknown kind. Transform reads nothing and returns the
// orientation, 2 for vertical as in the layer payload, then two scales that are 1.0 unless stored.
bool CTextObject::GetSpecialProperty(int code, QDataStream &stream)
{
    QIODevice *device = stream.device();
    if (!device || (code != EditStart && code != Transform))
        return CBaseObject::GetSpecialProperty(code, stream);
    device->seek(0);
    if (code == EditStart) {
        qint32 kind = -1;
        stream >> kind;
        if (stream.status() != QDataStream::Ok)
            return false;
        const bool answer = kind == IsEditing  ? m_editing
                            : kind == IsBox    ? isBoxText()
                                               : kind == IsHorizontal && isHorizontal();
        device->seek(0);
        stream << answer;
        return true;
    }
    stream << qint32(isHorizontal() ? 1 : 2) << m_otherParams.value(QStringLiteral("transform_xx"), 1.0).toDouble()
           << m_otherParams.value(QStringLiteral("transform_yy"), 1.0).toDouble();
    return true;
}

// Persistence: the base keeps the other parameters, the document follows from them.

bool CTextObject::load(QDataStream &stream)
{
    if (!CBaseObject::load(stream))
        return false;
    // The result is not passed on: with a damaged document the object still loads, with its plain
    // text.
    restoreFromParams();
    return true;
}

bool CTextObject::loadJson(QJsonObject &json)
{
    if (!CBaseObject::loadJson(json))
        return false;
    // As in load(), the base must have filled the parameters before the document is rebuilt from
    // them.
    restoreFromParams();
    return true;
}
