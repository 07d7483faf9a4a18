#pragma once

#include "ui/DetailsPage.h"

#include <memory>

class FormPlacement;
class TmodMain;

namespace Ui {
class TfrmMedia;
}

// The media of the current software product, with their details edited in place and the
// commands that add and delete them. It fills the "Media" tab of the Software page.
class TfrmMedia : public DetailsPage {
    Q_OBJECT

public:
    explicit TfrmMedia(TmodMain* module, QWidget* parent = nullptr);
    ~TfrmMedia() override;

    void btnNewMediaClick();
    void btnDeleteMediaClick();
    void grdMediaDblClick();
    // Stores the list's height; the main window calls it as it closes.
    void savePlacement();

private:
    std::unique_ptr<Ui::TfrmMedia> ui;
    TmodMain* m_module;
    FormPlacement* m_placement;
};
