#include "BrForm.h"

namespace {
constexpr int ClientWidth = 198;
constexpr int ClientHeight = 338;
}  // namespace

TFormBrowser::TFormBrowser(TRuvOruraz* viewer, QWidget* parent) : QDialog(parent), Viewer(viewer) {
    setObjectName(QStringLiteral("FormBrowser"));
    setWindowTitle(QStringLiteral("Select Directory"));
    setFixedSize(ClientWidth, ClientHeight);
    setModal(false);
}
