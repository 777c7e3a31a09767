/*
 * Shows one patient's portrait and tooth photos, lists them from the database through a RowSet,
 * and edits the current picture in place. ShowPatient and Prepare rebuild the list for m_pid and
 * go back to the row shown before. Each change of row goes through ShowCurrent, which loads the
 * file into the PhotoView and drops the edit mark. Rotate, Crop and ResizePicture replace the
 * shown image through Edited, which sets m_modified, and SaveModified writes that image over its
 * file before the row changes, before the capture window opens and before closing. Database
 * changes set m_changed, which makes done send one card refresh notification, and a row whose
 * photoid is -1 is handled as the portrait.
 */
#include "photos/TPhotosForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/FileErrors.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/ServerLink.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "photos/PhotoStore.h"
#include "photos/PhotoView.h"
#include "photos/TImageInfoForm.h"
#include "photos/TResizeForm.h"
#include "photos/TVideoForm.h"

namespace orvex {
namespace {

// This is the filter for the open-file dialogs: picture kinds first, then every file.
const QString kPictures = QStringLiteral("Зображення (*.jpg *.jpeg *.bmp *.png *.gif);;Усі файли (*)");

// The tool tip is set only when a hint is given.
QPushButton* Button(const QString& text, QWidget* parent, const QString& hint = {}) {
    auto* b = new QPushButton(text, parent);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// Writes a picture in the format its kind names.
void WritePicture(const QImage& image, const QString& path, const QString& kind) {
    // The BMP kind is written as BMP at the default quality (-1). Any other kind is written as
    // JPEG at quality 92, and a failed write raises FileError with the reason the path cannot be
    // written.
    const QByteArray format = kind == u"BMP" ? QByteArrayLiteral("BMP") : QByteArrayLiteral("JPEG");
    if (!image.save(path, format.constData(), kind == u"BMP" ? -1 : 92))
        throw FileError(QStringLiteral("Не вдається записати файл %1").arg(path),
                        ExplainFileError(path, FileAccess::Write));
}

}  // namespace

TPhotosForm::TPhotosForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setModal(true);
    resize(1000, 700);
    // The RowSet is parented to the dialog, so it is deleted with the form.
    m_list = new RowSet(ctx.db, this);
    auto* model = new RowSetModel(*m_list,
                                  {{QStringLiteral("descript"), QStringLiteral("Опис зображення")},
                                   {QStringLiteral("dat"), QStringLiteral("Дата"), RowSetModel::Shown::Date}},
                                  this);
    // A photograph captured in the capture window.
    connect(&ctx.notifications, &Notifications::photosChanged, this, &TPhotosForm::Refresh);

    auto* h = new QHBoxLayout(this);
    ui.view = new PhotoView(this);
    ui.view->setContextMenuPolicy(Qt::CustomContextMenu);
    h->addWidget(ui.view, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    ui.list = new QTableView(this);
    ui.list->setModel(model);
    model->Follow(ui.list->selectionModel());
    ui.list->verticalHeader()->hide();
    ui.list->verticalHeader()->setDefaultSectionSize(22);
    // The description column takes the free width, and the date column stays at 90.
    ui.list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui.list->setColumnWidth(1, 90);
    ui.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.list->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right->addWidget(ui.list, 1);

    // Tools: one active at a time.
    auto* tools = new QHBoxLayout;
    // Checkable buttons in a QButtonGroup are exclusive by default. ChooseTool casts each button
    // id to PhotoView::Tool, so each id must be the value of its matching tool.
    auto* group = new QButtonGroup(this);
    auto tool = [&](const QString& text, const QString& hint, int id) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(b, id);
        tools->addWidget(b);
        return b;
    };
    ui.hand = tool(QStringLiteral("Рука"), QStringLiteral("Переміщення зображення"), 0);
    ui.select = tool(QStringLiteral("Виділення"), QStringLiteral("Виділення області для обрізання"), 1);
    ui.zoomIn = tool(QStringLiteral("Збільшити"), QStringLiteral("Збільшення зображення"), 2);
    ui.zoomOut = tool(QStringLiteral("Зменшити"), QStringLiteral("Зменшення зображення"), 3);
    // Hand starts checked, and UpdateButtons falls back to it when selecting is no longer allowed.
    ui.hand->setChecked(true);
    right->addLayout(tools);
    connect(group, &QButtonGroup::idClicked, this, &TPhotosForm::ChooseTool);

