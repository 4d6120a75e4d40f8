/*
 * Formats and parses known instants with locale patterns, date and time styles, a fixed numeric
 * format and internet message dates. Most expected values come from one moment, 10:21:05 UTC on 14
 * June 2009, or from 10:21:05 at two hours ahead, which is 08:21:05 UTC. Results are compared in
 * UTC where the zone of the parsed value could differ. Tests that depend on the process's current
 * locale change it through CurrentLocale, whose destructor puts the old one back when the scope
 * ends.
 */
#include "text/DateFormatter.h"

#include <QLocale>
#include <gtest/gtest.h>

using text::DateFormatter;
using Style = DateFormatter::Style;

namespace {

// Sunday 14 June 2009, 10:21:05 UTC.
QDateTime sample()
{
    return QDateTime(QDate(2009, 6, 14), QTime(10, 21, 5), QTimeZone::utc());
}

// ICU writes the narrow no-break space before day periods in English; compare with plain spaces.
QString plain(QString s)
{
    return s.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
}

// Switches the process's current locale for one test and restores it afterwards.
struct CurrentLocale {
    // A default-constructed QLocale is a copy of the current default. As a member it is
    // initialised before the constructor's body runs, so it holds the old locale by the time
    // setDefault replaces it.
    QLocale saved;
    explicit CurrentLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~CurrentLocale() { QLocale::setDefault(saved); }
};

}  // namespace

TEST(DateFormatter, PatternsAndStylesInTwoLocales)
{
    struct Case {
        const char* locale;
        const char* pattern;  // empty: use the styles
        Style date;
        Style time;
        const char* expected;
    };
    // A pattern fixes the order and punctuation, and the locale supplies the names: the same "MMMM
    // dd, yyyy" gives June or Juni. Text between single quotes is copied literally, as 'de' is,
    // and two quotes in a row write one. With an empty pattern the styles decide, and with both
    // styles None the result is empty.
    const Case cases[] = {
        {"en_US", "MMMM dd, yyyy", Style::None, Style::None, "June 14, 2009"},
        {"de_DE", "MMMM dd, yyyy", Style::None, Style::None, "Juni 14, 2009"},
        {"en_US", "EEEE, d 'de' MMMM", Style::None, Style::None, "Sunday, 14 de June"},
        {"de_DE", "EEEE, d 'de' MMMM", Style::None, Style::None, "Sonntag, 14 de Juni"},
        {"en_US", "EEE dd.MM.yy HH:mm:ss", Style::None, Style::None, "Sun 14.06.09 10:21:05"},
        {"de_DE", "EEE d MMM", Style::None, Style::None, "So. 14 Juni"},
        {"en_US", "''yy h a", Style::None, Style::None, "'09 10 AM"},
        {"en_US", "", Style::Short, Style::None, "6/14/09"},
        {"de_DE", "", Style::Short, Style::None, "14.06.09"},
        {"en_US", "", Style::Medium, Style::None, "Jun 14, 2009"},
        {"de_DE", "", Style::Medium, Style::None, "14.06.2009"},
        {"en_US", "", Style::Long, Style::None, "June 14, 2009"},
        {"de_DE", "", Style::Long, Style::None, "14. Juni 2009"},
        {"en_US", "", Style::Full, Style::None, "Sunday, June 14, 2009"},
        {"de_DE", "", Style::Full, Style::None, "Sonntag, 14. Juni 2009"},
        {"en_US", "", Style::None, Style::Short, "10:21 AM"},
        {"de_DE", "", Style::None, Style::Short, "10:21"},
        {"de_DE", "", Style::None, Style::Medium, "10:21:05"},
        {"en_US", "", Style::None, Style::None, ""},
    };
    for (const Case& c : cases) {
        DateFormatter f;
        f.setLocale(QString::fromLatin1(c.locale));
        f.setTimeZone(QTimeZone::utc());
        f.setDateStyle(c.date);
        f.setTimeStyle(c.time);
        // Set after the styles, so a nonempty pattern must win over them and an empty one must
        // leave them in effect.
        f.setDateFormat(QString::fromUtf8(c.pattern));
        EXPECT_EQ(plain(f.stringFromDate(sample())), QString::fromUtf8(c.expected))
            << c.locale << " '" << c.pattern << "' " << int(c.date) << "/" << int(c.time);
    }
}

