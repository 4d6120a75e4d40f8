#pragma once
// The export plug-in made and activated against the tests' host, with a recording presenter and a
// photo-sharing client aimed at the local test server; the host's road as helpers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ApertureExportKeys.h"
#include "ExportTestHost.h"
#include "FlickrService.h"
#include "FlickrTestServer.h"
#include "FlickrTokenStore.h"
#include "IFUserDefaults.h"
#include "LogCapture.h"
#include "OrvelleExport.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

namespace exporttest {

using uplorratest::FlickrTestServer;

inline const QString kSecret = QStringLiteral("test-secret");

inline QByteArray photoID(const char* id)
{
    return FlickrTestServer::okReply(QByteArray("<photoid>") + id + "</photoid>");
}

struct ExportFixture : ::testing::Test {
    QTemporaryDir temp;
    QString destination;
    TestExportHost host;
    std::shared_ptr<RecordingPresenter::Shared> shown = std::make_shared<RecordingPresenter::Shared>();
    FlickrTestServer server{kSecret};
    int servicesMade = 0;
    std::shared_ptr<std::atomic<int>> presetReloads = std::make_shared<std::atomic<int>>(0);
    // Times the preferences were handed over to be written.
    std::shared_ptr<std::atomic<int>> preferenceWrites = std::make_shared<std::atomic<int>>(0);
    // The sandbox the presets repair works on (none: nothing is repairable).
    std::optional<RepairOrvellePresets::Layout> repairLayout;
    std::unique_ptr<OrvelleExport> plugIn;
    testsupport::LogCapture log;
    // With a name, the photo-sharing client keeps its token in the secret store under that service
    // name and starts from the stored token, as the plug-in's own client does; without, it holds a
    // token in memory only.
    QString tokenStoreService;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        destination = temp.filePath(QStringLiteral("Export"));
        ASSERT_TRUE(QDir().mkpath(destination));
        IFUserDefaults::standardUserDefaults().setPreferencesService(std::make_unique<exporttest::MemoryPreferences>(preferenceWrites));
        host.preset = exporttest::originalSizePreset();
        server.setReply(QStringLiteral("flickr.upload"), photoID("1001"));
    }
    void TearDown() override
    {
        plugIn.reset();
        IFUserDefaults::standardUserDefaults().setPersistentDomainForName({});
        IFUserDefaults::standardUserDefaults().setPreferencesService(nullptr);
    }
    static IFUserDefaults& defaults() { return IFUserDefaults::standardUserDefaults(); }

    void addImage(const QString& name, const QVariantMap& fileProperties = {}, const QVariantMap& hostEXIF = {},
                  const QVariantMap& iptc = {}, const char* type = imageio::kTypeJPEG)
    {
        host.images.append(HostImage{hostProperties(name, hostEXIF, iptc), encodedPhoto(fileProperties, type)});
    }

    // Made (and activated unless told otherwise), with the test's presenter, a photo-sharing client
    // aimed at the local server, counted preset reloads and the test's sandbox; the repair asks at once.
    void makePlugIn(bool activate = true)
    {
        OrvelleExport::Services services;
        services.presenter = std::make_unique<RecordingPresenter>(shown);
        services.framePresets = std::make_unique<CountingFramePresets>(presetReloads);
        services.repairLayout = [this] { return repairLayout; };
        services.repairQuestionDelay = std::chrono::milliseconds(0);
        services.photoSharing = [this](FlickrServiceDelegate* delegate) -> std::optional<ExportPhotoSharing> {
            ++servicesMade;
            auto auth = std::make_shared<FlickrAuth>(QStringLiteral("key"), kSecret);
            auth->setAuthToken(QStringLiteral("token"));
            ExportPhotoSharing sharing;
            sharing.service = std::make_unique<FlickrService>(
                auth, server.baseAddress(), server.baseAddress(), delegate,
                tokenStoreService.isEmpty() ? nullptr : std::make_unique<FlickrTokenStore>(tokenStoreService));
            if (!tokenStoreService.isEmpty())
                sharing.service->restoreStoredToken();
            sharing.webBaseAddress = QUrl(QStringLiteral("https://photos.example"));
            return sharing;
        };
        plugIn.reset(OrvelleExport::make(&host, std::move(services)));
        ASSERT_TRUE(plugIn);
        if (activate)
            plugIn->willBeActivated();
    }

    // The host's road up to the writes.
    void begin()
    {
        plugIn->exportManagerShouldBeginExport();
        plugIn->exportManagerWillBeginExportToPath(destination);
    }
    bool write(unsigned index, const QString& relativePath)
    {
        EXPECT_TRUE(plugIn->exportManagerShouldExportImageAtIndex(index));
        return plugIn->exportManagerShouldWriteImageData(host.images.at(int(index)).data, relativePath, index);
    }
    // Every image written under its version name, then the finish.
    void exportAll()
    {
        begin();
        for (unsigned i = 0; i < host.imageCount(); ++i)
            EXPECT_FALSE(write(i, host.images.at(int(i)).properties.value(QLatin1String(kExportKeyVersionName)).toString() +
                                      QStringLiteral(".jpg")));
        plugIn->exportManagerDidFinishExport();
    }
    QStringList exported() const { return QDir(destination).entryList(QDir::Files, QDir::Name); }
    QVariantMap writtenProperties(const QString& name) const
    {
        auto source = imageio::ImageSource::createWithFile(QDir(destination).filePath(name));
        return source ? source->propertiesAtIndex(0) : QVariantMap();
    }
    ApertureExportProgress progress()
    {
        plugIn->lockProgress();
        ApertureExportProgress copy = *plugIn->progress();
        plugIn->unlockProgress();
        return copy;
    }
    QList<uplorratest::RecordedRequest> uploads() const
    {
        QList<uplorratest::RecordedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.method() == QLatin1String("flickr.upload"))
                found.append(request);
        }
        return found;
    }
    void chooseService(bool toDisk)
    {
        defaults().setBool(true, QString::fromLatin1(OrvelleExport::kExportToFlickr));
        defaults().setBool(toDisk, QString::fromLatin1(OrvelleExport::kExportToDisk));
    }
};

}  // namespace exporttest
