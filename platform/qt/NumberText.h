#pragma once
#include <QString>

// General decimal form: at most 15 significant digits, no trailing zeros, no
// separator for whole numbers, the locale's decimal separator, no grouping.
QString GeneralNumberText(double value);
