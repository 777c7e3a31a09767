/*
 * Shows and edits the current patient of a shared row set on the card page. Most fields are tied
 * to row columns by FieldBinding objects. Sex and residence are stored as codes and written by
 * their own handlers. ShowPatient refreshes everything not bound when the current row changes, and
 * defers the photo to a short single-shot timer. Nine fields also get a context menu of quick
 * phrases read from the menu file, reloaded on menuRefresh and after the menu editor saves.
 * SetPatientPresent enables the buttons.
 */
#include "patients/CardPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "widgets/FieldBinding.h"
#include "core/db/RowSet.h"
#include "patients/PatientList.h"
#include "patients/TPlanForm.h"
#include "patients/Tnotesform.h"
#include "photos/TPhotosForm.h"
#include "templates/QuickMenus.h"
#include "templates/TMenuEditForm.h"

namespace orvex {
namespace {

// The card's fields: column, first caption line, second caption line.
struct CardField {
    // Column name in the patients row set, given to FieldBinding and used to build each field.
    const char* column;
    const char* caption;
    // Empty for a one-line caption; Caption then adds no line break.
    const char* caption2;
};

// The nine fields with a quick menu, in the order of the menu file's lines.
const CardField kQuickFields[] = {
    {"skargy", "Скарги", ""},
    {"diagnoz", "Діагноз", ""},
    {"zahvorlast", "Перенесені та су-", "путні захворювання"},
    {"zahvornow", "Розвиток теперіш-", "нього захворювання"},
    {"zubstate", "Дані об'єктивного дослідження,", "зовнішній огляд, стан зубів"},
    {"prykus", "Прикус", ""},
    {"girma", "Індекси ГІ таРМА", ""},
    {"rentgen", "Дані рентгенівських обстежень,", "лабораторних досліджень"},
    {"vita", "Колір за шкалою \"Віта\"", ""},
};

// For {"prykus", "Прикус", ""} this gives "Прикус"; for "zahvorlast" it gives both caption lines
// joined by a newline.
QString Caption(const CardField& f) {
    const QString second = QString::fromUtf8(f.caption2);
    return QString::fromUtf8(f.caption) + (second.isEmpty() ? QString() : "\n" + second);
}

QLabel* FieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

// The page's widgets stay valid only while the row set given here is alive. Every binding and
// handler reads and writes through it.
CardPage::CardPage(Context& ctx, RowSet& patients, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_patients(patients) {
    QWidget* page = this;
    // The head (identity, dates, contact) beside the ui.photo; the card's examination fields below.
    auto* outer = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    auto* grid = new QGridLayout;
    head->addLayout(grid, 1);
    outer->addLayout(head);
    auto* fields = new QGridLayout;
    outer->addLayout(fields, 1);
    // Both grids share this label width, so the head's captions and the examination captions start
    // their fields in one column.
    constexpr int kLabelWidth = 215;
    for (QGridLayout* g : {grid, fields}) {
        g->setColumnMinimumWidth(0, kLabelWidth);
        g->setColumnStretch(1, 1);
        g->setHorizontalSpacing(10);
    }

    // Each binding is parented to the page, so it is destroyed with it; the page keeps no pointer
    // except the one for regdat.
    auto bind = [this](const char* column, QWidget* field) {
        new FieldBinding(m_patients, QString::fromLatin1(column), field, this);
    };

    // Head: name, number, doctor, registration date, birth, age, sex and residence, photo.
    ui.name = new QLineEdit(page);
    ui.name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    bind("pname", ui.name);
    // Only typing reaches NameEdited; textEdited is not emitted by setText, so the text NameEdited
    // writes back does not call it again.
    connect(ui.name, &QLineEdit::textEdited, this, &CardPage::NameEdited);
    grid->addWidget(FieldLabel(QStringLiteral("Прізвище, ім`я, по батькові"), page), 0, 0);
    grid->addWidget(ui.name, 0, 1, 1, 3);

    ui.number = new QLabel(page);
    ui.doctor = new QLabel(page);
    grid->addWidget(FieldLabel(QStringLiteral("Номер хворого"), page), 1, 0);
    grid->addWidget(ui.number, 1, 1);
    grid->addWidget(FieldLabel(QStringLiteral("Лікар:"), page), 2, 0);
    grid->addWidget(ui.doctor, 2, 1, 1, 3);

    ui.birth = new DateField(page);
    bind("birth", ui.birth);
    // The age is recomputed from the row's birth column, not from the edit's own date.
    connect(ui.birth, &QDateEdit::dateChanged, this, &CardPage::BirthChanged);
    ui.ageCaption = new QLabel(QStringLiteral("Вік:"), page);
    ui.age = new QLabel(page);
    ui.age->setMinimumWidth(40);
    auto* birthRow = new QHBoxLayout;
    birthRow->addWidget(ui.birth);
    birthRow->addSpacing(12);
    birthRow->addWidget(ui.ageCaption);
    // "Вік: 51", with its blank whatever spacing the style gives a layout.
    birthRow->addSpacing(ui.ageCaption->fontMetrics().horizontalAdvance(u' '));
    birthRow->addWidget(ui.age);
    birthRow->addStretch(1);
    grid->addWidget(FieldLabel(QStringLiteral("Дата народження"), page), 4, 0);
    grid->addLayout(birthRow, 4, 1);

    ui.regdat = new DateField(page);
    // Kept so ShowSexAndResidence can make the registration date read-only for anyone but an
    // administrator.
    m_regdatBinding = new FieldBinding(m_patients, QStringLiteral("regdat"), ui.regdat, this);
    // A row of its own, so the card stays narrow enough to leave the patient list its width.
    grid->addWidget(FieldLabel(QStringLiteral("Дата реєстрації:"), page), 3, 0);
    grid->addWidget(ui.regdat, 3, 1, Qt::AlignLeft);

    ui.sex = new QComboBox(page);
    ui.sex->addItems({QStringLiteral("Ч"), QStringLiteral("Ж")});
    // Sex and residence have no binding: the row holds codes (sex 1 or 2, selo 0 or 1) that
    // SexChosen and ResidenceChosen translate from the combo index.
    connect(ui.sex, &QComboBox::activated, this, &CardPage::SexChosen);
    ui.residenceLabel = new QLabel(QStringLiteral("Мешканець:"), page);
    ui.residence = new QComboBox(page);
    ui.residence->addItems({QStringLiteral("Міста"), QStringLiteral("Села")});
    connect(ui.residence, &QComboBox::activated, this, &CardPage::ResidenceChosen);
    auto* sexRow = new QHBoxLayout;
    sexRow->addWidget(ui.sex);
    sexRow->addSpacing(16);
    sexRow->addWidget(ui.residenceLabel);
    sexRow->addSpacing(ui.residenceLabel->fontMetrics().horizontalAdvance(u' '));
    sexRow->addWidget(ui.residence);
    sexRow->addStretch(1);
    grid->addWidget(FieldLabel(QStringLiteral("Стать"), page), 5, 0);
    grid->addLayout(sexRow, 5, 1);

    ui.photo = new QLabel(page);
    ui.photo->setFixedSize(130, 130);
    ui.photo->setAlignment(Qt::AlignCenter);
    ui.photo->setWordWrap(true);
    ui.photo->setFrameShape(QFrame::StyledPanel);
    ui.photo->setAutoFillBackground(true);
    // Lets eventFilter turn photos on when the panel is clicked while they are hidden.
    ui.photo->installEventFilter(this);
    ui.showPhotos = new QCheckBox(QStringLiteral("Фото"), page);
    ui.showPhotos->setToolTip(QStringLiteral("Відображати фотографії"));
    ui.showPhotos->setChecked(true);
    // Turning photos off changes nothing at once; the caption switches to "Показати фото" the next
    // time LoadPhoto runs.
    connect(ui.showPhotos, &QCheckBox::toggled, this, [this](bool on) {
        if (on) PhotoTimer->start();
    });
    auto* more = new QPushButton(QStringLiteral("Додатково"), page);
    more->setToolTip(QStringLiteral("Додати/Змінити фотографію пацієнта чи його зуба"));
    ui.photosButton = more;
    connect(more, &QPushButton::clicked, this, &CardPage::ShowPhotos);
    auto* photoBox = new QVBoxLayout;
    photoBox->addWidget(ui.photo, 0, Qt::AlignHCenter);
    auto* photoButtons = new QHBoxLayout;
    photoButtons->addWidget(ui.showPhotos);
    photoButtons->addWidget(more);
    photoBox->addLayout(photoButtons);
    head->addLayout(photoBox);

    // ShowPatient stops and restarts this timer, so while moving quickly through patients only the
    // last one's photo is read from disk, 100 ms after it settles.
    PhotoTimer = new QTimer(this);
    PhotoTimer->setSingleShot(true);
    PhotoTimer->setInterval(100);
    connect(PhotoTimer, &QTimer::timeout, this, &CardPage::LoadPhoto);

    // Head rows 0 to 5 are already used, so the address goes in row 6 and the phone in row 7. The
    // examination grid then starts again at row 0 with the workplace.
    int row = 6;
    QGridLayout* target = grid;
    auto addLine = [&](const char* column, const QString& caption, int span = 1) {
        auto* field = new QLineEdit(page);
        bind(column, field);
        target->addWidget(FieldLabel(caption, page), row, 0);
        target->addWidget(field, row, 1, 1, span);
        ++row;
        return field;
    };
    addLine("adres", QStringLiteral("Адреса"), 3);
    addLine("tel", QStringLiteral("Телефон"));
    target = fields;
    row = 0;
    addLine("posada", QStringLiteral("Місце роботи,\nпосада"), 3);

    // line indexes kQuickFields, ui.cardFields, the loaded menus and QuickMenuColumns alike, so
    // kQuickMenuCount must not exceed the table's nine entries and each list must keep the menu
    // file's order.
    for (int line = 0; line < kQuickMenuCount; ++line) {
        const CardField& f = kQuickFields[line];
        QLineEdit* field = addLine(f.column, Caption(f), 3);
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, line](const QPoint& at) { ShowFieldMenu(line, at); });
        ui.cardFields.append(field);
    }
    addLine("navch", QStringLiteral("Дата навчання навикам\nгігієни порожнини рота"));
    addLine("gigien", QStringLiteral("Дата контролю гігієни\nпорожнини рота"));

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, page);
        b->setToolTip(hint);
        b->setEnabled(false);  // until there is a patient
        buttons->addWidget(b);
        return b;
    };
    ui.notesButton = addButton(QStringLiteral("Примітки"), QStringLiteral("Додаткова інформація про пацієнта"));
    ui.reminderButton = addButton(QStringLiteral("Додати нагадування"), {});
    ui.planButton = addButton(QStringLiteral("План лікування"), {});
    connect(ui.reminderButton, &QPushButton::clicked, this, &CardPage::reminderRequested);
    connect(ui.notesButton, &QPushButton::clicked, this, [this] {
        if (m_ctx.windows.notes) m_ctx.windows.notes->ShowNote();
    });
    connect(ui.planButton, &QPushButton::clicked, this, [this] {
        // The plan window opens only with a current patient.
        if (!m_ctx.windows.plan || !m_patients.HasCurrent()) return;
        m_ctx.windows.plan->show();
        m_ctx.windows.plan->raise();
    });
    buttons->addStretch(1);
    ui.formulaButton = new QPushButton(QStringLiteral("Формула"), page);
    connect(ui.formulaButton, &QPushButton::clicked, this, &CardPage::formulaRequested);
    buttons->addWidget(ui.formulaButton);
    // The button row goes below the last field, and the stretch below it takes any extra height so
    // the fields stay packed at the top.
    fields->addLayout(buttons, row, 0, 1, 4);
    fields->setRowStretch(row + 1, 1);
    // Without an open database no menus are read here; menuRefresh fills them later.
    if (ctx.db.IsOpen()) ReloadQuickMenus();
    connect(&ctx.notifications, &Notifications::menuRefresh, this, &CardPage::ReloadQuickMenus);
}

