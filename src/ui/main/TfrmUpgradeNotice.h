#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmUpgradeNotice;
}

// The notice shown now and then when the main window closes.
class TfrmUpgradeNotice : public QDialog {
    Q_OBJECT

public:
    explicit TfrmUpgradeNotice(QWidget* parent = nullptr);
    ~TfrmUpgradeNotice() override;

private:
    std::unique_ptr<Ui::TfrmUpgradeNotice> ui;
};
