#pragma once

#include <QSpinBox>

// A licence count: a whole number from the minimum to the maximum. A number typed above
// the maximum stays in the box as typed, also when the box loses focus or Enter is
// pressed, so the dialog can refuse it in words instead of the box cutting it down
// unnoticed.
class LicenceSpin : public QSpinBox {
    Q_OBJECT

public:
    explicit LicenceSpin(QWidget* parent = nullptr);

    // True while the box holds a whole number above its maximum.
    bool overMaximum() const;
    // The count typed, once the box has taken what is in it; the dialog checks overMaximum() first.
    int typedValue();

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isOverMaximum(const QString& text) const;
};
