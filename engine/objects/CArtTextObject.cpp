/*
 * Draws text as one vector outline stretched over the client rectangle, and lets the user type
 * into it in place. Text, font, colours and shadow sit in m_otherParams under string keys that the
 * drawing code reads again at each paint, so a changed key needs no more than update().
 * startEditing remembers the old text, key presses write straight into the "text" key, and
 * finishEditing compares the two and pushes one undo command if they differ. Opacity and fill are
 * kept outside that map and are added when the attributes are read.
 */
#include "CArtTextObject.h"

#include "CUndoRedo.h"
#include "IVdPage.h"
#include "KindHelpers.h"
#include "commands/CAttrCmd.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

namespace {

// The outline is built at this size and scaled to the frame.
constexpr int kOutlinePixels = 100;

// setAllAttributes skips a key that is not listed here, and getAllAttributes copies from
// m_otherParams by this list, so a new attribute has to be added here to be both settable and
// readable.
const QStringList &artKeys()
{
    static const QStringList keys{"shape",        "text",          "transparent",    "font_letterspacing",
                                  "font_rowspacing", "font_bold",  "font_italic",    "font_somehow",
                                  "defaultword",  "font_family",   "pen_color",      "pen_width",
                                  "color",        "fillcolor",     "textalignment",  "font_underline",
                                  "font_strikeout", "font_style",  "shadow_enable",  "shadow_color",
                                  "shadow_offsetX", "shadow_offsetY", "shadow_absoffsetX", "shadow_absoffsetY"};
    return keys;
}

const QString kText = QStringLiteral("text");

// Keys that end the typing and go on to the window: undo and redo would otherwise meet a
// step that is not on the stack yet.
QColor colorOf(const QVariant &value, const QColor &fallback)
{
    // The value may be a QColor or a colour name. A missing or unreadable value gives an invalid
    // QColor and so the fallback, while a valid but fully transparent colour such as "#00000000"
    // is kept.
    const QColor color = value.canConvert<QColor>() ? value.value<QColor>() : QColor(value.toString());
    return color.isValid() ? color : fallback;
}

} // namespace

CArtTextObject::CArtTextObject(IVdPage *page) : CBaseObject(kType, true, nullptr, page)
{
    setCreateInfo(kType, 0);
    m_otherParams.insert(QStringLiteral("defaultword"), QStringLiteral("please input text"));
    m_otherParams.insert(QStringLiteral("color"), QColor(255, 0, 0));
    // Alpha is zero, so draw strokes no edge until another pen colour is set, even though the
    // width is already 1.
    m_otherParams.insert(QStringLiteral("pen_color"), QStringLiteral("#00000000"));
    m_otherParams.insert(QStringLiteral("pen_width"), 1);
    m_otherParams.insert(QStringLiteral("font_letterspacing"), 100);
    m_size = QSizeF(500, 80);
    applyGeometry();
}

