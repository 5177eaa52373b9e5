/*
 * Answers the calls web pages make into the application and passes their results to the host
 * dialog, m_host, which may be absent. Pages send JSON text, read by readObject(), and get compact
 * JSON back, with pictures and files as base64 data addresses. Printing takes two steps:
 * getPrintInfo() loads the file and getPrintFile() then hands it out in packets. A partner
 * download starts in getOrrerySystemDataJson(), is guarded by a watchdog, ends in onFinished() and
 * reaches the host through openDownloadedResource(). The state of that download lives in members,
 * so one runs at a time.
 */
#include "BridgeJS.h"

#include "IBridgeHost.h"
#include "NetworkAccess.h"
#include "WebOrigins.h"

#include "CPadController.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "FileUtil.h"
#include "ImageUtil.h"
#include "Log.h"
#include "WriteFailure.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace {

const QString DataUrlMarker = QStringLiteral("base64,");
const QString InputHome = QStringLiteral("home");
const QString InputResources = QStringLiteral("resources");
const QString OnlineTemplate = QStringLiteral("online_template");
const QString ImageObject = QStringLiteral("image");

// Canvas pictures handed to pages; any larger text than this is no picture of ours.
constexpr qint64 LargestPictureText = qint64(256) * 1024 * 1024;
constexpr int ArtPenDocWidth = 1280;
constexpr int ArtPenDocHeight = 720;
constexpr int ArtPenDocRatio = 300;

enum class ResourceKind { Document, ArtPen, Eps, Other };

ResourceKind kindOf(const QString &path)
{
    // Case-sensitive on purpose: the partner's own files use these lower-case suffixes.
    for (const char *suffix : {".pnd", ".pvd", ".pnt", ".pvt"}) {
        // "a.PND" therefore does not count as a document: it falls through to Other and is handled
        // as a plain picture.
        if (path.endsWith(QLatin1String(suffix)))
            return ResourceKind::Document;
    }
    if (path.endsWith(QLatin1String(".bie")))
        return ResourceKind::ArtPen;
    if (path.endsWith(QLatin1String(".eps")))
        return ResourceKind::Eps;
    return ResourceKind::Other;
}

QString compactJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

QString tempCacheFolder()
{
    return CVDAppSetting::GetInstance()->getTempCachePath(false);
}

// A null image or a failed encoding leaves the array empty.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString pngDataUrl(const QImage &image)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes(image).toBase64());
}

void logRefused(const char *slot, const QString &why)
{
    // Page texts may carry tokens or whole files: never their content.
    writeLog(QStringLiteral("bridge %1: %2").arg(QLatin1String(slot), why));
}

} // namespace

BridgeJS::BridgeJS()
{
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &BridgeJS::onTimeout);
    connect(this, &BridgeJS::contentChanged, this, &BridgeJS::MystringChanged);
}

BridgeJS::~BridgeJS() = default;

BridgeJS *BridgeJS::GetInstance()
{
    // Lives to the end of the process, as the channels of all dialogs share it.
    static BridgeJS *bridge = new BridgeJS;
    return bridge;
}

void BridgeJS::setContent(const QString &value)
{
    // Setting the same text again emits nothing, so a page that writes back what it has just
    // received starts no endless exchange.
    if (m_content == value)
        return;
    m_content = value;
    emit contentChanged(value);
}

// The object is overwritten in either case and is empty on failure, so a caller that carries on
// finds every key missing. Valid JSON that is an array is refused too.
bool BridgeJS::readObject(const QString &text, QJsonObject *object)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    *object = document.object();
    return document.isObject();
}

bool BridgeJS::dataUrlBytes(const QString &value, QByteArray *bytes)
{
    const int marker = value.indexOf(DataUrlMarker);
    if (marker < 0)
        return false;
    // A view into value, which spares a copy of a text that may be very large.
    const QStringRef encoded = value.midRef(marker + DataUrlMarker.size());
    // The limit counts encoded characters: 256 Mi of them decode to at most 192 MiB.
    if (encoded.size() > LargestPictureText)
        return false;
    // Strict decoding: a character outside the alphabet refuses the whole text instead of being
    // skipped, and the caller's array stays untouched.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    *bytes = decoded.decoded;
    return true;
}

