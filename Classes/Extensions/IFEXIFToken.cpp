/*
 * Represents one token of an EXIF format as a field name plus style bits. formatString writes the
 * token's text, and splitTokenText with styleFromWords reads such text back, also for the
 * formatter. For fields with variants a menu is built on first use; a chosen item goes through
 * performMenuAction, which changes m_style and posts a notification. Tokens are also stored as
 * property lists and carried in mime data, and reading them back rejects names outside the known
 * list, a check the constructor does not make.
 */
#include "IFEXIFToken.h"

#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "text/DateFormatter.h"

#include <QMimeData>

#include <array>

namespace {

// Both keys are part of the stored form; with other names, tokens archived earlier could no longer
// be read.
const char* const kFieldNameKey = "FieldName";
const char* const kStyleKey = "Style";

// Fields with a rule of their own in the formatter, the pseudo-fields, and the further names the
// format sheet's token source offers.
constexpr std::array<const char*, 28> kKnownFieldNames = {
    "ShutterSpeedValue", "ExposureTime", "ApertureValue", "FNumber", "FocalLength",
    "FocalLenIn35mmFilm", "ExposureBiasValue", "ISOSpeedRatings", "ExposureProgram", "MeteringMode",
    "Flash", "WhiteBalance", "LightSource", "Model", "Latitude", "Longitude", "ShutterSpeed",
    "ISOSpeedRating", "ImageDate", "GPSPosition", "SP", "CR", "ExposureMode", "LensModel",
    "DateTimeOriginal", "Make", "LensMake", "BodySerialNumber",
};

// A length variant written by formatString, Short before Long before Custom.
QString lengthWord(unsigned style)
{
    if (style & IFEXIFStyleShort)
        return QStringLiteral("Short");
    if (style & IFEXIFStyleLong)
        return QStringLiteral("Long");
    if (style & IFEXIFStyleCustom)
        return QStringLiteral("Custom");
    return {};
}

}  // namespace

IFEXIFToken::IFEXIFToken(const QString& fieldName)
    : m_fieldName(fieldName)
{
}

IFEXIFToken::~IFEXIFToken() = default;

QString IFEXIFToken::formatString() const
{
    // Examples are "<FNumber>", "<FNumber; Alt>" and "<ImageDate; Short, Alt>". The semicolon and
    // the words must stay what splitTokenText and styleFromWords look for.
    QString text = QStringLiteral("<") + m_fieldName;
    const QString word = lengthWord(m_style);
    if (!word.isEmpty())
        text += QStringLiteral("; ") + word;
    // Alt follows the semicolon itself when there is no length word, and a comma otherwise.
    if (m_style & IFEXIFStyleAlt)
        text += word.isEmpty() ? QStringLiteral("; Alt") : QStringLiteral(", Alt");
    return text + QStringLiteral(">");
}

QString IFEXIFToken::exampleString() const
{
    // Gives a fixed sample or label that does not depend on a photo. A field without one is shown
    // by its own name.
    const bool alt = m_style & IFEXIFStyleAlt;
    const QString& f = m_fieldName;
    if (f == u"FocalLength")
        return alt ? QStringLiteral("35mm Equiv.") : QStringLiteral("Focal Length");
    if (f == u"ExposureTime" || f == u"ShutterSpeedValue")
        return QStringLiteral("1/250s");
    if (f == u"FNumber" || f == u"ApertureValue")
        return alt ? QStringLiteral("f/8") : QStringLiteral("\u0192/8");
    if (f == u"ISOSpeedRatings")
        return QStringLiteral("ISO");
    if (f == u"ExposureBiasValue")
        return QStringLiteral("EV Bias");
    if (f == u"ExposureProgram")
        return QStringLiteral("Exposure Mode");
    if (f == u"MeteringMode")
        return QStringLiteral("Metering");
    if (f == u"WhiteBalance")
        return QStringLiteral("White Balance");
    if (f == u"Model")
        return QStringLiteral("Camera");
    if (f == u"LensModel")
        return QStringLiteral("Lens Model");
    if (f == u"GPSPosition")
        return QStringLiteral("GPS");
    if (f == u"CR")
        return QStringLiteral("\u21B5");
    return f;
}

