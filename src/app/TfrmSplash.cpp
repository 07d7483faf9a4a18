/*
 * Builds the start-up splash and the look it shares with the about window. setUpBrandLabels fixes
 * the window's size, draws the brand picture at that size, styles the version text bold white on
 * transparent and centres the window. The splash adds a bold white loading label and stays on top
 * without a frame.
 */
#include "app/TfrmSplash.h"

#include "app/BrandPicture.h"
#include "core/Settings.h"
#include "ui_TfrmSplash.h"

#include <QGuiApplication>
#include <QScreen>

void setUpBrandLabels(QWidget* window, QLabel* picture, QLabel* version)
{
    // The size is fixed before the picture is made, because the picture is drawn at the window's
    // size.
    window->setFixedSize(462, 186);
    picture->setPixmap(brandPicture(window->size()));
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font.setBold(true);
    version->setFont(font);
    version->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    version->setText(VersionLabelText());
    // Centred on the primary screen's available area; with no screen the window keeps Qt's
    // position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmSplash>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose); // closed by anything but start-up, it frees itself
    setUpBrandLabels(this, ui->imgPicture, ui->labVersion);
    QFont loading = ui->labLoading->font();
    loading.setBold(true);
    ui->labLoading->setFont(loading);
    ui->labLoading->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
}

TfrmSplash::~TfrmSplash() = default;
