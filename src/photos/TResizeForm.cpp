/*
 * Asks for a new pixel size for a picture and keeps width and height in proportion. Ask calls
 * Prepare, which stores the picture size, clears the last result and fills the list from
 * ResizeChoices, and then runs the dialog. Only Confirm fills m_result, so a cancel returns
 * nothing. Choosing a list entry either sets the width from the entry's text or, for the last
 * entry, unlocks the spin boxes. The spin boxes set each other through HeightForWidth and
 * WidthForHeight, and m_linking stops the second change from feeding back.
 */
#include "photos/TResizeForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "photos/PhotoEdit.h"

namespace orvex {

TResizeForm::TResizeForm(Context&, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Зміна розміру фотографії"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    ui.current = new QLabel(this);
    v->addWidget(ui.current);
    v->addWidget(new QLabel(QStringLiteral("Новий розмір:"), this));
    ui.choices = new QListWidget(this);
    ui.choices->setMinimumHeight(120);
    v->addWidget(ui.choices, 1);
    auto* sizes = new QGridLayout;
    ui.width = new QSpinBox(this);
    ui.height = new QSpinBox(this);
    for (QSpinBox* box : {ui.width, ui.height}) {
        // A floor of 1 keeps both sides, and so the returned size, non-empty.
        box->setRange(1, 20000);
        box->setSuffix(QStringLiteral(" точок"));
    }
    sizes->addWidget(new QLabel(QStringLiteral("Ширина:"), this), 0, 0);
    sizes->addWidget(ui.width, 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral("Висота:"), this), 1, 0);
    sizes->addWidget(ui.height, 1, 1);
    v->addLayout(sizes);
    auto* buttons = new QHBoxLayout;
    ui.resizeButton = new QPushButton(QStringLiteral("Змінити розмір"), this);
    ui.cancelButton = new QPushButton(QStringLiteral("Відхилити"), this);
    // As the default button, Resize is pressed by Enter.
    ui.resizeButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ui.resizeButton);
    buttons->addWidget(ui.cancelButton);
    v->addLayout(buttons);

    connect(ui.choices, &QListWidget::currentRowChanged, this, &TResizeForm::Choose);
    connect(ui.width, &QSpinBox::valueChanged, this, [this](int width) {
        // Setting the height from here fires the height handler, which returns at once while
        // m_linking is set, so each edit computes the other side only once.
        if (m_linking) return;
        m_linking = true;
        ui.height->setValue(HeightForWidth(width, m_picture));
        m_linking = false;
    });
    connect(ui.height, &QSpinBox::valueChanged, this, [this](int height) {
        if (m_linking) return;
        m_linking = true;
        ui.width->setValue(WidthForHeight(height, m_picture));
        m_linking = false;
    });
    connect(ui.resizeButton, &QPushButton::clicked, this, &TResizeForm::Confirm);
    connect(ui.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TResizeForm::Prepare(const QSize& picture) {
    m_picture = picture;
    m_result.reset();
    ui.current->setText(
        QStringLiteral("Теперішній розмір: %1x%2 точок.").arg(picture.width()).arg(picture.height()));
    // The blocker keeps clear, addItems and setCurrentRow from calling Choose partway through;
    // Choose is called once at the end.
    const QSignalBlocker block(ui.choices);
    ui.choices->clear();
    ui.choices->addItems(ResizeChoices(picture));
    // The entry before last is preselected. With fewer than two entries no row is current, and
    // Choose does nothing.
    ui.choices->setCurrentRow(ui.choices->count() - 2);
    Choose(ui.choices->currentRow());
}

std::optional<QSize> TResizeForm::Ask(const QSize& picture) {
    Prepare(picture);
    exec();
    return m_result;
}

void TResizeForm::Choose(int row) {
    if (row < 0) return;
    // The last entry is the free size: the spin boxes are enabled and keep their values.
    const bool free = row == ui.choices->count() - 1;
    ui.width->setEnabled(free);
    ui.height->setEnabled(free);
    if (free) return;
    // The width is the text before the first 'x', so an entry reading 800x600 gives 800. The
    // height then follows through the width handler, since a disabled box still emits
    // valueChanged.
    ui.width->setValue(ui.choices->item(row)->text().section(u'x', 0, 0).toInt());
}

void TResizeForm::Confirm() {
    // Both values are read from the spin boxes, whether they were typed or set from an entry.
    m_result = QSize(ui.width->value(), ui.height->value());
    accept();
}

}  // namespace orvex