QString IFEXIFToken::stringRepresentation() const
{
    if (m_fieldName == u"FNumber")
        return QStringLiteral("FNumber");
    if (m_fieldName == u"ExposureProgram")
        return QStringLiteral("Exposure");
    if (m_fieldName == u"MeteringMode")
        return QStringLiteral("Metering");
    // The null string matters: writeToMimeData then offers no plain text at all.
    return {};
}

bool IFEXIFToken::hasMenu() const
{
    // Keep this list in step with the branches in menu(): a name only here gets an empty menu, and
    // a branch only there is never reached.
    static const QStringList withMenu = {
        QStringLiteral("ShutterSpeedValue"), QStringLiteral("FocalLength"), QStringLiteral("ApertureValue"),
        QStringLiteral("FNumber"), QStringLiteral("ExposureBiasValue"), QStringLiteral("ImageDate"),
        QStringLiteral("GPSPosition"),
    };
    return withMenu.contains(m_fieldName);
}

// These strings link a menu item to its handler. They are stored in the item, and validateMenuItem
// and performMenuAction compare against them.
const char* const IFEXIFToken::kStyleChangedAction = "styleChanged:";
const char* const IFEXIFToken::kAltStyleChangedAction = "altStyleChanged:";

void IFEXIFToken::addMenuItem(const QString& title, const char* action, unsigned tag)
{
    foundation::MenuItem item;
    item.title = title;
    item.tag = tag;
    item.action = QString::fromLatin1(action);
    // The check mark has to be set before the push, which stores a copy of the item. m_menu must
    // already exist.
    validateMenuItem(item);
    m_menu->items.push_back(item);
}

const foundation::Menu* IFEXIFToken::menu()
{
    // Built once and then reused; the token keeps ownership of the returned pointer. It is null
    // for fields without a menu. Later style changes do not touch the marks until validateMenuItem
    // runs on the items again.
    if (m_menu || !hasMenu())
        return m_menu.get();
    m_menu = std::make_unique<foundation::Menu>();
    const QString& f = m_fieldName;
    if (f == u"ShutterSpeedValue") {
        // With this action the tag is the length style to set. With the Alt action it is
        // IFEXIFStyleAlt or 0.
        addMenuItem(QStringLiteral("1/200"), kStyleChangedAction, IFEXIFStyleShort);
        addMenuItem(QStringLiteral("1/200s"), kStyleChangedAction, IFEXIFStylePlain);
        addMenuItem(QStringLiteral("1/200th"), kStyleChangedAction, IFEXIFStyleLong);
    } else if (f == u"FocalLength") {
        addMenuItem(QStringLiteral("Focal Length"), kAltStyleChangedAction, 0);
        addMenuItem(QStringLiteral("35mm Equivalent"), kAltStyleChangedAction, IFEXIFStyleAlt);
    } else if (f == u"ApertureValue" || f == u"FNumber") {
        addMenuItem(QStringLiteral("f/8"), kAltStyleChangedAction, IFEXIFStyleAlt);
        addMenuItem(QStringLiteral("\u0192/8"), kAltStyleChangedAction, 0);
    } else if (f == u"ExposureBiasValue") {
        addMenuItem(QStringLiteral("ev"), kStyleChangedAction, IFEXIFStylePlain);
        addMenuItem(QStringLiteral("EV"), kStyleChangedAction, IFEXIFStyleLong);
        // Separates two independent choices: the length style above and decimal or fraction below,
        // each with its own mark.
        m_menu->items.push_back(foundation::MenuItem::separatorItem());
        addMenuItem(QStringLiteral("Decimal (0.33)"), kAltStyleChangedAction, 0);
        addMenuItem(QStringLiteral("Fraction (1/3)"), kAltStyleChangedAction, IFEXIFStyleAlt);
    } else if (f == u"GPSPosition") {
        addMenuItem(QStringLiteral("27\u00B028'4\"S 153\u00B01'40\"E"), kAltStyleChangedAction, 0);
        addMenuItem(QStringLiteral("-27.46778, 153.02778"), kAltStyleChangedAction, IFEXIFStyleAlt);
    } else if (f == u"ImageDate") {
        addDateMenuItems();
    }
    return m_menu.get();
}

