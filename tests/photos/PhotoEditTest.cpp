#include <gtest/gtest.h>

#include "photos/PhotoEdit.h"

namespace orvex {
namespace {

TEST(ResizeChoices, HalvingsThenTheThumbnailThenAnySize) {
    const struct {
        QSize picture;
        QStringList choices;
    } cases[] = {
        {{1600, 1000}, {"800x500", "400x250", "126x79", "Довільний розмір"}},
        {{1000, 500}, {"500x250", "126x63", "Довільний розмір"}},
        {{300, 200}, {"126x84", "Довільний розмір"}},
        {{600, 900}, {"300x450", "84x126", "Довільний розмір"}},
        {{500, 500}, {"250x250", "126x126", "Довільний розмір"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ResizeChoices(c.picture), c.choices) << c.picture.width();
    EXPECT_EQ(HeightForWidth(800, {1600, 1000}), 500);
    EXPECT_EQ(WidthForHeight(126, {600, 900}), 84);
}

// A 3x2 picture with a different colour in every pixel.
QImage Small() {
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(x * 80, y * 200, 7));
    return image;
}

TEST(PhotoEdit, RotationTurnsAndSwapsTheSides) {
    const QImage source = Small();
    const QImage right = RotateImage(source, Rotation::Right);
    const QImage left = RotateImage(source, Rotation::Left);
    const QImage half = RotateImage(source, Rotation::Half);
    EXPECT_EQ(right.size(), QSize(2, 3));
    EXPECT_EQ(left.size(), QSize(2, 3));
    EXPECT_EQ(half.size(), QSize(3, 2));
    // Clockwise, the bottom-left pixel comes to the top left; anticlockwise the top-right one.
    EXPECT_EQ(right.pixel(0, 0), source.pixel(0, 1));
    EXPECT_EQ(right.pixel(1, 2), source.pixel(2, 0));
    EXPECT_EQ(left.pixel(0, 0), source.pixel(2, 0));
    EXPECT_EQ(half.pixel(0, 0), source.pixel(2, 1));
    EXPECT_EQ(RotateImage(left, Rotation::Right), source);
}

TEST(PhotoEdit, CropTakesTheFrameAtThePicturesScale) {
    // A 400x200 picture shown at half size from (10,10); a 50-point frame is 100 pixels.
    EXPECT_EQ(CropSource(QRect(60, 35, 50, 50), QRect(10, 10, 200, 100), QSize(400, 200)),
              QRect(100, 50, 100, 100));
    // Past the picture's edge.
    EXPECT_EQ(CropSource(QRect(150, 60, 200, 200), QRect(10, 10, 200, 100), QSize(400, 200)),
              QRect(280, 100, 120, 100));
    const QImage cropped = Small().copy(CropSource(QRect(1, 0, 2, 2), QRect(0, 0, 3, 2), QSize(3, 2)));
    EXPECT_EQ(cropped.size(), QSize(2, 2));
    EXPECT_EQ(cropped.pixel(0, 0), Small().pixel(1, 0));
    EXPECT_EQ(ResizeImage(Small(), QSize(6, 4)).size(), QSize(6, 4));
}

TEST(PhotoEdit, PicturesFitTheSquarePanelAndZoomAroundTheClick) {
    EXPECT_EQ(FitInPanel({800, 400}, 404), QRect(2, 100, 400, 200));
    EXPECT_EQ(FitInPanel({300, 600}, 404), QRect(102, 2, 200, 400));
    EXPECT_EQ(FitInPanel({500, 500}, 404), QRect(2, 2, 400, 400));
    const QSize panel(404, 404);
    const QRect zoomed = ZoomIn(QRect(2, 100, 400, 200), QPoint(200, 100), panel);
    EXPECT_EQ(zoomed.size(), QSize(520, 260));
    EXPECT_EQ(ZoomOut(QRect(2, 100, 400, 200)), QRect(2, 100, 280, 140));
    // Smaller than the panel: centred; larger: its left and top kept at 2 at most.
    EXPECT_EQ(SettleInPanel(QRect(0, 0, 280, 140), panel), QRect(62, 132, 280, 140));
    EXPECT_EQ(SettleInPanel(QRect(30, -10, 520, 520), panel), QRect(2, -10, 520, 520));
    // The hand keeps a large picture over the panel.
    EXPECT_EQ(Pan(QRect(2, 2, 600, 600), QPoint(-500, 50), panel), QRect(-198, 2, 600, 600));
    EXPECT_EQ(Pan(QRect(2, 100, 400, 200), QPoint(30, 30), panel), QRect(2, 100, 400, 200));
}

}  // namespace
}  // namespace orvex
