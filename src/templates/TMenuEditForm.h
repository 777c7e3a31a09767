#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvex {

class Context;

// "Редактор контекстних (вспливаючих) меню": the phrases of one card field's quick menu, one line of
// menus.cfg.
class TMenuEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TMenuEditForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the editor of line 1–9 modally; true when it was saved.
    bool Edit(int line);

    void AddPhrase();  // "<- Додати як новий пункт меню"
    void RemovePhrase();  // "Видалити"
    void MoveUp();
    void MoveDown();
    bool Save();  // "Зберегти"
    const QStringList& phrases() const { return m_menus[m_line - 1]; }

    struct Ui {
        QListWidget* phrases = nullptr;
        QLineEdit* text = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* upButton = nullptr;
        QPushButton* downButton = nullptr;
        QPushButton* saveButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } ui;

private:
    void Open();
    void ShowPhrases(int selected);
    int SelectedRow() const;
    void Stored(int selected);  // after every change of the list

    Context& m_ctx;
    QList<QStringList> m_menus;
    int m_line = 1;
    bool m_saved = false;
};

}  // namespace orvex
