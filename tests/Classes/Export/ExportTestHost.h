#pragma once
// A host of the export plug-in's own for its tests: the images (their encoded data as the host hands it
// over and their property dictionaries), the export preset, and a record of the plug-in's requests; an
// alert presenter that records; a preferences store kept in memory; photos encoded with chosen metadata.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QColor>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "ApertureExportManager.h"
#include "ExportAlertPresenter.h"
#include "ExportFramePresets.h"
#include "IFUserDefaults.h"
#include "PluginAPIManager.h"

namespace exporttest {

struct HostImage {
    QVariantMap properties;  // the host's property dictionary
    QByteArray data;         // the host's own rendering, as handed to the write
    QColor thumbnail = QColor(Qt::gray);  // the one colour of its thumbnail
};

class TestExportHost : public PluginAPIManager, public ApertureExportManager {
public:
    QList<HostImage> images;
    QVariantMap preset;
    std::atomic<int> beginRequests{0};
    std::atomic<int> cancelRequests{0};
    std::atomic<int> finishRequests{0};

    void* apiForProtocol(const std::string& name) override
    {
        return name == kApertureExportManagerProtocol ? static_cast<ApertureExportManager*>(this) : nullptr;
    }
    unsigned imageCount() override { return unsigned(images.size()); }
    QVariantMap propertiesWithoutThumbnailForImageAtIndex(unsigned index) override
    {
        return index < unsigned(images.size()) ? images[index].properties : QVariantMap();
    }
    QImage thumbnailForImageAtIndex(unsigned index, int) override;
    QVariantMap selectedExportPresetDictionary() override { return preset; }
    QWidget* window() override { return nullptr; }
    void shouldBeginExport() override { ++beginRequests; }
    void shouldCancelExport() override { ++cancelRequests; }
    void shouldFinishExport() override { ++finishRequests; }
};

class RecordingPresenter : public ExportAlertPresenter {
public:
    struct Shared {
        QList<QPair<QString, QString>> alerts;  // message, informative text
        QList<QUrl> openedAddresses;
        QList<appkit::AlertDescription> questions;
        // The answer every question gets at once; none: it waits in `pendingAnswer`.
        std::optional<int> answer;
        std::function<void(int)> pendingAnswer;
    };
    explicit RecordingPresenter(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    void presentAlert(QWidget*, const QString& message, const QString& informative) override
    {
        m_shared->alerts.append({message, informative});
    }
    void askQuestion(QWidget*, const appkit::AlertDescription& question, std::function<void(int)> answered) override
    {
        m_shared->questions.append(question);
        if (m_shared->answer)
            answered(*m_shared->answer);
        else
            m_shared->pendingAnswer = std::move(answered);
    }
    void openAddress(const QUrl& address) override { m_shared->openedAddresses.append(address); }

private:
    std::shared_ptr<Shared> m_shared;
};

// The stored frame presets, counting how often they are read again.
class CountingFramePresets : public ExportFramePresets {
public:
    explicit CountingFramePresets(std::shared_ptr<std::atomic<int>> reloads) : m_reloads(std::move(reloads)) {}
    bool selectPresetWithName(VorudOdaziv& engine, const QString& name) override { return m_inner->selectPresetWithName(engine, name); }
    bool usePreviousPreset(VorudOdaziv& engine) override { return m_inner->usePreviousPreset(engine); }
    void reloadFramePresets() override
    {
        ++*m_reloads;
        m_inner->reloadFramePresets();
    }

private:
    std::unique_ptr<ExportFramePresets> m_inner = ExportFramePresets::makeDefault();
    std::shared_ptr<std::atomic<int>> m_reloads;
};

class MemoryPreferences : public IFPreferencesService {
public:
    // Counts the domains handed over to be written.
    explicit MemoryPreferences(std::shared_ptr<std::atomic<int>> writes = nullptr) : m_writes(std::move(writes)) {}
    QVariantMap persistentDomainForName(const QString&) override { return {}; }
    void setPersistentDomain(const QVariantMap&, const QString&) override
    {
        if (m_writes)
            ++*m_writes;
    }
    bool synchronize() override { return true; }

private:
    std::shared_ptr<std::atomic<int>> m_writes;
};

// The export preset the host offers by default: the version at its own size, JPEG, no watermark.
QVariantMap originalSizePreset(int imageFormat = 0);

// A 64 × 48 photo of one colour, encoded with these properties ("{Exif}", "{GPS}", "{IPTC}", "{TIFF}").
QByteArray encodedPhoto(const QVariantMap& properties, const char* type, QColor colour = QColor(200, 120, 40));

// A host property dictionary for an image called `name`.
QVariantMap hostProperties(const QString& name, const QVariantMap& hostEXIF = {}, const QVariantMap& iptc = {});

}  // namespace exporttest
