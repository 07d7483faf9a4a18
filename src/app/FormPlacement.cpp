/*
 * Remembers a form's placement and chosen controls' widths, heights and checked states in a
 * per-user INI settings file, under the form's group, and puts them back. FormPlacement becomes a
 * child of the form and filters its events: the form's first Show runs restore, and a Close or a
 * non-spontaneous Hide runs save. Width and height controls are filtered as well. A size read
 * while such a control is hidden waits as pending and is applied on that control's first Show, and
 * a control never shown keeps its stored size on save. Controls registered after restore has run
 * get no stored value back unless restore is called again.
 */
#include "app/FormPlacement.h"

#include "core/Settings.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

QSettings placementSettings()
{
    // Each call opens a fresh settings object, so restore and save share no state beyond the file.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication);
}

// Gives a control a size along the splitter it sits in, or resizes it directly.
void applyExtent(QWidget* control, int extent, bool horizontal)
{
    // The splitter is used only when it lies in the same direction as the kept extent; a width
    // inside a vertical splitter is resized directly.
    if (auto* splitter = qobject_cast<QSplitter*>(control->parentWidget());
        splitter && (splitter->orientation() == Qt::Horizontal) == horizontal) {
        QList<int> sizes = splitter->sizes();
        const int index = splitter->indexOf(control);
        int total = 0;
        for (int s : sizes)
            total += s;
        // The index is -1 when the control is not among the splitter's widgets, and a
        // single-widget splitter has no neighbour to take the difference.
        if (index < 0 || sizes.size() < 2)
            return;
        const int old = sizes[index];
        sizes[index] = extent;
        // The neighbour after the control (or before the last one) absorbs the difference.
        const int neighbour = index + 1 < sizes.size() ? index + 1 : index - 1;
        sizes[neighbour] = qMax(0, sizes[neighbour] + old - extent);
        // A total of 0 means the splitter has not been laid out yet, so the neighbour gets the
        // remaining parent width.
        if (total == 0)
            sizes[neighbour] = qMax(0, control->parentWidget()->width() - extent);
        splitter->setSizes(sizes);
        return;
    }
    if (horizontal)
        control->resize(extent, control->height());
    else
        control->resize(control->width(), extent);
}

} // namespace

// Parenting to the form ties this object's lifetime to it.
FormPlacement::FormPlacement(QWidget* form, const QString& group, bool keepPlacement)
    : QObject(form), m_form(form), m_group(group), m_keepPlacement(keepPlacement)
{
    form->installEventFilter(this);
}

void FormPlacement::keepWidth(QWidget* control)
{
    m_kept.append({control, Kind::Width});
    control->installEventFilter(this);
}

void FormPlacement::keepHeight(QWidget* control)
{
    m_kept.append({control, Kind::Height});
    control->installEventFilter(this);
}

void FormPlacement::keepChecked(QAbstractButton* control)
{
    // No filter is needed here: a checked state does not wait for layout and is applied directly
    // in restore.
    m_kept.append({control, Kind::Checked});
}

// This is a linear search that returns the first match, so a control registered twice only has its
// first entry marked as shown.
FormPlacement::Kept* FormPlacement::keptFor(QObject* control)
{
    for (Kept& kept : m_kept)
        if (kept.control == control)
            return &kept;
    return nullptr;
}

void FormPlacement::restore()
{
    // The flag is set first so the form's Show does not run restore a second time.
    m_restored = true;
    QSettings settings = placementSettings();
    settings.beginGroup(m_group);
    if (m_keepPlacement) {
        const QByteArray geometry = settings.value(QStringLiteral("Geometry")).toByteArray();
        // restoreGeometry returns false for data it cannot read, which then falls back to the
        // first-start placement.
        if (geometry.isEmpty() || !m_form->restoreGeometry(geometry)) {
            // First start: centred over the window it belongs to, else on the screen.
            QWidget* owner = m_form->parentWidget() ? m_form->parentWidget()->window() : nullptr;
            if (QScreen* screen = m_form->screen() ? m_form->screen() : QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                QRect frame = m_form->frameGeometry();
                frame.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : area.center());
                // Clamping keeps the frame inside the available area. The max keeps the upper
                // bound no lower than the lower bound, so a frame wider than the area goes to its
                // left edge; for an area 0..1919 and an 800-wide frame, left ends up within
                // 0..1119.
                frame.moveLeft(
                    std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
                frame.moveTop(
                    std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
                m_form->move(frame.topLeft());
            }
        }
        if (auto* window = qobject_cast<QMainWindow*>(m_form)) {
            const QByteArray state = settings.value(QStringLiteral("State")).toByteArray();
            if (!state.isEmpty())
                window->restoreState(state);
        }
    }
    for (Kept& kept : m_kept) {
        if (!kept.control)
            continue;
        // Object names are the keys, so kept controls need distinct object names within the group.
        const QVariant value = settings.value(kept.control->objectName());
        if (!value.isValid())
            continue;
        switch (kept.kind) {
        case Kind::Width:
        case Kind::Height: {
            // A control on a page not shown yet gets its size when it is first laid out.
            bool ok = false;
            const int extent = value.toInt(&ok);
            // Stored values that are not numbers, or are zero or negative, are ignored.
            if (!ok || extent <= 0)
                break;
            if (kept.control->isVisible())
                applyExtent(kept.control, extent, kept.kind == Kind::Width);
            else
                kept.pending = extent;
            break;
        }
        case Kind::Checked:
            if (auto* button = qobject_cast<QAbstractButton*>(kept.control.data()))
                button->setChecked(value.toBool());
            break;
        }
    }
}

void FormPlacement::save()
{
    QSettings settings = placementSettings();
    settings.beginGroup(m_group);
    if (m_keepPlacement) {
        settings.setValue(QStringLiteral("Geometry"), m_form->saveGeometry());
        if (auto* window = qobject_cast<QMainWindow*>(m_form))
            settings.setValue(QStringLiteral("State"), window->saveState());
    }
    for (const Kept& kept : m_kept) {
        if (!kept.control)
            continue;
        // A control never laid out has no size of its own: what was stored stays.
        switch (kept.kind) {
        case Kind::Width:
            if (kept.shown)
                settings.setValue(kept.control->objectName(), kept.control->width());
            break;
        case Kind::Height:
            if (kept.shown)
                settings.setValue(kept.control->objectName(), kept.control->height());
            break;
        case Kind::Checked:
            if (auto* button = qobject_cast<QAbstractButton*>(kept.control.data()))
                settings.setValue(kept.control->objectName(), button->isChecked());
            break;
        }
    }
    settings.endGroup();
    // sync writes the file now instead of waiting for the settings object to be destroyed.
    settings.sync();
}

bool FormPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // The first Show of a kept control marks it as shown and applies its pending size once;
    // exchange resets pending to 0, so later Shows do nothing.
    if (watched != m_form && event->type() == QEvent::Show) {
        if (Kept* kept = keptFor(watched); kept && !kept->shown) {
            kept->shown = true;
            if (kept->pending > 0)
                applyExtent(kept->control, std::exchange(kept->pending, 0), kept->kind == Kind::Width);
        }
    }
    if (watched == m_form) {
        // Spontaneous Hides, such as those the window system sends, are not saved.
        if (event->type() == QEvent::Show && !m_restored)
            restore();
        else if (event->type() == QEvent::Close || (event->type() == QEvent::Hide && !event->spontaneous()))
            save(); // dialogs closed by accept or reject are only hidden
    }
    // Events are always passed on and never consumed.
    return QObject::eventFilter(watched, event);
}
