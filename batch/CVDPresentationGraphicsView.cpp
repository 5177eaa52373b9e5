/*
 * Steps through a page range, with m_currentPage and the scene as its state. playPages() and
 * startPages() prepare the document, set the range and enter the first page through nextPage();
 * keys, mouse and flip timer then use nextPage() and previousPage(). Beyond the last page an
 * unrecorded show has no scene, which marks the end screen, and one more step calls finishShow().
 * A recorded show skips the end screen and finishes at once, having noted the time of each page
 * change.
 */
#include "CVDPresentationGraphicsView.h"

#include "CPageInteraction.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QByteArray>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Sizes for a ratio of 1; the constructor multiplies them by the ratios from the settings.
constexpr int kFontPixels = 18;
constexpr int kFinishLabelHeight = 48;
constexpr int kPromptWidth = 280;
constexpr int kPromptHeight = 48;
constexpr int kPromptSpacing = 9;
constexpr int kPromptLabelHeight = 36;
constexpr int kPressLabelWidth = 32;
constexpr int kKeyLabelWidth = 68;
constexpr int kPromptStretch = 128;
// Attribute of a sound object that starts (true) or stops it.
constexpr int kSoundPlayAttribute = 101;

// Takes the wanted family if it is installed, in whatever letter case, and the family from the
// settings otherwise.
QString showFontFamily()
{
    const QString wanted = QStringLiteral("Microsoft Yahei");
    if (QFontDatabase().families().contains(wanted, Qt::CaseInsensitive))
        return wanted;
    return CVDAppSetting::GetInstance()->getFontFamily();
}

// The timer starts with the first call and is shared by all views, so only the difference between
// two readings has a meaning.
qint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

