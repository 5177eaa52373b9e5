/*
 * Shows the shared painting scaled to the dialog, with the user's name above it. The constructor
 * starts with a default picture from the skin folder; later pictures arrive through the pad
 * controller's signal. Each picture passes through scaledInto and then showImage, which keeps the
 * scaled copy that a resize works from. Screen changes are judged by comparing the new count with
 * the one last seen.
 */
#include "CShareAIPaintDlg.h"

#include "CPadController.h"
#include "CPeScreenManage.h"
#include "CVDAppSetting.h"
#include "PlatformPaths.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>

namespace {

const QString DefaultPicture = QStringLiteral("image_ai_painting_default.png");
const QString DialogStyle =
    QStringLiteral("QWidget{background-color:#363636;border-radius:0px;border-width:0px;border-color:#797979;}");
const QString NameStyle = QStringLiteral("QLabel{background-color:rgba(27,27,27,0.5);border-radius:6px;"
                                         "border:0px solid #9E9E9E;font-size:%1px;font-family:%2;color:#9E9E9E}");
constexpr int FirstImageWidth = 1920;
constexpr int FirstImageHeight = 1680;
constexpr int NameMargin = 10;
constexpr int NameDesignFontSize = 12;

// Fits the picture inside the size without distortion: 960x540 into 1920x1680 gives 1920x1080, as
// the width is the tighter limit. A null picture or an empty size gives a null image, which leaves
// the label blank.
QImage scaledInto(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

CShareAIPaintDlg::CShareAIPaintDlg(CPadController *pad)
    : m_pad(pad)
    , m_screenCount(CPeScreenManage::screens().size())
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(DialogStyle);

    m_imageLabel = new QLabel(this);
    m_imageLabel->setGeometry(0, 0, FirstImageWidth, FirstImageHeight);
    m_imageLabel->setAlignment(Qt::AlignCenter);
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    QString skin = PlatformPaths::toLocalPath(setting->getCommonSkinPath());
    // The file name is appended directly, so the folder needs its closing slash; an empty path is
    // left empty.
    if (!skin.isEmpty() && !skin.endsWith(QLatin1Char('/')))
        skin += QLatin1Char('/');
    showImage(scaledInto(QImage(skin + DefaultPicture), m_imageLabel->size()));

    m_userNameLabel = new QLabel(this);
    m_userNameLabel->setStyleSheet(NameStyle.arg(setting->getFontSize(NameDesignFontSize)).arg(setting->getFontFamily()));
    m_userNameLabel->setGeometry(NameMargin, NameMargin, NameLabelWidth, NameLabelHeight);
    // Siblings overlap here, and the name has to stay above the picture that fills the dialog.
    m_userNameLabel->raise();
    m_userNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString name = setting->getUserName();
    const QFontMetrics metrics(m_userNameLabel->font());
    m_userNameLabel->setText(metrics.horizontalAdvance(name) > NameLabelWidth
                                 ? metrics.elidedText(name, Qt::ElideRight, NameLabelWidth)
                                 : name);
    // Keeps the full name readable when the label shows it cut short with an ellipsis.
    m_userNameLabel->setToolTip(name);
    m_userNameLabel->setVisible(m_showUserName);

    if (m_pad)
        connect(m_pad, &CPadController::notifyShareAIPainting, this, &CShareAIPaintDlg::onNotifyShareAIPainting);
    // Screens come and go through the platform; the count decides what the change means.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Both signals lead to one slot, which works out from the count whether a screen came or
        // went.
        connect(app, &QGuiApplication::screenAdded, this, &CShareAIPaintDlg::onScreensChanged);
        connect(app, &QGuiApplication::screenRemoved, this, &CShareAIPaintDlg::onScreensChanged);
    }
    update();
}

CShareAIPaintDlg::~CShareAIPaintDlg()
{
    if (m_pad)
        disconnect(m_pad, &CPadController::notifyShareAIPainting, this, &CShareAIPaintDlg::onNotifyShareAIPainting);
}

void CShareAIPaintDlg::setShowUserName(bool bShowUserName)
{
    m_showUserName = bShowUserName;
    m_userNameLabel->setVisible(bShowUserName);
}

void CShareAIPaintDlg::onNotifyShareAIPainting(const QString &shareImagePath)
{
    m_shareImagePath = shareImagePath;
    // The label has its first size until the dialog is resized, and the dialog's size from then
    // on.
    showImage(scaledInto(QImage(shareImagePath), m_imageLabel->size()));
}

void CShareAIPaintDlg::onScreensChanged()
{
    const int count = CPeScreenManage::screens().size();
    // A signal that leaves the count as it was changes nothing, so the multi-screen mode stays on.
    if (count == m_screenCount)
        return;
    // Going from 2 screens to 1 closes the dialog; going from 2 to 3 leaves it open. Both end the
    // multi-screen mode below.
    if (count < m_screenCount)
        close();
    m_screenCount = count;
    if (m_pad)
        m_pad->setMultiScreenMode(false);
}

void CShareAIPaintDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The label is not in a layout, so it has to be fitted to the dialog by hand.
    m_imageLabel->setGeometry(rect());
    // The picture last shown, not the file: a resize never reads the disk.
    showImage(scaledInto(m_currentImage, size()));
}

void CShareAIPaintDlg::showImage(const QImage &image)
{
    m_currentImage = image;
    m_imageLabel->setPixmap(QPixmap::fromImage(image));
    update();
}
