#pragma once

#include <QStringList>
#include <QWidget>

class QQuickWidget;

// The main window: hosts the QML user interface and carries the methods QML calls.
class CVDMainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CVDMainWindow(QWidget *parent = nullptr);
    ~CVDMainWindow() override;

    // True when the interface language was not English at construction or the last change.
    Q_INVOKABLE bool isStandardVer() const { return !m_isEnglish; }

    bool isStartUpComplete() const { return m_startUpComplete; }
    void setStartUpComplete(bool complete) { m_startUpComplete = complete; }

    void processArguments(const QStringList &paths);
    void processSharedMemoryFiles();
    void openArgumentFiles(const QStringList &paths);
    void newDocument();
    void notifyUserOpenNewDocument();
    void adjustToolBarDialogPos();

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // The single-instance hand-over message (wParam 2000 or 2001).
    void onHandoverMessage(int wParam, int lParam);

signals:
    void menuFileOpenDocumet(const QString &path);
    void mainPageChanged(int page);
    void mainLayoutChanged(const QString &layout);
    void notifyUserOpenNewDocumentSignal();

private:
    QQuickWidget *m_mainView = nullptr;
    bool m_isEnglish = false;
    bool m_startUpComplete = false;
};
