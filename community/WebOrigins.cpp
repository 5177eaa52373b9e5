#include "WebOrigins.h"

#include "CVDAppSetting.h"

#include <QStringList>

namespace {

const QString LoopbackHost = QStringLiteral("127.0.0.1");

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("http") ? 80 : 443)
                  == b.port(b.scheme() == QLatin1String("http") ? 80 : 443);
}

bool isSecureOrLoopback(const QUrl &url)
{
    return url.scheme() == QLatin1String("https")
           || (url.scheme() == QLatin1String("http") && url.host() == LoopbackHost);
}

} // namespace

bool WebOrigins::isAllowed(const QUrl &url)
{
    if (!url.isValid() || !isSecureOrLoopback(url))
        return false;
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QStringList addresses{setting->getBackEndUrl(), setting->getAccountCenterUrl(), setting->getOrreryUrl(),
                                setting->getCloudPrintingUrl(), setting->getWeChatLoginHost()};
    for (const QString &address : addresses) {
        if (address.isEmpty())
            continue;
        const QUrl allowed = QUrl::fromUserInput(address);
        if (isSecureOrLoopback(allowed) && sameOrigin(url, allowed))
            return true;
    }
    return false;
}

bool WebOrigins::isBrowsable(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
