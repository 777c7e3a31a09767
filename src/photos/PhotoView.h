#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace orvex {

// The photo window's square panel: the picture fitted into it, moved with the hand, framed for a
// crop, zoomed in and out; or a line of text when there is no picture to show.
class PhotoView : public QWidget {
    Q_OBJECT
public:
    enum class Tool { Hand, Select, ZoomIn, ZoomOut };

    explicit PhotoView(QWidget* parent = nullptr);

    void SetMessage(const QString& text);  // no picture: the text in the panel
    void SetImage(const QImage& image);    // shows and fits it
    const QImage& image() const { return m_image; }
    bool HasImage() const { return !m_image.isNull(); }
    void Fit();

    void SetTool(Tool tool);
    Tool tool() const { return m_tool; }
    QRect shown() const { return m_shown; }  // where the picture is drawn, in panel points
    void SetShown(const QRect& shown);
    QRect frame() const { return m_frame; }  // the selection frame; empty when none
    void ClearFrame();

    // The program's own cursors of the zoom tools: a magnifier with a plus or a minus.
    static QCursor ZoomCursor(bool in);

Q_SIGNALS:
    void frameChanged(bool present);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    QPixmap m_scaled;  // the picture at the size it is drawn
    QRect m_shown;
    QString m_message;
    Tool m_tool = Tool::Hand;
    QPoint m_press;
    QRect m_pressShown;
    QRect m_frame;
    bool m_pressed = false;
};

}  // namespace orvex
