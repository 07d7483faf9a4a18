#pragma once

#include "ui/templater/TemplateDialog.h"

#include <memory>

namespace Ui {
class TfrmMachineTemplate;
}

// "Machine Template": the fields a new machine takes from a machine template.
class TfrmMachineTemplate : public TemplateDialog {
    Q_OBJECT

public:
    explicit TfrmMachineTemplate(QWidget* parent = nullptr);
    ~TfrmMachineTemplate() override;

private:
    std::unique_ptr<Ui::TfrmMachineTemplate> ui;
};

// Shows the machine template dialog, modally, on a new template (key -1) or on the template
// with this key; returns the key of the template saved, or -1 when nothing was saved.
int ShowMachineTemplateDialog(QWidget* parent, int key);
