/*
 * Masks a copy of the text, first by three patterns and then by the literal credentials, which
 * catches them in places the patterns do not describe.
 */
#include "FlickrLogRedactor.h"

#include <QRegularExpression>

#include "FlickrAuth.h"

namespace {
const QString kRedacted = QStringLiteral("[redacted]");
}

QString FlickrLogRedactor::redact(const QString& text, const FlickrAuth* auth)
{
    static const QRegularExpression queryValue(QStringLiteral("\\b(auth_token|api_sig|frob)=[^&\\s\"'<>]*"));
    // The value may not begin with a hyphen, so an empty value does not make the match swallow the
    // boundary line after it.
    static const QRegularExpression formValue(
        QStringLiteral("(name=\"(?:auth_token|api_sig|frob)\"\\s*)[^\\r\\n-][^\\r\\n]*"));
    static const QRegularExpression elementText(QStringLiteral("<(token|frob)(\\s[^>]*)?>[^<]*</\\1>"));

    QString result = text;
    result.replace(queryValue, QStringLiteral("\\1=") + kRedacted);
    result.replace(formValue, QStringLiteral("\\1") + kRedacted);
    result.replace(elementText, QStringLiteral("<\\1>") + kRedacted + QStringLiteral("</\\1>"));
    if (auth) {
        for (const QString& secret : {auth->authToken(), auth->frob(), auth->sharedSecret()}) {
            // An empty text would match at every position, and one or two characters would blot
            // out ordinary words.
            if (secret.size() >= 3)
                result.replace(secret, kRedacted);
        }
    }
    return result;
}
