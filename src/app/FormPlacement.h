#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class QAbstractButton;

// Keeps a window's placement (geometry and state) and chosen control sizes in the
// window's own settings group, restored when the window is first shown and saved when
// it closes. The stored layout is our own; nothing else reads it.
class FormPlacement : public QObject {
public:
    // keepPlacement false keeps only the registered control properties.
    FormPlacement(QWidget* form, const QString& group, bool keepPlacement = true);

    // Control sizes and states to keep, stored under the control's object name.
    void keepWidth(QWidget* control);
    void keepHeight(QWidget* control);
    void keepChecked(QAbstractButton* control);

    void restore();
    void save();

    const QString& group() const { return m_group; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Width, Height, Checked };
    struct Kept {
        QPointer<QWidget> control;
        Kind kind;
        bool shown = false; // laid out at least once: only then is its size worth keeping
        int pending = 0; // a size to give it when it is first shown
    };
    Kept* keptFor(QObject* control);
    QWidget* m_form;
    QString m_group;
    bool m_keepPlacement;
    bool m_restored = false;
    QList<Kept> m_kept;
};