QString BridgeJS::downloadFileName(const QUrl &url)
{
    static const QRegularExpression suffixPattern(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    // The whole address is hashed, query included, so the same address gives the same name and a
    // file fetched earlier is found again.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
    // Taken from the path alone, so a query never ends up in the name. "x.pnt" gives the hash plus
    // ".pnt", while an eight-letter suffix is dropped. kindOf() later goes by this suffix.
    const QString suffix = QFileInfo(url.path()).suffix();
    return suffixPattern.match(suffix).hasMatch() ? hash + QLatin1Char('.') + suffix : hash;
}

void BridgeJS::MystringChanged(const QString &) {}
void BridgeJS::upMyUserInfo() {}
void BridgeJS::getJsonData(const QString &) {}
void BridgeJS::displayLoadAnimation(bool) {}

void BridgeJS::autoLogin(const QString &jsonUserInfo)
{
    QJsonObject record;
    if (!readObject(jsonUserInfo, &record))
        logRefused("autoLogin", QStringLiteral("String NULL (%1 characters)").arg(jsonUserInfo.size()));
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // Only string values are stored; a missing key or a number leaves the setting as it was.
    const auto take = [&record](const char *key, auto store) {
        const QJsonValue value = record.value(QLatin1String(key));
        if (value.isString())
            store(value.toString());
    };
    take("headimgurl", [setting](const QString &v) { setting->setUserAvatar(v); });
    take("nickName", [setting](const QString &v) { setting->setUserName(v); });
    take("account", [setting](const QString &v) { setting->setAccountNo(v); });
    take("createTime", [setting](const QString &v) { setting->setRegisterTime(v); });
    take("token", [setting](const QString &v) { setting->setUserToken(v); });
    setting->setUserLogon(true);
}

void BridgeJS::pcAutoLoginDialog()
{
    if (!m_host)
        return;
    // A user already logged on skips the login and goes straight to the partner page.
    if (CVDAppSetting::GetInstance()->getUserLogon()) {
        m_host->loginPartnerPage();
        return;
    }
    const QString input = m_host->inputType();
    if (input == InputHome) {
        m_host->showLoginDialog(QString());
    } else if (input == InputResources) {
        // The login page brings the partner dialog back when it closes.
        m_host->hidePartnerDialog();
        m_host->showLoginDialog(QStringLiteral("inputType=resources"));
    }
}

void BridgeJS::onWeChartLogin(const QString &jsonUserInfo)
{
    if (m_host)
        m_host->weChatLoginResult(jsonUserInfo);
}

void BridgeJS::popupUrlWindow(const QString &strUrl)
{
    if (strUrl.isEmpty())
        return;
    const QUrl url(strUrl, QUrl::TolerantMode);
    // openUrl() would hand other schemes, such as file:, to whatever program the desktop has for
    // them, so they are stopped here.
    if (!WebOrigins::isBrowsable(url)) {
        logRefused("popupUrlWindow", QStringLiteral("not an http or https address"));
        return;
    }
    QDesktopServices::openUrl(url);
}

QString BridgeJS::getUserToken()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // A token still stored after the user has logged off is not given out.
    return setting->getUserLogon() ? setting->getUserToken() : QString();
}

QImageEx BridgeJS::getDocToImage()
{
    return m_host ? QImageEx(m_host->pageImage()) : QImageEx();
}

QImageEx BridgeJS::getSelectedObjsImage()
{
    if (!m_host)
        return QImageEx();
    // Exactly one selected object gives its own picture; with none or several the whole page is
    // taken.
    QImage image = m_host->selectedObjectCount() == 1 ? m_host->selectedObjectImage() : m_host->pageImage();
    // The longer side is brought down to the limit and the other follows: twice the limit by the
    // limit becomes the limit by half of it. Smaller pictures are never enlarged.
    if (!image.isNull() && (image.width() > LargestCanvasImage || image.height() > LargestCanvasImage))
        image = image.scaled(LargestCanvasImage, LargestCanvasImage, Qt::KeepAspectRatio, Qt::FastTransformation);
    return QImageEx(image);
}

