/*
 * Turns a version name or the user's custom name, with the image's number counted from 1 where the
 * style asks for it, into a file name, and maps the styles to dialog titles and command-line
 * words.
 */
#include "ExportFileNaming.h"

#include "foundation/SafeFiles.h"

QStringList ExportFileNaming::styleTitles()
{
    return {QStringLiteral("Version Name"), QStringLiteral("Version Name with Index"), QStringLiteral("Custom Name with Index")};
}

bool ExportFileNaming::styleFromWord(const QString& word, Style& style)
{
    // The position in this list is cast to Style, so the order must follow the enum; an unknown
    // word leaves `style` untouched.
    const QStringList words{QStringLiteral("version"), QStringLiteral("version-index"), QStringLiteral("custom-index")};
    const qsizetype found = words.indexOf(word);
    if (found < 0)
        return false;
    style = Style(found);
    return true;
}

ExportFileNaming::ExportFileNaming(Style style, QString customName)
    : m_style(style)
    , m_customName(std::move(customName))
{
}

QString ExportFileNaming::relativePath(const QString& versionName, unsigned index, const QString& extension) const
{
    QString base;
    switch (m_style) {
    case VersionName: base = versionName; break;
    case VersionNameWithIndex: base = QStringLiteral("%1 - %2").arg(versionName).arg(index + 1); break;
    case CustomNameWithIndex:
        base = QStringLiteral("%1 %2").arg(m_customName.isEmpty() ? QStringLiteral("Image") : m_customName).arg(index + 1);
        break;
    }
    // A name is one file in the destination, whatever the version is called.
    base = foundation::safeFileNameBase(base);
    // Cleaning may leave nothing usable: the image with index 2 is then called "Image 3". The
    // extension is added afterwards and is not cleaned.
    if (base.isEmpty())
        base = QStringLiteral("Image %1").arg(index + 1);
    return base + u'.' + extension;
}
