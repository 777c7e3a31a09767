#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "core/Errors.h"

namespace orvex {

// Every message box, question, input box and file or folder chooser of the program goes through
// the installed Prompter, so logic may ask and tests can answer.

enum class Answer { Yes, No, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void ShowWarning(const QString& text) = 0;
    virtual void ShowInfo(const QString& text) = 0;
    virtual void ShowError(const QString& text) = 0;
    // An error explained in a line or two, with the engine's or file system's own words kept
    // under "details".
    virtual void ShowErrorWithDetails(const QString& text, const QString& /*details*/) { ShowError(text); }
    virtual bool AskYesNo(const QString& text) = 0;
    // The same question with the warning icon: it is about to destroy data.
    virtual bool AskYesNoWarning(const QString& text) { return AskYesNo(text); }
    virtual Answer AskYesNoCancel(const QString& text) = 0;
    // Empty optional when the user cancels.
    virtual std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                             const QString& value) = 0;
    // Empty text when the user cancels.
    virtual QString ChooseOpenFile(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString ChooseSaveFile(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString ChooseFolder(const QString& title, const QString& folder) = 0;
};

// Installs the prompter every call below goes to (not owned); nullptr restores the silent default,
// which shows nothing and answers No / Cancel.
void InstallPrompter(Prompter* prompter);
Prompter& CurrentPrompter();

void ShowWarning(const QString& text);
void ShowInfo(const QString& text);
void ShowError(const QString& text);
// An error as the user is told of it: a refusal as a warning, an explained engine or file error
// with its own words under "details", any other with its text.
void ShowError(const Error& error);
bool AskYesNo(const QString& text);
bool AskYesNoWarning(const QString& text);
Answer AskYesNoCancel(const QString& text);
std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value = {});
QString ChooseOpenFile(const QString& title, const QString& folder = {}, const QString& filter = {});
QString ChooseSaveFile(const QString& title, const QString& folder = {}, const QString& filter = {});
QString ChooseFolder(const QString& title, const QString& folder = {});

// Runs an action started by the user (a button, a menu item, a key, a timer): an Error it throws
// is shown with the error box. True when the action ran through.
template <typename F>
bool Guarded(F&& action) {
    try {
        std::forward<F>(action)();
        return true;
    } catch (const Error& e) {
        ShowError(e);
        return false;
    }
}

// An error shown under a headline of the action's own ("the backup failed"), with the error's
// explanation and own words, or any other exception's, under "details".
void ShowErrorUnder(const QString& headline, const Error& error);
void ShowErrorUnder(const QString& headline, const std::exception& error);

// The same for an action whose failure has such a headline; it also catches what is no Error (a
// library's exception), which would otherwise end the program.
template <typename F>
bool Guarded(const QString& headline, F&& action) {
    try {
        std::forward<F>(action)();
        return true;
    } catch (const Error& e) {
        ShowErrorUnder(headline, e);
        return false;
    } catch (const std::exception& e) {
        ShowErrorUnder(headline, e);
        return false;
    }
}

}  // namespace orvex