    auto* edit = new QGroupBox(QStringLiteral("Зображення"), this);
    auto* e = new QVBoxLayout(edit);
    auto* turns = new QHBoxLayout;
    ui.rotateLeft = Button(QStringLiteral("Вліво 90°"), edit, QStringLiteral("Повернути на 90° вліво"));
    ui.rotateRight = Button(QStringLiteral("Вправо 90°"), edit, QStringLiteral("Повернути на 90° вправо"));
    ui.rotateHalf = Button(QStringLiteral("180°"), edit, QStringLiteral("Повернути на 180°"));
    for (QPushButton* b : {ui.rotateLeft, ui.rotateRight, ui.rotateHalf}) turns->addWidget(b);
    e->addLayout(turns);
    auto* cuts = new QHBoxLayout;
    ui.crop = Button(QStringLiteral("Вирізати"), edit, QStringLiteral("Залишити виділену область"));
    ui.resize = Button(QStringLiteral("Змінити розмір"), edit);
    cuts->addWidget(ui.crop);
    cuts->addWidget(ui.resize);
    e->addLayout(cuts);
    ui.undo = Button(QStringLiteral("Відмінити (поворот/обрізання/зменшення)"), edit);
    ui.initialSize = Button(QStringLiteral("Початковий розмір зображення"), edit);
    e->addWidget(ui.undo);
    e->addWidget(ui.initialSize);
    right->addWidget(edit);

    auto* teeth = new QGroupBox(QStringLiteral("Фото зубів"), this);
    auto* t = new QHBoxLayout(teeth);
    ui.add = Button(QStringLiteral("Додати"), teeth);
    ui.remove = Button(QStringLiteral("Видалити"), teeth);
    ui.info = Button(QStringLiteral("Опис/Дата"), teeth);
    for (QPushButton* b : {ui.add, ui.remove, ui.info}) t->addWidget(b);
    right->addWidget(teeth);

    auto* portrait = new QGroupBox(QStringLiteral("Фото пацієнта"), this);
    auto* p = new QHBoxLayout(portrait);
    ui.newPortrait = Button(QStringLiteral("Нове фото"), portrait);
    ui.removePortrait = Button(QStringLiteral("Видалити"), portrait);
    p->addWidget(ui.newPortrait);
    p->addWidget(ui.removePortrait);
    right->addWidget(portrait);

    auto* bottom = new QHBoxLayout;
    ui.video = Button(QStringLiteral("Відео"), this, QStringLiteral("Зображення з відеоресурсу"));
    ui.close = Button(QStringLiteral("Закрити"), this);
    bottom->addWidget(ui.video);
    bottom->addStretch(1);
    bottom->addWidget(ui.close);
    right->addLayout(bottom);

    auto* rightPane = new QWidget(this);
    rightPane->setLayout(right);
    // The right pane's fixed width of 360 is the width that resizeEvent subtracts.
    rightPane->setFixedWidth(360);
    right->setContentsMargins(0, 0, 0, 0);
    h->addWidget(rightPane);