void IFEXIFToken::styleChanged(const foundation::MenuItem& item)
{
    // Replaces the length bits and keeps the rest, so Long with Alt becomes Short with Alt.
    // Masking the tag stops it from changing bits outside the length group.
    m_style = (m_style & ~unsigned(IFEXIFStyleLengthMask)) | (unsigned(item.tag) & IFEXIFStyleLengthMask);
    foundation::NotificationCenter::defaultCenter().postNotification(
        QString::fromLatin1(IFEXIFTokenDidChangeNotification));
}

void IFEXIFToken::altStyleChanged(const foundation::MenuItem& item)
{
    // Only the Alt bit changes; the chosen length style stays.
    if (item.tag != 0)
        m_style |= IFEXIFStyleAlt;
    else
        m_style &= ~unsigned(IFEXIFStyleAlt);
    foundation::NotificationCenter::defaultCenter().postNotification(
        QString::fromLatin1(IFEXIFTokenDidChangeNotification));
}

bool IFEXIFToken::validateMenuItem(foundation::MenuItem& item)
{
    using State = foundation::MenuItem::State;
    const unsigned tag = unsigned(item.tag);
    if (item.action == QLatin1String(kAltStyleChangedAction)) {
        const bool alt = m_style & IFEXIFStyleAlt;
        // The item is on when its tag agrees with the Alt bit: the Alt item while the bit is set,
        // the item with tag 0 while it is clear.
        item.state = (alt && tag == IFEXIFStyleAlt) || (!alt && tag != IFEXIFStyleAlt) ? State::On : State::Off;
    } else if (item.action == QLatin1String(kStyleChangedAction)) {
        // The length bits are compared as a whole, so Alt has no influence on these marks.
        item.state = tag == (m_style & IFEXIFStyleLengthMask) ? State::On : State::Off;
    }
    return true;
}

void IFEXIFToken::performMenuAction(const foundation::MenuItem& item)
{
    // An item with neither action changes nothing and posts no notification.
    if (item.action == QLatin1String(kStyleChangedAction))
        styleChanged(item);
    else if (item.action == QLatin1String(kAltStyleChangedAction))
        altStyleChanged(item);
}

QVariantMap IFEXIFToken::archive() const
{
    return {{QString::fromLatin1(kFieldNameKey), m_fieldName},
            {QString::fromLatin1(kStyleKey), qint64(m_style)}};
}

std::unique_ptr<IFEXIFToken> IFEXIFToken::fromArchive(const QVariantMap& archive)
{
    const QVariant name = archive.value(QString::fromLatin1(kFieldNameKey));
    // The name is checked before a token is made, so callers must expect null for a missing,
    // non-text or unknown name.
    if (name.typeId() != QMetaType::QString || !isKnownFieldName(name.toString()))
        return nullptr;
    auto token = std::make_unique<IFEXIFToken>(name.toString());
    bool ok = false;
    const qint64 style = archive.value(QString::fromLatin1(kStyleKey)).toLongLong(&ok);
    // A missing, unreadable, zero or negative style is passed over, and bits this code does not
    // know are masked off.
    if (ok && style > 0)
        token->m_style = unsigned(style) & IFEXIFStyleKnownBits;
    // If no known bit is left, for example when the stored number held only unknown ones, the
    // token becomes plain and still has a usable style.
    if ((token->m_style & IFEXIFStyleKnownBits) == 0)
        token->m_style = IFEXIFStylePlain;
    return token;
}

QByteArray IFEXIFToken::archivedData() const
{
    return foundation::xmlDataFromPropertyList(archive());
}

std::unique_ptr<IFEXIFToken> IFEXIFToken::fromArchivedData(const QByteArray& data)
{
    const QVariant plist = foundation::propertyListFromData(data);
    // Data whose top level is not a dictionary gives null, just like an unknown field name.
    if (plist.typeId() != QMetaType::QVariantMap)
        return nullptr;
    return fromArchive(plist.toMap());
}

void IFEXIFToken::writeToMimeData(QMimeData& mimeData) const
{
    // This entry carries the complete token, style included. The plain text below is an extra for
    // receivers of text and exists only for fields with a string representation.
    mimeData.setData(QString::fromLatin1(kIFDataPboardType), archivedData());
    const QString plain = stringRepresentation();
    if (!plain.isNull())
        mimeData.setText(plain);
}

