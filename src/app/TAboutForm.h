#pragma once

#include <QDialog>

class QLabel;

namespace orvex {

class Context;

// The about box: what the program is, its version and the product's web site.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(Context& ctx, QWidget* parent = nullptr);

    struct Ui {
        QLabel* version = nullptr;
        QLabel* link = nullptr;
        QLabel* database = nullptr;  // the engine and the file or server in use
    } ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Context& m_ctx;
};

// "Версія: 8.0 b59"
QString VersionText();

}  // namespace orvex
