#pragma once

#include <QDialog>

#include "photos/PhotoEdit.h"

class QPushButton;
class QTableView;
class QToolButton;

namespace orvex {

class Context;
class PhotoView;
class RowSet;

// "Пацієнт: <name>": the current patient's portrait and tooth photos, shown in a square panel to
// zoom and pan, rotated, cropped and resized; photos added, described and deleted.
class TPhotosForm : public QDialog {
    Q_OBJECT
public:
    explicit TPhotosForm(Context& ctx, QWidget* parent = nullptr);

    void ShowPatient();  // modal, on the card file's current patient
    void Prepare();      // what showing does: the caption and the list, back on the remembered row
    void Refresh();      // the list rebuilt after a change made elsewhere (the capture dialog)
    void MarkChanged();  // a photo was stored elsewhere (the capture dialog): others hear of it on close

    void AddPhoto();        // "Додати"
    void DeletePhoto();     // a tooth photo's "Видалити"
    void EditInfo();        // "Опис/Дата"
    void NewPortrait();     // "Нове фото"
    void RemovePortrait();  // the portrait's "Видалити"
    void Rotate(Rotation rotation);
    void Crop();  // "Вирізати"
    void ResizePicture();
    void Undo();         // "Відмінити (поворот/обрізання/зменшення)"
    void InitialSize();  // "Початковий розмір зображення"
    void SaveAs();       // "Зберегти у файл як..."
    void ShowVideo();
    // Writes an edited picture over its file; false (and the edit kept) when that fails.
    bool SaveModified();
    void OfferPortraitShrink();  // the size question for a large portrait

    RowSet& list() { return *m_list; }
    bool IsModified() const { return m_modified; }
    int pid() const { return m_pid; }

    struct Ui {
        PhotoView* view = nullptr;
        QTableView* list = nullptr;
        QToolButton* hand = nullptr;
        QToolButton* select = nullptr;
        QToolButton* zoomIn = nullptr;
        QToolButton* zoomOut = nullptr;
        QPushButton* rotateLeft = nullptr;
        QPushButton* rotateRight = nullptr;
        QPushButton* rotateHalf = nullptr;
        QPushButton* crop = nullptr;
        QPushButton* resize = nullptr;
        QPushButton* undo = nullptr;
        QPushButton* initialSize = nullptr;
        QPushButton* add = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* info = nullptr;
        QPushButton* newPortrait = nullptr;
        QPushButton* removePortrait = nullptr;
        QPushButton* video = nullptr;
        QPushButton* close = nullptr;
    } ui;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowCurrent();
    void UpdateButtons();
    void ChooseTool(int tool);
    void ShowPictureMenu(const QPoint& at);
    void SetModified(bool modified);
    void Edited(const QImage& image);
    void PortraitChanged();  // the card file's list shows the new portrait
    QString ShownPath() const;

    Context& m_ctx;
    RowSet* m_list = nullptr;
    int m_pid = 0;
    QString m_shownFile;
    bool m_modified = false;
    bool m_changed = false;
};

}  // namespace orvex
