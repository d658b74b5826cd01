#include "Guard.h"

#include "Services.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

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