std::unique_ptr<IFEXIFToken> IFEXIFToken::fromMimeData(const QMimeData& mimeData)
{
    const QString type = QString::fromLatin1(kIFDataPboardType);
    // Only the token's own type is read; plain text is not turned back into a token.
    if (!mimeData.hasFormat(type))
        return nullptr;
    return fromArchivedData(mimeData.data(type));
}

void IFEXIFToken::addDateMenuItems()
{
    using Style = text::DateFormatter::Style;
    // One moment serves all the titles, so they cannot show different times. Each title gets a new
    // formatter, and no style carries over from the one before.
    const QDateTime now = QDateTime::currentDateTime();
    auto today = [&](Style dateStyle, Style timeStyle) {
        text::DateFormatter formatter;
        formatter.setDateStyle(dateStyle);
        formatter.setTimeStyle(timeStyle);
        return formatter.stringFromDate(now);
    };
    // The titles are samples of what the styles produce, so these pairs must match the ones in
    // IFEXIFFormatter::dateText: medium date, long date, long date with long time.
    addMenuItem(today(Style::Medium, Style::None), kStyleChangedAction, IFEXIFStyleShort);
    addMenuItem(today(Style::Long, Style::None), kStyleChangedAction, IFEXIFStylePlain);
    addMenuItem(today(Style::Long, Style::Long), kStyleChangedAction, IFEXIFStyleLong);
    m_menu->items.push_back(foundation::MenuItem::separatorItem());
    addMenuItem(QStringLiteral("Custom Date Format"), kStyleChangedAction, IFEXIFStyleCustom);
}

unsigned IFEXIFToken::styleFromWords(const QString& words)
{
    // Starts as plain; a length word removes that bit, while Alt is added to whatever is there, so
    // "Alt" alone gives plain with Alt. Words are found anywhere and in either case, so order and
    // commas do not matter. With several length words all their bits are set, and code reading the
    // style checks Short first.
    unsigned style = IFEXIFStylePlain;
    if (words.contains(u"Short", Qt::CaseInsensitive))
        style = (style & ~unsigned(IFEXIFStylePlain)) | IFEXIFStyleShort;
    if (words.contains(u"Long", Qt::CaseInsensitive))
        style = (style & ~unsigned(IFEXIFStylePlain)) | IFEXIFStyleLong;
    if (words.contains(u"Custom", Qt::CaseInsensitive))
        style = (style & ~unsigned(IFEXIFStylePlain)) | IFEXIFStyleCustom;
    if (words.contains(u"Alt", Qt::CaseInsensitive))
        style |= IFEXIFStyleAlt;
    return style;
}

void IFEXIFToken::splitTokenText(const QString& tokenText, QString& fieldName, unsigned& style)
{
    // The first semicolon ends the name: "ImageDate; Short" gives "ImageDate" and the words "
    // Short". Without one the style is plain. Spaces around the name are kept, and the formatter
    // would not recognise such a name.
    const qsizetype semicolon = tokenText.indexOf(u';');
    fieldName = stripAngleBrackets(semicolon < 0 ? tokenText : tokenText.left(semicolon));
    style = semicolon < 0 ? unsigned(IFEXIFStylePlain) : styleFromWords(tokenText.mid(semicolon + 1));
}

QString IFEXIFToken::stripAngleBrackets(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only brackets at the two ends go; those inside stay. Text made of brackets alone becomes
    // empty, which the formatter relies on between adjacent tokens.
    while (begin < end && (text[begin] == u'<' || text[begin] == u'>'))
        ++begin;
    while (end > begin && (text[end - 1] == u'<' || text[end - 1] == u'>'))
        --end;
    return text.mid(begin, end - begin);
}

QString IFEXIFToken::variantSuffix(unsigned style)
{
    if (style & IFEXIFStyleShort)
        return QStringLiteral("-Short");
    if (style & IFEXIFStyleLong)
        return QStringLiteral("-Long");
    // Plain, Custom and Alt have no suffix and share the plain keys of the format dictionary.
    return {};
}

bool IFEXIFToken::isKnownFieldName(const QString& fieldName)
{
    for (const char* known : kKnownFieldNames) {
        // The match is exact, so "fnumber" is refused. The array's declared size must equal its
        // number of names, since spare places would hold null pointers that are compared here too.
        if (fieldName == QLatin1String(known))
            return true;
    }
    return false;
}
