#pragma once

#include "ui/templater/TemplateDialog.h"

#include <memory>

namespace Ui {
class TfrmPartTemplate;
}

// "Part Template": a part of a machine template, or a part template of its own.
class TfrmPartTemplate : public TemplateDialog {
    Q_OBJECT

public:
    explicit TfrmPartTemplate(QWidget* parent = nullptr);
    ~TfrmPartTemplate() override;

private:
    std::unique_ptr<Ui::TfrmPartTemplate> ui;
};

// Shows the part template dialog, modally: on the template with this key, or, for key -1, on
// a new part; `computerId` is the machine template the part belongs to (-1: a part template
// of its own). Returns the key of the template saved, or -1 when nothing was saved.
int ShowPartTemplateDialog(QWidget* parent, int key, int computerId = -1);
