/*
 * Gives the engine's settings, notifications and one preference their string names, so that the
 * code that stores or posts a name and the code that looks it up share one spelling. Apart from
 * the renderer preference at the end, each literal repeats the name of its constant. A constant
 * can be renamed freely, but a changed literal no longer matches the presets already saved.
 */
#pragma once
// The engine's attribute-dictionary keys and the notifications it posts, with the literal strings
// stored in presets and per-image attributes.

// Output size and format
inline constexpr char kIFAttributeOutputDimensionID[] = "kIFAttributeOutputDimensionID";
// Inline lets many source files include the header and still share one array. These are plain
// character arrays: comparing one with a char pointer by == compares addresses, not text, so turn
// it into a string type first.
inline constexpr char kIFAttributeOutputDimensions[] = "kIFAttributeOutputDimensions";
inline constexpr char kIFAttributeImageFormat[] = "kIFAttributeImageFormat";
inline constexpr char kIFAttributeOrientation[] = "kIFAttributeOrientation";
// Photo placement and sharpening
inline constexpr char kIFAttributeHorizontalShift[] = "kIFAttributeHorizontalShift";
inline constexpr char kIFAttributeVerticalShift[] = "kIFAttributeVerticalShift";
inline constexpr char kIFAttributeImageScaleFactor[] = "kIFAttributeImageScaleFactor";
// Close in spelling to the next key but a separate entry: a value stored under one is not found
// under the other.
inline constexpr char kIFAttributeImageScaleFit[] = "kIFAttributeImageScaleFit";
inline constexpr char kIFAttributeScaleToFitInFrame[] = "kIFAttributeScaleToFitInFrame";
inline constexpr char kIFAttributeFlipHorizontally[] = "kIFAttributeFlipHorizontally";
inline constexpr char kIFAttributeFlipVertically[] = "kIFAttributeFlipVertically";
inline constexpr char kIFAttributeImageUnsharpMaskEnabled[] = "kIFAttributeImageUnsharpMaskEnabled";
inline constexpr char kIFAttributeImageUnsharpMaskIntensity[] = "kIFAttributeImageUnsharpMaskIntensity";
inline constexpr char kIFAttributeImageUnsharpMaskRadius[] = "kIFAttributeImageUnsharpMaskRadius";
// Frame appearance
inline constexpr char kIFAttributeBackgroundColor[] = "kIFAttributeBackgroundColor";
inline constexpr char kIFAttributePhotoStack[] = "kIFAttributePhotoStack";
inline constexpr char kIFAttributeFrameOffset[] = "kIFAttributeFrameOffset";
inline constexpr char kIFAttributeBlurBorder[] = "kIFAttributeBlurBorder";
inline constexpr char kIFAttributeBlurRadius[] = "kIFAttributeBlurRadius";
inline constexpr char kIFAttributeDesaturateBorder[] = "kIFAttributeDesaturateBorder";
inline constexpr char kIFAttributeBorderSaturation[] = "kIFAttributeBorderSaturation";
inline constexpr char kIFAttributeDrawFilmFrame[] = "kIFAttributeDrawFilmFrame";
inline constexpr char kIFAttributeFilmFrameStyle[] = "kIFAttributeFilmFrameStyle";
inline constexpr char kIFAttributeFilmFrameScale[] = "kIFAttributeFilmFrameScale";
inline constexpr char kIFAttributeFilmFrameColor[] = "kIFAttributeFilmFrameColor";
// Separate from the general kIFAttributeBackgroundColor; the film frame has its own background
// entry.
inline constexpr char kIFAttributeFilmBackgroundColor[] = "kIFAttributeFilmBackgroundColor";
// Children
inline constexpr char kIFAttributesBorderObjects[] = "kIFAttributesBorderObjects";
inline constexpr char kIFAttributesTextObjects[] = "kIFAttributesTextObjects";
// The prefix varies in this group: borders, texts and layers use the plural kIFAttributes,
// watermarks and the three effect entries the singular. It is part of the stored text, so evening
// it out would orphan saved values.
inline constexpr char kIFAttributeWatermarkObjects[] = "kIFAttributeWatermarkObjects";
inline constexpr char kIFAttributesLayerObjects[] = "kIFAttributesLayerObjects";
inline constexpr char kIFAttributeFakeMiniatureAttributes[] = "kIFAttributeFakeMiniatureAttributes";
inline constexpr char kIFAttributeCenterFocusAttributes[] = "kIFAttributeCenterFocusAttributes";
inline constexpr char kIFAttributeFocusAttributes[] = "kIFAttributeFocusAttributes";
// The older single-watermark settings: read, never written
inline constexpr char kIFAttributeWatermarkFilename[] = "kIFAttributeWatermarkFilename";
// As this group is only read, removing a key would silently lose that setting from older presets
// that still carry it.
inline constexpr char kIFAttributeWatermarkBlendMode[] = "kIFAttributeWatermarkBlendMode";
inline constexpr char kIFAttributeWatermarkOpacity[] = "kIFAttributeWatermarkOpacity";
inline constexpr char kIFAttributeWatermarkScale[] = "kIFAttributeWatermarkScale";
inline constexpr char kIFAttributeWatermarkInBorder[] = "kIFAttributeWatermarkInBorder";
inline constexpr char kIFAttributeWatermarkPosition[] = "kIFAttributeWatermarkPosition";

// Notifications (object: the engine, no user info)
inline constexpr char IFBorderArrayChanged[] = "IFBorderArrayChanged";
inline constexpr char IFTextObjectArrayChanged[] = "IFTextObjectArrayChanged";
inline constexpr char IFWatermarkArrayChanged[] = "IFWatermarkArrayChanged";
inline constexpr char IFImageLayersArrayChanged[] = "IFImageLayersArrayChanged";
inline constexpr char IFObjectContentSizeDidChangeNotification[] = "IFObjectContentSizeDidChangeNotification";
// Starts with k, unlike the notifications above; poster and observer must both use this exact text
// to meet.
inline constexpr char kDimensionSelectionDidChangeNotification[] = "kDimensionSelectionDidChangeNotification";

// Preferences the engine reads
inline constexpr char kUseSoftwareRendererPreference[] = "UseSoftwareRenderer";