QString BridgeJS::getCanvasInfo(const QString &strData)
{
    QVariantMap result;
    if (!m_host)
        return compactJson(result);
    // "all" asks for both the size and the picture. A word that matches nothing leaves the map
    // empty and the page gets "{}".
    const bool size = strData == QLatin1String("size") || strData == QLatin1String("all");
    const bool image = strData == QLatin1String("image") || strData == QLatin1String("all");
    if (size) {
        const QSizeF canvas = m_host->canvasSize();
        result.insert(QStringLiteral("width"), canvas.width());
        result.insert(QStringLiteral("height"), canvas.height());
    }
    if (image) {
        const QImage picture = getSelectedObjsImage();
        if (!picture.isNull()) {
            result.insert(QStringLiteral("imageWidth"), picture.width());
            result.insert(QStringLiteral("imageHeight"), picture.height());
            result.insert(QStringLiteral("url"), pngDataUrl(picture));
        }
    }
    // Unlike "image", this gives the whole page even when an object is selected, at its full size
    // and without width or height.
    if (strData == QLatin1String("activitie")) {
        const QImage picture = getDocToImage();
        if (!picture.isNull())
            result.insert(QStringLiteral("url"), pngDataUrl(picture));
    }
    return compactJson(result);
}

void BridgeJS::getAiCloudSpaceJsonData(const QString &jsonData)
{
    QJsonObject data;
    QByteArray bytes;
    if (!readObject(jsonData, &data) || !dataUrlBytes(data.value(QStringLiteral("aiImage")).toString(), &bytes)) {
        logRefused("getAiCloudSpaceJsonData", QStringLiteral("no picture"));
        return;
    }
    // The bytes are decoded before anything is saved, so the file written below is a fresh PNG and
    // not the data the page sent.
    const QImage image = decodeImageBounded(bytes, nullptr, QStringLiteral("cloud space"));
    if (image.isNull()) {
        logRefused("getAiCloudSpaceJsonData", QStringLiteral("the data is no picture"));
        return;
    }
    const QString folder = tempCacheFolder();
    QDir().mkpath(folder);
    QString path;
    // Takes the first free number, so earlier pictures stay: with AI_0 and AI_1 present the new
    // one is AI_2, and a gap left by a deleted file is filled again.
    for (int n = 0;; ++n) {
        path = QDir(folder).filePath(QStringLiteral("AI_%1.png").arg(n));
        if (!QFileInfo::exists(path))
            break;
    }
    if (!image.save(path)) {
        logRefused("getAiCloudSpaceJsonData", QStringLiteral("the picture could not be saved"));
        return;
    }
    // The success message is shown only when the host has really loaded the picture.
    if (m_host && m_host->loadImage(path, ImageObject, QString())) {
        CVDTranslator *tr = CVDTranslator::GetInstance();
        m_host->showInfo(tr->getString(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                         tr->getString(QStringLiteral("IDS_IMAGE_INPUT_DONE"),
                                       QStringLiteral("The image has been successfully imported into the "
                                                      "Tesmir image canvas.")));
    }
}

void BridgeJS::getOpenCloudSpaceData(const QString &jsonData)
{
    QJsonObject data;
    if (!readObject(jsonData, &data)) {
        logRefused("getOpenCloudSpaceData", QStringLiteral("String NULL"));
        if (m_host)
            m_host->setCloudSpaceAnimation(false);
        return;
    }
    // The page shows its animation until the document arrives.
    if (!data.contains(QStringLiteral("base64")))
        return;
    QString path;
    QByteArray bytes;
    if (!CPadController::cloudSpaceFile(jsonData, tempCacheFolder(), &path, &bytes)) {
        if (m_host)
            m_host->setCloudSpaceAnimation(false);
        return;
    }
    QDir().mkpath(tempCacheFolder());
    QSaveFile file(path);
    // The order matters: the commit is reached only after every byte was written. Otherwise
    // QSaveFile drops its temporary file and an older document of that name stays intact.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && WriteFailure::commit(file);
    // Ended before the result is looked at, so that a failed write does not leave the page
    // animating.
    if (m_host)
        m_host->setCloudSpaceAnimation(false);
    if (!written) {
        logRefused("getOpenCloudSpaceData", QStringLiteral("文件打开错误"));
        return;
    }
    if (!m_host)
        return;
    m_host->setCloudSpaceShown(false);
    m_host->closeAigcPreviewSoon();
    m_host->openDocument(path, false, true, true, 0, QString());
}

QString BridgeJS::upFileCloudSpace()
{
    if (!m_host)
        return QString();
    // Label 0 sends the open canvas and label 1 the AI file at the host's upload path; any other
    // label gives an empty text.
    switch (m_host->cloudSpaceOpenLabel()) {
    case 0:
        return upDocViewCloudSpace();
    case 1:
        return upAigcFileCloudSpace(m_host->cloudSpaceUploadPath());
    default:
        return QString();
    }
}

QString BridgeJS::fileRecord(const QString &path, const char *mimeType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file" << path;
        return QString();
    }
    const QByteArray bytes = file.readAll();
    // The size is that of the file, not of the text: a file of 3 bytes reports 3 while its base64
    // takes 4 characters. The whole file is held in memory for this.
    return compactJson({{QStringLiteral("name"), QFileInfo(path).fileName()},
                        {QStringLiteral("size"), qint64(bytes.size())},
                        {QStringLiteral("url"), QStringLiteral("data:%1;base64,").arg(QLatin1String(mimeType))
                                                    + QString::fromLatin1(bytes.toBase64())}});
}

