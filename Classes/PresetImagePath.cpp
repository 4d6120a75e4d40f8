#include "PresetImagePath.h"

#include <QFileInfo>

PresetImagePath PresetImagePath::presetImagePathWithFilename(const QString& fullPath, const QString& imageType)
{
    PresetImagePath record;
    record.m_fullPath = fullPath;
    record.m_imageType = imageType;
    record.m_abbreviatedPath = QStringLiteral("~/%1/%2").arg(imageType, QFileInfo(fullPath).fileName());
    return record;
}
