/*
 * Computes MD5 digests through OpenSSL's EVP interface. The byte overload of md5Hash does the
 * work, and the others convert text before it or the digest after it, so a failed digest comes out
 * of each as an empty result.
 */
#include "MD5Hash.h"

#include <openssl/evp.h>

#include <memory>

#include "foundation/Log.h"

QByteArray md5Hash(const QByteArray& data)
{
    // The smart pointer frees the context on the failure path as well.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data.constData(), static_cast<size_t>(data.size())) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        foundation::logMessage("MD5 digest failed");
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
}

QString md5HexHash(const QByteArray& data)
{
    // QByteArray::toHex writes lowercase digits, two per byte, in byte order ("%02x").
    return QString::fromLatin1(md5Hash(data).toHex());
}

QByteArray md5Hash(const QString& text)
{
    return md5Hash(text.toUtf8());
}

QString md5HexHash(const QString& text)
{
    return md5HexHash(text.toUtf8());
}