QString BridgeJS::upDocViewCloudSpace()
{
    if (!m_host)
        return QStringLiteral("{}");
    const QImage page = m_host->pageImage();
    // The two failures look different to the page: no page image gives an empty text, a picture
    // that cannot be saved gives "{}".
    if (page.isNull())
        return QString();
    // The document's name becomes the file's: only a safe one.
    const QString name = safeFileName(m_host->docName());
    const QString folder = tempCacheFolder();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    QFile::remove(path);
    if (!page.save(path, "PNG"))
        return QStringLiteral("{}");
    const QString record = fileRecord(path, "image/png");
    // The record already carries the content, so the temporary file is no longer needed.
    QFile::remove(path);
    return record;
}

QString BridgeJS::upAigcFileCloudSpace(const QString &aigcFile)
{
    if (!m_host)
        return QStringLiteral("{}");
    // The page labels every AI file JPEG whatever its format.
    return fileRecord(aigcFile, "image/jpeg");
}

QString BridgeJS::getPrintInfo(const QString &channelcode)
{
    QJsonObject data;
    if (!readObject(channelcode, &data))
        logRefused("getPrintInfo", QStringLiteral("String NULL"));
    if (!m_host || data.value(QStringLiteral("channelcode")).toString() != QLatin1String(CloudPrintChannel))
        return QStringLiteral("{}");
    const QString path = m_host->createCloudPrintFile();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("{}");
    m_printFilePath = path;
    // The bytes are kept from here on, so all packets come from one state of the file.
    m_printBytes = file.readAll();
    // Clears the packets of the previous print; without this getPrintFile() would go on serving
    // the old text.
    m_printText.clear();
    m_printTextMade = false;
    m_printPacketCount = 0;
    m_printLastPacketLength = 0;
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return compactJson({{QStringLiteral("filename"), QFileInfo(path).fileName()},
                        {QStringLiteral("filesize"), m_printBytes.size()},
                        {QStringLiteral("filetype"), QStringLiteral("png")},
                        {QStringLiteral("usenickname"), setting->getUserName()},
                        {QStringLiteral("useruionid"), QString::number(setting->getUserId())}});
}

QString BridgeJS::getPrintFile(const QString &jsonPacketIndex)
{
    QJsonObject data;
    if (!readObject(jsonPacketIndex, &data))
        logRefused("getPrintFile", QStringLiteral("String NULL"));
    // A missing or unreadable index becomes 0, which asks for the first packet.
    int index = data.value(QStringLiteral("PacketIndex")).toInt();
    // The text is encoded once, at the first packet asked for, and only while the print file still
    // exists. Until then the packet count is 0 and the answer carries no data.
    if (!m_printTextMade && !m_printFilePath.isEmpty() && QFileInfo::exists(m_printFilePath)) {
        m_printText = m_printBytes.toBase64();
        const int length = m_printText.size();
        // Rounds up, and the last packet takes the rest. If packets held 1000 characters, a text
        // of 2500 would make 3 with 500 in the last, and one of 2000 would make 2 with a full last
        // one.
        m_printPacketCount = (length + PrintPacketLength - 1) / PrintPacketLength;
        m_printLastPacketLength = length - (m_printPacketCount - 1) * PrintPacketLength;
        m_printTextMade = true;
    }
    QByteArray packet;
    if (index >= 0 && index < m_printPacketCount) {
        const int length = index == m_printPacketCount - 1 ? m_printLastPacketLength : PrintPacketLength;
        packet = m_printText.mid(index * PrintPacketLength, length);
        // The answer names the packet to ask for next: after the last of 3, index 2, it says 3,
        // which equals PackageNum. An index out of range comes back unchanged with empty data.
        ++index;
    }
    return compactJson({{QStringLiteral("PackageNum"), m_printPacketCount},
                        {QStringLiteral("PackageCurrIndex"), index},
                        {QStringLiteral("PackageData"), QString::fromLatin1(packet)}});
}

