#pragma once

#include <QWidget>

class WebView;

// A docked view of the partner web system. The window drives one when it exists; nothing
// creates it yet.
class CVDHomeOrrerySystem : public QWidget
{
    Q_OBJECT

public:
    explicit CVDHomeOrrerySystem(QWidget *parent = nullptr);

    void resizeView(int width, int height);
    void runJavaScript(const QString &script);

signals:
    void webLoadFinished();
    void webLoadState(bool loadDone);

public slots:
    void onLoadFinished(bool loadDone);

private:
    WebView *m_view = nullptr;
};
