#pragma once
#include <QStringList>

class QFileDialog;

// The open dialog's six filter entries in Qt's form: each label exactly as
// the user sees it, then its patterns in parentheses ("*.*" becomes "*").
QStringList OpenDialogFilters();

// The label of one of those entries, as the dialog shows it.
QString OpenDialogFilterLabel(const QString& filter);

// Sets the filters before a use of the dialog, keeping the entry chosen last
// time (the first entry on first use). The pattern part is hidden so that the
// list shows the labels alone.
void ApplyOpenDialogFilters(QFileDialog& dialog);