// Builds the finish label and the prompt as hidden children of the view, so Qt deletes them with
// it and they lie over the pages without being part of a scene.
CVDPresentationGraphicsView::CVDPresentationGraphicsView(QWidget *parent)
    : QGraphicsView(parent)
    , m_framework(GetFramework())
    , m_clock(monotonicMs)
{
    setObjectName(QStringLiteral("presentaionGraphicsView"));
    // The show and its recording are the pages' content, never the editing marks.
    viewport()->setProperty(CPageInteraction::ContentOnlyViewProperty, true);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QGraphicsView {background-color: #000000; border-width:0px;}"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_flipTimer = new QTimer(this);
    m_flipTimer->setObjectName(QStringLiteral("presentationFlipTimer"));
    m_flipTimer->setInterval(kDefaultFlipMs);
    // A show's pages keep their time to the millisecond, not within 5 %.
    m_flipTimer->setTimerType(Qt::PreciseTimer);
    connect(m_flipTimer, &QTimer::timeout, this, &CVDPresentationGraphicsView::onAutoFlipTimeout);

    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const double wr = setting->getObjectWidthRatio();
    const double hr = setting->getObjectHeightRatio();
    // The product is cut to whole pixels: a ratio of 1.25 gives 22.5 and so 22.
    const QString fontSize = QString::number(int(setting->getFontSizeRatio() * kFontPixels));
    // Quoted because a family name may hold spaces.
    const QString family = QLatin1Char('"') + showFontFamily() + QLatin1Char('"');

    m_finishLabel = new QLabel(translated(QStringLiteral("IDS_PRESENTATION_FINISH_TIPS"), QStringLiteral("Click to quit")),
                               this);
    m_finishLabel->setObjectName(QStringLiteral("presentationFinishLabel"));
    m_finishLabel->setAlignment(Qt::AlignCenter);
    // The second font size is the one that counts, as a later declaration overrides an earlier
    // one.
    m_finishLabel->setStyleSheet(QStringLiteral("QLabel{background-color:transparent; font:30px; color: rgb(155, 155, "
                                                "155); font:%1px; font-family:%2;}")
                                     .arg(fontSize, family));
    m_finishLabel->setFixedHeight(int(kFinishLabelHeight * hr));
    m_finishLabel->hide();

    m_promptBox = new QWidget(this);
    m_promptBox->setObjectName(QStringLiteral("presentationPromptBox"));
    m_promptBox->setAttribute(Qt::WA_StyledBackground);
    m_promptBox->setStyleSheet(QStringLiteral("QWidget{background-color:rgba(85,85,85,125); border-radius: 6px;}"));
    m_promptBox->setFixedSize(int(kPromptWidth * wr), int(kPromptHeight * hr));
    m_promptBox->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QHBoxLayout(m_promptBox);
    layout->setSpacing(int(kPromptSpacing * wr));
    const QString labelStyle =
        QStringLiteral("QLabel{background-color:transparent; color:white; font:%1px; font-family:%2;}").arg(fontSize, family);
    auto *press = new QLabel(translated(QStringLiteral("IDS_PRESENTATION_SETTING_PROMPT_1"), QStringLiteral("Press")));
    press->setStyleSheet(labelStyle);
    // The designed width holds one character; longer words keep their width.
    QFont promptFont(showFontFamily());
    // Measured at the labels' own pixel size, otherwise the width would not fit the text drawn.
    promptFont.setPixelSize(fontSize.toInt());
    const int pressWidth = QFontMetrics(promptFont).horizontalAdvance(press->text()) + 2;
    // At ratio 1 a word 40 pixels wide gives 42 and wins over the designed 32.
    press->setFixedSize(qMax(int(kPressLabelWidth * wr), pressWidth), int(kPromptLabelHeight * hr));
    auto *key = new QLabel(QStringLiteral("esc"));
    key->setStyleSheet(QStringLiteral("QLabel{background-color:transparent; color:white; border-width:1px; "
                                      "border-style:solid; border-color:white; font:%1px; font-family:%2;}")
                           .arg(fontSize, family));
    key->setFixedSize(int(kKeyLabelWidth * wr), int(kPromptLabelHeight * hr));
    key->setAlignment(Qt::AlignCenter);
    auto *quit = new QLabel(translated(QStringLiteral("IDS_PRESENTATION_SETTING_PROMPT_2"), QStringLiteral("to quit")));
    quit->setStyleSheet(labelStyle);
    quit->setFixedHeight(int(kPromptLabelHeight * hr));
    // The three labels were made without a parent; the layout hands them to the prompt box, which
    // then owns them.
    layout->addWidget(press, kPromptStretch);
    layout->addWidget(key, kPromptStretch);
    layout->addWidget(quit, kPromptStretch);
    m_promptBox->hide();

    m_promptTimer = new QTimer(this);
    m_promptTimer->setObjectName(QStringLiteral("presentationPromptTimer"));
    m_promptTimer->setSingleShot(true);
    m_promptTimer->setInterval(kPromptMs);
    connect(m_promptTimer, &QTimer::timeout, m_promptBox, &QWidget::hide);
}

// Needs a document that is not null; both callers check it. The pages are prepared after the show
// has started and before the first one is entered. Missing pages are passed over.
void CVDPresentationGraphicsView::beginShow(IDocument *document)
{
    m_document = document;
    document->prepareShow();
    document->startShow();
    for (int i = 0; i < document->getPageCount(); ++i) {
        if (IVdPage *page = document->getPage(i))
            page->preparePage();
    }
}

void CVDPresentationGraphicsView::playPages(int first, int last)
{
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    beginShow(document);
    m_firstPage = first;
    m_lastPage = last;
    m_finishLabel->hide();
    // Set one before the first page so that nextPage() does the entering: with first = 0 it leaves
    // page -1 and shows page 0.
    m_currentPage = first - 1;
    nextPage();
    showPromptBriefly();
}

// Range and flip time can come from the settings: play range 0 replaces the arguments by the whole
// document, so ten pages give 0 to 9. Flip mode 1 turns pages by timer.
void CVDPresentationGraphicsView::startPages(int first, int last, bool record)
{
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    m_recording = record;
    // Cleared only for a new recording, so an unrecorded show keeps the records of the last one.
    if (record)
        m_pageRecords.clear();
    beginShow(document);
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (setting->playRange() == 0) {
        first = 0;
        last = document->getPageCount() - 1;
    }
    m_firstPage = first;
    m_lastPage = last;
    m_flipMode = setting->playMode();
    if (m_flipMode == 1) {
        switch (setting->autoplayType()) {
        case 0:
            m_flipTimer->setInterval(kDefaultFlipMs);
    // A show's pages keep their time to the millisecond, not within 5 %.
    m_flipTimer->setTimerType(Qt::PreciseTimer);
            break;
        case 1:
            m_flipTimer->setInterval(kLongFlipMs);
            break;
        default:
            // The setting is in seconds and the timer in milliseconds: 7 becomes 7000.
            m_flipTimer->setInterval(setting->customizedSec() * 1000);
            break;
        }
        m_flipTimer->start();
    }
    m_finishLabel->hide();
    m_currentPage = first - 1;
    nextPage();
    if (m_recording) {
        // The prompt stays off the screen during a recording, including one left over from an
        // earlier show.
        m_promptTimer->stop();
        m_promptBox->hide();
    } else {
        showPromptBriefly();
    }
}

// Starting the timer again while the prompt is up gives it the full time anew.
void CVDPresentationGraphicsView::showPromptBriefly()
{
    m_promptBox->show();
    m_promptTimer->start();
}

// The page is entered before its scene is taken and fitted. For a missing page the result is false
// and the scene on screen stays.
bool CVDPresentationGraphicsView::showPage(int index, bool forward)
{
    IVdPage *page = m_document ? m_document->getPage(index) : nullptr;
    if (!page)
        return false;
    page->enterPage(forward);
    setScene(page->getScene());
    fitPage(page);
    return true;
}

void CVDPresentationGraphicsView::fitPage(IVdPage *page)
{
    if (!page)
        return;
    const QSizeF size = page->getPageSize();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The smaller ratio lets the whole page fit: a 1280 x 960 page in a 1920 x 1080 view gets
    // min(1.125, 1.5) = 1.125 and is 1440 x 1080, with black at the sides.
    const qreal scale = qMin(height() / size.height(), width() / size.width());
    const QTransform kept = transform();
    // Without the reset the new scale would multiply the old one on each page change and resize.
    resetTransform();
    translate(kept.dx(), kept.dy());
    this->scale(scale, scale);
    // The page's scene reaches beyond the page: its middle goes to the middle of the screen.
    centerOn(QRectF(QPointF(0, 0), size).center());
}

qint32 CVDPresentationGraphicsView::elapsed() const { return qint32(m_clock() - m_clockStart); }

// The first record sets the zero of the clock, so a show may read {0, 0}, {5000, 1}, {9000, -1}:
// page 1 came after five seconds and the show ended after nine.
void CVDPresentationGraphicsView::record(int page)
{
    if (m_pageRecords.isEmpty()) {
        m_clockStart = m_clock();
        m_pageRecords.append({0, page});
        return;
    }
    m_pageRecords.append({elapsed(), page});
}

// Within the range it turns the page. After the last page the first call brings the end screen and
// the next one finishes the show; without a document it does not turn a page either.
void CVDPresentationGraphicsView::nextPage()
{
    if (m_currentPage < m_lastPage && m_document) {
        m_document->leavePage(m_currentPage);
        ++m_currentPage;
        showPage(m_currentPage, true);
        // Starting a running timer restarts it, so a page turned by hand also gets its full
        // interval.
        if (m_flipMode == 1)
            m_flipTimer->start();
        if (m_recording)
            record(m_currentPage);
        return;
    }
    m_flipTimer->stop();
    // Counted on beyond the last page so that previousPage() can return from the end screen: with
    // last = 9 it becomes 10, and one step back shows 9.
    ++m_currentPage;
    if (m_recording) {
        record(-1);
        if (scene())
            setScene(nullptr);
    } else if (scene()) {
        // The missing scene is the mark that this is the end screen; the next call then falls
        // through to finishShow().
        setScene(nullptr);
        viewport()->update();
        m_finishLabel->show();
        return;
    }
    finishShow();
}

void CVDPresentationGraphicsView::previousPage()
{
    if (m_currentPage <= 0 || !m_document)
        return;
    // Going back halts the automatic turning; in flip mode 1 the next nextPage() within the range
    // starts it again.
    if (m_flipTimer->isActive())
        m_flipTimer->stop();
    // Read before showPage() sets a scene, after which the end screen could no longer be told.
    const bool leavingEndScreen = !scene();
    if (leavingEndScreen)
        m_finishLabel->hide();
    m_document->leavePage(m_currentPage);
    --m_currentPage;
    showPage(m_currentPage, false);
    if (m_recording)
        record(m_currentPage);
    if (leavingEndScreen)
        viewport()->update();
}

// The state is cleared before the signal, so a slot that starts a new show does not have it
// overwritten afterwards.
void CVDPresentationGraphicsView::finishShow()
{
    if (m_document)
        m_document->endShow();
    m_document = nullptr;
    m_currentPage = -1;
    emit presentationFinish();
}

void CVDPresentationGraphicsView::onAutoFlipTimeout() { nextPage(); }

// A press on a sound object plays it and marks the click as used, so its release does not turn the
// page. Items come topmost first, and the search ends at the first sound.
void CVDPresentationGraphicsView::mousePressEvent(QMouseEvent *event)
{
    m_clickValid = true;
    const QList<QGraphicsItem *> under = items(event->pos());
    for (QGraphicsItem *item : under) {
        CVDRootObject *object = m_framework ? m_framework->objectForItem(item) : nullptr;
        if (!object || object->GetType() != ObjectType::Sound)
            continue;
        // SetAttribute() takes its value from a stream, so the bool is written to a buffer and
        // read back from it.
        QByteArray start;
        QDataStream out(&start, QIODevice::WriteOnly);
        out << true;
        QDataStream in(start);
        object->SetAttribute(kSoundPlayAttribute, in, false);
        m_clickValid = false;
        break;
    }
    event->accept();
}

void CVDPresentationGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The used click is passed over once, and the flag is set again for the next one.
    if (!m_clickValid) {
        m_clickValid = true;
        return;
    }
    if (event->button() == Qt::LeftButton)
        nextPage();
    else if (event->button() == Qt::RightButton)
        previousPage();
}

