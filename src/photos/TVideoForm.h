#pragma once

#include <QDialog>
#include <QImage>

class QCamera;
class QImageCapture;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QStackedLayout;
class QTimer;
class QVideoWidget;

namespace orvex {

class Context;

// "Зображення з відеоресурсу": the live picture of a video device (an intra-oral camera); the
// frame on screen is stored as a tooth photo or as the patient's portrait.
class TVideoForm : public QDialog {
    Q_OBJECT
public:
    explicit TVideoForm(Context& ctx, QWidget* parent = nullptr);
    ~TVideoForm() override;

    void ShowFor(int pid);  // modal
    void Start();           // what showing does: the device connected, or the message once
    void SaveToothPhoto();  // "Зберегти як фото зуба"
    void SavePortrait();    // "Зберегти як фото пацієнта"
    // The same for a given frame (the buttons give the one on screen).
    void SaveToothPhoto(const QImage& frame);
    void SavePortrait(const QImage& frame);
    QImage Frame() const;   // the picture on screen; null without one

    bool HasDevice() const { return m_camera != nullptr; }

    struct Ui {
        QVideoWidget* picture = nullptr;
        QLabel* noDevice = nullptr;
        QPushButton* saveTooth = nullptr;
        QPushButton* savePortrait = nullptr;
        QPushButton* exit = nullptr;  // "Вихід"
    } ui;

    void done(int result) override;

private:
    void Stop();
    void AfterPortrait();
    void Stored();  // a photo reached the database

    Context& m_ctx;
    int m_pid = 0;
    QStackedLayout* m_stack = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QCamera* m_camera = nullptr;
    QImageCapture* m_capture = nullptr;
};

}  // namespace orvex
