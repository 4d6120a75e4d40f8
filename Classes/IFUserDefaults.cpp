/*
 * Keeps one preference domain in memory and answers typed reads and writes from it. Binding a name
 * loads the domain through the preference service; setters change the copy and mark it dirty;
 * synchronize hands the whole copy back to the service, which writes it to disk. The number and
 * boolean readers are lenient: text is read by its leading characters, and a value they cannot use
 * reads as 0 or false. Changes made while no domain is bound are dropped, so a name has to be
 * bound before the first write.
 */
#include "IFUserDefaults.h"
#include "PropertyValues.h"

#include "foundation/Log.h"
#include "foundation/PreferenceDomain.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

using Type = IFPreferenceType;
namespace K = IFDefaultsKey;

// Of the readers, only valueOrAbsent hands out these absent values: floatForKey gives 0, not 10,
// for an AccuratePreviewTimeout that is not stored. Whole numbers are written as qint64 and reals
// as float so that the variant has the type setInteger or setFloat would have stored.
const IFPreferenceKey kKeyTable[] = {
    {K::AccuratePreviewTimeout, Type::Real, 10.0f},
    {K::AntiAliasFontSize, Type::Real, 7.0f},
    {K::CanvasBackgroundShade, Type::Integer, {}},
    {K::CanvasBackgroundTransparent, Type::Boolean, {}},
    {K::CloseAfterSave, Type::Boolean, {}},
    {K::CopyrightAttributes, Type::Dictionary, {}},
    {K::EXIFAttributes, Type::Dictionary, {}},
    {K::DateAttributes, Type::Dictionary, {}},
    {K::CopyrightNotice, Type::DataOrString, {}},
    {K::DefaultFileFormat, Type::Integer, qint64(0)},
    {K::DefaultPreset, Type::String, {}},
    {K::DefaultTiffCompression, Type::Integer, qint64(1)},
    {K::DoneSandBoxFix, Type::Boolean, false},
    {K::EXIFDateFormat, Type::String, {}},
    {K::EXIFDateStyle, Type::Integer, qint64(0)},
    {K::EXIFTimeStyle, Type::Integer, qint64(0)},
    {K::EXIFFormat, Type::String, {}},
    {K::EditWindowFrame, Type::String, {}},
    {K::FormatLocale, Type::String, {}},
    {K::GPSFormat, Type::String, QStringLiteral("<GPSPosition>")},
    {K::InspectorHUDFrame, Type::String, {}},
    {K::LastBorderMaskDirectory, Type::Folder, {}},
    {K::LastBorderTextureDirectory, Type::Folder, {}},
    {K::LastWatermarkDirectory, Type::Folder, {}},
    {K::LastLayerImageFolder, Type::Folder, {}},
    {K::LastLayerTextureFolder, Type::Folder, {}},
    {K::LastCollageImageDirectory, Type::Folder, {}},
    {K::LastCollageImportIndex, Type::Integer, qint64(0)},
    {K::PreviousAttributes, Type::Dictionary, {}},
    {K::SUAutomaticUpdateCheck, Type::Boolean, true},
    {K::SUAlwaysCheckOnStartup, Type::Boolean, false},
    {K::SULastUpdateTime, Type::Date, {}},
    {K::SULastFailTime, Type::Date, {}},
    {K::SaveEditUsingImport, Type::Boolean, false},
    {K::StackEditableImages, Type::Boolean, false},
    {K::StackImportedImages, Type::Boolean, false},
    {K::StackImages, Type::Boolean, true},
    {K::SuppressEditSummary, Type::Boolean, false},
    {K::SuppressExportSummary, Type::Boolean, false},
    {K::UseEXIFFocalLength, Type::Boolean, false},
    {K::UsePixelUnits, Type::Boolean, false},
    {K::UsePreviousPreset, Type::Boolean, false},
    {K::UseSoftwareRenderer, Type::Boolean, true},
};

qsizetype skipSpaces(const QString& text, qsizetype i)
{
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

qsizetype skipDigits(const QString& text, qsizetype i)
{
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    return i;
}

// The real number that the text begins with (after spaces); 0 when it begins with none.
double leadingReal(const QString& text)
{
    const qsizetype start = skipSpaces(text, 0);
    qsizetype i = start;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype intStart = i;
    i = skipDigits(text, i);
    // Digits on both sides of the point are counted together, so ".5" is a number with one digit
    // while a lone sign or point has none and gives 0.
    qsizetype digits = i - intStart;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fracStart = i + 1;
        const qsizetype fracEnd = skipDigits(text, fracStart);
        digits += fracEnd - fracStart;
        i = fracEnd;
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // An exponent is taken only when a digit follows it: "1e3" gives 1000, but "12em" stops
        // before the letter and gives 12.
        qsizetype e = i + 1;
        if (e < text.size() && (text[e] == u'+' || text[e] == u'-'))
            ++e;
        const qsizetype expEnd = skipDigits(text, e);
        if (expEnd > e)
            i = expEnd;
    }
    bool ok = false;
    // The C locale reads the point as the decimal separator whatever the user's region is.
    const double value = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    return ok ? value : 0;
}