QString BridgeJS::checkPrintInfo(const QString &)
{
    return QStringLiteral("{\"code\":0,\"result\":\"test\"}");
}

// ---- Partner resource downloads --------------------------------------------------------

void BridgeJS::getOrrerySystemDataJson(const QString &jsonData)
{
    QJsonObject data;
    if (!readObject(jsonData, &data)) {
        logRefused("getOrrerySystemDataJson", QStringLiteral("String NULL"));
        return;
    }
    if (!data.contains(QStringLiteral("url")))
        return;
    // Kept in a member because the resource is opened later, from onFinished().
    m_classType = data.value(QStringLiteral("classtype")).toString();
    if (data.contains(QStringLiteral("sname")))
        m_displayName = data.value(QStringLiteral("sname")).toString();
    const QString address = data.value(QStringLiteral("url")).toString();
    if (address.isEmpty())
        return;
    const QUrl url(address);
    if (!WebOrigins::isBrowsable(url)) {
        logRefused("getOrrerySystemDataJson", QStringLiteral("not an http or https address"));
        return;
    }
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/");
    m_downloadPath = QDir(folder).filePath(downloadFileName(url));
    const QString input = m_host ? m_host->inputType() : QString();
    // A file under this name is complete, as it only gets there by a commit, so it is opened
    // without asking the network.
    if (QFileInfo(m_downloadPath).isFile()) {
        if (m_host)
            m_host->setDownloadPrompt(false, input);
        openDownloadedResource(m_downloadPath, m_classType, m_displayName);
        return;
    }
    // One download at a time: a new request ends the running one.
    releaseReply();
    QDir().mkpath(folder);
    // QSaveFile writes to a temporary file and gives it the final name on commit, so a broken
    // download never passes for a finished one in the check above.
    m_downloadFile = std::make_unique<QSaveFile>(m_downloadPath);
    if (!m_downloadFile->open(QIODevice::WriteOnly)) {
        m_downloadFile.reset();
        return;
    }
    m_watchdog.setInterval(m_watchdogMs);
    if (m_host)
        m_host->setDownloadPrompt(true, input);
    // A failure of the previous download would otherwise condemn this one.
    m_failed = false;
    QNetworkRequest request(url);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = NetworkAccess::get(request, NetworkAccess::Kind::Stream);
    // The download ends with the bridge.
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::finished, this, &BridgeJS::onFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &BridgeJS::onError);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &BridgeJS::onDownloadProgress);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &BridgeJS::onUploadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        // Data that still arrives after a failure is ignored.
        if (!m_reply || !m_downloadFile || m_failed)
            return;
        // The bytes waiting are counted before they are read, so the file does not pass the limit
        // here, whether or not the server declared a size.
        if (m_downloadFile->size() + m_reply->bytesAvailable() > LargestDownload) {
            writeLog(QStringLiteral("partner download refused: larger than %1 bytes").arg(LargestDownload));
            // Set before the abort, which emits finished: onFinished() may run inside abort() and
            // drop both file and reply, hence the return straight after it.
            m_failed = true;
            m_reply->abort();
            return;
        }
        // The result is not checked here because QSaveFile remembers a failed write and then
        // refuses the commit.
        m_downloadFile->write(m_reply->readAll());
    });
    m_watchdog.start();
}

void BridgeJS::onDownloadProgress(qint64, qint64)
{
    // Restarts the countdown, so the watchdog measures silence and not the length of the whole
    // download.
    m_watchdog.start();
}

void BridgeJS::onUploadProgress(qint64, qint64)
{
    m_watchdog.start();
}

void BridgeJS::onError(QNetworkReply::NetworkError)
{
    m_watchdog.stop();
    // Only noted here; finished follows an error, and onFinished() does the clean-up and the
    // warning.
    m_failed = true;
}

