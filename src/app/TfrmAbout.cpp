/*
 * The about window: a frameless dialog with the brand picture and version label set up as on the
 * splash, closed by OK, and ShowAbout, which runs one modally.
 */
#include "app/TfrmAbout.h"

#include "app/TfrmSplash.h"
#include "ui_TfrmAbout.h"

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TfrmAbout>())
{
    ui->setupUi(this);
    setUpBrandLabels(this, ui->imgPicture, ui->labVersion);
    QFont bold = ui->btnOK->font();
    bold.setBold(true);
    ui->btnOK->setFont(bold);
    // White outline on a transparent background, lighter on hover and solid on focus, over the
    // picture.
    ui->btnOK->setStyleSheet(QStringLiteral("QPushButton { color: white; border: 1px solid rgba(255,255,255,140); "
                                            "border-radius: 3px; background: transparent; }"
                                            "QPushButton:hover { background: rgba(255,255,255,40); }"
                                            "QPushButton:focus { border: 1px solid white; }"));
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmAbout::btnOKClick);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::btnOKClick()
{
    accept();
}

void ShowAbout(QWidget* parent)
{
    // On the stack, so the dialog is destroyed when exec returns.
    TfrmAbout about(parent);
    about.exec();
}
