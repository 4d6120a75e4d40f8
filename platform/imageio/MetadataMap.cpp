/*
 * Holds a fixed table that pairs a property dictionary and key with an Exiv2 key, the form the
 * value takes and whether it may be written, and gives read access to it. One accessor hands out
 * the whole table for walking, another finds a single row by its two names, and a third lists the
 * dictionaries the rows belong to. The rows are built once and never change, so callers get
 * references and pointers into the table, not copies. The list of dictionaries is kept by hand
 * beside the table, and the two have to agree.
 */
#include "MetadataMap.h"

#include "PropertyKeys.h"

namespace imageio {

namespace {
using K = MetadataMap::Kind;
// Short names that keep the rows below to one line each. They point at the shared spellings in
// PropertyKeys.h, so a row and a caller that uses those constants cannot drift apart. Rows under
// this one lead to tags of the Exif.Photo group.
constexpr const char* kExif = kPropertyExifDictionary;
// Each row under this dictionary is a second name for a tag that an {Exif} row also reaches:
// "SerialNumber" here and "BodySerialNumber" there both lead to Exif.Photo.BodySerialNumber.
constexpr const char* kAux = kPropertyExifAuxDictionary;
// Stands for the Exif.Image tags, which a JPEG's EXIF block holds as well, so these rows are not
// limited to TIFF files.
constexpr const char* kTIFF = kPropertyTIFFDictionary;
// The one dictionary whose rows lead to Iptc.Application2 datasets; the others all lead to Exif
// keys.
constexpr const char* kIPTC = kPropertyIPTCDictionary;
constexpr const char* kGPS = kPropertyGPSDictionary;
// The two maker dictionaries lead to groups of their own, Exif.Canon and Exif.Nikon3, so a key
// such as "LensModel" can stand here and under {Exif} with different stored tags behind it.
constexpr const char* kCanon = kPropertyMakerCanonDictionary;
constexpr const char* kNikon = kPropertyMakerNikonDictionary;

// A dictionary and key together name one row, but a stored key may occur twice, as the {ExifAux}
// rows show, so a search by stored key would be ambiguous. The platform's spelling often differs
// from Exiv2's: "SubsecTime" leads to Exif.Photo.SubSecTime, and "FocalLenIn35mmFilm" to
// Exif.Photo.FocalLengthIn35mmFilm. The kind has to suit the tag: a latitude of 33.5 degrees south
// is the plain number 33.5 under "Latitude" with "S" under "LatitudeRef", so those two rows belong
// together. A row from a new dictionary also needs that dictionary's name in dictionaries().
const std::vector<MetadataMap::Field> kFields = {
    // {TIFF}: the image file directory's descriptive tags.
    {kTIFF, "Make", "Exif.Image.Make", K::String, true},
    {kTIFF, "Model", "Exif.Image.Model", K::String, true},
    {kTIFF, "Software", "Exif.Image.Software", K::String, true},
    {kTIFF, "DateTime", "Exif.Image.DateTime", K::String, true},
    {kTIFF, "Artist", "Exif.Image.Artist", K::String, true},
    {kTIFF, "Copyright", "Exif.Image.Copyright", K::String, true},
    {kTIFF, "ImageDescription", "Exif.Image.ImageDescription", K::String, true},
    {kTIFF, "HostComputer", "Exif.Image.HostComputer", K::String, true},
    {kTIFF, "Orientation", "Exif.Image.Orientation", K::Integer, true},
    {kTIFF, "XResolution", "Exif.Image.XResolution", K::Real, true},
    {kTIFF, "YResolution", "Exif.Image.YResolution", K::Real, true},
    {kTIFF, "ResolutionUnit", "Exif.Image.ResolutionUnit", K::Integer, true},
    // Structure of the file: read for the caller, never written as tags (the encoder decides them).
    {kTIFF, "Compression", "Exif.Image.Compression", K::Integer, false},
    {kTIFF, "PhotometricInterpretation", "Exif.Image.PhotometricInterpretation", K::Integer, false},

    // {Exif}
    {kExif, "ExposureTime", "Exif.Photo.ExposureTime", K::Real, true},
    {kExif, "FNumber", "Exif.Photo.FNumber", K::Real, true},
    {kExif, "ExposureProgram", "Exif.Photo.ExposureProgram", K::Integer, true},
    {kExif, "SpectralSensitivity", "Exif.Photo.SpectralSensitivity", K::String, true},
    {kExif, "ISOSpeedRatings", "Exif.Photo.ISOSpeedRatings", K::IntegerList, true},
    {kExif, "SensitivityType", "Exif.Photo.SensitivityType", K::Integer, true},
    {kExif, "RecommendedExposureIndex", "Exif.Photo.RecommendedExposureIndex", K::Integer, true},
    {kExif, "DateTimeOriginal", "Exif.Photo.DateTimeOriginal", K::String, true},
    {kExif, "DateTimeDigitized", "Exif.Photo.DateTimeDigitized", K::String, true},
    {kExif, "ShutterSpeedValue", "Exif.Photo.ShutterSpeedValue", K::Real, true},
    {kExif, "ApertureValue", "Exif.Photo.ApertureValue", K::Real, true},
    {kExif, "BrightnessValue", "Exif.Photo.BrightnessValue", K::Real, true},
    {kExif, "ExposureBiasValue", "Exif.Photo.ExposureBiasValue", K::Real, true},
    {kExif, "MaxApertureValue", "Exif.Photo.MaxApertureValue", K::Real, true},
    {kExif, "SubjectDistance", "Exif.Photo.SubjectDistance", K::Real, true},
    {kExif, "MeteringMode", "Exif.Photo.MeteringMode", K::Integer, true},
    {kExif, "LightSource", "Exif.Photo.LightSource", K::Integer, true},
    {kExif, "Flash", "Exif.Photo.Flash", K::Integer, true},
    {kExif, "FocalLength", "Exif.Photo.FocalLength", K::Real, true},
    {kExif, "SubjectArea", "Exif.Photo.SubjectArea", K::IntegerList, true},
    {kExif, "UserComment", "Exif.Photo.UserComment", K::Comment, true},
    {kExif, "SubsecTime", "Exif.Photo.SubSecTime", K::String, true},
    {kExif, "SubsecTimeOriginal", "Exif.Photo.SubSecTimeOriginal", K::String, true},
    {kExif, "SubsecTimeDigitized", "Exif.Photo.SubSecTimeDigitized", K::String, true},
    {kExif, "ColorSpace", "Exif.Photo.ColorSpace", K::Integer, true},
    {kExif, "PixelXDimension", "Exif.Photo.PixelXDimension", K::Integer, true},
    {kExif, "PixelYDimension", "Exif.Photo.PixelYDimension", K::Integer, true},
    {kExif, "FocalPlaneXResolution", "Exif.Photo.FocalPlaneXResolution", K::Real, true},
    {kExif, "FocalPlaneYResolution", "Exif.Photo.FocalPlaneYResolution", K::Real, true},
    {kExif, "FocalPlaneResolutionUnit", "Exif.Photo.FocalPlaneResolutionUnit", K::Integer, true},
    {kExif, "SensingMethod", "Exif.Photo.SensingMethod", K::Integer, true},
    {kExif, "CustomRendered", "Exif.Photo.CustomRendered", K::Integer, true},
    {kExif, "ExposureMode", "Exif.Photo.ExposureMode", K::Integer, true},
    {kExif, "WhiteBalance", "Exif.Photo.WhiteBalance", K::Integer, true},
    {kExif, "DigitalZoomRatio", "Exif.Photo.DigitalZoomRatio", K::Real, true},
    {kExif, "FocalLenIn35mmFilm", "Exif.Photo.FocalLengthIn35mmFilm", K::Integer, true},
    {kExif, "SceneCaptureType", "Exif.Photo.SceneCaptureType", K::Integer, true},
    {kExif, "GainControl", "Exif.Photo.GainControl", K::Integer, true},
    {kExif, "Contrast", "Exif.Photo.Contrast", K::Integer, true},
    {kExif, "Saturation", "Exif.Photo.Saturation", K::Integer, true},
    {kExif, "Sharpness", "Exif.Photo.Sharpness", K::Integer, true},
    {kExif, "SubjectDistRange", "Exif.Photo.SubjectDistanceRange", K::Integer, true},
    {kExif, "ImageUniqueID", "Exif.Photo.ImageUniqueID", K::String, true},
    {kExif, "CameraOwnerName", "Exif.Photo.CameraOwnerName", K::String, true},
    {kExif, "BodySerialNumber", "Exif.Photo.BodySerialNumber", K::String, true},
    {kExif, "LensSpecification", "Exif.Photo.LensSpecification", K::RealList, true},
    {kExif, "LensMake", "Exif.Photo.LensMake", K::String, true},
    {kExif, "LensModel", "Exif.Photo.LensModel", K::String, true},
    {kExif, "LensSerialNumber", "Exif.Photo.LensSerialNumber", K::String, true},

    // {ExifAux}: the lens and body details, under their auxiliary names.
    {kAux, "LensInfo", "Exif.Photo.LensSpecification", K::RealList, true},
    {kAux, "LensModel", "Exif.Photo.LensModel", K::String, true},
    {kAux, "LensSerialNumber", "Exif.Photo.LensSerialNumber", K::String, true},
    {kAux, "SerialNumber", "Exif.Photo.BodySerialNumber", K::String, true},
    {kAux, "OwnerName", "Exif.Photo.CameraOwnerName", K::String, true},

    // {GPS}
    {kGPS, "GPSVersion", "Exif.GPSInfo.GPSVersionID", K::IntegerList, true},
    {kGPS, "LatitudeRef", "Exif.GPSInfo.GPSLatitudeRef", K::String, true},
    {kGPS, "Latitude", "Exif.GPSInfo.GPSLatitude", K::GpsCoordinate, true},
    {kGPS, "LongitudeRef", "Exif.GPSInfo.GPSLongitudeRef", K::String, true},
    {kGPS, "Longitude", "Exif.GPSInfo.GPSLongitude", K::GpsCoordinate, true},
    {kGPS, "AltitudeRef", "Exif.GPSInfo.GPSAltitudeRef", K::Integer, true},
    {kGPS, "Altitude", "Exif.GPSInfo.GPSAltitude", K::Real, true},
    {kGPS, "TimeStamp", "Exif.GPSInfo.GPSTimeStamp", K::GpsTime, true},
    {kGPS, "Satellites", "Exif.GPSInfo.GPSSatellites", K::String, true},
    {kGPS, "Status", "Exif.GPSInfo.GPSStatus", K::String, true},
    {kGPS, "MeasureMode", "Exif.GPSInfo.GPSMeasureMode", K::String, true},
    {kGPS, "DOP", "Exif.GPSInfo.GPSDOP", K::Real, true},
    {kGPS, "SpeedRef", "Exif.GPSInfo.GPSSpeedRef", K::String, true},
    {kGPS, "Speed", "Exif.GPSInfo.GPSSpeed", K::Real, true},
    {kGPS, "TrackRef", "Exif.GPSInfo.GPSTrackRef", K::String, true},
    {kGPS, "Track", "Exif.GPSInfo.GPSTrack", K::Real, true},
    {kGPS, "ImgDirectionRef", "Exif.GPSInfo.GPSImgDirectionRef", K::String, true},
    {kGPS, "ImgDirection", "Exif.GPSInfo.GPSImgDirection", K::Real, true},
    {kGPS, "MapDatum", "Exif.GPSInfo.GPSMapDatum", K::String, true},
    {kGPS, "DestBearingRef", "Exif.GPSInfo.GPSDestBearingRef", K::String, true},
    {kGPS, "DestBearing", "Exif.GPSInfo.GPSDestBearing", K::Real, true},
    {kGPS, "DateStamp", "Exif.GPSInfo.GPSDateStamp", K::String, true},

    // {IPTC}: the application record's datasets under their IPTC names.
    {kIPTC, "ObjectName", "Iptc.Application2.ObjectName", K::String, true},
    {kIPTC, "EditStatus", "Iptc.Application2.EditStatus", K::String, true},
    {kIPTC, "Urgency", "Iptc.Application2.Urgency", K::String, true},
    {kIPTC, "Category", "Iptc.Application2.Category", K::String, true},
    {kIPTC, "SupplementalCategory", "Iptc.Application2.SuppCategory", K::StringList, true},
    {kIPTC, "FixtureIdentifier", "Iptc.Application2.FixtureId", K::String, true},
    {kIPTC, "Keywords", "Iptc.Application2.Keywords", K::StringList, true},
    {kIPTC, "ContentLocationName", "Iptc.Application2.LocationName", K::StringList, true},
    {kIPTC, "SpecialInstructions", "Iptc.Application2.SpecialInstructions", K::String, true},
    {kIPTC, "DateCreated", "Iptc.Application2.DateCreated", K::IptcDate, true},
    {kIPTC, "TimeCreated", "Iptc.Application2.TimeCreated", K::IptcTime, true},
    {kIPTC, "DigitalCreationDate", "Iptc.Application2.DigitizationDate", K::IptcDate, true},
    {kIPTC, "DigitalCreationTime", "Iptc.Application2.DigitizationTime", K::IptcTime, true},
    {kIPTC, "OriginatingProgram", "Iptc.Application2.Program", K::String, true},
    {kIPTC, "ProgramVersion", "Iptc.Application2.ProgramVersion", K::String, true},
    {kIPTC, "By-line", "Iptc.Application2.Byline", K::StringList, true},
    {kIPTC, "By-lineTitle", "Iptc.Application2.BylineTitle", K::StringList, true},
    {kIPTC, "City", "Iptc.Application2.City", K::String, true},
    {kIPTC, "SubLocation", "Iptc.Application2.SubLocation", K::String, true},
    {kIPTC, "Province/State", "Iptc.Application2.ProvinceState", K::String, true},
    {kIPTC, "Country/PrimaryLocationCode", "Iptc.Application2.CountryCode", K::String, true},
    {kIPTC, "Country/PrimaryLocationName", "Iptc.Application2.CountryName", K::String, true},
    {kIPTC, "OriginalTransmissionReference", "Iptc.Application2.TransmissionReference", K::String, true},
    {kIPTC, "Headline", "Iptc.Application2.Headline", K::String, true},
    {kIPTC, "Credit", "Iptc.Application2.Credit", K::String, true},
    {kIPTC, "Source", "Iptc.Application2.Source", K::String, true},
    {kIPTC, "CopyrightNotice", "Iptc.Application2.Copyright", K::String, true},
    {kIPTC, "Contact", "Iptc.Application2.Contact", K::StringList, true},
    {kIPTC, "Caption/Abstract", "Iptc.Application2.Caption", K::String, true},
    {kIPTC, "Writer/Editor", "Iptc.Application2.Writer", K::StringList, true},
    {kIPTC, "ImageOrientation", "Iptc.Application2.ImageOrientation", K::String, true},
    {kIPTC, "LanguageIdentifier", "Iptc.Application2.Language", K::String, true},

    // Maker notes: the common fields the two makers' notes carry.
    {kCanon, "OwnerName", "Exif.Canon.OwnerName", K::String, true},
    {kCanon, "CameraSerialNumber", "Exif.Canon.SerialNumber", K::Integer, true},
    {kCanon, "Firmware", "Exif.Canon.FirmwareVersion", K::String, true},
    {kCanon, "LensModel", "Exif.Canon.LensModel", K::String, true},
    {kCanon, "ImageType", "Exif.Canon.ImageType", K::String, true},
    {kNikon, "ISOSetting", "Exif.Nikon3.ISOSettings", K::IntegerList, true},
    {kNikon, "ColorMode", "Exif.Nikon3.ColorMode", K::String, true},
    {kNikon, "Quality", "Exif.Nikon3.Quality", K::String, true},
    {kNikon, "WhiteBalanceMode", "Exif.Nikon3.WhiteBalance", K::String, true},
    {kNikon, "SharpenMode", "Exif.Nikon3.Sharpening", K::String, true},
    {kNikon, "FocusMode", "Exif.Nikon3.Focus", K::String, true},
    {kNikon, "LensType", "Exif.Nikon3.LensType", K::Integer, true},
    {kNikon, "LensInfo", "Exif.Nikon3.Lens", K::RealList, true},
    {kNikon, "SerialNumber", "Exif.Nikon3.SerialNumber", K::String, true},
    {kNikon, "ShutterCount", "Exif.Nikon3.ShutterCount", K::Integer, true},
};
}  // namespace

// Returns the table itself by reference, in the order written above. The table is a
// namespace-scope object filled at program start, so code that runs in another source file's
// static initialisers must not count on its rows being there yet.
const std::vector<MetadataMap::Field>& MetadataMap::fields()
{
    return kFields;
}

// Finds a row by walking the table from the top, which costs a pass over all rows for an unknown
// key. The pointer leads into the constant table, so it stays good while the program runs and must
// not be deleted. Rows that are not writable are found too: {TIFF} "Compression" gives a row with
// `writable` false, and a caller about to write has to check that flag.
const MetadataMap::Field* MetadataMap::fieldForKey(const QString& dictionary, const QString& key)
{
    for (const Field& field : kFields) {
        // Both names must match, since keys repeat between dictionaries: "LensModel" gives
        // Exif.Photo.LensModel for {Exif} but Exif.Canon.LensModel for {MakerCanon}. The
        // comparison is by text, exact and case-sensitive, and the dictionary name includes its
        // braces, so "Exif" or "SubSecTime" finds nothing.
        if (dictionary == QLatin1String(field.dictionary) && key == QLatin1String(field.key))
            return &field;
    }
    // Reached for an unknown dictionary as well as for a known key asked for under the wrong one,
    // such as "Make" under {Exif}; the caller cannot tell the two apart.
    return nullptr;
}

// SourceMetadata::withoutUnchanged goes by this list when it drops the values that a source file
// already holds. A dictionary absent from it, such as {JFIF} or {PNG}, passes through there
// untouched, so its unchanged values would stay in the result.
const std::vector<const char*>& MetadataMap::dictionaries()
{
    // Built on the first call, which the language makes safe between threads, and from
    // compile-time constants alone, so unlike the table it can be used during static
    // initialisation. Each dictionary that has rows above appears here once; nothing derives the
    // list from the table, so a new one must be added by hand.
    static const std::vector<const char*> names = {kTIFF, kExif, kAux, kGPS, kIPTC, kCanon, kNikon};
    return names;
}

}  // namespace imageio
