#pragma once
// A picture the host has begun decoding ahead of need and hands to the export plug-in
// (ApertureExportManager::decodedImageDataForImageAtIndex): the decoded pixels, whose rows may still be
// arriving, as the one photo decoder (platform/jpeg/PhotoDecoder.h) makes them. A plug-in given none
// decodes the bytes itself with the same decoder.
#include "jpeg/DecodedPhoto.h"

using PrefetchedPhoto = jpegcodec::DecodedPhoto;
