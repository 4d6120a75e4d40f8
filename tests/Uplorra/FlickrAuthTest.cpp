/*
 * Checks request signing from the bottom up: the MD5 helpers against published digests, then the
 * signature that FlickrAuth builds from the shared secret, the API key and a call's parameters.
 * Most expected signatures are built by hand as one run of text and passed through md5HexHash, so
 * a failing digest test makes the signature results meaningless. The signing tests each make their
 * own FlickrAuth, so no credentials pass from one to another.
 */
#include <gtest/gtest.h>

#include "FlickrAuth.h"
#include "FlickrKeys.h"
#include "MD5Hash.h"

namespace {

TEST(MD5HashTest, DigestsMatchPublishedValues)
{
    struct Case {
        QByteArray input;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const Case& c : cases) {
        // The hex form must be lower case, since this comparison is exact.
        EXPECT_EQ(md5HexHash(c.input), QLatin1String(c.hex)) << c.input.constData();
        EXPECT_EQ(md5Hash(c.input), QByteArray::fromHex(c.hex));
    }
}

TEST(MD5HashTest, TextIsDigestedAsUTF8)
{
    const QString text = QStringLiteral("Ærø – 東京");
    EXPECT_EQ(md5HexHash(text), md5HexHash(text.toUtf8()));
    EXPECT_EQ(md5Hash(text).size(), 16);
}

TEST(FlickrAuthTest, SignatureOfTheCheckTokenCall)
{
    FlickrAuth auth(QStringLiteral("KEY"), QStringLiteral("s3cr3t"));
    auth.setAuthToken(QStringLiteral("TOK"));
    const FlickrParameters parameters{{QString::fromLatin1(kFlickrMethodParameter), QStringLiteral("flickr.auth.checkToken")},
                                      {QString::fromLatin1(kFlickrAuthTokenParameter), QStringLiteral("TOK")}};
    // "s3cr3t" "api_key" "KEY" "auth_token" "TOK" "method" "flickr.auth.checkToken", run together.
    EXPECT_EQ(auth.signatureForCall(parameters), QStringLiteral("00ef5a016a101ac0e45d670374bdc276"));

    // A caller that already supplies api_key gets the same signature: the key enters the signed
    // text once, not twice.
    FlickrParameters withKey = parameters;
    withKey.insert(QString::fromLatin1(kFlickrAPIKeyParameter), QStringLiteral("KEY"));
    EXPECT_EQ(auth.signatureForCall(withKey), auth.signatureForCall(parameters));
    EXPECT_EQ(parameters.size(), 2) << "the caller's parameters are not changed";
}

TEST(FlickrAuthTest, NamesAreOrderedWithoutRegardToCase)
{
    FlickrAuth auth(QStringLiteral("k"), QStringLiteral("S"));
    const FlickrParameters parameters{{QStringLiteral("Zeta"), QStringLiteral("1")}, {QStringLiteral("alpha"), QStringLiteral("2")},
                                      {QStringLiteral("Beta"), QStringLiteral("3")}};
    // Ignoring case gives alpha, api_key, Beta, Zeta. A plain byte order would put Beta and Zeta
    // first.
    EXPECT_EQ(auth.signatureForCall(parameters), md5HexHash(QStringLiteral("Salpha2api_keykBeta3Zeta1")));
}

TEST(FlickrAuthTest, ValuesAreSignedRawAndAsUTF8)
{
    FlickrAuth auth(QStringLiteral("k"), QStringLiteral("S"));
    const QString title = QStringLiteral("Café & bar=1%");
    // The space, &, = and % are digested unescaped; percent-encoding is left to the sending side.
    EXPECT_EQ(auth.signatureForCall({{QStringLiteral("title"), title}}), md5HexHash(QStringLiteral("Sapi_keyktitle") + title));
}

TEST(FlickrAuthTest, HoldsAndClearsTheUserCredentials)
{
    FlickrAuth auth(QStringLiteral("k"), QStringLiteral("S"));
    EXPECT_EQ(auth.APIKey(), QStringLiteral("k"));
    EXPECT_EQ(auth.sharedSecret(), QStringLiteral("S"));
    EXPECT_FALSE(auth.hasAuthToken());
    EXPECT_TRUE(auth.frob().isEmpty());
    EXPECT_TRUE(auth.nsid().isEmpty());
    auth.setAuthToken(QStringLiteral("t"));
    auth.setFrob(QStringLiteral("f"));
    auth.setNSID(QStringLiteral("n"));
    EXPECT_EQ(auth.authToken(), QStringLiteral("t"));
    EXPECT_EQ(auth.frob(), QStringLiteral("f"));
    EXPECT_EQ(auth.nsid(), QStringLiteral("n"));
    // Signing out has no call of its own here: an empty token counts as no token.
    auth.setAuthToken({});
    EXPECT_FALSE(auth.hasAuthToken());
}

}  // namespace