    connect(ui.rotateLeft, &QPushButton::clicked, this, [this] { Rotate(Rotation::Left); });
    connect(ui.rotateRight, &QPushButton::clicked, this, [this] { Rotate(Rotation::Right); });
    connect(ui.rotateHalf, &QPushButton::clicked, this, [this] { Rotate(Rotation::Half); });
    connect(ui.crop, &QPushButton::clicked, this, &TPhotosForm::Crop);
    connect(ui.resize, &QPushButton::clicked, this, &TPhotosForm::ResizePicture);
    connect(ui.undo, &QPushButton::clicked, this, &TPhotosForm::Undo);
    connect(ui.initialSize, &QPushButton::clicked, this, &TPhotosForm::InitialSize);
    connect(ui.add, &QPushButton::clicked, this, &TPhotosForm::AddPhoto);
    connect(ui.remove, &QPushButton::clicked, this, &TPhotosForm::DeletePhoto);
    connect(ui.info, &QPushButton::clicked, this, &TPhotosForm::EditInfo);
    connect(ui.newPortrait, &QPushButton::clicked, this, &TPhotosForm::NewPortrait);
    connect(ui.removePortrait, &QPushButton::clicked, this, &TPhotosForm::RemovePortrait);
    connect(ui.video, &QPushButton::clicked, this, &TPhotosForm::ShowVideo);
    connect(ui.close, &QPushButton::clicked, this, &QDialog::accept);
    // The crop button follows whether the view has a selection frame; Crop itself still checks the
    // picture and its kind.
    connect(ui.view, &PhotoView::frameChanged, this, [this](bool present) { ui.crop->setEnabled(present); });
    connect(ui.view, &QWidget::customContextMenuRequested, this, &TPhotosForm::ShowPictureMenu);

    // An edited picture is written before another row is shown; when that fails the list stays.
    m_list->AddLeaveCheck([this](RowSet&) {
        if (!SaveModified()) throw Refusal(QStringLiteral("Зміни фотографії не збережено."));
    });
    // Both a move to another row and a reopening of the list show the row that is now current.
    connect(m_list, &RowSet::currentChanged, this, &TPhotosForm::ShowCurrent);
    connect(m_list, &RowSet::reset, this, &TPhotosForm::ShowCurrent);
    // The buttons start from the empty state, before any patient is loaded.
    UpdateButtons();
}

void TPhotosForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The panel is square: the room left of the list, and no more than the window's height allows.
    const int side = qMax(100, qMin(width() - 360 - 40, height() - 60));
    ui.view->setFixedSize(side, side);
}

void TPhotosForm::ShowPatient() {
    // With no current patient the dialog is not shown.
    if (!m_ctx.patient.IsPresent()) return;
    m_pid = m_ctx.patient.pid();
    // m_changed counts only this session's changes, which done reports.
    m_changed = false;
    Prepare();
    exec();
}

void TPhotosForm::Prepare() {
    // done sets m_pid to 0, so a Prepare outside ShowPatient takes the card file's current
    // patient.
    if (m_pid == 0) m_pid = m_ctx.patient.pid();
    // An unsaved edit must be written before the list is reopened. When the write fails, nothing
    // is rebuilt and the edit stays on screen.
    if (!SaveModified()) return;
    // The current row's photoid is kept so that Locate can return to it after the reopen; with no
    // current row it is an invalid QVariant and no Locate is done.
    const QVariant remembered =
        m_list->HasCurrent() ? m_list->Value(QStringLiteral("photoid")) : QVariant();
    setWindowTitle(QStringLiteral("Пацієнт: ") + m_ctx.patient.Text(QStringLiteral("pname")));
    Guarded([&] {
        // Whether the patient has a portrait is read first and passed to ZubListSql together with
        // the pid.
        const bool portrait = !PortraitOf(m_ctx.db, m_pid).isEmpty();
        m_list->Close();
        m_list->SetSql(ZubListSql(m_pid, portrait));
        m_list->Open();
        if (remembered.isValid()) m_list->Locate(QStringLiteral("photoid"), remembered);
    });
    // ShowCurrent then loads the picture for the row the list ended on.
    ShowCurrent();
}

void TPhotosForm::Refresh() {
    // Only an open window is rebuilt; a hidden one is rebuilt by ShowPatient when it is next
    // shown.
    if (isVisible()) Prepare();
}

QString TPhotosForm::ShownPath() const {
    // An empty file name gives an empty path; any other name is appended to PhotoFolder.
    return m_shownFile.isEmpty() ? QString() : PhotoFolder() + m_shownFile;
}

