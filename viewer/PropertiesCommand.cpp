#include "viewer/PropertiesCommand.h"

#include <utility>

#include "library/TextureModel.h"
#include "viewer/PropertiesForm.h"

PropertiesCommand::PropertiesCommand(QWidget& parent, TFormProperties*& form, FactsOnShow facts)
    : parent_(parent), form_(form), facts_(std::move(facts)) {}

void PropertiesCommand::Show() {
    if (!form_) form_ = new TFormProperties(&parent_);
    form_->ShowFacts(facts_());
    form_->show();
    form_->raise();
}

void PropertiesCommand::Follow() {
    if (form_ && form_->isVisible()) form_->ShowFacts(facts_());
}
