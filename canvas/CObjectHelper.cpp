/*
 * Turns requests about text objects into numbered special properties or attribute maps and sends
 * them to the object. Most requests first pass through textTarget, which falls back to the single
 * selected object when none is given and refuses anything that is not text. Questions go out and
 * come back through one in-memory stream, which has to be rewound between writing and reading.
 * Styling a newly made text object takes another path: it needs an explicit object and merges
 * saved settings with defaults.
 */
#include "CObjectHelper.h"

#include "CFontDatabase.h"
#include "CVDAppInstance.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "ICanvasHost.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PsdTextLayer.h"
#include "TextLayerRecord.h"

#include <QBuffer>
#include <QDataStream>
#include <QGraphicsItem>
#include <QWidget>

namespace {
constexpr int FullOpacityPercent = 100;
// AskFlag and AskTransform go through GetSpecialProperty and expect an answer in the stream; the
// other three are orders sent through SetSpecialProperty.
enum TextCode {
    AskFlag = 101,
    StopEditing = 102,
    StartPreview = 114,
    CancelPreview = 115,
    AskTransform = 119,
};
constexpr int DefaultScale = 100;
const QString DefaultColour = QStringLiteral("#0000FF");

// Null counts as not text, so the result of a failed lookup can be passed straight in.
bool isText(CVDRootObject *object)
{
    return object && object->GetType() == ObjectType::Text;
}
} // namespace

CObjectHelper *CObjectHelper::instance()
{
    static CObjectHelper helper;
    return &helper;
}

CVDRootObject *CObjectHelper::singleSelectedObject() const
{
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getPage(document->getCurrentPageIndex()) : nullptr;
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    // With nothing or several objects selected there is no clear target, so the result is null,
    // the same as without a framework, document or page.
    return selected.size() == 1 ? selected.first() : nullptr;
}

CVDRootObject *CObjectHelper::textTarget(CVDRootObject *object) const
{
    // The selection stands in only for a null argument. A given object of another kind yields
    // null, even while a text object is selected.
    CVDRootObject *target = object ? object : singleSelectedObject();
    return isText(target) ? target : nullptr;
}

// The leading :: picks the free function; without it the call would find this method again and
// recurse without end.
QByteArray CObjectHelper::textLayerPayload(const TextLayerRecord &record) { return ::textLayerPayload(record); }

CVDRootObject *CObjectHelper::createTextObject(const TextLayerRecord &record)
{
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    return ::createTextObject(document ? document->getPage(document->getCurrentPageIndex()) : nullptr, record);
}

// The three outputs are written together at the very end, so on any failure they keep the caller's
// values; the caller must set them beforehand.
void CObjectHelper::getTextTransform(CVDRootObject *object, bool &horizontal, double &xx, double &yy)
{
    CVDRootObject *target = textTarget(object);
    if (!target)
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    if (!target->GetSpecialProperty(AskTransform, stream))
        return;
    // The answer was written into this same buffer, so the position has to go back to its start
    // before reading.
    buffer.seek(0);
    qint32 orientation = 0;
    double scaleX = 0;
    double scaleY = 0;
    stream >> orientation >> scaleX >> scaleY;
    if (stream.status() != QDataStream::Ok)
        return;
    horizontal = orientation == 1;
    xx = scaleX;
    yy = scaleY;
}

bool CObjectHelper::setTextParamAction(const QVariantMap &params, const QString &action, CVDRootObject *object)
{
    CVDRootObject *target = textTarget(object);
    if (!target)
        return true;
    // "startview" and "cancel" ignore the parameters. Any other action applies them if there are
    // some, and only "confirm" passes true as the second argument.
    if (action == QLatin1String("startview"))
        target->SetSpecialProperty(StartPreview, QByteArray(), false);
    else if (action == QLatin1String("cancel"))
        target->SetSpecialProperty(CancelPreview, QByteArray(), false);
    else if (!params.isEmpty())
        target->setAllAttributes(params, action == QLatin1String("confirm"));
    return true;
}

void CObjectHelper::stopTextEditing(CVDRootObject *object)
{
    if (CVDRootObject *target = textTarget(object)) {
        QDataStream stream;
        target->SetSpecialProperty(StopEditing, stream, false);
    }
}

