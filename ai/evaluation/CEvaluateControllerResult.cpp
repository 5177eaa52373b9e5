// The current evaluation: how a reply's data list becomes the record, the same-style
// pictures, the resets and the getters of the pages.
#include "CEvaluateController.h"

#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"

#include <cmath>

namespace {
// Turns a list of loosely typed items into the current result. walkResult() sorts the items by
// "ename" into a local ParsedResult, parseResult() adds the completeness test and the score for
// replies, and parseEvaluateResult() replaces the current fields only when that succeeds.
// Same-style pictures are filtered separately and appended to their own list. The resets build on
// each other: resetEvaluation() uses the two narrower clear methods, which the parsers also call
// before taking over new data.
const QString Ename = QStringLiteral("ename");
const QString Comment = QStringLiteral("comment");
const QString Grade = QStringLiteral("grade");
const QString Name = QStringLiteral("name");
const QString Description = QStringLiteral("description");
const QString Overall = QStringLiteral("overall");
const QString SameStyle = QStringLiteral("sameStyle");
const QString Data = QStringLiteral("data");
constexpr int ReadyPicture = 1;

// Elements of other types, such as a string or a number, are skipped by the callers instead of
// being read as empty maps.
bool isMap(const QVariant &value)
{
    return value.type() == QVariant::Map || value.type() == QVariant::Hash;
}
} // namespace

// An item that is neither description nor overall counts as a dimension if it has both a comment
// and a grade. Dimensions keep the order of the data, and a repeated description or overall
// replaces the earlier one.
CEvaluateController::ParsedResult CEvaluateController::walkResult(const QVariantList &data, bool withSameStyle)
{
    ParsedResult result;
    for (const QVariant &element : data) {
        if (!isMap(element))
            continue;
        const QVariantMap item = element.toMap();
        const QString ename = item.value(Ename).toString();
        if (withSameStyle && ename == SameStyle && !item.contains(Comment) && item.contains(Data)) {
            // addSameStyleToHistory() appends its items, so clearing here makes the last and
            // newest picture list win.
            result.sameStyle.clear();
            const QVariantList pictures = item.value(Data).toList();
            for (const QVariant &picture : pictures)
                if (isMap(picture))
                    result.sameStyle.append(picture);
            continue;
        }
        if (!item.contains(Ename) || !item.contains(Comment))
            continue;
        if (ename == Description) {
            result.description = item.value(Comment).toString();
        } else if (ename == Overall) {
            // An overall item without a grade is ignored, which leaves the text empty and makes
            // the callers refuse the result.
            if (item.contains(Grade)) {
                result.overall = item.value(Comment).toString();
                result.grade = item.value(Grade).toString();
            }
        } else if (item.contains(Grade)) {
            result.dimensions.append(item);
        }
    }
    return result;
}

// The output is overwritten even when the answer is false, so use it only after true. The number
// of dimensions must match exactly: six graded ones are refused just like four.
bool CEvaluateController::parseResult(const QVariantList &data, ParsedResult &result)
{
    result = walkResult(data, false);
    if (result.description.isEmpty() || result.overall.isEmpty() || result.dimensions.size() != DimensionCount)
        return false;
    for (const QVariant &dimension : qAsConst(result.dimensions)) {
        const QVariantMap item = dimension.toMap();
        if (item.value(Name).toString().isEmpty() || item.value(Comment).toString().isEmpty()
            || item.value(Grade).toString().isEmpty())
            return false;
    }
    // A grade of "0" counts as missing, and the mean of the dimensions takes its place: 80, 85,
    // 90, 75 and 88 add up to 418, giving "83.6".
    const bool noGrade = result.grade.isEmpty() || result.grade == QLatin1String("0");
    result.score = noGrade ? meanScore(result.dimensions) : result.grade;
    return true;
}

// Divides by the number of readable grades, not by the list size: "80", "n/a" and "91" give 171 /
// 2, so "85.5".
QString CEvaluateController::meanScore(const QVariantList &dimensions)
{
    float sum = 0;
    int count = 0;
    for (const QVariant &dimension : dimensions) {
        bool number = false;
        const float grade = dimension.toMap().value(Grade).toString().toFloat(&number);
        // toFloat() also accepts "nan" and "inf", and a single one of those would spoil the whole
        // sum.
        if (number && std::isfinite(grade)) {
            sum += grade;
            ++count;
        }
    }
    if (count == 0)
        return QString();
    return QString::number(double(sum / count), 'f', 1);
}

bool CEvaluateController::parseEvaluateResult(const QVariantList &data)
{
    // Parsing into a local first keeps the previous result intact when the reply is incomplete.
    ParsedResult result;
    if (!parseResult(data, result))
        return false;
    clearEvaluateResult();
    picDesc = result.description;
    overallEvaluate = result.overall;
    overallScore = result.score;
    dimensionEvaluateList = result.dimensions;
    // The old pictures belong to the previous result, so they go, together with their polling.
    clearSameStylePictures();
    return true;
}

// Appends to the current list without emptying it; a caller that wants a fresh list calls
// clearSameStylePictures() first.
void CEvaluateController::parseSameStylePictures(const QVariantList &pictures)
{
    for (const QVariant &element : pictures) {
        if (!isMap(element))
            continue;
        const QVariantMap picture = element.toMap();
        bool whole = false;
        // Going through text accepts both the number 1 and the string "1". toInt() sets the flag
        // in the left operand, so the test of the flag has to stay on the right.
        if (!picture.contains(QStringLiteral("status"))
            || picture.value(QStringLiteral("status")).toString().toInt(&whole) != ReadyPicture || !whole)
            continue;
        // The reply's "surl" and "url" are stored under new key names; a missing value becomes an
        // empty string.
        sameStylePics.append(QVariantMap{{QStringLiteral("id"), picture.value(QStringLiteral("id"), QString())},
                                         {QStringLiteral("thumbnail_url"), picture.value(QStringLiteral("surl"), QString())},
                                         {QStringLiteral("original_url"), picture.value(QStringLiteral("url"), QString())}});
    }
}

void CEvaluateController::clearEvaluateResult()
{
    picDesc.clear();
    overallEvaluate.clear();
    overallScore.clear();
    dimensionEvaluateList.clear();
    lastErrorMessage = QLatin1String("");
}

// Besides emptying the list, this stops the timer and marks a request already sent as no longer
// wanted.
void CEvaluateController::clearSameStylePictures()
{
    currentSameStylePicsGcid.clear();
    sameStylePics.clear();
    sameStyleQueryTimer.stop();
    sameStyleRequestPending = false;
}

void CEvaluateController::resetEvaluation()
{
    currentEvaluateId.clear();
    currentPicParams.clear();
    clearEvaluateResult();
    clearSameStylePictures();
    evaluateRetryCount = 0;
    // The state goes last, so code reacting to the change finds the fields already cleared.
    setEvaluateState(EvaluateStateNone);
}

QString CEvaluateController::getCanvasSnapShotImagePath() const
{
    return currentPicParams.value(QStringLiteral("filePath"), QString()).toString();
}

void CEvaluateController::showAlertMessage(const QString &alertContent, const QString &)
{
    CVDMsgBoxQueue::instance()->ask(
        {translated(QStringLiteral("LANG_MSGBOX_INFO"), QStringLiteral("Message")), alertContent});
}
