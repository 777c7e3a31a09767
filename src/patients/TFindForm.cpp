/*
 * A patient search dialog. Find calls Prepare to reset the window for its mode, then runs it
 * modally. Search passes the text, the chosen place and an optional doctor to PatientSearch and
 * fills a four-column table, keeping each patient's pid and uid on the name cell. Act reads these
 * back, warns about another doctor's patient, and either opens the card through the shell (card
 * mode) or stores the hit for Find to return. m_searchedPlace holds the place of the last search
 * that succeeded, so Act follows the shown rows rather than the selector as it is now.
 */
#include "patients/TFindForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Prompt.h"
#include "core/Shell.h"
#include "core/db/DateNumber.h"
#include "patients/PatientSearch.h"
#include "patients/TKartForm.h"
#include "patients/TPlanForm.h"

namespace orvex {
namespace {

// Item data roles that carry pid and uid on the name cell without showing them in the table.
constexpr int kPidRole = Qt::UserRole;
constexpr int kUidRole = Qt::UserRole + 1;

}  // namespace

TFindForm::TFindForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Пошук пацієнтів"));
    resize(760, 480);
    auto* v = new QVBoxLayout(this);

    auto* form = new QGridLayout;
    ui.text = new QLineEdit(this);
    ui.place = new QComboBox(this);
    ui.place->addItems(SearchPlaceNames());
    ui.doctor = new QComboBox(this);
    ui.search = new QPushButton(QStringLiteral("Шукати"), this);
    // With auto-default off on every button, Enter does not press any of them; in the text field
    // Enter searches through returnPressed instead.
    ui.search->setAutoDefault(false);
    form->addWidget(new QLabel(QStringLiteral("Текст для пошуку:"), this), 0, 0);
    form->addWidget(ui.text, 0, 1);
    form->addWidget(ui.search, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("Шукати в:"), this), 1, 0);
    form->addWidget(ui.place, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Лікар пацієнта:"), this), 2, 0);
    form->addWidget(ui.doctor, 2, 1);
    form->setColumnStretch(1, 1);
    v->addLayout(form);

    ui.results = new QTableWidget(0, 4, this);
    ui.results->verticalHeader()->hide();
    ui.results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.results->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.results->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.results->horizontalHeader()->setStretchLastSection(true);
    ui.results->setWordWrap(false);
    v->addWidget(ui.results, 1);

    auto* buttons = new QHBoxLayout;
    ui.action = new QPushButton(this);
    ui.close = new QPushButton(QStringLiteral("Закрити"), this);
    ui.action->setAutoDefault(false);
    ui.close->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(ui.action);
    buttons->addWidget(ui.close);
    v->addLayout(buttons);

    // Enter and double click both check the enabled state first, so they do only what the matching
    // button could do.
    connect(ui.text, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui.search->setEnabled(!text.isEmpty()); });
    connect(ui.text, &QLineEdit::returnPressed, this, [this] {
        if (ui.search->isEnabled()) Search();
    });
    connect(ui.search, &QPushButton::clicked, this, &TFindForm::Search);
    connect(ui.action, &QPushButton::clicked, this, &TFindForm::Act);
    connect(ui.results, &QTableWidget::cellDoubleClicked, this, [this] {
        if (ui.action->isEnabled()) Act();
    });
    connect(ui.close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFindForm::Prepare(int mode) {
    m_mode = mode;
    // Cleared on each open so that a window closed without a choice gives nothing back.
    m_hit.reset();
    ui.action->setText(mode == CardMode ? QStringLiteral("Показати медичну картку")
                                        : QStringLiteral("Вибрати пацієнта"));
    ui.doctor->clear();
    // Entry 0 always reads "Довільний" and stands for any doctor, because Search passes an empty
    // doctor for index 0; when there are no names it is the only entry.
    QStringList doctors = m_ctx.logins.Names();
    if (!doctors.isEmpty())
        doctors[0] = QStringLiteral("Довільний");
    else
        doctors << QStringLiteral("Довільний");
    ui.doctor->addItems(doctors);
    ui.doctor->setCurrentIndex(0);
    ui.action->setEnabled(false);
    ui.search->setEnabled(!ui.text->text().isEmpty());
    ui.results->setRowCount(0);
    setWindowTitle(QStringLiteral("Пошук пацієнтів"));
    ui.text->setFocus();
}

std::optional<TFindForm::Hit> TFindForm::Find(int mode) {
    Prepare(mode);
    exec();
    ui.results->setRowCount(0);
    // Card mode never returns a hit, since Act has already opened the card itself.
    return mode == CardMode ? std::nullopt : m_hit;
}

void TFindForm::Search() {
    const QString text = ui.text->text();
    if (text.isEmpty()) return;
    const int place = ui.place->currentIndex();
    const QString doctor = ui.doctor->currentIndex() > 0 ? ui.doctor->currentText() : QString();
    Rows rows;
    // A failed search leaves the earlier results and m_searchedPlace as they were.
    if (!Guarded([&] { rows = PatientSearch(m_ctx.db, place, text, doctor); })) return;
    m_searchedPlace = place;
    // For a name search the fourth column stays empty; other places fill it from the inf column.
    const bool withInf = place != kSearchName;
    ui.results->setRowCount(0);
    ui.results->setHorizontalHeaderLabels({QStringLiteral("П.І.Б. пацієнта"), QStringLiteral("Група"),
                                           QStringLiteral("Лікар"), SearchInfoTitle(place)});
    // The row count is set before filling, because setItem needs the rows to exist.
    ui.results->setRowCount(rows.Count());
    // Places from kSearchComplaints to kSearchTreatment give inf as a date number, which
    // DateOfNumber turns into a dd.MM.yyyy date; other places show text with its whitespace runs
    // collapsed, so "a\n  b" becomes "a b".
    const bool visitDate = place >= kSearchComplaints && place <= kSearchTreatment;
    for (int r = 0; r < rows.Count(); ++r) {
        auto* name = new QTableWidgetItem(rows.Value(r, QStringLiteral("pname")).toString());
        name->setData(kPidRole, rows.Value(r, QStringLiteral("pid")));
        name->setData(kUidRole, rows.Value(r, QStringLiteral("uid")));
        ui.results->setItem(r, 0, name);
        ui.results->setItem(r, 1, new QTableWidgetItem(rows.Value(r, QStringLiteral("gname")).toString()));
        ui.results->setItem(r, 2, new QTableWidgetItem(rows.Value(r, QStringLiteral("uname")).toString()));
        QString inf;
        if (withInf) {
            const QVariant value = rows.Value(r, QStringLiteral("inf"));
            inf = visitDate ? DateOfNumber(value.toDouble()).toString(QStringLiteral("dd.MM.yyyy"))
                            : value.toString().simplified();
        }
        ui.results->setItem(r, 3, new QTableWidgetItem(inf));
    }
    ui.results->setColumnWidth(0, 260);
    ui.results->setColumnWidth(1, 110);
    ui.results->setColumnWidth(2, 170);
    // The first row is selected so that the action button works at once.
    if (rows.Count() > 0) {
        setWindowTitle(QStringLiteral("Пошук пацієнтів. знайдено [%1]").arg(rows.Count()));
        ui.results->selectRow(0);
        ui.action->setEnabled(true);
    } else {
        setWindowTitle(QStringLiteral("Пошук пацієнтів"));
        ui.action->setEnabled(false);
        ShowInfo(QStringLiteral("Не знайдено жодного пацієнта, що відповідає критерію пошуку."));
    }
}

void TFindForm::Act() {
    // currentRow is -1 with no row, which leaves item null and makes Act do nothing.
    const int row = ui.results->currentRow();
    const QTableWidgetItem* item = row >= 0 ? ui.results->item(row, 0) : nullptr;
    if (!item) return;
    Hit hit{item->text(), item->data(kPidRole).toInt(), item->data(kUidRole).toInt()};
    // For example, a patient with uid 3 and a user numbered 5 without allreg is foreign; with
    // allreg set, no patient is.
    const bool foreign = hit.uid != m_ctx.user.number && !m_ctx.user.rights.allreg;
    if (foreign) ShowWarning(QStringLiteral("Пацієнт належить до іншого лікаря !"));
    if (m_mode == CardMode) {
        // Another doctor's patient is not in this user's card file: it stays where it was.
        if (foreign) {
            accept();
            return;
        }
        if (m_ctx.shell) m_ctx.shell->OpenCardById(hit.pid);
        // A hit in the treatment plan shows that plan as well.
        TKartForm* kart = m_ctx.windows.kart.get();
        // The plan is brought forward only for a plan search, with the card window visible, a
        // patient present and a plan window in existence.
        if (m_searchedPlace == kSearchPlan && kart && kart->isVisible() && m_ctx.patient.IsPresent() &&
            m_ctx.windows.plan) {
            m_ctx.windows.plan->show();
            m_ctx.windows.plan->raise();
        }
    } else {
        // Kept for Find, which returns it after exec ends.
        m_hit = hit;
    }
    accept();
}

}  // namespace orvex
