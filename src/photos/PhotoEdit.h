#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

namespace orvex {

// The photo viewer's picture work: fitting, zooming and panning the shown picture in its square
// panel, rotation, crop and resize, and the resize dialog's choices.

enum class Rotation { Left, Right, Half };  // "RL", "RR", "RA"
QImage RotateImage(const QImage& image, Rotation rotation);

// The picture's rectangle for a frame drawn on the shown picture (frame and shown in panel points):
// the frame relative to the shown picture, divided by the display scale, rounded, inside the picture.
QRect CropSource(const QRect& frame, const QRect& shown, const QSize& picture);
QImage ResizeImage(const QImage& image, const QSize& size);

// Where a picture is shown when fitted into a square panel of the given side.
QRect FitInPanel(const QSize& picture, int side);
// A click of the zoom tools at a point of the shown picture (relative to its top left).
QRect ZoomIn(const QRect& shown, const QPoint& click, const QSize& panel);
QRect ZoomOut(const QRect& shown);
// After every click: a picture smaller than the panel less 4 points is centred, otherwise its
// left (top) is kept at 2 or less.
QRect SettleInPanel(const QRect& shown, const QSize& panel);
// The hand tool: the picture moved by `delta`, kept covering the panel along an axis where it is
// larger than the panel.
QRect Pan(const QRect& shown, const QPoint& delta, const QSize& panel);

// The resize dialog's list for a W x H picture: halvings while both sides exceed 300, the
// thumbnail (126 on the longer side), then "Довільний розмір".
QStringList ResizeChoices(const QSize& picture);
int HeightForWidth(int width, const QSize& picture);  // keeping the proportions
int WidthForHeight(int height, const QSize& picture);

}  // namespace orvex
