#include "Guard.h"

#include "Services.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

namespace {
int g_handlerDepth = 0;
// Never destroyed: forms may be released after the program's static objects
// are gone.
QList<QPointer<QObject>>& AwaitingDelete() {
    static auto* objects = new QList<QPointer<QObject>>;
    return *objects;
}
}  // namespace

THandlerScope::THandlerScope() noexcept { ++g_handlerDepth; }

THandlerScope::~THandlerScope() {
    if (--g_handlerDepth > 0) return;
    // Deferred to the event loop rather than deleted here: Qt's own code that
    // delivered the event may still use the object on its way out.
    const QList<QPointer<QObject>> objects = std::exchange(AwaitingDelete(), {});
    for (const QPointer<QObject>& o : objects)
        if (o) o->deleteLater();
}

int HandlerDepth() { return g_handlerDepth; }

void DeleteWhenHandlersReturn(QObject* obj) {
    if (!obj) return;
    if (g_handlerDepth == 0) {
        obj->deleteLater();
        return;
    }
    for (const QPointer<QObject>& o : AwaitingDelete())
        if (o == obj) return;
    AwaitingDelete().append(QPointer<QObject>(obj));
}

QString ExceptionClassName(const std::exception& e) {
    if (const auto* own = dynamic_cast<const EOrbError*>(&e)) return QString::fromLatin1(own->ClassName());
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

QString ExceptionMessage(const std::exception& e) { return QString::fromUtf8(e.what()); }

void ReportHandlerException(const std::exception& e) {
    ShowMessageBox(ExceptionMessage(e), ApplicationTitle(), mbOK, TMsgIcon::Error);
}

void ReportUnknownHandlerException() {
    ShowMessageBox(QStringLiteral("An unknown error occurred."), ApplicationTitle(), mbOK, TMsgIcon::Error);
}
