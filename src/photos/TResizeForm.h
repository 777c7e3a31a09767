#pragma once

#include <QDialog>
#include <QSize>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace orvex {

class Context;

// "Зміна розміру фотографії": a new pixel size for a picture, keeping its proportions.
class TResizeForm : public QDialog {
    Q_OBJECT
public:
    explicit TResizeForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the dialog modally for a picture of the given size; the new size when confirmed.
    std::optional<QSize> Ask(const QSize& picture);
    void Prepare(const QSize& picture);  // what Ask shows, without showing it
    void Choose(int row);                // an entry of the list
    void Confirm();                      // "Змінити розмір"

    struct Ui {
        QLabel* current = nullptr;  // "Теперішній розмір:"
        QListWidget* choices = nullptr;
        QSpinBox* width = nullptr;
        QSpinBox* height = nullptr;
        QPushButton* resizeButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } ui;

private:
    QSize m_picture;
    std::optional<QSize> m_result;
    bool m_linking = false;
};

}  // namespace orvex
