#pragma once
// Errors of event handlers.
//
// Every handler that Qt calls on the program's behalf (clicks, mouse and key
// events, form hooks, timers) runs inside Guarded: an exception it does not
// catch ends that handler and is reported in one message box, and the event
// loop goes on with the next event. Nothing unwinds through Qt.
//
// A handler may close its own window and then wait in a nested event loop
// (a message box, a print or file dialog, a modal form) that would go on to
// delete the window under it. So a window, or a control, released while any
// handler or any event of a form or control is on the stack is deleted only
// once the outermost of them has returned (DeleteWhenHandlersReturn).
#include <QString>

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

class QObject;

// Base of the program's own exceptions: carries a class name for the error
// boxes that show it ("Exception: " + class name ...).
class EOrbError : public std::runtime_error {
public:
    explicit EOrbError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    virtual const char* ClassName() const noexcept { return "EOrbError"; }
};

// A picture file that cannot be found or opened.
class EPictureFileError : public EOrbError {
public:
    using EOrbError::EOrbError;
    const char* ClassName() const noexcept override { return "EPictureFileError"; }
};

// A picture file that is not a readable picture.
class EPictureFormatError : public EOrbError {
public:
    using EOrbError::EOrbError;
    const char* ClassName() const noexcept override { return "EPictureFormatError"; }
};

// The class name of an exception as the error boxes show it: the program's
// own name for EOrbError and its kin, the readable C++ type name otherwise.
QString ExceptionClassName(const std::exception& e);

// The message of an exception as a text (UTF-8 what()).
QString ExceptionMessage(const std::exception& e);

// The application's general error report: the message in a box captioned
// with the application's title, one OK button.
void ReportHandlerException(const std::exception& e);
// The same for an exception that is not a std::exception.
void ReportUnknownHandlerException();

// Counts a handler (or an event of a form or control) as running for as long
// as it lives; the last one to end on the stack hands what was released
// meanwhile to Qt's deferred deletion.
class THandlerScope {
public:
    THandlerScope() noexcept;
    ~THandlerScope();
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;
};

// How many handlers and events of forms and controls are on the stack.
int HandlerDepth();

// Deletes obj once no handler is on the stack: with deleteLater at once when
// none is, else when the outermost one has returned. Deleting it sooner by
// other means is safe (it is then forgotten).
void DeleteWhenHandlersReturn(QObject* obj);

// Runs f; any exception is reported and swallowed. Returns true when f ran
// to its end.
template <class F>
bool Guarded(F&& f) noexcept {
    const THandlerScope running;
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        try { ReportHandlerException(e); } catch (...) {}
    } catch (...) {
        try { ReportUnknownHandlerException(); } catch (...) {}
    }
    return false;
}