void TPhotosForm::ShowCurrent() {
    // Showing a row always drops the edit mark, which is how Undo and InitialSize discard an edit.
    // Callers that must keep an edit call SaveModified first, as the leave check does.
    SetModified(false);
    m_shownFile = m_list->HasCurrent() ? m_list->Text(QStringLiteral("photo")) : QString();
    if (m_shownFile.isEmpty()) {
        ui.view->SetMessage(QStringLiteral("Фото відсутнє."));
    } else if (!QFileInfo::exists(ShownPath())) {
        ui.view->SetMessage(QStringLiteral("Помилка при завантаженні фото ! Файл Відсутній !"));
    } else {
        // repaint paints the loading message at once, before the read blocks the event loop.
        ui.view->SetMessage(QStringLiteral("Завантаження фотографії..."));
        ui.view->repaint();
        QImageReader reader(ShownPath());
        const QImage image = reader.read();
        // When the read fails, the reader's error text is shown in place of the picture.
        if (image.isNull())
            ui.view->SetMessage(reader.errorString());
        else
            ui.view->SetImage(image);
    }
    // Buttons are recomputed because whether the view has a picture may have changed.
    UpdateButtons();
}

void TPhotosForm::UpdateButtons() {
    const bool row = m_list->HasCurrent();
    // The portrait row (photoid -1) enables only removePortrait, while remove and info work only
    // on tooth photo rows.
    const bool portrait = row && m_list->Int(QStringLiteral("photoid")) == -1;
    ui.removePortrait->setEnabled(portrait);
    ui.remove->setEnabled(row && !portrait);
    ui.info->setEnabled(row && !portrait);
    const bool picture = ui.view->HasImage();
    // Editing needs a loaded picture whose file name IsEditableKind accepts.
    const bool editable = picture && IsEditableKind(m_shownFile);
    for (QWidget* w : {static_cast<QWidget*>(ui.rotateLeft), static_cast<QWidget*>(ui.rotateRight),
                       static_cast<QWidget*>(ui.rotateHalf), static_cast<QWidget*>(ui.resize),
                       static_cast<QWidget*>(ui.select)})
        w->setEnabled(editable);
    // When editing is off while Select is active, Hand is set both in the button group and in the
    // view, so the two agree.
    if (!editable && ui.view->tool() == PhotoView::Tool::Select) {
        ui.hand->setChecked(true);
        ui.view->SetTool(PhotoView::Tool::Hand);
    }
    // Cropping needs an editable picture and a non-empty selection frame.
    ui.crop->setEnabled(editable && !ui.view->frame().isEmpty());
    ui.undo->setEnabled(m_modified);
    ui.initialSize->setEnabled(picture);
}

void TPhotosForm::ChooseTool(int tool) {
    ui.view->SetTool(PhotoView::Tool(tool));
    UpdateButtons();
}

void TPhotosForm::SetModified(bool modified) {
    m_modified = modified;
    ui.undo->setEnabled(modified);
}

// Each edit ends here: the new image is shown, the mark is set and the buttons are refreshed. The
// file itself changes only in SaveModified.
void TPhotosForm::Edited(const QImage& image) {
    ui.view->SetImage(image);
    SetModified(true);
    UpdateButtons();
}

void TPhotosForm::Rotate(Rotation rotation) {
    if (!ui.view->HasImage() || !IsEditableKind(m_shownFile)) return;
    const QImage picture = ui.view->image();
    // The message is painted while the rotation runs, and the rotated image replaces it.
    ui.view->SetMessage(QStringLiteral("Повертання фотографії..."));
    ui.view->repaint();
    Edited(RotateImage(picture, rotation));
}

void TPhotosForm::Crop() {
    const QRect frame = ui.view->frame();
    if (!ui.view->HasImage() || frame.isEmpty() || !IsEditableKind(m_shownFile)) return;
    // The frame is drawn over the shown area, so CropSource turns it into a rectangle of the
    // image's pixels; an empty result means there is nothing to cut.
    const QRect source = CropSource(frame, ui.view->shown(), ui.view->image().size());
    if (source.isEmpty()) return;
    Edited(ui.view->image().copy(source));
}

