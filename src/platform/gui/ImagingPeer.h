// What a backend decodes pictures with. Imaging.cpp keeps the rules: the kinds, their extensions
// and their signatures (the leading bytes that choose the decoder before the extension does),
// ReadImage's checks and DecodedSize (the limits, halving while it does not fit, refusal before any
// pixel is decoded), the orientation a picture declares (pixel permutations, ApplyOrientation)
// and composing over white. The backend only turns bytes into pixels.
#pragma once

#include "platform/gui/GraphicsPeer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

enum class TImageFormat : std::uint8_t { ifPng, ifJpeg, ifBmp, ifIco, ifTiff, ifGif, ifWebP, ifWmf, ifEmf };

struct TImageInfo {
  // As stored, before orientation; both -1 when the header does not tell (the decoded picture is
  // checked instead).
  int Width = -1;
  int Height = -1;
  int Orientation = 1;     // EXIF 1..8; 1 when the format has none
  bool CanReduce = false;  // the decoder reduces while decoding, without the whole picture in memory
};

// The kinds this build decodes. Qt: those whose image reader is present (png, jpeg, bmp, ico,
// tiff, gif, webp); Win32: those the imaging component decodes, and the two metafile kinds.
std::vector<TImageFormat> PlatformImageFormats();

// Reads the header only, with that kind's decoder alone (the content never chooses another).
// Never raises for data the decoder rejects: the decoding reports it.
TImageInfo ReadImageInfo(TImageFormat Format, std::span<const std::byte> Data);

// Decodes at Size (the one DecodedSize chose when the decoder reduces; a Size that is not positive
// or is the stored one decodes at the stored size), orientation not applied. Pictures with an
// alpha channel come back pfPremultiplied, others pfOpaque. Raises EInvalidGraphic ("png image is
// not valid: ...") for data the decoder rejects or a picture without pixels, keeping nothing.
std::unique_ptr<IPixelStorage> DecodeImage(TImageFormat Format, std::span<const std::byte> Data, TPoint Size);
