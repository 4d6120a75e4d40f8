#pragma once
// Dates to text and back with Unicode (UTS #35) date patterns or the locale's date and time styles,
// through ICU. A formatter is a plain value: it keeps no shared state and may be used on any thread
// (one formatter per thread at a time).
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <memory>

namespace text {

class DateFormatter {
public:
    // The platform's style numbers: 0 none, 1 short, 2 medium, 3 long, 4 full.
    enum class Style { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

    // Current locale, the system time zone, both styles None and no pattern.
    DateFormatter();
    DateFormatter(const DateFormatter&);
    DateFormatter& operator=(const DateFormatter&);
    ~DateFormatter();

    // A locale identifier ("de_DE", "en-US", "fr"); empty means the current locale (QLocale()).
    void setLocale(const QString& identifier);
    QString locale() const;
    void setTimeZone(const QTimeZone& zone);
    QTimeZone timeZone() const;

    // Styles are used only while no pattern is set.
    void setDateStyle(Style style);
    void setTimeStyle(Style style);
    Style dateStyle() const { return m_dateStyle; }
    Style timeStyle() const { return m_timeStyle; }
    // A UTS #35 pattern ("MMMM dd, yyyy"); an empty pattern returns to the styles.
    void setDateFormat(const QString& pattern);
    // The pattern in effect: the one set, or the locale's pattern for the two styles (empty when
    // both styles are None).
    QString dateFormat() const;
    // Lenient parsing accepts near misses ("2009-6-4"); off by default.
    void setLenient(bool lenient);

    // The empty string for an invalid date, or when there is neither pattern nor style.
    QString stringFromDate(const QDateTime& date) const;
    // An invalid QDateTime when the text does not match the whole pattern.
    QDateTime dateFromString(const QString& text) const;

    // "yyyy-MM-dd HH:mm:ss" optionally followed by a space and a numeric zone ("+0200"), read in the
    // POSIX locale whatever the user's locale; without a zone the time is taken in `zoneWhenAbsent`.
    static QDateTime dateFromFixedFormat(const QString& text,
                                         const QTimeZone& zoneWhenAbsent = QTimeZone::systemTimeZone());
    // The same form written with its zone: "2009-06-14 10:21:05 +0200".
    static QString fixedFormatString(const QDateTime& date);
    // Internet message dates ("Sun, 14 Jun 2009 10:21:05 +0200", "14 Jun 09 10:21 GMT"); invalid on
    // anything else.
    static QDateTime dateFromRFC822(const QString& text);
    // Always English names and a numeric zone: "Sun, 14 Jun 2009 08:21:05 +0000" for UTC.
    static QString rfc822String(const QDateTime& date);

private:
    struct Engine;
    void invalidate();
    Engine* engine() const;

    QString m_locale;
    QTimeZone m_zone;
    Style m_dateStyle = Style::None;
    Style m_timeStyle = Style::None;
    QString m_pattern;
    bool m_lenient = false;
    mutable std::unique_ptr<Engine> m_engine;
};

}  // namespace text