// Also enables the photos button, which the constructor does not disable.
void CardPage::SetPatientPresent(bool present) {
    ui.formulaButton->setEnabled(present);
    ui.reminderButton->setEnabled(present);
    ui.notesButton->setEnabled(present);
    ui.planButton->setEnabled(present);
    ui.photosButton->setEnabled(present);
}

void CardPage::ShowPhotos() {
    if (!m_patients.HasCurrent() || !m_ctx.windows.photos) return;
    m_ctx.windows.photos->ShowPatient();
    ShowPatient();  // the portrait may have changed
}

void CardPage::ShowPatient() {
    const bool any = m_patients.HasCurrent();
    // The doctor is the login whose id is in the row's uid column.
    ui.doctor->setText(any ? m_ctx.logins.UserNameOf(m_patients.Int(QStringLiteral("uid"))) : QString());
    ui.number->setText(any ? QString::number(m_patients.Int(QStringLiteral("pid"))) : QString());
    ShowSexAndResidence();
    BirthChanged();
    const bool noted = any && !m_patients.Text(QStringLiteral("notes")).isEmpty();
    // The icon and tooltip show whether the notes column has text, so the notes can be read
    // without opening them.
    ui.notesButton->setIcon(style()->standardIcon(noted ? QStyle::SP_FileDialogContentsView : QStyle::SP_FileIcon));
    ui.notesButton->setToolTip(noted ? QStringLiteral("Додаткова інформація про пацієнта: ") +
                                           m_patients.Text(QStringLiteral("notes"))
                                     : QStringLiteral("Додаткова інформація про пацієнта"));

    // Stopping first keeps a pending load from showing the previous patient's photo. With a stored
    // photo the panel says it is loading and waits for the timer; with none, LoadPhoto runs at
    // once to show the no-photo text.
    PhotoTimer->stop();
    if (any && !m_patients.IsNull(QStringLiteral("photo"))) {
        ui.photo->setPixmap({});
        ui.photo->setText(QStringLiteral("Завантаження..."));
        PhotoTimer->start();
    } else {
        LoadPhoto();
    }
}

