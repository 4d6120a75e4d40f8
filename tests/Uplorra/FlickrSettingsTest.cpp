/*
 * Exercises the settings loader end to end: each test sets up a configuration file, environment
 * variables or both, loads them, and compares the resulting fields or expects an empty result. The
 * fixture gives each test its own temporary folder and clears the variables the loader could read,
 * so the outcome depends on what the test itself supplies. Tests of refusals start from input that
 * is otherwise acceptable and spoil one thing, and most of them also look at the captured log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FlickrSettings.h"
#include "LogCapture.h"
#include "ScopedEnvironment.h"

namespace {

// The authentication address ends in a slash while the other two do not, and the web address uses
// plain HTTP on 127.0.0.1. Both are deliberate inputs that the loader has to accept.
constexpr const char* kGoodFile =
    "# photo-sharing deployment\n"
    "APIBaseAddress = https://api.example.test\n"
    "AuthBaseAddress = https://auth.example.test/\n"
    "WebBaseAddress = http://127.0.0.1:8080\n"
    "ApplicationKey = 0123456789abcdef0123456789abcdef\n"
    "SharedSecret = fedcba9876543210\n";

class FlickrSettingsTest : public ::testing::Test {
protected:
    // A variable left over from the developer's shell would override the file and change the
    // results, so all six are cleared before each test. The path is only computed here; no file
    // exists until a test calls write().
    void SetUp() override
    {
        for (const char* name : {"ORVELLE_FLICKR_API_BASE", "ORVELLE_FLICKR_AUTH_BASE", "ORVELLE_FLICKR_WEB_BASE", "ORVELLE_FLICKR_API_KEY",
                                 "ORVELLE_FLICKR_SECRET", "ORVELLE_FLICKR_SETTINGS"})
            m_environment.unset(name);
        m_path = m_folder.filePath(QStringLiteral("PhotoSharing.conf"));
    }
    // The default mode is 0600, which the loader accepts. A test passes other permissions only
    // when the mode is what it examines.
    void write(const QByteArray& contents, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        // The mode is set explicitly because a newly created file gets permissions that depend on
        // the umask of the process.
        ASSERT_TRUE(QFile::setPermissions(m_path, permissions));
    }

    testsupport::ScopedEnvironment m_environment;
    QTemporaryDir m_folder;
    QString m_path;
};

TEST_F(FlickrSettingsTest, ReadsAPrivateFile)
{
    write(kGoodFile);
    const auto settings = FlickrSettings::loadFromFile(m_path);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->apiBaseAddress, QUrl(QStringLiteral("https://api.example.test")));
    // The file gives this address with a trailing slash. QUrl treats the two spellings as
    // different, so this passes only if the loader drops the slash.
    EXPECT_EQ(settings->authBaseAddress, QUrl(QStringLiteral("https://auth.example.test")));
    EXPECT_EQ(settings->webBaseAddress, QUrl(QStringLiteral("http://127.0.0.1:8080")));
    EXPECT_EQ(settings->applicationKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(settings->sharedSecret, QStringLiteral("fedcba9876543210"));
}

TEST_F(FlickrSettingsTest, TheEnvironmentWinsOverTheFile)
{
    write(kGoodFile);
    // Two of the five settings are overridden. The load succeeds only because the remaining three
    // still come from the file, so precedence is decided per setting.
    m_environment.set("ORVELLE_FLICKR_API_BASE", QStringLiteral("http://127.0.0.1:4711"));
    m_environment.set("ORVELLE_FLICKR_SECRET", QStringLiteral("dummysecret"));
    const auto settings = FlickrSettings::loadFromFile(m_path);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->apiBaseAddress, QUrl(QStringLiteral("http://127.0.0.1:4711")));
    EXPECT_EQ(settings->sharedSecret, QStringLiteral("dummysecret"));
}

TEST_F(FlickrSettingsTest, TheEnvironmentAloneServesWithoutAFile)
{
    // load() takes no path, so this variable directs it to a file that was never written. A
    // missing file must not be an error when the variables supply all five settings.
    m_environment.set("ORVELLE_FLICKR_SETTINGS", m_folder.filePath(QStringLiteral("absent.conf")));
    m_environment.set("ORVELLE_FLICKR_API_BASE", QStringLiteral("https://a.example.test"));
    m_environment.set("ORVELLE_FLICKR_AUTH_BASE", QStringLiteral("https://b.example.test"));
    m_environment.set("ORVELLE_FLICKR_WEB_BASE", QStringLiteral("https://c.example.test"));
    m_environment.set("ORVELLE_FLICKR_API_KEY", QStringLiteral("KEY"));
    m_environment.set("ORVELLE_FLICKR_SECRET", QStringLiteral("s3cr3t"));
    const auto settings = FlickrSettings::load();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->applicationKey, QStringLiteral("KEY"));
}

TEST_F(FlickrSettingsTest, AFileOthersCanReadIsRefusedWithoutShowingTheSecret)
{
    testsupport::LogCapture log;
    // These flags add up to mode 0644. The contents are the same as in the accepted case, which
    // leaves the permissions as the reason for refusal.
    write(kGoodFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_FALSE(FlickrSettings::loadFromFile(m_path));
    ASSERT_EQ(log.captured().size(), 1);
    EXPECT_TRUE(log.captured().first().contains(QStringLiteral("0600")));
    // All captured lines are joined first, so the secret is looked for in the whole log.
    EXPECT_FALSE(log.captured().join(QString()).contains(QStringLiteral("fedcba9876543210")));
}

TEST_F(FlickrSettingsTest, ALinkToTheFileIsRefused)
{
    const QString target = m_folder.filePath(QStringLiteral("real.conf"));
    write(kGoodFile);
    // Renaming keeps the contents and the 0600 mode, so the target would load by itself and the
    // link is what gets refused. It also frees m_path, since QFile::link() does not replace an
    // existing file.
    ASSERT_TRUE(QFile::rename(m_path, target));
    ASSERT_TRUE(QFile::link(target, m_path));
    testsupport::LogCapture log;
    EXPECT_FALSE(FlickrSettings::loadFromFile(m_path));
}

TEST_F(FlickrSettingsTest, BadValuesAreRefused)
{
    struct Case {
        const char* name;
        const char* environmentName;
        const char* value;
    };
    const Case cases[] = {
        {"plain HTTP to another host", "ORVELLE_FLICKR_API_BASE", "http://api.example.test"},
        {"plain HTTP to a host name", "ORVELLE_FLICKR_AUTH_BASE", "http://localhost:80"},
        {"an address with a path", "ORVELLE_FLICKR_WEB_BASE", "https://web.example.test/photos"},
        {"an address with a query", "ORVELLE_FLICKR_API_BASE", "https://api.example.test/?x=1"},
        {"an address with a password", "ORVELLE_FLICKR_API_BASE", "https://me:pw@api.example.test"},
        {"another scheme", "ORVELLE_FLICKR_API_BASE", "ftp://api.example.test"},
        {"a key with a space", "ORVELLE_FLICKR_API_KEY", "a b"},
    };
    // With a valid file underneath, the single override in each row is the only thing that can
    // make the load fail.
    write(kGoodFile);
    for (const Case& c : cases) {
        testsupport::ScopedEnvironment environment;
        environment.set(c.environmentName, QString::fromLatin1(c.value));
        testsupport::LogCapture log;
        EXPECT_FALSE(FlickrSettings::loadFromFile(m_path)) << c.name;
        // One bad value must produce exactly one log line. The row's name is printed on failure,
        // because the loop otherwise hides which case broke.
        EXPECT_EQ(log.captured().size(), 1) << c.name;
    }
}

TEST_F(FlickrSettingsTest, AMissingSecretIsRefused)
{
    // Four of the five settings are present, and the fixture has cleared the variable that could
    // have supplied the fifth.
    write("APIBaseAddress = https://a.example.test\nAuthBaseAddress = https://a.example.test\n"
          "WebBaseAddress = https://a.example.test\nApplicationKey = KEY\n");
    testsupport::LogCapture log;
    EXPECT_FALSE(FlickrSettings::loadFromFile(m_path));
    ASSERT_EQ(log.captured().size(), 1);
    EXPECT_TRUE(log.captured().first().contains(QStringLiteral("SharedSecret")));
}

}  // namespace
