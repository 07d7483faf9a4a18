#pragma once

#include <QColor>
#include <QString>
#include <initializer_list>
#include <utility>

class DataSource;
class QLineEdit;
class QWidget;

// Binds a control to a field of the current row of a data source's dataset: it shows the
// field's value and, where the control can be edited, typing puts the row into edit state
// and writes into it (saved by the dataset's post). Supported controls: QLineEdit
// (length limited to the field's size), QPlainTextEdit (memo), QLabel (read-only text),
// DateBox, VendorBox (on a key field), QSpinBox (on a number) and an editable QComboBox. The binding lives as
// long as the control.
void bindControl(DataSource* source, QWidget* control, const QString& fieldName);
// Binds each control to its field.
void bindControls(DataSource* source, std::initializer_list<std::pair<QWidget*, const char*>> controls);

// Limits what can be typed into an edit to a number of characters (code points, as the
// database counts them; 0: no limit).
void limitLength(QLineEdit* edit, int characters);

// Shows a bound control as read-only text in a colour (maroon, navy).
void setReadOnlyColour(QWidget* control, const QColor& colour);