bool CObjectHelper::testTextFlag(int kind, CVDRootObject *object)
{
    CVDRootObject *target = textTarget(object);
    if (!target)
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    // The question is the kind as a 32-bit number, and the rewind after it lets the target read it
    // from the start.
    stream << qint32(kind);
    buffer.seek(0);
    if (!target->GetSpecialProperty(AskFlag, stream))
        return false;
    // The answer is read at offset 0, so the target has to write its one-byte bool there, over the
    // start of the question.
    buffer.seek(0);
    bool answer = false;
    stream >> answer;
    return stream.status() == QDataStream::Ok && answer;
}

void CObjectHelper::updateTextParam(CVDRootObject *object)
{
    if (!isText(object))
        return;
    CVDAppInstance *app = CVDAppInstance::GetInstance();
    // A missing application or window gives a null cast, as does a window that is not a canvas
    // host; the object then keeps its attributes.
    auto *host = dynamic_cast<ICanvasHost *>(app ? app->getMainWindow() : nullptr);
    if (!host)
        return;
    updateTextParam(object, host->getUserOperRecord());
}

void CObjectHelper::updateTextParam(CVDRootObject *object, const QVariantMap &userRecord)
{
    if (!isText(object))
        return;
    const QVariantMap saved = userRecord.value(QStringLiteral("textparam")).toMap();
    QString family;
    // Without a framework the family stays empty and the size 0, and these become the fallbacks
    // below.
    int pointSize = 0;
    if (IFramework *framework = GetFramework())
        framework->getDefaultTextFont(family, pointSize);
    const QString defaultWord = CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_TEXT_DEFAULT_INPUTWORD"),
                                                                        QStringLiteral("please input text"));
    QVariantMap params;
    // A saved value wins whenever its key is present, even if it is 0 or false: a saved
    // "vertical_scaled" of 0 is kept and not replaced by 100.
    const auto savedOr = [&](const char *key, const QVariant &fallback) {
        const QString k = QString::fromLatin1(key);
        params.insert(k, saved.contains(k) ? saved.value(k) : fallback);
    };
    // These three are fixed for a new object and are not looked up in the saved settings.
    params.insert(QStringLiteral("shape"), 0);
    params.insert(QStringLiteral("text"), QString());
    params.insert(QStringLiteral("transparent"), FullOpacityPercent);
    for (const char *key : {"font_letterspacing", "font_rowspacing"})
        savedOr(key, 0);
    for (const char *key : {"font_bold", "font_italic", "font_strikeout", "font_underline", "text_upper"})
        savedOr(key, false);
    params.insert(QStringLiteral("defaultword"), defaultWord);
    savedOr("font_family", family);
    savedOr("pen_color", DefaultColour);
    savedOr("textalignment", 0);
    savedOr("font_pointsize", pointSize);
    savedOr("text_horizontal", true);
    savedOr("font_style", QString());
    savedOr("vertical_scaled", DefaultScale);
    savedOr("horizontal_scaled", DefaultScale);
    for (const char *key : {"baseline_offset", "selected_letterspacing"})
        savedOr(key, 0);
    for (const char *key : {"text_superscript", "text_subscript"})
        savedOr(key, false);
    for (const char *key : {"paragraph_left_indent", "paragraph_right_indent", "paragraph_after_space",
                            "paragraph_before_space", "paragraph_first_indent"})
        savedOr(key, 0);
    savedOr("text_ligature", false);
    for (const char *key : {"paragraph_head_tail_punctuation", "paragraph_punctuation_extra"})
        savedOr(key, 0);
    params.insert(QStringLiteral("text_init_flag"), true);
    object->setAllAttributes(params, true);
    // Opacity is also set through its own call. The value is 100 here, since "transparent" was
    // inserted as a constant above.
    object->setOpacityEx(params.value(QStringLiteral("transparent")).toInt(), false);
    if (QGraphicsItem *item = object->GetGraphicsItemPtr())
        item->setSelected(true);
}

QString getAbbrFontFamily(const QString &family)
{
    const QString abbr = CFontDatabase::instance()->abbrFamily(family);
    return abbr.isEmpty() ? family : abbr;
}
