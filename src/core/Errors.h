#pragma once

#include <QString>
#include <stdexcept>

namespace orvex {

// Base of every error the program reports to the user with its own text.
class Error : public std::runtime_error {
public:
    // text: the error's own words. explanation: a short Ukrainian account of what went wrong, for
    // errors whose own words are the engine's or the file system's (in English, with a statement or
    // a file name); the user sees the explanation and finds the text under "details".
    explicit Error(const QString& text, const QString& explanation = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_explanation(explanation) {}
    const QString& text() const { return m_text; }
    const QString& explanation() const { return m_explanation; }
    // What a message box shows, and what it keeps under "details" (empty when nothing more).
    const QString& Shown() const { return m_explanation.isEmpty() ? m_text : m_explanation; }
    QString Details() const { return m_explanation.isEmpty() ? QString() : m_text; }

private:
    QString m_text;
    QString m_explanation;
};

// An engine failure; what() is the engine's own text.
class DbError : public Error {
public:
    using Error::Error;
};

// A file that could not be read or written; the text names the file and the reason.
class FileError : public Error {
public:
    using Error::Error;
};

// A text that should have held a whole number and did not.
class ConversionError : public Error {
public:
    using Error::Error;
};

// A change the program will not write because it breaks a rule of the record (a patient without a
// name); shown as a warning, and the edit stays open for the user to mend.
class Refusal : public Error {
public:
    using Error::Error;
};

}  // namespace orvex
