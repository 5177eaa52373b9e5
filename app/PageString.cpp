/*
 * Joins the pairs in their given order; a repeated key is repeated, and no pairs give an empty
 * string.
 */
#include "PageString.h"

#include <QUrl>

QString encodePageString(const PageParams &params)
{
    QString text;
    for (const auto &param : params) {
        if (!text.isEmpty())
            text += QLatin1Char('&');
        text += param.first + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(param.second));
    }
    return text;
}