void TPhotosForm::ResizePicture() {
    // Nothing happens when no resize form exists in the shared windows.
    if (!ui.view->HasImage() || !IsEditableKind(m_shownFile) || !m_ctx.windows.resizeForm) return;
    const std::optional<QSize> size = m_ctx.windows.resizeForm->Ask(ui.view->image().size());
    // A cancel (no value) or an empty size leaves the picture as it is.
    if (!size || size->isEmpty()) return;
    Edited(ResizeImage(ui.view->image(), *size));
}

void TPhotosForm::Undo() {
    ShowCurrent();  // drops the mark and reads the file again
}

void TPhotosForm::InitialSize() {
    ShowCurrent();  // the stored picture, fitted; an unsaved edit is dropped
}

bool TPhotosForm::SaveModified() {
    // No edit or no file means nothing to write, and this counts as success so callers go on.
    if (!m_modified || m_shownFile.isEmpty()) return true;
    // The image goes over the same file in the kind PhotoKind reports for its name. On failure the
    // mark stays, so the edit is still kept.
    if (!Guarded([this] { WritePicture(ui.view->image(), ShownPath(), PhotoKind(m_shownFile)); })) return false;
    SetModified(false);
    return true;
}

void TPhotosForm::SaveAs() {
    if (!ui.view->HasImage()) return;
    const QString chosen = ChooseSaveFile(QStringLiteral("Зберегти у файл як..."));
    if (chosen.isEmpty()) return;
    // The written data is of the kind the name says, whatever the shown file's kind.
    Guarded([&] { WritePictureAs(ui.view->image(), SaveAsPath(chosen, m_shownFile)); });
}

void TPhotosForm::ShowPictureMenu(const QPoint& at) {
    QMenu menu(this);
    // The action is disabled when there is no picture to write.
    menu.addAction(QStringLiteral("Зберегти у файл як..."), this, &TPhotosForm::SaveAs)
        ->setEnabled(ui.view->HasImage());
    menu.exec(ui.view->mapToGlobal(at));
}

void TPhotosForm::AddPhoto() {
    // Nothing happens when RefuseWhileLinkDown returns true or when the info dialog does not
    // exist.
    if (RefuseWhileLinkDown(m_ctx) || !m_ctx.windows.imageInfo) return;
    const QString file = ChooseOpenFile(QStringLiteral("Додати фото зуба"), QString(), kPictures);
    if (file.isEmpty()) return;
    // A new photo starts with an empty description and today's date.
    const auto info = m_ctx.windows.imageInfo->Ask(QString(), QDate::currentDate());
    if (!info) return;
    if (!Guarded([&] { AddToothPhoto(m_ctx.db, m_pid, file, info->descript, info->date); })) return;
    // m_changed makes done send the notification, and Prepare shows the new row in the list.
    m_changed = true;
    Prepare();
}

void TPhotosForm::EditInfo() {
    // The portrait row has no description or date to edit.
    if (!m_list->HasCurrent() || m_list->Int(QStringLiteral("photoid")) == -1) return;
    if (RefuseWhileLinkDown(m_ctx) || !m_ctx.windows.imageInfo) return;
    const auto info = m_ctx.windows.imageInfo->Ask(m_list->Text(QStringLiteral("descript")),
                                                    m_list->Date(QStringLiteral("dat")));
    if (!info) return;
    const int photoid = m_list->Int(QStringLiteral("photoid"));
    if (!Guarded([&] { UpdatePhotoInfo(m_ctx.db, photoid, info->descript, info->date); })) return;
    m_changed = true;
    Prepare();
}

void TPhotosForm::DeletePhoto() {
    if (!m_list->HasCurrent() || m_list->Int(QStringLiteral("photoid")) == -1) return;
    if (RefuseWhileLinkDown(m_ctx)) return;
    if (!AskYesNoWarning("Фотографія буде безповоротньо видалена!\n\rВи дійсно бажаєте видалити фотографію " +
                         m_list->Text(QStringLiteral("descript")) + " ?"))
        return;
    SetModified(false);  // the picture goes: its edits are not written
    const int photoid = m_list->Int(QStringLiteral("photoid"));
    // The file name is read before deletion, because Prepare afterwards rebuilds the list without
    // this row.
    const QString file = m_list->Text(QStringLiteral("photo"));
    if (!Guarded([&] { DeleteToothPhoto(m_ctx.db, photoid, file); })) return;
    m_changed = true;
    Prepare();
}

