#pragma once

#include <QSplashScreen>

class QLabel;

// The start page shown while the application starts, with one line of progress text.
class CStartPageDlg : public QSplashScreen
{
    Q_OBJECT
public:
    explicit CStartPageDlg(const QPixmap &pixmap = QPixmap());

    QString info() const { return infoText; }

private slots:
    void onCloseDialog();
    void onSetInfo(const QString &strInfo);

private:
    QLabel *infoLabel;
    QString infoText;
};
