#pragma once

#include <QString>

class QWidget;

namespace orvex::recovery {

// The message boxes and the file dialog of the recovery window; tests answer them from a script.
class RecoveryDialogs {
public:
    virtual ~RecoveryDialogs() = default;
    virtual void Info(QWidget* parent, const QString& text);
    virtual void Warning(QWidget* parent, const QString& text);
    virtual bool YesNo(QWidget* parent, const QString& text);
    // An existing file chosen in folder with the given filters; empty when cancelled.
    virtual QString OpenFile(QWidget* parent, const QString& folder, const QString& filters);
};

}  // namespace orvex::recovery
