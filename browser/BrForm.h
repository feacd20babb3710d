#pragma once
#include <QDialog>

class TRuvOruraz;

// The folder browser window "FormBrowser": created hidden at start-up, shown
// by the main window's "Browse with subdir" command. For now it holds no
// controls.
class TFormBrowser : public QDialog {
    Q_OBJECT
public:
    explicit TFormBrowser(TRuvOruraz* viewer, QWidget* parent = nullptr);

    TRuvOruraz* Viewer;  // the main window whose file list OK replaces
};
