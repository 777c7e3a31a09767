#pragma once

#include <QImage>
#include <QSize>

namespace orvex::test {

// A close-up of teeth and gum as an intra-oral camera would take it, drawn with gradients: a
// picture with real tones and edges for the viewer, the codecs and the resizing.
QImage ToothPhotograph(const QSize& size = QSize(1200, 800));

}  // namespace orvex::test