// Code 1 selects "Ч" (index 0) and 2 selects "Ж" (index 1); any other code, or no patient, leaves
// the combo blank at -1. The residence caption takes the feminine form only for "Ж".
void CardPage::ShowSexAndResidence() {
    const bool any = m_patients.HasCurrent();
    const int s = any ? m_patients.Int(QStringLiteral("sex")) : 0;
    ui.sex->setCurrentIndex(s == 1 || s == 2 ? s - 1 : -1);
    ui.residence->setCurrentIndex(any ? (m_patients.Bool(QStringLiteral("selo")) ? 1 : 0) : -1);
    ui.residenceLabel->setText(ui.sex->currentIndex() == 1 ? QStringLiteral("Мешканка:")
                                                           : QStringLiteral("Мешканець:"));
    ui.sex->setEnabled(any);
    ui.residence->setEnabled(any);
    // The registration date stays disabled without a patient even for an administrator.
    ui.regdat->setEnabled(any && m_ctx.user.IsAdministrator());
    m_regdatBinding->SetReadOnly(!m_ctx.user.IsAdministrator());
}

void CardPage::BirthChanged() {
    ui.age->setText(m_patients.HasCurrent()
                        ? AgeText(m_patients.Date(QStringLiteral("birth")), QDate::currentDate())
                        : QString());
}

