/*
 * Turns dates into text and back by two separate routes. The instance methods share an ICU
 * formatter that engine() builds on first use from the locale, zone, styles and pattern; each
 * setter drops it, so the next call rebuilds it from the new settings. The static functions ignore
 * those settings and read or write two fixed layouts with ASCII digits and English names. Failure
 * shows as an empty string or an invalid QDateTime, not as an exception. Since const calls can
 * fill the cached engine, even reading from one formatter on two threads at once needs outside
 * locking.
 */
#include "DateFormatter.h"

#include <QLocale>
#include <QRegularExpression>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace text {

namespace {

icu::UnicodeString toUnicode(const QString& s)
{
    // Both libraries hold UTF-16, so the units are copied across without conversion.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

QString fromUnicode(const icu::UnicodeString& s)
{
    // The length is passed because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

icu::Locale icuLocale(const QString& identifier)
{
    QString id = identifier.trimmed();
    if (id.isEmpty()) {
        const QLocale current;
        // Qt names its C locale "C", which is no language ICU knows, so POSIX English stands in
        // for it.
        id = current.language() == QLocale::C ? QStringLiteral("en_US_POSIX") : current.name();
    }
    // A hyphen marks a language tag such as "en-US". One that ICU cannot parse in full falls
    // through to the looser reading below, where "de_DE" goes directly.
    if (id.contains(QLatin1Char('-'))) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale tagged = icu::Locale::forLanguageTag(id.toStdString(), status);
        if (U_SUCCESS(status) && !tagged.isBogus())
            return tagged;
    }
    icu::Locale named = icu::Locale::createCanonical(id.toUtf8().constData());
    return named.isBogus() ? icu::Locale::getRoot() : named;
}

// The caller owns the result; engine() passes it on to ICU. An invalid zone means the system's.
icu::TimeZone* icuTimeZone(const QTimeZone& zone)
{
    const QTimeZone z = zone.isValid() ? zone : QTimeZone::systemTimeZone();
    icu::TimeZone* tz = icu::TimeZone::createTimeZone(toUnicode(QString::fromUtf8(z.id())));
    // For an id it does not know ICU returns its "unknown" zone, which behaves as GMT, rather than
    // null. Without this comparison such zones would silently lose their offset.
    if (tz && *tz != icu::TimeZone::getUnknown())
        return tz;
    delete tz;
    // Zones ICU does not name (plain UTC offsets) keep their fixed offset.
    const int offsetSeconds = z.offsetFromUtc(QDateTime::currentDateTimeUtc());
    // ICU counts offsets in milliseconds: two hours east is 7200 s, passed as 7200000.
    return new icu::SimpleTimeZone(offsetSeconds * 1000, toUnicode(QString::fromUtf8(z.id())));
}

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
{
    // ICU numbers its styles the other way round, from full at 0 to short at 3, so a cast would
    // pick the wrong one.
    switch (style) {
    case DateFormatter::Style::Short: return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium: return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long: return icu::DateFormat::kLong;
    case DateFormatter::Style::Full: return icu::DateFormat::kFull;
    case DateFormatter::Style::None: break;
    }
    return icu::DateFormat::kNone;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Monday comes first to match QDate::dayOfWeek(), which runs from 1 to 7; the index is that number
// less one.
const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

}  // namespace

// An engine whose format is null records that the current settings give no formatter, so the build
// is not tried again until a setter clears it.
struct DateFormatter::Engine {
    std::unique_ptr<icu::DateFormat> format;
};

DateFormatter::DateFormatter() : m_zone(QTimeZone::systemTimeZone()) {}

// Only the settings are copied. The new object starts without an engine and builds its own, so two
// formatters do not share a mutable ICU object.
DateFormatter::DateFormatter(const DateFormatter& other)
    : m_locale(other.m_locale), m_zone(other.m_zone), m_dateStyle(other.m_dateStyle),
      m_timeStyle(other.m_timeStyle), m_pattern(other.m_pattern), m_lenient(other.m_lenient)
{
}

DateFormatter& DateFormatter::operator=(const DateFormatter& other)
{
    if (this != &other) {
        m_locale = other.m_locale;
        m_zone = other.m_zone;
        m_dateStyle = other.m_dateStyle;
        m_timeStyle = other.m_timeStyle;
        m_pattern = other.m_pattern;
        m_lenient = other.m_lenient;
        invalidate();
    }
    return *this;
}

// Defaulted here because unique_ptr needs the complete Engine to destroy it, and the header only
// declares that type.
DateFormatter::~DateFormatter() = default;

// Any setter that changes what engine() reads must call this, or the old formatter stays in use.
void DateFormatter::invalidate() { m_engine.reset(); }

void DateFormatter::setLocale(const QString& identifier) { m_locale = identifier; invalidate(); }
QString DateFormatter::locale() const
{
    // Gives ICU's canonical name rather than the text that was set: "en-US" comes back as "en_US".
    return QString::fromUtf8(icuLocale(m_locale).getName());
}
void DateFormatter::setTimeZone(const QTimeZone& zone) { m_zone = zone; invalidate(); }
QTimeZone DateFormatter::timeZone() const { return m_zone; }
void DateFormatter::setDateStyle(Style style) { m_dateStyle = style; invalidate(); }
void DateFormatter::setTimeStyle(Style style) { m_timeStyle = style; invalidate(); }
void DateFormatter::setDateFormat(const QString& pattern) { m_pattern = pattern; invalidate(); }
void DateFormatter::setLenient(bool lenient) { m_lenient = lenient; invalidate(); }

DateFormatter::Engine* DateFormatter::engine() const
{
    if (m_engine)
        return m_engine->format ? m_engine.get() : nullptr;
    m_engine = std::make_unique<Engine>();
    const icu::Locale loc = icuLocale(m_locale);
    UErrorCode status = U_ZERO_ERROR;
    // A pattern outranks the styles. If ICU rejects it the formatter stays null; the styles are
    // not tried instead.
    if (!m_pattern.isEmpty()) {
        auto f = std::make_unique<icu::SimpleDateFormat>(toUnicode(m_pattern), loc, status);
        if (U_SUCCESS(status))
            m_engine->format = std::move(f);
    } else if (m_dateStyle != Style::None || m_timeStyle != Style::None) {
        m_engine->format.reset(
            icu::DateFormat::createDateTimeInstance(icuStyle(m_dateStyle), icuStyle(m_timeStyle), loc));
    }
    if (!m_engine->format)
        return nullptr;
    // ICU takes ownership of the zone here, so it must not be deleted.
    m_engine->format->adoptTimeZone(icuTimeZone(m_zone));
    // ICU formatters start out lenient, so the strict default has to be set explicitly.
    m_engine->format->setLenient(m_lenient);
    return m_engine.get();
}

QString DateFormatter::dateFormat() const
{
    if (!m_pattern.isEmpty())
        return m_pattern;
    Engine* e = engine();
    // Only a SimpleDateFormat can report its pattern; another kind of formatter yields an empty
    // string.
    auto* simple = e ? dynamic_cast<icu::SimpleDateFormat*>(e->format.get()) : nullptr;
    if (!simple)
        return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return fromUnicode(pattern);
}

QString DateFormatter::stringFromDate(const QDateTime& date) const
{
    Engine* e = engine();
    if (!e || !date.isValid())
        return {};
    icu::UnicodeString out;
    // Qt and ICU both count milliseconds from 1970 in UTC. The text therefore shows the instant in
    // the formatter's zone, whatever zone `date` carries.
    e->format->format(UDate(date.toMSecsSinceEpoch()), out);
    return fromUnicode(out);
}

QDateTime DateFormatter::dateFromString(const QString& text) const
{
    Engine* e = engine();
    if (!e || text.isEmpty())
        return {};
    const icu::UnicodeString in = toUnicode(text);
    icu::ParsePosition pos(0);
    const UDate when = e->format->parse(in, pos);
    // ICU returns 0 on failure, which is also a real date, so the position decides. With
    // "yyyy-MM-dd", "2009-06-14x" stops at 10 of 11 characters and is refused.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != in.length())
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(when), m_zone.isValid() ? m_zone : QTimeZone::systemTimeZone());
}

QDateTime DateFormatter::dateFromFixedFormat(const QString& text, const QTimeZone& zoneWhenAbsent)
{
    // Written out by hand rather than through a locale: digits and separators are ASCII here,
    // whatever the user's locale would make of them.
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})(?: ([+-])([0-9]{2}):?([0-9]{2}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The expression checks only digit counts; 30 February or hour 24 gets past it and is stopped
    // here.
    if (!day.isValid() || !time.isValid())
        return {};
    if (m.captured(7).isEmpty())
        return QDateTime(day, time, zoneWhenAbsent.isValid() ? zoneWhenAbsent : QTimeZone::systemTimeZone());
    const int hours = m.captured(8).toInt();
    const int minutes = m.captured(9).toInt();
    if (hours > 23 || minutes > 59)
        return {};
    // "-0530" gives (5 × 3600 + 30 × 60) × -1 = -19800 seconds.
    const int offset = (hours * 3600 + minutes * 60) * (m.captured(7) == QLatin1String("-") ? -1 : 1);
    return QDateTime(day, time, QTimeZone(offset));
}

QString DateFormatter::fixedFormatString(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const int offset = date.offsetFromUtc();
    // Taking the sign off first keeps the division simple: -19800 seconds is 330 minutes, written
    // as "-", "05" and "30".
    const int a = std::abs(offset) / 60;
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral(" %1%2%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(a / 60, 2, 10, QLatin1Char('0'))
              .arg(a % 60, 2, 10, QLatin1Char('0'));
}

QDateTime DateFormatter::dateFromRFC822(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(?:([A-Za-z]{3}),\\s*)?([0-9]{1,2})\\s+([A-Za-z]{3})\\s+([0-9]{2}|[0-9]{4})\\s+"
        "([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?\\s+([+-][0-9]{4}|[A-Za-z]{1,3})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (m.captured(3).compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0)
            month = i + 1;
    }
    if (month == 0)
        return {};
    int year = m.captured(4).toInt();
    // "09" becomes 2009 and "94" becomes 1994; 49 is the last year read as 20xx.
    if (m.captured(4).size() == 2)
        year += year < 50 ? 2000 : 1900;  // the usual pivot for two-digit years in mail dates
    const QDate day(year, month, m.captured(2).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).isEmpty() ? 0 : m.captured(7).toInt());
    if (!day.isValid() || !time.isValid())
        return {};
    if (!m.captured(1).isEmpty()) {
        const QString weekday = m.captured(1);
        // A weekday that contradicts the date makes the whole text invalid: "Mon, 14 Jun 2009"
        // fails because that day was a Sunday.
        if (weekday.compare(QLatin1String(kWeekdays[day.dayOfWeek() - 1]), Qt::CaseInsensitive) != 0)
            return {};
    }
    const QString zone = m.captured(8).toUpper();
    int offset = 0;
    if (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-'))) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(3, 2).toInt();
        if (hours > 23 || minutes > 59)
            return {};
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    } else {
        // The names are in capitals because the zone text was upper-cased above; "est" thus finds
        // -5 and gives -18000 seconds.
        static const struct { const char* name; int hours; } zones[] = {
            {"UT", 0}, {"GMT", 0}, {"Z", 0}, {"EST", -5}, {"EDT", -4}, {"CST", -6},
            {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
        bool known = false;
        for (const auto& z : zones) {
            if (zone == QLatin1String(z.name)) {
                offset = z.hours * 3600;
                known = true;
            }
        }
        // Single military letters carry no dependable meaning (their signs were published
        // reversed), so they read as UTC, as later mail standards advise.
        if (!known && zone.size() != 1)
            return {};
    }
    return QDateTime(day, time, QTimeZone(offset));
}

QString DateFormatter::rfc822String(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const QDate d = date.date();
    const QTime t = date.time();
    const int offset = date.offsetFromUtc();
    const int a = std::abs(offset) / 60;
    // Each arg() fills the lowest marker left, so the order of these calls must follow the layout.
    return QStringLiteral("%1, %2 %3 %4 %5 %6%7%8")
        .arg(QLatin1String(kWeekdays[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kMonths[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.toString(QStringLiteral("HH:mm:ss")))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(a / 60, 2, 10, QLatin1Char('0'))
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace text
