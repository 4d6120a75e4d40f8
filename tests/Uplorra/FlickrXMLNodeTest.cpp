/*
 * Runs the XML reply parser, the log redactor and the upload body builder on literal inputs, with
 * no server involved. A reply enters through documentWithData, whose result is checked before it
 * is dereferenced and then queried by XPath or asked for the error it carries. Two error domains
 * stay apart: text that cannot be read reports kFlickrReplyErrorDomain, while a readable reply
 * announcing a failure reports kFlickrServiceErrorDomain. The tests share nothing but one constant
 * sample reply, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "FlickrAuth.h"
#include "FlickrKeys.h"
#include "FlickrLogRedactor.h"
#include "FlickrPost.h"
#include "FlickrXMLNode.h"
#include "LogCapture.h"

namespace {

// The second photoset has no children, so one sample serves both a title that is found and one
// that is absent. The first title holds an escaped ampersand, which has to come back decoded.
const QByteArray kAccount =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\"><user id=\"12@N01\" ispro=\"1\">"
    "<bandwidth maxkb=\"2048\" usedkb=\"512\" /><sets created=\"3\" remaining=\"lots\" /></user>"
    "<photosets><photoset id=\"5\"><title>Sea &amp; sky</title><description>x</description></photoset>"
    "<photoset id=\"6\" /></photosets></rsp>";

TEST(FlickrXMLNodeTest, ExtractsValuesByXPath)
{
    const auto document = FlickrXMLNode::documentWithData(kAccount);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->attributeStringValueForXPath(QStringLiteral("/rsp/user/bandwidth"), QStringLiteral("maxkb")), QStringLiteral("2048"));
    EXPECT_EQ(document->elementStringValueForXPath(QStringLiteral("/rsp/photosets/photoset/title")), QStringLiteral("Sea & sky"));
    const QList<FlickrXMLNode> sets = document->elementsForXPath(QStringLiteral("/rsp/photosets/photoset"));
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[1].attribute(QStringLiteral("id")), QStringLiteral("6"));
    // Without a leading slash the path is relative to the node. Photoset 6 has no title of its
    // own, and the title of photoset 5 must not be returned in its place.
    EXPECT_FALSE(sets[1].elementStringValueForXPath(QStringLiteral("title")));
    EXPECT_FALSE(document->hasFlickrError());
}

TEST(FlickrXMLNodeTest, WhatAnXPathDoesNotFindIsAbsent)
{
    const auto document = FlickrXMLNode::documentWithData(kAccount);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->elementForXPath(QStringLiteral("/rsp/nothing")));
    EXPECT_FALSE(document->elementStringValueForXPath(QStringLiteral("/rsp/nothing")));
    EXPECT_FALSE(document->attributeStringValueForXPath(QStringLiteral("/rsp/user"), QStringLiteral("nothing")));
    // A default-constructed node has no document behind it, and a query on it still has to give an
    // absent result.
    EXPECT_FALSE(FlickrXMLNode().elementForXPath(QStringLiteral("/rsp")));

    // Capturing starts after the plain misses above, so the count of one below belongs to the
    // malformed expression alone.
    testsupport::LogCapture log;
    EXPECT_FALSE(document->elementStringValueForXPath(QStringLiteral("/rsp/[[")));
    ASSERT_EQ(log.captured().size(), 1);
    EXPECT_TRUE(log.captured().first().startsWith(QStringLiteral("Caught XPathException: ")));
}

TEST(FlickrXMLNodeTest, OnlyWellFormedDocumentsWithoutDeclarationsAreRead)
{
    // The unclosed root and the pair of roots are ill-formed XML. The last two entries are refused
    // for their DOCTYPE: the final one declares its entity before using it and would otherwise
    // parse.
    const char* refused[] = {
        "",
        "   ",
        "not xml",
        "<rsp stat=\"ok\">",
        "<rsp/><rsp/>",
        "<!DOCTYPE rsp SYSTEM \"file:///etc/passwd\"><rsp stat=\"ok\" />",
        "<!DOCTYPE rsp [<!ENTITY e \"x\">]><rsp stat=\"ok\">&e;</rsp>",
    };
    for (const char* data : refused) {
        // Made anew for each entry, so a domain set by an earlier refusal cannot satisfy the
        // check.
        FlickrError error;
        EXPECT_FALSE(FlickrXMLNode::documentWithData(QByteArray(data), &error)) << data;
        EXPECT_EQ(error.domain, QLatin1String(kFlickrReplyErrorDomain)) << data;
    }
}

TEST(FlickrXMLNodeTest, AnErrorReplyGivesTheServiceCodeAndMessage)
{
    // Either sign is enough for an error: stat="fail" with no err element, or an err element with
    // no stat. A missing or non-numeric code such as "x" gives 0. A null message here means the
    // description must be absent, not empty.
    const struct {
        const char* data;
        bool isError;
        int code;
        const char* message;
    } cases[] = {
        {"<rsp stat=\"ok\" />", false, 0, nullptr},
        {"<rsp stat=\"fail\"><err code=\"98\" msg=\"Invalid auth token\" /></rsp>", true, 98, "Invalid auth token"},
        {"<rsp stat=\"fail\" />", true, 0, nullptr},
        {"<rsp><err code=\"x\" /></rsp>", true, 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto document = FlickrXMLNode::documentWithData(QByteArray(c.data));
        ASSERT_TRUE(document) << c.data;
        FlickrError error;
        EXPECT_EQ(document->hasFlickrError(&error), c.isError) << c.data;
        if (!c.isError)
            continue;
        EXPECT_EQ(error.domain, QLatin1String(kFlickrServiceErrorDomain));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription.has_value(), c.message != nullptr);
        // Dereferencing an empty optional is undefined, so the text is compared only in rows that
        // expect one.
        if (c.message) {
            EXPECT_EQ(*error.localizedDescription, QLatin1String(c.message));
        }
    }
}

TEST(FlickrLogRedactorTest, CredentialsAreReplaced)
{
    FlickrAuth auth(QStringLiteral("KEY"), QStringLiteral("s3cr3t"));
    auth.setAuthToken(QStringLiteral("tok-777"));
    // Values such as abc and 0f are unknown to auth and are found by their parameter, element or
    // form field name. The row with tok-777 and s3cr3t has no such names, so there the values held
    // by auth are matched. The api_key stays readable throughout.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://h/services/rest/?api_key=KEY&auth_token=abc&api_sig=0f&method=m",
         "http://h/services/rest/?api_key=KEY&auth_token=[redacted]&api_sig=[redacted]&method=m"},
        {"/services/auth/?api_key=KEY&perms=write&frob=12-34&api_sig=99", "/services/auth/?api_key=KEY&perms=write&frob=[redacted]&api_sig=[redacted]"},
        {"<auth><token>45-67</token><frob>1</frob></auth>", "<auth><token>[redacted]</token><frob>[redacted]</frob></auth>"},
        {"name=\"auth_token\"\r\n\r\nsecret-value\r\n--b", "name=\"auth_token\"\r\n\r\n[redacted]\r\n--b"},
        {"error with tok-777 and s3cr3t", "error with [redacted] and [redacted]"},
        {"nothing to hide", "nothing to hide"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlickrLogRedactor::redact(QString::fromLatin1(c.in), &auth), QLatin1String(c.out)) << c.in;
}

TEST(FlickrPostTest, ThePhotoIsLabelledByItsData)
{
    // Lengths are given explicitly because both TIFF headers contain a zero byte, at which a plain
    // C string conversion would stop.
    const QByteArray png("\x89PNG\r\n\x1a\n....", 12);
    const QByteArray tiffLittle("II*\0....", 8);
    const QByteArray tiffBig("MM\0*....", 8);
    const QByteArray jpeg("\xff\xd8\xff\xe1....", 8);
    const QByteArray unknown("????");
    // Recognised leading bytes win over the name, so PNG data called a.jpg is image/png. Only
    // unknown data falls back to the extension, ignoring case, and a name without one gives
    // image/jpeg.
    const struct {
        QByteArray data;
        const char* name;
        const char* type;
    } cases[] = {
        {png, "a.png", "image/png"},          {png, "a.PNG", "image/png"},           {png, "a.jpg", "image/png"},
        {tiffLittle, "a.tiff", "image/tiff"}, {tiffBig, "a.tif", "image/tiff"},      {jpeg, "a.png", "image/jpeg"},
        {unknown, "a.Png", "image/png"},      {unknown, "a.TIFF", "image/tiff"},     {unknown, "a.jpeg", "image/jpeg"},
        {unknown, "noextension", "image/jpeg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlickrPost::contentTypeForPhoto(c.data, QString::fromLatin1(c.name)), QLatin1String(c.type)) << c.name;
}

TEST(FlickrPostTest, ABodyWithoutParametersOrPhotoStillSigns)
{
    FlickrAuth auth(QStringLiteral("KEY"), QStringLiteral("s3cr3t"));
    FlickrPost post("B0UNDARY");
    ASSERT_TRUE(post.appendFlickrFormDataWithAuth(auth, {}, true));
    // Each part opens with two dashes and the boundary, and api_key comes first. The closing
    // delimiter adds two more dashes and ends the body with no line break after it.
    EXPECT_TRUE(post.data().startsWith("--B0UNDARY\r\nContent-Disposition: form-data; name=\"api_key\"\r\n\r\nKEY\r\n"));
    EXPECT_TRUE(post.data().endsWith("\r\n--B0UNDARY--"));
    // No token was set on auth, so the field has to be left out entirely rather than sent empty.
    EXPECT_FALSE(post.data().contains("auth_token"));
    EXPECT_NE(FlickrPost::randomBoundary(), FlickrPost::randomBoundary());
}

}  // namespace