TEST(DateFormatter, StyleCombinationNamesBothParts)
{
    DateFormatter f;
    f.setLocale(QStringLiteral("en_US"));
    f.setTimeZone(QTimeZone::utc());
    f.setDateStyle(Style::Long);
    f.setTimeStyle(Style::Long);
    const QString s = plain(f.stringFromDate(sample()));
    // The two checks leave open the words that join date and time and what follows the seconds and
    // day period.
    EXPECT_TRUE(s.startsWith(QStringLiteral("June 14, 2009"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("10:21:05 AM"))) << s.toStdString();
    // The pattern in effect is the locale's, readable back as a pattern.
    DateFormatter p;
    p.setLocale(QStringLiteral("en_US"));
    p.setTimeZone(QTimeZone::utc());
    // p has no styles, so the pattern text alone must reproduce everything f wrote, including the
    // part after the time.
    p.setDateFormat(f.dateFormat());
    EXPECT_EQ(plain(p.stringFromDate(sample())), s);
}

TEST(DateFormatter, LocaleIdentifiersInBothSpellingsAndTheCurrentLocale)
{
    // Underscore, hyphen and a bare language code must all reach German month names.
    for (const char* id : {"de_DE", "de-DE", "de"}) {
        DateFormatter f;
        f.setLocale(QString::fromLatin1(id));
        f.setTimeZone(QTimeZone::utc());
        f.setDateFormat(QStringLiteral("MMMM"));
        EXPECT_EQ(f.stringFromDate(sample()), QStringLiteral("Juni")) << id;
    }
    // Must be in place before the formatter below is used, as that one gets no locale of its own
    // and is expected to follow the current one.
    CurrentLocale fr(QStringLiteral("fr_FR"));
    DateFormatter current;
    current.setTimeZone(QTimeZone::utc());
    current.setDateFormat(QStringLiteral("MMMM"));
    EXPECT_EQ(current.stringFromDate(sample()), QStringLiteral("juin"));
}

TEST(DateFormatter, ParsesWithPatternStrictlyAndInTheFormattersZone)
{
    DateFormatter f;
    f.setLocale(QStringLiteral("de_DE"));
    // Berlin is two hours ahead of UTC in June, so the 12:21 parsed below is 10:21 UTC.
    f.setTimeZone(QTimeZone("Europe/Berlin"));
    f.setDateFormat(QStringLiteral("d. MMMM yyyy HH:mm"));
    const QDateTime parsed = f.dateFromString(QStringLiteral("14. Juni 2009 12:21"));
    ASSERT_TRUE(parsed.isValid());
    EXPECT_EQ(parsed.toUTC(), QDateTime(QDate(2009, 6, 14), QTime(10, 21), QTimeZone::utc()));
    // Each text breaks one rule: nothing to read, the time is missing, text is left over, the
    // month name is English under a German locale, or the day does not exist, as June has 30.
    for (const char* bad : {"", "14. Juni 2009", "14. Juni 2009 12:21 extra", "14. June 2009 12:21",
                            "31. Juni 2009 12:21"})
        EXPECT_FALSE(f.dateFromString(QString::fromUtf8(bad)).isValid()) << bad;
    // A formatter without pattern or style reads nothing and writes nothing.
    DateFormatter none;
    EXPECT_EQ(none.stringFromDate(sample()), QString());
    EXPECT_FALSE(none.dateFromString(QStringLiteral("2009")).isValid());
    // f has a working pattern, so the empty result comes from the invalid date.
    EXPECT_EQ(f.stringFromDate(QDateTime()), QString());
}

TEST(DateFormatter, FixedFormatIsIndependentOfTheCurrentLocale)
{
    const QTimeZone berlin("Europe/Berlin");
    // Arabic and Persian are included because their locales can bring other digits and month
    // names, which must not leak into the fixed formats.
    for (const char* locale : {"en_US", "ar_EG", "fa_IR", "de_DE"}) {
        CurrentLocale current{QString::fromLatin1(locale)};
        // The offset in the text gives the instant, 10:21:05 less two hours. It must also stay
        // with the value, since fixedFormatString below writes +0200 again.
        const QDateTime withZone = DateFormatter::dateFromFixedFormat(QStringLiteral("2009-06-14 10:21:05 +0200"));
        EXPECT_EQ(withZone.toUTC(), QDateTime(QDate(2009, 6, 14), QTime(8, 21, 5), QTimeZone::utc())) << locale;
        // Without an offset in the text the zone argument decides; Berlin's summer time leads to
        // the same instant.
        const QDateTime local = DateFormatter::dateFromFixedFormat(QStringLiteral("2009-06-14 10:21:05"), berlin);
        EXPECT_EQ(local.toUTC(), QDateTime(QDate(2009, 6, 14), QTime(8, 21, 5), QTimeZone::utc())) << locale;
        EXPECT_EQ(DateFormatter::fixedFormatString(withZone), QStringLiteral("2009-06-14 10:21:05 +0200")) << locale;
        EXPECT_EQ(DateFormatter::rfc822String(sample()), QStringLiteral("Sun, 14 Jun 2009 10:21:05 +0000")) << locale;
    }
    const QDateTime west = DateFormatter::dateFromFixedFormat(QStringLiteral("2009-06-14 10:21:05 -0330"));
    // The sign applies to hours and minutes alike: -0330 is -(10800 + 1800) = -12600 seconds.
    EXPECT_EQ(west.offsetFromUtc(), -(3 * 3600 + 30 * 60));
    // Refused are other separators, a day or hour out of range, missing seconds, the T form, an
    // offset of 25 hours, digits outside ASCII and the empty text.
    for (const char* bad : {"2009:06:14 10:21:05", "2009-06-31 10:21:05", "2009-06-14 25:21:05",
                            "2009-06-14 10:21", "2009-06-14T10:21:05", "2009-06-14 10:21:05 +2500",
                            "٢٠٠٩-٠٦-١٤ ١٠:٢١:٠٥", ""})
        EXPECT_FALSE(DateFormatter::dateFromFixedFormat(QString::fromUtf8(bad)).isValid()) << bad;
}

TEST(DateFormatter, InternetMessageDates)
{
    const QDateTime utc(QDate(2009, 6, 14), QTime(8, 21, 5), QTimeZone::utc());
    struct Case {
        const char* text;
        QDateTime expected;
    };
    // The weekday and the seconds may be left out, names match in any letter case, and the year 09
    // is read as 2009. EDT is four hours behind UTC, so 04:21:05 there is 08:21:05 UTC. An invalid
    // expected value means the text must be refused, as happens for CEST or when the zone is
    // missing.
    const Case cases[] = {
        {"Sun, 14 Jun 2009 10:21:05 +0200", utc},
        {"14 Jun 2009 08:21:05 GMT", utc},
        {"Sun, 14 Jun 09 04:21:05 EDT", utc},
        {"sun, 14 jun 2009 08:21:05 UT", utc},
        {"14 Jun 2009 08:21 Z", QDateTime(QDate(2009, 6, 14), QTime(8, 21), QTimeZone::utc())},
        {"Mon, 14 Jun 2009 10:21:05 +0200", QDateTime()},  // weekday contradicts the date
        {"14 Foo 2009 10:21:05 +0200", QDateTime()},
        {"31 Feb 2009 10:21:05 +0200", QDateTime()},
        {"14 Jun 2009 10:21:05 CEST", QDateTime()},
        {"14 Jun 2009 10:21:05", QDateTime()},
        {"2009-06-14 10:21:05 +0200", QDateTime()},
    };
    for (const Case& c : cases) {
        const QDateTime parsed = DateFormatter::dateFromRFC822(QString::fromLatin1(c.text));
        // Comparing validity first reports a wrongly accepted or refused text; the instant is
        // compared just for the accepted ones.
        EXPECT_EQ(parsed.isValid(), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(parsed.toUTC(), c.expected) << c.text;
        }
    }
    // Writing and reading back must keep the offset: 23:59:59 at eight hours behind UTC is
    // 07:59:59 on the next day, which here also crosses into a new year.
    const QDateTime round = DateFormatter::dateFromRFC822(DateFormatter::rfc822String(
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), QTimeZone(-8 * 3600))));
    EXPECT_EQ(round.toUTC(), QDateTime(QDate(2000, 1, 1), QTime(7, 59, 59), QTimeZone::utc()));
}
