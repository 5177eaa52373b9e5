#pragma once

#include <QDialog>
#include <QRect>

class QLabel;
class QMouseEvent;
class QPushButton;
class WebView;

// The frameless frame both web dialogs share: a dark panel, a title across the top, a close
// button at the right and the web view below. The view is made on the first load so that a
// dialog that never loads a page never starts the web engine.
class WebDialogFrame : public QDialog
{
    Q_OBJECT

public:
    // The two dialogs' rows of the frame table: the partner-style one's background is two
    // pixels larger than the plain one's.
    enum class Kind { Plain, Partner };

    WebDialogFrame(Kind kind, int width, int height, const QString &businessId, bool dragEnabled);
    ~WebDialogFrame() override;

    void setTitle(const QString &text);
    QString title() const;
    void setParentGeometry(int x, int y, int width, int height);
    bool isDragEnabled() const { return m_dragEnabled; }
    QRect ownerRect() const { return m_ownerRect; }
    QString businessId() const { return m_businessId; }
    WebView *webView() const { return m_webView; }

public slots:
    virtual void onButtonClose() = 0;

protected:
    // What exec() answers when the person closed the dialog.
    static constexpr int kDialogResultClosed = 2;

    // Dragging by the title band, kept inside the owner rectangle.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The view's rectangle in the frame, as each dialog lays it out.
    virtual QRect viewGeometry(int innerWidth, int innerHeight, double scale) const = 0;
    // Null when the web engine's plug-in is missing.
    WebView *ensureWebView();

private:
    QLabel *m_title = nullptr;
    QPushButton *m_closeButton = nullptr;
    WebView *m_webView = nullptr;
    QRect m_ownerRect;
    QString m_businessId;
    QPoint m_pressPosition;
    QPoint m_windowPosition;
    bool m_dragEnabled = false;
    bool m_dragging = false;
    int m_width = 0;
    int m_height = 0;
};