void BridgeJS::onTimeout()
{
    writeLog(QStringLiteral("CHttpItem::onTimeout is called"));
    m_watchdog.stop();
    // Set before the abort below, so that the onFinished() it triggers takes the failure branch.
    m_failed = true;
    // A stalled download ends here rather than whenever the network gives up.
    if (m_reply)
        m_reply->abort();
}

void BridgeJS::onFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    // A late signal of a reply that has been replaced must not end the current download. A direct
    // call has no sender and passes.
    if (reply && reply != m_reply)
        return;
    const QString input = m_host ? m_host->inputType() : QString();
    if (m_host)
        m_host->setDownloadPrompt(false, input);
    m_watchdog.stop();
    if (m_reply && m_reply->error() != QNetworkReply::NoError)
        m_failed = true;
    if (m_failed) {
        // Destroying the QSaveFile without a commit deletes its temporary file.
        m_downloadFile.reset();
        if (m_host) {
            CVDTranslator *tr = CVDTranslator::GetInstance();
            m_host->showWarning(
                tr->getString(QStringLiteral("IDS_MSGBOX_INFO_TITLE"), QStringLiteral("info")),
                tr->getString(QStringLiteral("IDS_TEXT_DOWNLOAD_FAILED"),
                              QStringLiteral("Download failed, please download again!")));
        }
    } else if (m_downloadFile) {
        // Fetches what arrived after the last readyRead; without it the end of the file could be
        // missing.
        if (m_reply)
            m_downloadFile->write(m_reply->readAll());
        const bool written = WriteFailure::commit(*m_downloadFile);
        m_downloadFile.reset();
        if (written) {
            // Released before the host takes over, so no finished download is still held while the
            // resource opens.
            releaseReply();
            openDownloadedResource(m_downloadPath, m_classType, m_displayName);
            return;
        }
    }
    releaseReply();
}

void BridgeJS::releaseReply()
{
    m_watchdog.stop();
    m_downloadFile.reset();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // The member is cleared and the signals are cut before the abort, so onFinished() does not run
    // for a download ended on purpose. Deletion is deferred because this may be called from within
    // a signal of the same reply.
    m_reply.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void BridgeJS::openDownloadedResource(const QString &path, const QString &classType, const QString &displayName)
{
    if (!m_host)
        return;
    const QString input = m_host->inputType();
    // The dialog's input type decides: from home the resource becomes a document of its own, from
    // resources it goes by class and suffix, and any other type opens nothing.
    if (input == InputHome) {
        openResourceAsDocument(path, displayName);
        return;
    }
    if (input != InputResources)
        return;
    // An online template is opened as a document here too, as from home.
    if (m_host->partnerClassType() == OnlineTemplate) {
        openResourceAsDocument(path, displayName);
    } else {
        switch (kindOf(path)) {
        case ResourceKind::Document:
            m_host->openResourceDocument(path, QString());
            break;
        case ResourceKind::ArtPen:
            m_host->createArtPenImages(path, displayName);
            break;
        case ResourceKind::Eps:
            m_host->hidePartnerDialog();
            // An EPS file is always loaded as an image object, whereas other files further down
            // keep the class type the page sent.
            m_host->loadImage(path, ImageObject, displayName);
            break;
        case ResourceKind::Other:
            m_host->loadImage(path, classType, displayName);
            break;
        }
    }
    m_host->hidePartnerDialog();
}

void BridgeJS::openResourceAsDocument(const QString &path, const QString &displayName)
{
    switch (kindOf(path)) {
    case ResourceKind::Document:
    case ResourceKind::Eps:
        m_host->openResourceDocument(path, displayName);
        break;
    case ResourceKind::ArtPen:
        // The art pen images need a document to go into, so a white one of 1280 by 720 is made
        // first; the order of these calls must stay.
        m_host->newDocumentWith({{QStringLiteral("docWidth"), ArtPenDocWidth},
                                 {QStringLiteral("docHeight"), ArtPenDocHeight},
                                 {QStringLiteral("docRatio"), ArtPenDocRatio},
                                 {QStringLiteral("docBgColor"), QStringLiteral("white")}});
        m_host->createArtPenImages(path, displayName);
        m_host->closeNewImage();
        break;
    case ResourceKind::Other:
        // A plain picture has no document format of its own, so it goes through openDocument() and
        // not openResourceDocument().
        m_host->openDocument(path, true, false, false, 1, displayName);
        m_host->closeNewImage();
        break;
    }
}
