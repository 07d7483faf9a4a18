#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmSplash;
}

// The start-up window: borderless, on top, centred, showing the version while the rest loads.
class TfrmSplash : public QWidget {
    Q_OBJECT

public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

private:
    std::unique_ptr<Ui::TfrmSplash> ui;
};

// Styles the picture and version label shared by the splash and about windows.
class QLabel;
void setUpBrandLabels(QWidget* window, QLabel* picture, QLabel* version);
