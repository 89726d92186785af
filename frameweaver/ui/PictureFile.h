#pragma once
// Pictures the preview box and the wizard's strip show: a file read by its extension, and
// the place of a picture scaled to fit an area with its aspect ratio kept, centred.

#include <QImage>
#include <QRectF>
#include <QSize>

#include <string>

enum class PictureFileKind { Unknown, Known };

// By lower-case extension, any of the picture kinds scenes show (JPEG, BMP, PNG, GIF, HEIF,
// AVIF, WebP), upright and in sRGB. A null image when the file is missing or does not
// decode; kind says whether the extension was one of those. A JPEG may come smaller than the
// file when drawnAtLeast is given, never smaller than that size; uprightSize then tells the
// picture's own size.
QImage LoadPictureFile(const std::string& path, PictureFileKind* kind = nullptr, QSize drawnAtLeast = {},
                       QSize* uprightSize = nullptr);

// The largest rectangle of the picture's shape inside the area, centred in it.
QRectF FitCentred(QSizeF picture, const QRectF& area);