void TPhotosForm::MarkChanged() {
    // The capture window calls this while this window is open, so the notification is sent once,
    // by done.
    m_changed = true;
}

void TPhotosForm::PortraitChanged() {
    Q_EMIT m_ctx.notifications.patientListChanged();  // the card file shows the portrait
}

void TPhotosForm::NewPortrait() {
    if (RefuseWhileLinkDown(m_ctx)) return;
    QString current;
    if (!Guarded([&] { current = PortraitOf(m_ctx.db, m_pid); })) return;
    // The replace question is asked only when a portrait already exists; answering no keeps the
    // old one.
    if (!current.isEmpty() && !AskYesNo(QStringLiteral("Ви дійсно бажаєте ЗАМІНИТИ фотографію пацієнта ?"))) return;
    const QString file = ChooseOpenFile(QStringLiteral("Фото пацієнта"), QString(), kPictures);
    if (file.isEmpty()) return;
    // The edit is written before the portrait changes, because Prepare will reload the list.
    if (!SaveModified()) return;
    if (!Guarded([&] { SetPortrait(m_ctx.db, m_pid, file); })) return;
    m_changed = true;
    PortraitChanged();
    Prepare();
    // OfferPortraitShrink acts only when the row that First reaches is the portrait row (photoid
    // -1).
    Guarded([this] { m_list->First(); });
    OfferPortraitShrink();
}

void TPhotosForm::OfferPortraitShrink() {
    // The size question is asked only for the portrait row with a loaded picture.
    if (!m_list->HasCurrent() || m_list->Int(QStringLiteral("photoid")) != -1 || !ui.view->HasImage()) return;
    // An empty question means the portrait needs no shrinking; a yes answer opens the resize
    // dialog on it.
    const QString question = LargePortraitQuestion(ui.view->image().size());
    if (!question.isEmpty() && AskYesNo(question)) ResizePicture();
}

void TPhotosForm::RemovePortrait() {
    if (RefuseWhileLinkDown(m_ctx)) return;
    QString current;
    if (!Guarded([&] { current = PortraitOf(m_ctx.db, m_pid); })) return;
    if (current.isEmpty()) {
        ShowWarning(QStringLiteral("Фотографія пацієнта відсутня !"));
        return;
    }
    if (!AskYesNoWarning(
            QStringLiteral("Фотографія буде безповоротньо видалена!\n\rВи дійсно бажаєте видалити фотографію "
                           "пацієнта ?")))
        return;
    // An unsaved edit of the portrait is dropped because its file is being removed. An edit of a
    // tooth photo is still written by the SaveModified in Prepare.
    if (m_list->HasCurrent() && m_list->Int(QStringLiteral("photoid")) == -1) SetModified(false);
    if (!Guarded([&] { DeletePortrait(m_ctx.db, m_pid, current); })) return;
    m_changed = true;
    PortraitChanged();
    Prepare();
}

void TPhotosForm::ShowVideo() {
    // If the pending edit cannot be written, the capture window does not open.
    if (!SaveModified() || !m_ctx.windows.video) return;
    m_ctx.windows.video->ShowFor(m_pid);
}

void TPhotosForm::done(int result) {
    if (!SaveModified()) return;  // the edited picture stays on screen
    // At most one notification is sent per session, and only when this window or MarkChanged
    // recorded a change.
    if (m_changed) m_ctx.network->SendNotification(kCardRefresh);
    m_changed = false;
    m_list->Close();
    // With m_pid cleared, the next Prepare outside ShowPatient takes the card file's current
    // patient.
    m_pid = 0;
    QDialog::done(result);
}

}  // namespace orvex
