#pragma once
// The export dialog's file-naming controls: the relative path the host proposes for each image.
#include <QString>
#include <QStringList>

class ExportFileNaming {
public:
    enum Style {
        VersionName = 0,           // "Harbour.jpg"
        VersionNameWithIndex = 1,  // "Harbour - 1.jpg"
        CustomNameWithIndex = 2,   // "Holiday 1.jpg"
    };
    static QStringList styleTitles();
    // "version", "version-index", "custom-index" (the command line's words); false for others.
    static bool styleFromWord(const QString& word, Style& style);

    ExportFileNaming(Style style = VersionName, QString customName = {});
    // The relative path of image `index` (from 0): one safe file name with the extension.
    QString relativePath(const QString& versionName, unsigned index, const QString& extension) const;

private:
    Style m_style;
    QString m_customName;
};