// The whole number that the text begins with (after spaces), clamped to the integer range.
qint64 leadingInteger(const QString& text)
{
    qsizetype i = skipSpaces(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tested before multiplying, so the value cannot overflow. At 922337203685477580 a next
        // digit of 7 still fits and gives the maximum, while an 8 ends here; after a minus sign
        // the answer is then the minimum, which is exact.
        if (value > (max - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : max;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// YES for a leading Y, y, T or t, or a non-zero digit (after spaces, a sign and zeros).
bool leadingBool(const QString& text)
{
    qsizetype i = skipSpaces(text, 0);
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Skipping zeros makes "007" true and "000" false. "0.5" is false as well, since the point is
    // what remains in front.
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The limits lie just inside the qint64 range
// because C++ leaves the conversion of a double outside that range undefined; NaN has no whole
// number and gives 0.
qint64 integerFromReal(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

// With the home folder /home/u, /home/u/Pictures becomes ~/Pictures. The slash is part of the
// comparison, so /home/user2 stays whole although it starts with the same letters.
QString abbreviatedPath(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    if (!home.isEmpty() && home != u"/" && path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

// Reverses abbreviatedPath with the home folder of the moment, so a stored path still resolves
// after the home folder has moved. A tilde followed by anything but a slash is left as it is.
QString expandedPath(const QString& path)
{
    if (path == u"~")
        return QDir::homePath();
    if (path.startsWith(u"~/"))
        return QDir::homePath() + path.mid(1);
    return path;
}

// The default service: each domain is the property-list file of its name in the preferences folder.
class PreferenceDomainService final : public IFPreferencesService {
public:
    QVariantMap persistentDomainForName(const QString& name) override
    {
        return foundation::PreferenceDomain::read(name);
    }
    // Queues the domain without touching the disk; synchronize does the writing. A second call for
    // the same name before then replaces the first.
    void setPersistentDomain(const QVariantMap& domain, const QString& name) override
    {
        m_pending.insert(name, domain);
    }
    bool synchronize() override
    {
        bool ok = true;
        // The write stands before "&& ok", so one failure does not keep the remaining domains from
        // being written.
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            ok = foundation::PreferenceDomain::write(it.key(), it.value()) && ok;
        // After a failure the whole queue stays, and domains that did get through are written
        // again by the next call.
        if (ok)
            m_pending.clear();
        return ok;
    }

private:
    QMap<QString, QVariantMap> m_pending;
};

}  // namespace

IFUserDefaults& IFUserDefaults::standardUserDefaults()
{
    // Created once, thread-safely, and never destroyed: worker threads may still use it at exit.
    static IFUserDefaults* const store = new IFUserDefaults();
    return *store;
}

IFUserDefaults::IFUserDefaults()
    : m_service(std::make_unique<PreferenceDomainService>())
{
}

IFUserDefaults::~IFUserDefaults() = default;

// Null brings the file-backed service back. The domain in memory is not read again, so a
// replacement has to be set before setPersistentDomainForName for its data to show up.
void IFUserDefaults::setPreferencesService(std::unique_ptr<IFPreferencesService> service)
{
    std::lock_guard lock(m_mutex);
    m_service = service ? std::move(service) : std::make_unique<PreferenceDomainService>();
}

void IFUserDefaults::setPersistentDomainForName(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_userDefaults.clear();
    m_pluginIdentifier.clear();
    m_isDirty = false;
    if (name.isEmpty())
        return;
    m_pluginIdentifier = name;
    m_userDefaults = m_service->persistentDomainForName(name);
}

QString IFUserDefaults::pluginIdentifier() const
{
    std::lock_guard lock(m_mutex);
    return m_pluginIdentifier;
}

bool IFUserDefaults::isDirty() const
{
    std::lock_guard lock(m_mutex);
    return m_isDirty;
}

void IFUserDefaults::setPluginHostApplication(unsigned kind)
{
    std::lock_guard lock(m_mutex);
    m_pluginHostApplication = kind;
}

unsigned IFUserDefaults::pluginHostApplication() const
{
    std::lock_guard lock(m_mutex);
    return m_pluginHostApplication;
}

// Tells a stored 0 or false from a key that is not stored, which the number and boolean readers
// answer alike.
bool IFUserDefaults::keyExists(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_userDefaults.contains(key);
}

QVariant IFUserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_userDefaults.value(key);
}

QString IFUserDefaults::stringForKey(const QString& key) const
{
    // The typed readers leave the locking to objectForKey and convert their own copy afterwards.
    // Locking here as well would deadlock, since std::mutex is not recursive.
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QUrl IFUserDefaults::URLForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QString)
        return {};
    return QUrl::fromLocalFile(expandedPath(value.toString()));
}

float IFUserDefaults::floatForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (propertyvalues::isNumber(value))
        return static_cast<float>(value.toDouble());
    if (value.typeId() == QMetaType::QString)
        return static_cast<float>(leadingReal(value.toString()));
    return 0;
}

qint64 IFUserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double:
        // Reals are cut and clamped by integerFromReal instead of the variant's own conversion, so
        // a stored 2.7 reads as 2.
        return integerFromReal(value.toDouble());
    case QMetaType::QString:
        return leadingInteger(value.toString());
    default:
        return propertyvalues::isNumber(value) ? value.toLongLong() : 0;
    }
}

bool IFUserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // Reals are compared as reals, so 0.25 is true; turned into a whole number first it would be
    // 0.
    if (value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Double)
        return value.toDouble() != 0;
    if (propertyvalues::isNumber(value))
        return value.toLongLong() != 0 || value.toULongLong() != 0;
    if (value.typeId() == QMetaType::QString)
        return leadingBool(value.toString());
    return false;
}

// The lock covers the lookup alone, since the key table is constant. A key that is neither stored
// nor in the table gives an invalid variant.
QVariant IFUserDefaults::valueOrAbsent(const QString& key) const
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_userDefaults.constFind(key);
        if (it != m_userDefaults.cend())
            return *it;
    }
    const IFPreferenceKey* info = keyInfo(key);
    return info ? info->absent : QVariant();
}

