#include "CStartPageDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

CStartPageDlg::CStartPageDlg(const QPixmap &pixmap)
    : QSplashScreen(pixmap)
    , infoLabel(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(infoLabel);
    infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CStartPageDlg::onCloseDialog() { close(); }

void CStartPageDlg::onSetInfo(const QString &strInfo)
{
    infoText = strInfo;
    infoLabel->setText(infoText);
    infoLabel->update();
    repaint();
    // The GUI thread is busy starting up between calls: show the text now.
    QCoreApplication::processEvents();
}
