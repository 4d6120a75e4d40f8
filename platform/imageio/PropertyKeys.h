#pragma once
// The key names of image property dictionaries and of image source/destination options, spelled as the
// platform spells them, so that dictionaries read from files, stored in presets or handed over by the
// host use one vocabulary.

namespace imageio {

// Uniform type identifiers of the formats this layer reads and writes.
inline constexpr const char* kTypeJPEG = "public.jpeg";
inline constexpr const char* kTypePNG = "public.png";
inline constexpr const char* kTypeTIFF = "public.tiff";
inline constexpr const char* kTypeGIF = "com.compuserve.gif";
inline constexpr const char* kTypeHEIF = "public.heic";
inline constexpr const char* kTypeWebP = "org.webmproject.webp";
inline constexpr const char* kTypePSD = "com.adobe.photoshop-image";

// Top-level properties of one image.
inline constexpr const char* kPropertyPixelWidth = "PixelWidth";
inline constexpr const char* kPropertyPixelHeight = "PixelHeight";
inline constexpr const char* kPropertyDPIWidth = "DPIWidth";
inline constexpr const char* kPropertyDPIHeight = "DPIHeight";
inline constexpr const char* kPropertyDepth = "Depth";
inline constexpr const char* kPropertyOrientation = "Orientation";
inline constexpr const char* kPropertyColorModel = "ColorModel";
inline constexpr const char* kPropertyProfileName = "ProfileName";
inline constexpr const char* kPropertyHasAlpha = "HasAlpha";

// Values of "ColorModel".
inline constexpr const char* kColorModelRGB = "RGB";
inline constexpr const char* kColorModelGray = "Gray";
inline constexpr const char* kColorModelCMYK = "CMYK";
inline constexpr const char* kColorModelLab = "Lab";

// Sub-dictionaries.
inline constexpr const char* kPropertyExifDictionary = "{Exif}";
inline constexpr const char* kPropertyExifAuxDictionary = "{ExifAux}";
inline constexpr const char* kPropertyTIFFDictionary = "{TIFF}";
inline constexpr const char* kPropertyIPTCDictionary = "{IPTC}";
inline constexpr const char* kPropertyGPSDictionary = "{GPS}";
inline constexpr const char* kPropertyJFIFDictionary = "{JFIF}";
inline constexpr const char* kPropertyPNGDictionary = "{PNG}";
inline constexpr const char* kPropertyMakerCanonDictionary = "{MakerCanon}";
inline constexpr const char* kPropertyMakerNikonDictionary = "{MakerNikon}";

// Keys of "{TIFF}" that steer the encoder rather than naming a stored tag.
inline constexpr const char* kPropertyTIFFCompression = "Compression";
inline constexpr const char* kPropertyTIFFXResolution = "XResolution";
inline constexpr const char* kPropertyTIFFYResolution = "YResolution";

// Keys of "{JFIF}" and "{PNG}".
inline constexpr const char* kPropertyJFIFVersion = "JFIFVersion";
inline constexpr const char* kPropertyJFIFXDensity = "XDensity";
inline constexpr const char* kPropertyJFIFYDensity = "YDensity";
inline constexpr const char* kPropertyJFIFDensityUnit = "DensityUnit";
inline constexpr const char* kPropertyJFIFIsProgressive = "IsProgressive";
inline constexpr const char* kPropertyPNGXPixelsPerMeter = "XPixelsPerMeter";
inline constexpr const char* kPropertyPNGYPixelsPerMeter = "YPixelsPerMeter";
inline constexpr const char* kPropertyPNGInterlaceType = "InterlaceType";

// A few GPS keys that callers build themselves.
inline constexpr const char* kPropertyGPSVersion = "GPSVersion";
inline constexpr const char* kPropertyGPSLatitude = "Latitude";
inline constexpr const char* kPropertyGPSLatitudeRef = "LatitudeRef";
inline constexpr const char* kPropertyGPSLongitude = "Longitude";
inline constexpr const char* kPropertyGPSLongitudeRef = "LongitudeRef";
inline constexpr const char* kPropertyGPSAltitude = "Altitude";
inline constexpr const char* kPropertyGPSAltitudeRef = "AltitudeRef";
inline constexpr const char* kPropertyGPSMapDatum = "MapDatum";

// Destination properties that are encoder settings.
inline constexpr const char* kDestinationLossyCompressionQuality = "kCGImageDestinationLossyCompressionQuality";
// The path of the file the image was made from: its whole metadata (EXIF with every maker's notes,
// IPTC, XMP) is carried into the new file, and the dictionaries given are written over it.
inline constexpr const char* kDestinationMetadataSource = "OrvelleMetadataSource";
// The same for a whole image file held in memory (a QByteArray): the data a photo was decoded from.
inline constexpr const char* kDestinationMetadataSourceData = "OrvelleMetadataSourceData";

}  // namespace imageio
