/*
 * Matches and prints errors; a code counts only together with its domain, as two domains may share
 * a number.
 */
#include "FlickrError.h"

#include "FlickrKeys.h"

bool FlickrError::isServiceError(int serviceCode) const
{
    return domain == QLatin1String(kFlickrServiceErrorDomain) && code == serviceCode;
}

QString FlickrError::toString() const
{
    QString text = domain + QLatin1Char(' ') + QString::number(code);
    if (localizedDescription)
        text += QLatin1String(": ") + *localizedDescription;
    return text;
}
