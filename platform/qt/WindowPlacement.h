#pragma once

class QWidget;

// Moves a shown top-level window so that its outer frame, title bar and
// borders included, stands centred on the available area of its screen.
// Nothing happens while the window has no screen.
void CentreOnScreen(QWidget& window);