// Stores index + 1 as the sex code. The display is re-read from the row afterwards, so a refused
// Edit puts back the stored choice, and a change updates the residence caption.
void CardPage::SexChosen(int index) {
    if (!m_patients.HasCurrent() || index < 0) return;
    Guarded([&] {
        if (m_patients.Edit()) m_patients.SetValue(QStringLiteral("sex"), index + 1);
    });
    ShowSexAndResidence();
}

// Only a refused Edit needs the combo reset from the row; after a change it already shows the
// chosen value.
void CardPage::ResidenceChosen(int index) {
    if (!m_patients.HasCurrent() || index < 0) return;
    bool refused = false;
    Guarded([&] {
        refused = !m_patients.Edit();
        if (!refused) m_patients.SetValue(QStringLiteral("selo"), index == 1 ? 1 : 0);
    });
    if (refused) ShowSexAndResidence();
}

// Runs only while the row is being edited. CapitaliseTypedName returns the new text with the caret
// position, because setText moves the caret to the end and the user would go on typing in the
// wrong place.
void CardPage::NameEdited(const QString& text) {
    if (!m_patients.HasCurrent() || !m_patients.IsEditing()) return;
    const TypedName typed = CapitaliseTypedName(text, ui.name->cursorPosition());
    if (!typed.changed) return;
    ui.name->setText(typed.text);
    ui.name->setCursorPosition(typed.caret);
    Guarded([&] { m_patients.SetValue(QStringLiteral("pname"), typed.text); });
}

