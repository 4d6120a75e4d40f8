/*
 * Reduces a version name to a single file name, then encodes a picture and writes it under that
 * name. Cleaning comes before cutting, and the fallback and extension come last, since trimming
 * can leave nothing. The first step that fails ends the write with an empty list.
 */
#include "IFPromisedImageFile.h"

#include "foundation/Log.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageEncoder.h"

namespace {

// Characters, not bytes: well under the usual 255-byte limit for names of any script.
constexpr int kMaximumBaseLength = 120;

}  // namespace

QString IFPromisedImageFile::fileNameForVersionName(const QString& versionName)
{
    QString base;
    base.reserve(versionName.size());
    for (const QChar c : versionName)
        base += (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) ? QChar(u'_') : c;
    base = base.trimmed();
    while (base.startsWith(u'.'))
        base.remove(0, 1);
    base = base.trimmed();
    if (base.size() > kMaximumBaseLength) {
        // Never between the halves of a surrogate pair.
        int cut = kMaximumBaseLength;
        // When index 119 holds the first half of a pair, the cut falls to 119 and the whole pair
        // goes.
        if (base.at(cut - 1).isHighSurrogate())
            --cut;
        base.truncate(cut);
        base = base.trimmed();
    }
    if (base.isEmpty())
        base = QStringLiteral("Untitled");
    // The extension is added after the cut, so a name can reach 124 characters: 120 kept and 4
    // added.
    if (base.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) || base.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
        return base;
    return base + QLatin1String(".jpg");
}

QStringList IFPromisedImageFile::writeJPEG(const QString& folder, const QString& versionName, const gfx::Image& image)
{
    if (image.isNull()) {
        foundation::logMessage("No picture to write for %@", {versionName});
        return {};
    }
    const QString name = fileNameForVersionName(versionName);
    // Encoding is finished before the folder is touched, so a failed encode leaves no file behind.
    const std::optional<QByteArray> bytes = imageio::ImageEncoder::encodeJpeg(image, {});
    if (!bytes) {
        foundation::logMessage("Cannot encode the picture for %@", {name});
        return {};
    }
    if (!foundation::writeNewFileAtomically(folder, name, *bytes)) {
        foundation::logMessage("Cannot write %@ into %@", {name, folder});
        return {};
    }
    return {name};
}
