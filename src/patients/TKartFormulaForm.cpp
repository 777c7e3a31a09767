/*
 * Shows and edits the current patient's tooth formula in a small window that stays on top. The
 * constructor lays out two rows of 16 code labels around the upper and lower jaw pictures, so
 * m_codes holds positions 1–16 for the upper jaw and 17–32 for the lower. Pointer movement over a
 * jaw records the selected position, and a right click opens a menu of statuses. Choosing one
 * writes the formula and today's date into the patient row through CurrentPatient's edit, and
 * ShowPatient then redraws the labels from the stored formula text.
 */
#include "patients/TKartFormulaForm.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "patients/Formula.h"
#include "patients/JawChart.h"
#include "widgets/WindowKeys.h"

namespace orvex {

TKartFormulaForm::TKartFormulaForm(Context& ctx, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_ctx(ctx) {
    AddEndProgramKey(this, ctx);
    setWindowTitle(QStringLiteral("Зубна формула"));
    auto* v = new QVBoxLayout(this);
    v->setSpacing(2);

    // Each call adds 16 labels to m_codes, so the first call (above the upper jaw) gives positions
    // 1–16 and the second (below the lower jaw) gives 17–32.
    auto codeRow = [this] {
        auto* row = new QWidget(this);
        row->setFixedWidth(kJawWidth);
        for (int k = 0; k < 16; ++k) {
            auto* label = new QLabel(row);
            label->setAlignment(Qt::AlignCenter);
            // Label k starts at k times the column width, which lines it up with the tooth column
            // it labels on the jaw picture.
            label->setGeometry(int(k * kJawColumn), 0, int(kJawColumn), 18);
            label->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
            m_codes.append(label);
        }
        row->setFixedHeight(18);
        return row;
    };
    v->addWidget(codeRow(), 0, Qt::AlignHCenter);
    m_upper = new JawPicture(false, this);
    v->addWidget(m_upper, 0, Qt::AlignHCenter);
    m_lower = new JawPicture(true, this);
    v->addWidget(m_lower, 0, Qt::AlignHCenter);
    v->addWidget(codeRow(), 0, Qt::AlignHCenter);

    m_legendRows = new JawLegend(this);
    v->addWidget(m_legendRows, 0, Qt::AlignHCenter);

    auto* close = new QPushButton(QStringLiteral("Закрити"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    v->addWidget(close, 0, Qt::AlignRight);

    // The pictures report pointer movement and context-menu requests through these callbacks, each
    // tagged with the jaw that sent it.
    m_upper->moved = [this](int x) { PointAt(false, x); };
    m_lower->moved = [this](int x) { PointAt(true, x); };
    m_upper->menu = [this](const QPoint& at) { OpenMenu(false, at); };
    m_lower->menu = [this](const QPoint& at) { OpenMenu(true, at); };

    // The chart follows the card file's current patient and any refresh of its row.
    // The chart follows the current patient and any refresh of the patient's row. A list closed
    // only to be reopened (a reload) must not close the window.
    connect(&ctx.patient, &CurrentPatient::changed, this, [this] {
        // Redraws only while shown. While the list is closed for a reload the change is ignored,
        // so ShowPatient does not close the window for lack of a patient.
        if (isVisible() && m_ctx.patient.IsListOpen()) ShowPatient();
    });
    // The window is fixed at its laid-out size, so the label geometry set above stays aligned with
    // the pictures.
    setFixedSize(sizeHint());
}

QString TKartFormulaForm::CodeShown(int position) const {
    // Positions outside 1–32 give an empty string instead of indexing past m_codes.
    return position >= 1 && position <= kToothPositions ? m_codes[position - 1]->text() : QString();
}

void TKartFormulaForm::ShowPatient() {
    // The legend is rebuilt before the patient check, so legendRows stays current even when the
    // window is about to close.
    m_legendRows->ShowLegend();
    m_legend = m_legendRows->lines();
    if (!m_ctx.patient.IsPresent()) {
        close();
        return;
    }
    // All labels are cleared first, so a tooth whose status was removed shows nothing; only the
    // marks decoded from the formula text are set again.
    for (QLabel* label : std::as_const(m_codes)) label->clear();
    setWindowTitle("Останній огляд проводився: " + m_ctx.patient.Text(QStringLiteral("fordat")));
    for (const ToothMark& mark : DecodeFormula(m_ctx.patient.Text(QStringLiteral("formula"))))
        m_codes[mark.position - 1]->setText(mark.code);
}

void TKartFormulaForm::PointAt(bool lower, int x) {
    // The lower jaw's positions follow the upper's 16, so column 3 on the lower jaw selects
    // position 19.
    const int column = MarkJawColumn(m_upper, m_lower, lower, x);
    m_selected = lower ? 16 + column : column;
}

void TKartFormulaForm::OpenMenu(bool, const QPoint& global) {
    // Nothing opens without a patient or before the pointer has selected a tooth.
    if (!m_ctx.patient.IsPresent() || m_selected < 1) return;
    const int current = StatusAt(m_ctx.patient.Text(QStringLiteral("formula")), m_selected);
    QMenu menu(this);
    const QList<ToothStatus>& statuses = ToothStatuses();
    // The checked entry is the tooth's stored status. Each entry calls ChooseStatus with its
    // 1-based number, and "Відмінити" passes 0 to remove the status.
    for (int s = 1; s <= kToothStatuses; ++s) {
        QAction* a = menu.addAction(statuses[s - 1].name, this, [this, s] { ChooseStatus(s); });
        a->setCheckable(true);
        a->setChecked(s == current);
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("- Відмінити -"), this, [this] { ChooseStatus(0); });
    menu.addAction(QStringLiteral("Очистити формулу"), this, &TKartFormulaForm::ClearFormula);
    menu.exec(global);
}

void TKartFormulaForm::ChooseStatus(int status) {
    if (m_selected < 1 || m_selected > kToothPositions) return;
    CurrentPatient& patient = m_ctx.patient;
    bool refused = false;  // locked elsewhere, or nobody chosen: nothing changed, nothing to show
    // Edit puts the patient row into edit under its lock. The new formula and today's date in
    // "fordat" go into that pending edit and are written when the card file saves.
    Guarded([&] {
        refused = !patient.Edit();
        if (refused) return;
        patient.SetValue(QStringLiteral("formula"),
                         SetToothStatus(patient.Text(QStringLiteral("formula")), m_selected, status));
        patient.SetDate(QStringLiteral("fordat"), QDate::currentDate());
    });
    // The chart is redrawn only when the edit went through, so a refused edit leaves it as it was.
    if (!refused) ShowPatient();
}

void TKartFormulaForm::ClearFormula() {
    bool refused = false;
    Guarded([&] {
        refused = !m_ctx.patient.Edit();
        // Clearing empties only the formula text; "fordat" keeps its date.
        if (!refused) m_ctx.patient.SetValue(QStringLiteral("formula"), QString());
    });
    if (!refused) ShowPatient();
}

void TKartFormulaForm::keyPressEvent(QKeyEvent* event) {
    // Escape closes the tool window; every other key goes to the default handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvex
