#pragma once
// The one preferences store of a plug-in process: an in-memory copy of one named preference domain,
// typed reads and writes, and a write-back of the whole domain on request. Every operation holds the
// store's one mutex, so worker threads (exports, presets repair) use it directly.
#include "VorudOdaziv/IFPreferencesSource.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <span>

// The platform's preference service as the store needs it: read a domain, replace it, flush to disk.
class IFPreferencesService {
public:
    virtual ~IFPreferencesService() = default;
    // The stored domain of that name; empty when there is none.
    virtual QVariantMap persistentDomainForName(const QString& name) = 0;
    virtual void setPersistentDomain(const QVariantMap& domain, const QString& name) = 0;
    // Writes the replaced domains to disk; false when any write failed.
    virtual bool synchronize() = 0;
};

// The preference keys of the edit plug-in, spelled as stored.
namespace IFDefaultsKey {
inline constexpr char AccuratePreviewTimeout[] = "AccuratePreviewTimeout";
inline constexpr char AntiAliasFontSize[] = "AntiAliasFontSize";
inline constexpr char CanvasBackgroundShade[] = "CanvasBackgroundShade";
inline constexpr char CanvasBackgroundTransparent[] = "CanvasBackgroundTransparent";
inline constexpr char CloseAfterSave[] = "CloseAfterSave";
inline constexpr char CopyrightAttributes[] = "CopyrightAttributes";
inline constexpr char EXIFAttributes[] = "EXIFAttributes";
inline constexpr char DateAttributes[] = "DateAttributes";
inline constexpr char CopyrightNotice[] = "CopyrightNotice";
inline constexpr char DefaultFileFormat[] = "DefaultFileFormat";
inline constexpr char DefaultPreset[] = "DefaultPreset";
inline constexpr char DefaultTiffCompression[] = "DefaultTiffCompression";
inline constexpr char DoneSandBoxFix[] = "DoneSandBoxFix";
inline constexpr char EXIFDateFormat[] = "EXIFDateFormat";
inline constexpr char EXIFDateStyle[] = "EXIFDateStyle";
inline constexpr char EXIFTimeStyle[] = "EXIFTimeStyle";
inline constexpr char EXIFFormat[] = "EXIFFormat";
inline constexpr char EditWindowFrame[] = "EditWindowFrame";
inline constexpr char FormatLocale[] = "FormatLocale";
inline constexpr char GPSFormat[] = "GPSFormat";
inline constexpr char InspectorHUDFrame[] = "InspectorHUDFrame";
inline constexpr char LastBorderMaskDirectory[] = "LastBorderMaskDirectory";
inline constexpr char LastBorderTextureDirectory[] = "LastBorderTextureDirectory";
inline constexpr char LastWatermarkDirectory[] = "LastWatermarkDirectory";
inline constexpr char LastLayerImageFolder[] = "LastLayerImageFolder";
inline constexpr char LastLayerTextureFolder[] = "LastLayerTextureFolder";
inline constexpr char LastCollageImageDirectory[] = "LastCollageImageDirectory";
inline constexpr char LastCollageImportIndex[] = "LastCollageImportIndex";
inline constexpr char PreviousAttributes[] = "PreviousAttributes";
inline constexpr char SUAutomaticUpdateCheck[] = "SUAutomaticUpdateCheck";
inline constexpr char SUAlwaysCheckOnStartup[] = "SUAlwaysCheckOnStartup";
inline constexpr char SULastUpdateTime[] = "SULastUpdateTime";
inline constexpr char SULastFailTime[] = "SULastFailTime";
inline constexpr char SaveEditUsingImport[] = "SaveEditUsingImport";
inline constexpr char StackEditableImages[] = "StackEditableImages";
inline constexpr char StackImportedImages[] = "StackImportedImages";
inline constexpr char StackImages[] = "StackImages";
inline constexpr char SuppressEditSummary[] = "SuppressEditSummary";
inline constexpr char SuppressExportSummary[] = "SuppressExportSummary";
inline constexpr char UseEXIFFocalLength[] = "UseEXIFFocalLength";
inline constexpr char UsePixelUnits[] = "UsePixelUnits";
inline constexpr char UsePreviousPreset[] = "UsePreviousPreset";
inline constexpr char UseSoftwareRenderer[] = "UseSoftwareRenderer";
}  // namespace IFDefaultsKey

// Kinds of plug-in that run in a process.
enum IFPluginHostApplication : unsigned {
    IFPluginHostExport = 0,
    IFPluginHostEdit = 1,
};

// The stored type of a preference key.
enum class IFPreferenceType { Real, Integer, Boolean, String, Data, Date, Dictionary, DataOrString, Folder };

// One preference key: its type and what readers take when it is absent. An invalid `absent`
// means the reader keeps a state of its own (the window's frame, the canvas's shade, no preset …).
struct IFPreferenceKey {
    const char* key;
    IFPreferenceType type;
    QVariant absent;
};

class IFUserDefaults final : public IFPreferencesSource {
public:
    static IFUserDefaults& standardUserDefaults();
    IFUserDefaults(const IFUserDefaults&) = delete;
    IFUserDefaults& operator=(const IFUserDefaults&) = delete;

    // Replaces the preference service (tests); the default writes the domain's property-list file.
    void setPreferencesService(std::unique_ptr<IFPreferencesService> service);

    // Drops the in-memory domain without writing it back, then binds the named one (a null or empty
    // name leaves the store unbound). The store is clean afterwards.
    void setPersistentDomainForName(const QString& name);
    QString pluginIdentifier() const;
    bool isDirty() const;

    void setPluginHostApplication(unsigned kind);
    unsigned pluginHostApplication() const;

    bool keyExists(const QString& key) const override;
    QVariant objectForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QUrl URLForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const override;
    bool boolForKey(const QString& key) const override;
    // The stored value, or the key table's absent value when nothing is stored.
    QVariant valueOrAbsent(const QString& key) const;

    void setBool(bool value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setFloat(float value, const QString& key);
    // Refuses (with a log line) anything but data, string, number, date, array or dictionary.
    void setObject(const QVariant& value, const QString& key);
    // Stores a local folder or file as its path, with the home folder written "~".
    void setURL(const QUrl& url, const QString& key);
    void removeObjectForKey(const QString& key);

    // Writes the whole domain back when it changed. False when unbound or when the write failed
    // (the store then stays dirty, so the next call writes again).
    bool synchronize();

    // Every preference key of the edit plug-in with its type and absent value.
    static std::span<const IFPreferenceKey> keyTable();
    static const IFPreferenceKey* keyInfo(const QString& key);
    // Whether a value can be stored in a property-list preference domain.
    static bool isPropertyListValue(const QVariant& value);

private:
    IFUserDefaults();
    ~IFUserDefaults() override;
    bool isBound() const { return !m_pluginIdentifier.isEmpty(); }
    void storeLocked(const QString& key, const QVariant& value);

    mutable std::mutex m_mutex;
    std::unique_ptr<IFPreferencesService> m_service;
    QVariantMap m_userDefaults;
    QString m_pluginIdentifier;
    bool m_isDirty = false;
    unsigned m_pluginHostApplication = IFPluginHostExport;
};
