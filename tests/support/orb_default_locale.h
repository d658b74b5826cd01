#pragma once
// Qt's default locale for a scope's lifetime (a test of numbers or names in
// another region's settings), restored as it was however the test ends.
#include <QLocale>

namespace orbtest {

class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(saved_); }
    ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
    ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

private:
    QLocale saved_;
};

}  // namespace orbtest