QPainterPath CArtTextObject::outline() const
{
    QString text = m_otherParams.value(QStringLiteral("text")).toString();
    // The prompt takes the place of an empty text here, and draw decides whether it may be seen.
    if (text.isEmpty())
        text = m_otherParams.value(QStringLiteral("defaultword")).toString();
    QFont font(m_otherParams.value(QStringLiteral("font_family")).toString());
    font.setPixelSize(kOutlinePixels);
    font.setBold(m_otherParams.value(QStringLiteral("font_bold")).toBool());
    font.setItalic(m_otherParams.value(QStringLiteral("font_italic")).toBool());
    const int spacing = m_otherParams.value(QStringLiteral("font_letterspacing"), 100).toInt();
    // The value is a percentage with 100 as normal spacing. Zero, a negative number or text that
    // is no number falls back to 100.
    font.setLetterSpacing(QFont::PercentageSpacing, spacing > 0 ? spacing : 100);
    const QFontMetricsF metrics(font);
    const double rowGap = m_otherParams.value(QStringLiteral("font_rowspacing")).toDouble();
    const bool stacked = m_otherParams.value(QStringLiteral("font_somehow")).toBool();

    QPainterPath path;
    const QStringList lines = text.split(QLatin1Char('\n'));
    double widest = 0.0;
    for (const QString &line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    for (int i = 0; i < lines.size(); ++i) {
        // The row gap counts in outline pixels before the fit, so it stretches with the glyphs.
        // With a line height of 120 and a gap of 10, the third line starts at 2 * 130 = 260.
        const double lineOffset = i * (metrics.height() + rowGap);
        if (stacked) {
            // Characters under each other, lines as columns from right to left.
            double y = metrics.ascent();
            for (const QChar ch : lines.at(i)) {
                // Each character is centred on the axis of its column, which is x = 0 for the
                // first line. The negative positions of later columns do no harm, as the fit below
                // moves the bounds to the frame's corner.
                const double x = -lineOffset - metrics.horizontalAdvance(ch) / 2.0;
                path.addText(QPointF(x, y), font, QString(ch));
                y += metrics.height();
            }
        } else {
            // Lines shorter than the widest take their place by the alignment.
            const double free = widest - metrics.horizontalAdvance(lines.at(i));
            const int align = m_otherParams.value(QStringLiteral("textalignment")).toInt();
            // The flags are tested as bits, centre before right, and an unset attribute gives 0
            // and so left. With a widest line of 300 and this one 200, free is 100 and the line
            // starts at 50 when centred or 100 when right-aligned.
            const double x = align & Qt::AlignHCenter ? free / 2.0 : align & Qt::AlignRight ? free : 0.0;
            path.addText(QPointF(x, metrics.ascent() + lineOffset), font, lines.at(i));
        }
    }
    const QRectF bounds = path.boundingRect();
    // Text of blanks alone leaves no ink. Stopping here avoids a division by zero in the scale
    // below, and callers get an empty path that paints nothing.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return QPainterPath();
    // QTransform applies the last call first: the bounds move to the origin, are scaled, then move
    // to the client corner. Bounds of 250 by 100 in a 500 by 80 frame are scaled by 2 across and
    // 0.8 down, so proportions are not kept.
    QTransform fit;
    fit.translate(m_clientRect.left(), m_clientRect.top());
    fit.scale(m_clientRect.width() / bounds.width(), m_clientRect.height() / bounds.height());
    fit.translate(-bounds.left(), -bounds.top());
    return fit.map(path);
}

// With onView false an empty text paints nothing, which keeps the prompt out of pictures and other
// output without a widget.
void CArtTextObject::draw(QPainter *painter, bool onView) const
{
    const bool empty = m_otherParams.value(QStringLiteral("text")).toString().isEmpty();
    if (empty && !onView)
        return;
    const QPainterPath path = outline();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setCompositionMode(blendMode());
    // The shadow goes first so that the text covers it. Its offset is added after the fit, in
    // frame units, so resizing the frame leaves the distance unchanged.
    if (m_otherParams.value(QStringLiteral("shadow_enable")).toBool()) {
        const QPointF offset(m_otherParams.value(QStringLiteral("shadow_offsetX")).toDouble(),
                             m_otherParams.value(QStringLiteral("shadow_offsetY")).toDouble());
        painter->fillPath(path.translated(offset),
                          colorOf(m_otherParams.value(QStringLiteral("shadow_color")), QColor(0, 0, 0, 128)));
    }
    QBrush brush = m_fill.createBrushByProp(m_clientRect);
    if (brush.style() == Qt::NoBrush)
        brush = colorOf(m_otherParams.value(QStringLiteral("color")), Qt::red);
    // The prompt is grey whatever fill is set, though the shadow and the pen still apply to it.
    painter->fillPath(path, empty ? QBrush(Qt::gray) : brush);
    const QColor penColor = colorOf(m_otherParams.value(QStringLiteral("pen_color")), Qt::transparent);
    const double penWidth = m_otherParams.value(QStringLiteral("pen_width")).toDouble();
    // The edge is painted over the fill and centred on the outline, so half of its width lies
    // inside the glyphs. The width is in frame units, as the path has already been fitted.
    if (penColor.alpha() > 0 && penWidth > 0)
        painter->strokePath(path, QPen(penColor, penWidth));
    painter->restore();
}

void CArtTextObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    draw(painter, widget != nullptr);
}

void CArtTextObject::drawOverPicture(QPainter *painter, QWidget *widget)
{
    // An empty text still shows its outline.
    if (m_otherParams.value(QStringLiteral("text")).toString().isEmpty())
        draw(painter, widget != nullptr);
}

QImageEx CArtTextObject::getImage()
{
    return KindHelpers::drawnPicture(m_size, m_clientRect.topLeft(),
                                     [this](QPainter &painter) { draw(&painter, false); });
}

bool CArtTextObject::getAllAttributes(QVariantMap &attributes)
{
    return mergeAttributes(attributes, getAllAttributes());
}

