#pragma once

#include <QString>

class QWidget;

namespace orvex::installer {

// The message boxes of the installer and the opening of a document; tests answer them from a script.
class InstallDialogs {
public:
    virtual ~InstallDialogs() = default;
    virtual void Info(QWidget* parent, const QString& text);
    virtual void Error(QWidget* parent, const QString& text);
    virtual bool YesNo(QWidget* parent, const QString& text);
    virtual void OpenDocument(const QString& path);
};

}  // namespace orvex::installer
