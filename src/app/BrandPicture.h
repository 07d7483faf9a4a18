#pragma once

#include <QPixmap>
#include <QSize>

// The picture behind the splash and about windows.
QPixmap brandPicture(QSize size);

// The program's window icon.
QPixmap applicationIcon(int side);
