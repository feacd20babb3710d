#include "viewer/OpenDialogFilters.h"

#include <QFileDialog>

QStringList OpenDialogFilters() {
    return {
        QStringLiteral("Textures (*.paa,*.pac) (*.paa *.pac)"),
        QStringLiteral("BMP (*.bmp) (*.bmp)"),
        QStringLiteral("JPEG (*.jpg,*.jpeg) (*.jpg *.jpeg)"),
        QStringLiteral("TGA(*.tga) (*.tga)"),
        QStringLiteral("All format (*.paa *.pac *.bmp *.jpg *.jpeg *.tga)"),
        QStringLiteral("All files (*)"),
    };
}

QString OpenDialogFilterLabel(const QString& filter) { return filter.left(filter.lastIndexOf(QLatin1String(" ("))); }

void ApplyOpenDialogFilters(QFileDialog& dialog) {
    // The dialog reports its choice by label; Qt cannot select by a label that
    // itself ends in parentheses, so the full entry is selected again.
    const QString chosenBefore = dialog.selectedNameFilter();
    const QStringList filters = OpenDialogFilters();
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(filters);
    for (const QString& filter : filters) {
        if (OpenDialogFilterLabel(filter) == chosenBefore) {
            dialog.selectNameFilter(filter);
            break;
        }
    }
}