// Qt sends press, release, double-click, release: the second press ends here, and its release
// still reaches mouseReleaseEvent().
void CVDPresentationGraphicsView::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

// Taken here so that the base class does not scroll the page out of place.
void CVDPresentationGraphicsView::wheelEvent(QWheelEvent *event) { event->accept(); }

void CVDPresentationGraphicsView::keyPressEvent(QKeyEvent *event)
{
    // Taken here, so that the dialog does not close on the press of Escape.
    event->accept();
}

void CVDPresentationGraphicsView::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape:
        // Stopped first, so that no flip arrives after the show has ended.
        m_flipTimer->stop();
        // The page on screen belongs in the recording too.
        if (m_recording && m_document && !m_pageRecords.isEmpty())
            m_pageRecords.append({elapsed(), -1});
        finishShow();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        nextPage();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        previousPage();
        break;
    default:
        break;
    }
}

void CVDPresentationGraphicsView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The label spans the full width and is centred in height: 48 pixels in a view of 1080 start
    // at 516.
    m_finishLabel->setGeometry(0, (height() - m_finishLabel->height()) / 2, width(), m_finishLabel->height());
    m_promptBox->move((width() - m_promptBox->width()) / 2, (height() - m_promptBox->height()) / 2);
    if (m_recording)
        m_promptBox->hide();
    // On the end screen the index lies beyond the last page shown; fitPage() returns at once if no
    // page exists there.
    if (m_currentPage >= 0 && m_document)
        fitPage(m_document->getPage(m_currentPage));
}
