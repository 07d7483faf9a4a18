#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAbout;
}

// The about window: the splash picture and version, with an OK button.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    void btnOKClick();

private:
    std::unique_ptr<Ui::TfrmAbout> ui;
};

// Shows the about window modally; it is gone when this returns.
void ShowAbout(QWidget* parent);