QVariantMap CArtTextObject::getAllAttributes()
{
    QVariantMap map;
    // Keys that were never set are left out instead of being reported with invalid values.
    for (const QString &key : artKeys())
        if (m_otherParams.contains(key))
            map.insert(key, m_otherParams.value(key));
    // Opacity lives in m_opacity, and setAllAttributes sends this key to setOpacity. Inserting it
    // after the loop lets the member win over an entry of the same name in the map.
    map.insert(QStringLiteral("transparent"), m_opacity);
    map.insert(QStringLiteral("fill_data"), m_fill.toBytes());
    return map;
}

// The second argument is ignored and no undo step is made here. The result is true as soon as one
// key was known, and values are stored unchecked because outline and draw supply the fallbacks.
bool CArtTextObject::setAllAttributes(const QVariantMap &attributes, bool)
{
    bool handled = false;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        if (!artKeys().contains(it.key()))
            continue;
        handled = true;
        if (it.key() == QLatin1String("transparent"))
            setOpacity(it.value().toInt());
        else
            m_otherParams.insert(it.key(), it.value());
    }
    if (handled)
        update();
    return handled;
}

bool CArtTextObject::SetSpecialProperty(int code, QDataStream &stream, bool flag)
{
    switch (code) {
    case EditStart:
        startEditing();
        return true;
    case EditFinish:
        finishEditing();
        return true;
    default:
        return CBaseObject::SetSpecialProperty(code, stream, flag);
    }
}

void CArtTextObject::startEditing()
{
    // A repeated start must not overwrite m_textBeforeEditing, or the undo step would lose what
    // was typed up to then.
    if (m_editing)
        return;
    if (m_page)
        m_page->setEditingObject(this, true);
    m_editing = true;
    m_textBeforeEditing = m_otherParams.value(kText).toString();
    // Qt gives keyboard focus only to items with this flag, so it has to be set before setFocus.
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    setFocus(Qt::OtherFocusReason);
    update();
}

void CArtTextObject::finishEditing()
{
    if (!m_editing)
        return;
    // Cleared before clearFocus, because losing the focus runs focusOutEvent, which calls this
    // method again. The check at the top then ends that inner call, and the step is pushed once.
    m_editing = false;
    clearFocus();
    if (m_page && m_page->getEditingObject() == this)
        m_page->setEditingObject(nullptr, false);
    const QString typed = m_otherParams.value(kText).toString();
    // Typing a letter and taking it back with Backspace leaves the text equal, so no undo step
    // appears.
    if (typed != m_textBeforeEditing) {
        if (CUndoRedo *stack = undoStack())
            stack->push(new CAttrCmd(this, CAttrCmd::Attributes, {{kText, m_textBeforeEditing}}, {{kText, typed}},
                                     QStringLiteral("IDS_TEXT_EDIT")));
    }
    update();
}

// Changes the text without an undo step, since finishEditing records the whole run of typing at
// once.
void CArtTextObject::setTypedText(const QString &text)
{
    m_otherParams.insert(kText, text);
    update();
}

void CArtTextObject::keyPressEvent(QKeyEvent *event)
{
    if (!m_editing) {
        event->ignore();
        return;
    }
    if (KindHelpers::isHistoryKey(event)) {
        finishEditing();
        event->ignore();
        return;
    }
    QString text = m_otherParams.value(kText).toString();
    // Shift is not among these, so capitals can be typed and Shift with Return still starts a
    // line.
    const Qt::KeyboardModifiers commands = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape keeps what was typed. It ends the typing but does not bring the earlier text
        // back.
        finishEditing();
        break;
    case Qt::Key_Backspace:
        // On an empty text chop does nothing, so Backspace needs no check of its own.
        text.chop(1);
        setTypedText(text);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (commands) {
            event->ignore();
            return;
        }
        setTypedText(text + QLatin1Char('\n'));
        break;
    default:
        // Printable text only; shortcuts with Control or Alt stay the window's.
        if (commands || event->text().isEmpty() || !event->text().at(0).isPrint()) {
            event->ignore();
            return;
        }
        setTypedText(text + event->text());
        break;
    }
    event->accept();
}

void CArtTextObject::focusOutEvent(QFocusEvent *event)
{
    // A click elsewhere ends the typing; the window losing the keyboard does not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        finishEditing();
    CBaseObject::focusOutEvent(event);
}
