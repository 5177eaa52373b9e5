#pragma once

#include <QGraphicsView>
#include <QList>

#include <functional>

class IDocument;
class IFramework;
class IVdPage;
class QLabel;
class QTimer;

// One page change of a recorded show: milliseconds since the first page came on screen,
// and the page index now on screen (-1: the show ended).
struct PageTimeRecord
{
    qint32 elapsed = 0;
    qint32 page = 0;

    bool operator==(const PageTimeRecord &other) const { return elapsed == other.elapsed && page == other.page; }
};

// The full-screen show of a document's pages on black: one page at a time, turned by
// keys (on release), mouse releases or the flip timer. A recorded show notes when each
// page came on screen.
class CVDPresentationGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;

    static constexpr int kDefaultFlipMs = 5000;
    static constexpr int kLongFlipMs = 10000;
    static constexpr int kPromptMs = 2000;

    explicit CVDPresentationGraphicsView(QWidget *parent = nullptr);

    // A show over first..last (inclusive, 0-based), not recorded.
    void playPages(int first, int last);
    // A show whose range and flip timer come from the settings.
    void startPages(int first, int last, bool record);
    void nextPage();
    void previousPage();
    void fitPage(IVdPage *page);

    int currentPage() const { return m_currentPage; }
    bool isRecording() const { return m_recording; }
    QList<PageTimeRecord> pageRecords() const { return m_pageRecords; }
    // Milliseconds of a monotonic clock; tests give their own.
    void setClock(Clock clock) { m_clock = std::move(clock); }

signals:
    void presentationFinish();

public slots:
    void onAutoFlipTimeout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void beginShow(IDocument *document);
    bool showPage(int index, bool forward);
    void record(int page);
    qint32 elapsed() const;
    void finishShow();
    void showPromptBriefly();

    IFramework *m_framework = nullptr;
    IDocument *m_document = nullptr;
    QLabel *m_finishLabel = nullptr;
    QTimer *m_flipTimer = nullptr;
    QWidget *m_promptBox = nullptr;
    QTimer *m_promptTimer = nullptr;
    int m_currentPage = -1;
    int m_firstPage = -1;
    int m_lastPage = -1;
    int m_flipMode = 0;
    bool m_clickValid = true;
    bool m_recording = false;
    Clock m_clock;
    qint64 m_clockStart = 0;
    QList<PageTimeRecord> m_pageRecords;
};
