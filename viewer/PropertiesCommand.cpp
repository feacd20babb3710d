// TRuvOruraz: File > Properties, the window of what the file on show says
// about itself.
#include "library/TextureModel.h"
#include "viewer/MnForm.h"
#include "viewer/PropertiesForm.h"

void TRuvOruraz::Properties1Click() {
    if (!FormProperties) {
        FormProperties = new TFormProperties(this);
        // It follows every step, open and failed load while it is shown.
        connect(this, &TRuvOruraz::PositionShown, FormProperties, [this] {
            if (FormProperties->isVisible()) FormProperties->ShowFacts(ShownFacts());
        });
    }
    FormProperties->ShowFacts(ShownFacts());
    FormProperties->show();
    FormProperties->raise();
}