// Chooses one of three states: no photo file, photos hidden, or the image read from the photo
// folder. The panel background is white only behind an attempted image.
void CardPage::LoadPhoto() {
    QLabel* photo = ui.photo;
    QPalette palette = photo->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    photo->setPixmap({});
    photo->setToolTip({});
    const QString file = m_patients.HasCurrent() ? m_patients.Text(QStringLiteral("photo")) : QString();
    if (file.isEmpty()) {
        photo->setText(QStringLiteral("Фото відсутнє"));
        photo->setToolTip(
            QStringLiteral("Щоб вставити фотографію пацієнта, чи його зуба натисніть \"Додатково\""));
        palette.setColor(QPalette::Window, palette.color(QPalette::Window));
    } else if (!ui.showPhotos->isChecked()) {
        photo->setText(QStringLiteral("Показати фото"));
        photo->setToolTip(QStringLiteral("Щоб показати фотографію, натисніть мишкою сюди !"));
    } else {
        QImageReader reader(PhotoFolder() + file);
        const QSize size = reader.size();
        // The scaled size is set before read so the image is decoded at panel size; an unreadable
        // header gives an invalid size and the image is read at full size.
        if (size.isValid()) reader.setScaledSize(PhotoFit(size));
        const QImage image = reader.read();
        // A file that cannot be decoded shows the damaged-photo text instead of an empty panel.
        if (image.isNull()) {
            photo->setText(QStringLiteral("Фото пошкоджене !"));
        } else {
            photo->setText({});
            photo->setPixmap(QPixmap::fromImage(image));
        }
        palette.setColor(QPalette::Window, Qt::white);
    }
    photo->setPalette(palette);
}

bool CardPage::eventFilter(QObject* watched, QEvent* event) {
    // A hidden photo is shown by clicking its panel.
    if (watched == ui.photo && event->type() == QEvent::MouseButtonPress && !ui.showPhotos->isChecked())
        ui.showPhotos->setChecked(true);
    // The event is always passed on, so the click still reaches the panel.
    return QWidget::eventFilter(watched, event);
}

// ---- Card field menus ------------------------------------------------------------------------

void CardPage::ReloadQuickMenus() {
    // A failed read empties the menus, so no field offers phrases from an older file.
    if (!Guarded([this] { m_quickMenus = ReadQuickMenus(ConfigFolder() + "menus.cfg"); }))
        m_quickMenus.clear();
}

// Lists the line's phrases, then the editor item; the separator appears only when there are
// phrases. The editor is opened with the 1-based line number, and the menus are re-read only when
// Edit returns true.
void CardPage::ShowFieldMenu(int line, const QPoint& at) {
    auto* field = qobject_cast<QLineEdit*>(ui.cardFields.value(line));
    if (!field) return;
    QMenu menu(this);
    for (const QString& phrase : m_quickMenus.value(line))
        menu.addAction(phrase, this, [this, line, phrase] { ApplyQuickPhrase(line, phrase); });
    if (!menu.isEmpty()) menu.addSeparator();
    menu.addAction(QStringLiteral("Редактор..."), this, [this, line] {
        if (m_ctx.windows.menuEdit && m_ctx.windows.menuEdit->Edit(line + 1)) ReloadQuickMenus();
    });
    menu.exec(field->mapToGlobal(at));
    // The modal menu takes focus away, so it is given back to the field.
    field->setFocus();
}

// The column comes from QuickMenuColumns at the same line. The new text is built from the row's
// current value and the phrase, and is written only when Edit succeeds.
void CardPage::ApplyQuickPhrase(int line, const QString& phrase) {
    auto* field = qobject_cast<QLineEdit*>(ui.cardFields.value(line));
    if (!field || !m_patients.HasCurrent()) return;
    const QString column = QuickMenuColumns().value(line);
    bool applied = false;
    if (!Guarded([&] {
            if (!m_patients.Edit()) return;
            m_patients.SetValue(column, orvex::ApplyQuickPhrase(column, m_patients.Text(column), phrase));
            applied = true;
        }) ||
        !applied)
        return;
    // The caret moves to the end only when the phrase was written, so the user can go on typing
    // after it.
    field->setCursorPosition(int(field->text().size()));
    field->setFocus();
}

}  // namespace orvex
