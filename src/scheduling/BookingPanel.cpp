/*
 * Shows a small time-and-buttons panel together with a patient-name drop-down laid over a grid
 * cell. Both are children of the host, and the drop-down sits outside the panel's layout. Open
 * fills them, places them and sets focus, and Close hides them. While the panel is open, the event
 * filter turns Enter into Accept and Escape into cancelled; Accept emits the name, and Time reads
 * back the booking time.
 */
#include "scheduling/BookingPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "scheduling/BookingFields.h"
#include "scheduling/NameDropDown.h"

namespace orvex {

BookingPanel::BookingPanel(QWidget* host, const Options& options) : QWidget(host), m_options(options) {
    // The drop-down first: Tab goes from the name to the time.
    ui.patient = new QComboBox(host);
    ui.patient->setEditable(true);
    ui.patient->setInsertPolicy(QComboBox::NoInsert);
    ui.patient->completer()->setCompletionMode(QCompleter::PopupCompletion);
    ui.patient->completer()->setFilterMode(Qt::MatchStartsWith);
    // Both the combo and its line edit are filtered, since a key press reaches whichever one has
    // focus.
    ui.patient->installEventFilter(this);
    ui.patient->lineEdit()->installEventFilter(this);
    connect(ui.patient, &QComboBox::editTextChanged, this,
            [this](const QString& text) { ui.accept->setEnabled(!text.isEmpty()); });
    m_nameKeys = new NameDropDownKeys(ui.patient, [this] {
        if (m_open && ui.accept->isEnabled()) Accept();
    });

    if (options.framed) {
        setObjectName(QStringLiteral("bookingPanel"));
        setStyleSheet(QStringLiteral("#bookingPanel { background: #e8eef7; border: 1px solid #9fb3d1; }"));
    } else {
        setAutoFillBackground(true);
    }
    // A subclass of QWidget paints its style sheet's background only when asked to.
    setAttribute(Qt::WA_StyledBackground);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(3);
    if (options.hourField) {
        ui.hour = new QLineEdit(this);
        h->addWidget(ui.hour);
        h->addWidget(new QLabel(QStringLiteral(":"), this));
    } else {
        ui.hourLabel = new QLabel(this);
        h->addWidget(ui.hourLabel);
    }
    ui.minute = new QLineEdit(this);
    // Without an hour field ui.hour is null and the loop skips it.
    for (QLineEdit* field : {ui.hour, ui.minute}) {
        if (!field) continue;
        field->setFixedWidth(32);
        field->setAlignment(Qt::AlignCenter);
        field->installEventFilter(this);
    }
    // textEdited fires only for the user's typing, so the setText calls in Open are not filtered
    // again.
    if (ui.hour) connect(ui.hour, &QLineEdit::textEdited, this, [this] { FieldEdited(ui.hour, &HourFieldText); });
    connect(ui.minute, &QLineEdit::textEdited, this, [this] { FieldEdited(ui.minute, &MinuteFieldText); });
    h->addWidget(ui.minute);
    ui.accept = new QPushButton(QStringLiteral("OK"), this);
    ui.cancel = new QPushButton(QStringLiteral("Відміна"), this);
    ui.find = new QPushButton(QStringLiteral("Знайти пацієнта"), this);
    for (QPushButton* b : {ui.accept, ui.cancel, ui.find}) {
        b->setAutoDefault(false);  // Enter in a field accepts through the event filter, once
        h->addWidget(b);
    }
    connect(ui.accept, &QPushButton::clicked, this, &BookingPanel::Accept);
    connect(ui.cancel, &QPushButton::clicked, this, &BookingPanel::cancelled);
    connect(ui.find, &QPushButton::clicked, this, &BookingPanel::findRequested);
    if (!options.framed) setStyleSheet(QStringLiteral("QWidget { background: #e8eef7; }"));
    ui.patient->hide();
    hide();
}

void BookingPanel::Open(const QStringList& names, const QString& hour, const QString& minute, const QRect& cell,
                        int top, const std::optional<QString>& fixedName) {
    m_open = true;
    if (ui.hour) ui.hour->setText(hour);
    if (ui.hourLabel) ui.hourLabel->setText(hour + u':');
    ui.minute->setText(minute);
    ui.patient->clear();
    ui.patient->addItems(names);
    // Index -1 leaves no list item chosen, so the edit text is just fixedName or empty, and the OK
    // button follows it.
    ui.patient->setCurrentIndex(-1);
    ui.patient->setEditText(fixedName.value_or(QString()));
    const bool fixed = fixedName.has_value();
    ui.patient->setEnabled(!fixed);
    ui.find->setEnabled(!fixed);
    ui.accept->setEnabled(!ui.patient->currentText().isEmpty());
    Place(cell, top);
    ui.patient->show();
    show();
    ui.patient->raise();
    raise();
    if (fixed) {
        ui.minute->setFocus();
    } else {
        ui.patient->setFocus();
        m_nameKeys->Open();
    }
}

void BookingPanel::Place(const QRect& cell, int top) {
    const QWidget* host = parentWidget();
    // The drop-down is at least as tall as its size hint and at least nameWidth wide. With
    // keepInside, x is pulled left so it ends 4 pixels inside the host's right edge.
    const int height = qMax(cell.height(), ui.patient->sizeHint().height());
    const int width = qMax(cell.width(), m_options.nameWidth);
    const int x = m_options.keepInside ? qMin(cell.x(), host->width() - width - 4) : cell.x();
    ui.patient->setGeometry(x, cell.y(), width, height);
    const QSize panel = sizeHint();
    int y = 0;
    // Below the name, the panel flips above when it would pass the host's bottom; otherwise it
    // goes above and flips below past top. For example, cell.y 100, panel height 30 and top 120
    // give 70, which is under 120, so the panel goes to 100 plus the drop-down height.
    if (m_options.timeBelow) {
        y = cell.y() + height;
        if (y + panel.height() > host->height()) y = cell.y() - panel.height();
    } else {
        y = cell.y() - panel.height();
        if (y < top) y = cell.y() + height;
    }
    const int panelX = m_options.keepInside ? qMin(x, host->width() - panel.width() - 4) : x;
    setGeometry(panelX, y, panel.width(), panel.height());
}

void BookingPanel::Close() {
    // A second Close does nothing. Both the combo's list and the completer's popup are hidden, so
    // neither stays on screen.
    if (!m_open) return;
    m_open = false;
    ui.patient->hidePopup();
    ui.patient->completer()->popup()->hide();
    ui.patient->clear();
    ui.patient->hide();
    hide();
}

QString BookingPanel::Minute() const {
    return ui.minute->text().isEmpty() ? QStringLiteral("00") : ui.minute->text();
}

QTime BookingPanel::Time() const {
    // Without an hour field, the label holds the hour and a colon: "9:" stays "9:" after left(2),
    // and HourFieldText drops the colon, leaving 9.
    return BookingTime(ui.hour ? ui.hour->text() : ui.hourLabel->text().left(2), Minute());
}

void BookingPanel::Accept() {
    if (!m_open) return;
    const QString name = ui.patient->currentText();
    if (name.isEmpty()) return;
    Q_EMIT accepted(name);
}

bool BookingPanel::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses while open are handled, and Enter is swallowed even when OK is disabled.
    if (!m_open || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (ui.accept->isEnabled()) Accept();
        return true;
    }
    if (key == Qt::Key_Escape) {
        Q_EMIT cancelled();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A typed character the rule refuses goes, and the caret stays where the user typed.
void BookingPanel::FieldEdited(QLineEdit* field, QString (*rule)(const QString&)) {
    const int caret = field->cursorPosition();
    const QString text = field->text();
    const QString kept = rule(text);
    // setText runs only on a change, so otherwise the caret is untouched. For an hour typed as
    // "25" with the caret at 2, the kept text is "2" and the caret goes to 2 - 1 = 1.
    if (kept == text) return;
    field->setText(kept);
    field->setCursorPosition(qMin(caret - int(text.size() - kept.size()), int(kept.size())));
}

}  // namespace orvex