// The caller must already hold m_mutex. This is the one place where setters put values in, so the
// test for a bound domain and the dirty flag are handled here for all of them.
void IFUserDefaults::storeLocked(const QString& key, const QVariant& value)
{
    if (!isBound())
        return;
    // The same value stored again leaves the store clean, so an unchanged domain is not written again
    // (each export stores the look it ended with, most often the one it began with).
    const auto stored = m_userDefaults.constFind(key);
    // The types are compared too, because variants of different number types can be equal: a real
    // 1 stored over a whole 1 has to count as a change.
    if (stored != m_userDefaults.constEnd() && stored->metaType() == value.metaType() && *stored == value)
        return;
    m_userDefaults.insert(key, value);
    m_isDirty = true;
}

void IFUserDefaults::setBool(bool value, const QString& key)
{
    std::lock_guard lock(m_mutex);
    storeLocked(key, value);
}

void IFUserDefaults::setInteger(qint64 value, const QString& key)
{
    std::lock_guard lock(m_mutex);
    storeLocked(key, value);
}

void IFUserDefaults::setFloat(float value, const QString& key)
{
    std::lock_guard lock(m_mutex);
    storeLocked(key, value);
}

void IFUserDefaults::setObject(const QVariant& value, const QString& key)
{
    // A refused value leaves what was stored before in place and the store no dirtier than it was.
    if (!isPropertyListValue(value)) {
        foundation::logMessage("Object class is not compatible with NSUserDefaults!");
        return;
    }
    std::lock_guard lock(m_mutex);
    // A list of strings is stored as the array it is.
    storeLocked(key, value.typeId() == QMetaType::QStringList ? QVariant(value.toList()) : value);
}

void IFUserDefaults::setURL(const QUrl& url, const QString& key)
{
    // An empty or invalid URL keeps the path stored earlier rather than clearing it;
    // removeObjectForKey is the way to clear one.
    if (url.isEmpty() || !url.isValid())
        return;
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    setObject(abbreviatedPath(path), key);
}

void IFUserDefaults::removeObjectForKey(const QString& key)
{
    std::lock_guard lock(m_mutex);
    if (!isBound())
        return;
    m_userDefaults.remove(key);
    m_isDirty = true;
}

bool IFUserDefaults::synchronize()
{
    // Held through the disk write, so no setter can slip in between handing over the domain and
    // resetting the dirty flag, which would lose its change. Readers on other threads wait that
    // long.
    std::lock_guard lock(m_mutex);
    if (!isBound())
        return false;
    if (!m_isDirty)
        return true;
    m_service->setPersistentDomain(m_userDefaults, m_pluginIdentifier);
    const bool ok = m_service->synchronize();
    m_isDirty = !ok;
    return ok;
}

std::span<const IFPreferenceKey> IFUserDefaults::keyTable()
{
    return kKeyTable;
}

const IFPreferenceKey* IFUserDefaults::keyInfo(const QString& key)
{
    for (const IFPreferenceKey& info : kKeyTable) {
        if (key == QLatin1String(info.key))
            return &info;
    }
    return nullptr;
}

// Lists and maps are checked to their full depth, and one unusable element refuses the whole
// container. A date has to be valid as well as of the right type.
bool IFUserDefaults::isPropertyListValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return true;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid();
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant& element : value.toList()) {
            if (!isPropertyListValue(element))
                return false;
        }
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!isPropertyListValue(it.value()))
                return false;
        }
        return true;
    }
    default:
        return propertyvalues::isNumber(value);
    }
}
