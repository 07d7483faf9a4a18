#pragma once

#include <QSpinBox>

// A licence count: a whole number from the minimum to the maximum. A number typed outside
// that range, or no number at all, stays in the box as typed, also when the box loses
// focus or Enter is pressed, so the dialog can refuse it in words instead of the box
// putting back another count unnoticed.
class LicenceSpin : public QSpinBox {
    Q_OBJECT

public:
    explicit LicenceSpin(QWidget* parent = nullptr);

    // True while the box holds no count, or a whole number below its minimum or above its maximum.
    bool outOfRange() const;
    // The count typed, once the box has taken what is in it; the dialog checks outOfRange() first.
    int typedValue();

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isOutOfRange(const QString& text) const;
};
