#pragma once
// MD5 digests (RFC 1321) of bytes and of text, as the service's request signatures need them.
#include <QByteArray>
#include <QString>

// The 16 digest bytes; empty only when the digest library fails (logged).
QByteArray md5Hash(const QByteArray& data);
// The digest as 32 lowercase hexadecimal digits, two per byte, in byte order.
QString md5HexHash(const QByteArray& data);
// The same over the text's UTF-8 bytes.
QByteArray md5Hash(const QString& text);
QString md5HexHash(const QString& text);
