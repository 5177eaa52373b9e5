#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class CPadController;
class QLabel;

// The shared AI painting on a second screen, filling it, with the user's name in a small
// label in the top-left corner when asked to. Follows every picture the pad controller
// shares; a lost screen closes it, and any change of the screens ends the multi-screen mode.
class CShareAIPaintDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CShareAIPaintDlg(CPadController *pad);
    ~CShareAIPaintDlg() override;

    void setShowUserName(bool bShowUserName);
    bool showUserName() const { return m_showUserName; }
    QString shareImagePath() const { return m_shareImagePath; }
    // The picture as last scaled for the screen.
    QImage currentImage() const { return m_currentImage; }
    QLabel *userNameLabel() const { return m_userNameLabel; }

    // Design size of the name label.
    static constexpr int NameLabelWidth = 284;
    static constexpr int NameLabelHeight = 50;

public slots:
    void onNotifyShareAIPainting(const QString &shareImagePath);
    // The screens were added or removed.
    void onScreensChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showImage(const QImage &image);

    CPadController *m_pad = nullptr;
    QString m_shareImagePath;
    int m_screenCount = 0;
    bool m_showUserName = false;
    QImage m_currentImage;
    QLabel *m_imageLabel = nullptr;
    QLabel *m_userNameLabel = nullptr;
};
