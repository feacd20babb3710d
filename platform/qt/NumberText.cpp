#include "platform/qt/NumberText.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int MaxSignificantDigits = 15;

// Rounds |value| to 15 significant digits and returns them without trailing
// zeros, with the decimal exponent of the first digit. to_chars ignores the C
// locale, which the application sets from the system. to_chars does not
// terminate its output, so only the characters it wrote are read.
std::string SignificantDigits(double magnitude, int& exponent) {
    char scientific[48];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                       std::chars_format::scientific, MaxSignificantDigits - 1);
    std::string digits;
    const char* p = scientific;
    for (; p != written.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    exponent = 0;
    if (p != written.ptr) {
        const char* exponentStart = p + 1;
        if (exponentStart != written.ptr && *exponentStart == '+') ++exponentStart;  // from_chars takes no '+'
        std::from_chars(exponentStart, written.ptr, exponent);
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits;
}

}  // namespace

// Fixed notation throughout: durations are never large or tiny enough to call
// for an exponent, and a reader of the status bar expects plain decimals.
QString GeneralNumberText(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0) return QStringLiteral("0");

    int exponent = 0;
    const std::string digits = SignificantDigits(std::fabs(value), exponent);
    const auto latin1 = [&digits](size_t from, size_t count) {
        return QLatin1String(digits.data() + from, static_cast<qsizetype>(count));
    };
    QString text;
    if (value < 0) text += QLatin1Char('-');
    if (exponent < 0) {
        text += QLatin1Char('0');
        text += QLocale().decimalPoint();
        text += QString(-exponent - 1, QLatin1Char('0'));
        text += latin1(0, digits.size());
        return text;
    }
    const size_t wholeCount = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= wholeCount) {
        text += latin1(0, digits.size());
        text += QString(static_cast<qsizetype>(wholeCount - digits.size()), QLatin1Char('0'));
    } else {
        text += latin1(0, wholeCount);
        text += QLocale().decimalPoint();
        text += latin1(wholeCount, digits.size() - wholeCount);
    }
    return text;
}
