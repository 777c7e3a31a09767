#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvex {

class NameDropDownKeys;

// The booking overlay of the day grid and the week schedule: the patient drop-down over the chosen
// row or cell, and the time panel beside it (the hour, the minutes, "OK", "Відміна", "Знайти
// пацієнта"). Both float over the host's grid as the host's own children, so that the grid,
// disabled meanwhile, leaves them working. The panel only collects the name and the time; the host
// books them.
class BookingPanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool hourField = true;    // the hour typed (day grid), or shown as "08:" (week schedule)
        int nameWidth = 240;      // the drop-down's least width
        bool timeBelow = false;   // the time under the drop-down unless at the host's bottom, not above it
        bool keepInside = false;  // moved left rather than past the host's right edge
        bool framed = false;      // the panel alone tinted and framed, not its fields
    };

    BookingPanel(QWidget* host, const Options& options);

    bool IsOpen() const { return m_open; }
    // Shows the drop-down with the names over the cell (in the host's coordinates) and the time. A
    // fixed name stands in the drop-down and can be neither changed nor searched for.
    void Open(const QStringList& names, const QString& hour, const QString& minute, const QRect& cell,
              int top, const std::optional<QString>& fixedName = std::nullopt);
    // top: the host's y the time panel does not go above (the grid's top).
    void Place(const QRect& cell, int top);
    void Close();
    void Accept();  // with a name in the drop-down: accepted

    QString Minute() const;  // an empty field is 00
    QTime Time() const;

    struct Ui {
        QComboBox* patient = nullptr;  // the drop-down, the host's child
        QLineEdit* hour = nullptr;     // with the hour field
        QLabel* hourLabel = nullptr;   // without it
        QLineEdit* minute = nullptr;
        QPushButton* accept = nullptr;
        QPushButton* cancel = nullptr;
        QPushButton* find = nullptr;
    } ui;

Q_SIGNALS:
    void accepted(const QString& name);  // "OK" or Enter, with a name in the drop-down
    void cancelled();                    // "Відміна" or Esc
    void findRequested();                // "Знайти пацієнта"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FieldEdited(QLineEdit* field, QString (*rule)(const QString&));

    Options m_options;
    bool m_open = false;
    NameDropDownKeys* m_nameKeys = nullptr;
};

}  // namespace orvex
