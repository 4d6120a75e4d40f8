#pragma once
// One image file bound for a preset package: its full path, the package folder it goes to
// ("Textures" or "Watermarks") and the portable name presets use for it ("~/Textures/name.png").
// Records are equal when their full paths are, so a set of them (the file store) holds each file once.
#include <QSet>
#include <QString>

class PresetImagePath {
public:
    static PresetImagePath presetImagePathWithFilename(const QString& fullPath, const QString& imageType);

    QString fullPath() const { return m_fullPath; }
    QString imageType() const { return m_imageType; }
    QString abbreviatedPath() const { return m_abbreviatedPath; }
    // The abbreviated path.
    QString description() const { return m_abbreviatedPath; }

    bool operator==(const PresetImagePath& other) const { return m_fullPath == other.m_fullPath; }

private:
    QString m_fullPath;
    QString m_imageType;
    QString m_abbreviatedPath;
};

inline size_t qHash(const PresetImagePath& record, size_t seed = 0)
{
    return qHash(record.fullPath(), seed);
}

using PresetImageStore = QSet<PresetImagePath>;
