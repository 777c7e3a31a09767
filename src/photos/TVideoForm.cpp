/*
 * Shows a live picture from the first video input and stores the frame seen as a tooth photo or as
 * the patient's portrait. ShowFor sets the patient and calls Start, which links a QCamera, a
 * QImageCapture and the video widget in a capture session, or shows the no-device label when there
 * is no input. Stop stops the camera and deletes these objects, and it runs on close and in the
 * destructor. Saving takes the latest frame from the widget's video sink and stores it through the
 * database helpers. Stored and the notifications then tell the photo window and other
 * workstations.
 */
#include "photos/TVideoForm.h"

#include <QCamera>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Prompt.h"
#include "core/ServerLink.h"
#include "core/db/RowSet.h"
#include "photos/PhotoStore.h"
#include "photos/TImageInfoForm.h"
#include "photos/TPhotosForm.h"

namespace orvex {

TVideoForm::TVideoForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Зображення з відеоресурсу"));
    setModal(true);
    resize(720, 560);
    auto* v = new QVBoxLayout(this);
    // The stack holds the video widget and the no-device label, and Start chooses which one is
    // shown.
    auto* stack = m_stack = new QStackedLayout;
    ui.picture = new QVideoWidget(this);
    ui.picture->setMinimumSize(640, 480);
    ui.noDevice = new QLabel(QStringLiteral("Не знайдено жодного відеопристрою !"), this);
    ui.noDevice->setAlignment(Qt::AlignCenter);
    ui.noDevice->setMinimumSize(640, 480);
    ui.noDevice->setFrameShape(QFrame::StyledPanel);
    stack->addWidget(ui.picture);
    stack->addWidget(ui.noDevice);
    v->addLayout(stack, 1);
    auto* buttons = new QHBoxLayout;
    ui.saveTooth = new QPushButton(QStringLiteral("Зберегти як фото зуба"), this);
    ui.savePortrait = new QPushButton(QStringLiteral("Зберегти як фото пацієнта"), this);
    ui.exit = new QPushButton(QStringLiteral("Вихід"), this);
    buttons->addWidget(ui.saveTooth);
    buttons->addWidget(ui.savePortrait);
    buttons->addStretch(1);
    buttons->addWidget(ui.exit);
    v->addLayout(buttons);
    connect(ui.saveTooth, &QPushButton::clicked, this, [this] { SaveToothPhoto(); });
    connect(ui.savePortrait, &QPushButton::clicked, this, [this] { SavePortrait(); });
    connect(ui.exit, &QPushButton::clicked, this, &QDialog::reject);
}

TVideoForm::~TVideoForm() {
    // The camera is released even when the dialog is destroyed without closing.
    Stop();
}

void TVideoForm::ShowFor(int pid) {
    m_pid = pid;
    Start();
    exec();
}

void TVideoForm::Start() {
    // A repeated Start first removes the previous session.
    Stop();
    QStackedLayout* stack = m_stack;
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (devices.isEmpty()) {
        stack->setCurrentWidget(ui.noDevice);
        ShowInfo(QStringLiteral("Не знайдено жодного відеопристрою !"));
        return;
    }
    stack->setCurrentWidget(ui.picture);
    m_session = new QMediaCaptureSession(this);
    // Only the first listed video input is used.
    m_camera = new QCamera(devices.first(), this);
    m_capture = new QImageCapture(this);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoOutput(ui.picture);
    m_camera->start();
}

void TVideoForm::Stop() {
    if (m_camera) m_camera->stop();
    delete m_session;
    delete m_capture;
    delete m_camera;
    // Clearing the pointers lets Stop run again and makes Frame see that there is no camera.
    m_session = nullptr;
    m_capture = nullptr;
    m_camera = nullptr;
}

QImage TVideoForm::Frame() const {
    // An empty image is returned when there is no camera or the widget has no sink.
    if (!m_camera || !ui.picture->videoSink()) return {};
    // The sink's latest frame is converted to a QImage.
    return ui.picture->videoSink()->videoFrame().toImage();
}

void TVideoForm::SaveToothPhoto() {
    // The picture is held while the description is asked, so the stored frame is the one seen.
    SaveToothPhoto(Frame());
}

void TVideoForm::SavePortrait() {
    SavePortrait(Frame());
}

void TVideoForm::SaveToothPhoto(const QImage& frame) {
    if (RefuseWhileLinkDown(m_ctx) || !m_ctx.windows.imageInfo) return;
    // The description dialog starts empty with today's date.
    const auto info = m_ctx.windows.imageInfo->Ask(QString(), QDate::currentDate());
    if (!info) return;
    if (Guarded([&] { AddCapturedToothPhoto(m_ctx.db, m_pid, frame, info->descript, info->date); })) Stored();
    Q_EMIT m_ctx.notifications.photosChanged();
}

void TVideoForm::SavePortrait(const QImage& frame) {
    if (RefuseWhileLinkDown(m_ctx)) return;
    QString current;
    if (!Guarded([&] { current = PortraitOf(m_ctx.db, m_pid); })) return;
    // The replace question is asked only when a portrait already exists.
    if (!current.isEmpty() && !AskYesNo(QStringLiteral("Ви дійсно бажаєте ЗАМІНИТИ фотографію пацієнта ?"))) return;
    if (!Guarded([&] { SetCapturedPortrait(m_ctx.db, m_pid, frame); })) return;
    Stored();
    AfterPortrait();
}

void TVideoForm::Stored() {
    // Other workstations learn of it as of a photo added in the photo window: when that window
    // closes, or at once when the capture was opened on its own.
    TPhotosForm* photos = m_ctx.windows.photos.get();
    if (photos && photos->isVisible())
        photos->MarkChanged();
    else
        m_ctx.network->SendNotification(kCardRefresh);
}

void TVideoForm::AfterPortrait() {
    // The card file's list shows the new portrait, and photosChanged makes an open photo window
    // rebuild through Refresh.
    Q_EMIT m_ctx.notifications.patientListChanged();
    Q_EMIT m_ctx.notifications.photosChanged();
    TPhotosForm* photos = m_ctx.windows.photos.get();
    if (!photos) return;
    // The photo window moves to its first row, and OfferPortraitShrink asks about size only if
    // that row is the portrait.
    Guarded([photos] { photos->list().First(); });
    photos->OfferPortraitShrink();
}

void TVideoForm::done(int result) {
    // The camera is stopped whenever the dialog closes, whatever the result.
    Stop();
    QDialog::done(result);
}

}  // namespace orvex
