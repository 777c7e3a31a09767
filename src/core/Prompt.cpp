/*
 * Routes every message, question, input box and chooser through one process-wide Prompter pointer,
 * which starts at a built-in silent prompter and is swapped by InstallPrompter. Each free function
 * forwards to whatever prompter is installed at the moment of the call. The two Error overloads of
 * ShowError and ShowErrorUnder decide how an error is presented (as a warning, a plain error or an
 * error with details) before forwarding.
 */
#include "core/Prompt.h"

namespace orvex {
namespace {

// Shows nothing and declines every question: what a program without a screen should do.
class SilentPrompter : public Prompter {
public:
    void ShowWarning(const QString&) override {}
    void ShowInfo(const QString&) override {}
    void ShowError(const QString&) override {}
    bool AskYesNo(const QString&) override { return false; }
    Answer AskYesNoCancel(const QString&) override { return Answer::Cancel; }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
};

// The pointer starts at the silent prompter, so every free function has a valid target even before
// anything is installed.
SilentPrompter g_silent;
Prompter* g_prompter = &g_silent;

}  // namespace

void InstallPrompter(Prompter* prompter) {
    // The installed prompter is not owned: the caller must keep it alive until another one, or
    // nullptr, is installed.
    g_prompter = prompter ? prompter : &g_silent;
}
Prompter& CurrentPrompter() {
    return *g_prompter;
}

void ShowWarning(const QString& text) {
    g_prompter->ShowWarning(text);
}
void ShowInfo(const QString& text) {
    g_prompter->ShowInfo(text);
}
void ShowError(const QString& text) {
    g_prompter->ShowError(text);
}
void ShowError(const Error& error) {
    // Any Refusal, or a type derived from it, is shown as a warning whatever its explanation
    // holds; only other errors reach the explanation test.
    if (dynamic_cast<const Refusal*>(&error))
        g_prompter->ShowWarning(error.text());
    else if (error.explanation().isEmpty())
        g_prompter->ShowError(error.text());
    else
        g_prompter->ShowErrorWithDetails(error.explanation(), error.text());
}
void ShowErrorUnder(const QString& headline, const Error& error) {
    // The details hold the explanation above the error's own text, separated by a newline, for
    // example "disk full\nwrite failed"; without an explanation they hold the text alone.
    g_prompter->ShowErrorWithDetails(headline, error.explanation().isEmpty()
                                                   ? error.text()
                                                   : error.explanation() + u'\n' + error.text());
}
void ShowErrorUnder(const QString& headline, const std::exception& error) {
    // The exception's message is decoded from the local 8-bit encoding.
    g_prompter->ShowErrorWithDetails(headline, QString::fromLocal8Bit(error.what()));
}
bool AskYesNo(const QString& text) {
    return g_prompter->AskYesNo(text);
}
bool AskYesNoWarning(const QString& text) {
    return g_prompter->AskYesNoWarning(text);
}
Answer AskYesNoCancel(const QString& text) {
    return g_prompter->AskYesNoCancel(text);
}
std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value) {
    return g_prompter->InputText(caption, prompt, value);
}
QString ChooseOpenFile(const QString& title, const QString& folder, const QString& filter) {
    return g_prompter->ChooseOpenFile(title, folder, filter);
}
QString ChooseSaveFile(const QString& title, const QString& folder, const QString& filter) {
    return g_prompter->ChooseSaveFile(title, folder, filter);
}
QString ChooseFolder(const QString& title, const QString& folder) {
    return g_prompter->ChooseFolder(title, folder);
}

}  // namespace orvex
